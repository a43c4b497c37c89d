#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

// Key filtering of text boxes by their Tag codes, and the small value
// conversions used on database values.

namespace zpv {

inline constexpr int CommaSeparator = 44; // ","
inline constexpr int PointSeparator = 46; // "."

// Character code of the decimal separator of `locale`: the second character
// of 0 formatted "0.0" there (46 for ".", 44 for ",").
int decimalSeparatorOf(const QLocale &locale);
// The same for the system's regional settings (QLocale::system()).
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
// the separator alone, null or another separator give 0. Text that is no
// number gives the number its leading characters form (0 when none do).
float ToSingle(const QVariant &value, int decimalSeparator);

} // namespace zpv
