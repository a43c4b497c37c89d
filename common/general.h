#pragma once

#include <QString>
#include <QVariant>

// Key filtering of text boxes by their Tag codes, and the small value
// conversions used on database values.

namespace zpv {

// Character code of the system decimal separator: 46 for ".", 44 for ",".
int systemDecimalSeparator();

// Filters one typed key for a text box with `text`, `tag` and a selection of
// `selected` characters. `key` is changed in place (0 = refused). Returns
// true when the key is taken.
bool ValidateKey(const QString &text, const QString &tag, char16_t &key, int selected,
                 int decimalSeparator);

// Database value to text: null, empty or blank gives `defaultValue`; any
// other value its text, untrimmed.
QString Nz(const QVariant &value, const QString &defaultValue = {});

// Text to number with the given decimal separator (44 or 46); empty text,
// the separator alone, null or another separator give 0.
float ToSingle(const QVariant &value, int decimalSeparator);

}  // namespace zpv
