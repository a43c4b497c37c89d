/*
 * Filters typed keys for text boxes by the space-ended codes in their Tag text, and turns database
 * values into text and numbers. ValidateKey passes one key through every code the tag holds, in a
 * fixed order, and any step may set it to 0, so a key refused early stays refused. The character
 * sets come first, then the checks on the text already typed, then the minus rules. ToSingle reads
 * a point-separated text by hand, and a comma-separated one through a comma locale, with a
 * leading-number reading as fallback.
 */
#include "general.h"

#include <QChar>

namespace zpv {

namespace {

// A plain substring test, so each code carries its slash and trailing blank: "/N " does not match
// inside "/NS ", "/NC " or "/NEG ".
bool tagHas(const QString &tag, QLatin1String code)
{
    return tag.contains(code);
}

// Blanks only, as the Tag codes and Nz count them: tabs are not blanks.
QString trimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

char16_t upper(char16_t key)
{
    return QChar(key).toUpper().unicode();
}

bool inSet(char16_t key, QLatin1String set)
{
    // A key of 0 is never in a set, so once refused it stays refused through every later code.
    return key != 0 && set.contains(QChar(key));
}

// One character-set code: refuses `key` when it (or its upper-case form)
// is not in `set`.
void keepIn(char16_t &key, QLatin1String set, bool byUpperCase)
{
    // With byUpperCase the test uses the upper-case form but keeps the key as typed: 'a' passes
    // the letter set as 'A' and stays 'a'.
    if (!inSet(byUpperCase ? upper(key) : key, set))
        key = 0;
}

void refuseBlank(char16_t &key)
{
    if (key == u' ')
        key = 0;
}

constexpr QLatin1String Digits("0123456789");
constexpr QLatin1String Letters("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
constexpr QLatin1String DecimalSet("0123456789.,");

// Reads the number the leading characters of `text` form, with `point` as
// decimal sign: blanks are skipped, a sign, digits, the point, digits and
// an exponent are taken, anything else ends the number.
double leadingNumber(const QString &text, QChar point)
{
    QString plain;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
            ++i;
    };
    skipBlanks();
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        plain += text.at(i++);
    bool digits = false;
    // Only ASCII digits count; isDigit alone would also take digits of other scripts.
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        plain += text.at(i++);
        digits = true;
    }
    if (i < n && text.at(i) == point) {
        ++i;
        plain += QLatin1Char('.');
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            plain += text.at(i++);
            digits = true;
        }
    }
    // Without a digit before or after the point (a lone sign, a lone point, or "e5") the value is
    // 0.
    if (!digits)
        return 0;
    if (i < n && (text.at(i) == QLatin1Char('E') || text.at(i) == QLatin1Char('e'))) {
        QString exponent = QStringLiteral("e");
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+')))
            exponent += text.at(j++);
        bool expDigits = false;
        while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128) {
            exponent += text.at(j++);
            expDigits = true;
        }
        // An exponent with no digits is left off, so "12e" reads as 12.
        if (expDigits)
            plain += exponent;
    }
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? value : 0;
}

} // namespace

int decimalSeparatorOf(const QLocale &locale)
{
    // 0 with one decimal formats as "0.0" or "0,0", so index 1 holds the separator; a shorter text
    // falls back to the point.
    const QString zero = locale.toString(0.0, 'f', 1);
    return zero.size() >= 2 ? zero.at(1).unicode() : PointSeparator;
}

int systemDecimalSeparator()
{
    return decimalSeparatorOf(QLocale::system());
}

bool ValidateKey(const QString &text, const QString &tag, char16_t &key, int selected,
                 int decimalSeparator)
{
    // An apostrophe would break the quoting of database statements.
    if (key == u'\'')
        key = 0x00B4;

    // Upper-casing comes before the sets, so sets listing only capitals, such as "/BTW ", see the
    // converted key.
    if (tagHas(tag, QLatin1String("/> ")))
        key = upper(key);

    // Character sets, in this order.
    if (tagHas(tag, QLatin1String("/TEL ")))
        keepIn(key, QLatin1String("0123456789/.+ "), false);
    if (tagHas(tag, QLatin1String("/TIME ")))
        keepIn(key, QLatin1String("0123456789:/-"), false);
    if (tagHas(tag, QLatin1String("/BTW ")))
        keepIn(key, QLatin1String("0123456789.-ABCDEFGHIJKLMNOPQRSTUVWXYZ"), false);
    if (tagHas(tag, QLatin1String("/EMAIL ")))
        keepIn(key, QLatin1String("0123456789._ABCDEFGHIJKLMNOPQRSTUVWXYZ@"), true);
    if (tagHas(tag, QLatin1String("/K ")))
        keepIn(key, Letters, true);
    if (tagHas(tag, QLatin1String("/KK ")))
        keepIn(key, QLatin1String("0123456789-"), false);
    if (tagHas(tag, QLatin1String("/NP ")))
        keepIn(key, QLatin1String("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 "), true);
    if (tagHas(tag, QLatin1String("/N ")))
        keepIn(key, Digits, false);
    if (tagHas(tag, QLatin1String("/D ")))
        keepIn(key, QLatin1String("0123456789/-"), false);
    if (tagHas(tag, QLatin1String("/NC ")))
        keepIn(key, QLatin1String("0123456789()-/."), false);
    if (tagHas(tag, QLatin1String("/NS ")))
        refuseBlank(key);
    if (tagHas(tag, QLatin1String("/C ")))
        refuseBlank(key);
    if (tagHas(tag, QLatin1String("/Q ")))
        keepIn(key, QLatin1String("0123456789-?"), false);
    if (tagHas(tag, QLatin1String("/S ")))
        keepIn(key, DecimalSet, false);

    // Checks on what is already typed, skipped when the key replaces it all.
    if (text.size() != selected) {
        // With "/DP2 " and separator 44, "12,34" has its separator at index 2 and 5 - 2 - 1 = 2
        // places after it, so any further key is refused. These checks are skipped when the
        // selection covers the whole text.
        const QChar separator(static_cast<char16_t>(decimalSeparator));
        const qsizetype at = text.indexOf(separator);
        for (int places = 9; places >= 1; --places) {
            const QString code = QStringLiteral("/DP%1 ").arg(places);
            if (tag.contains(code) && at >= 0 && text.size() - at - 1 == places)
                key = 0;
        }
        // A second decimal sign is refused whichever separator is set: once "3,5" is typed, both
        // '.' and ',' are refused.
        if (tagHas(tag, QLatin1String("/S "))) {
            keepIn(key, DecimalSet, false);
            if (at >= 0 && (key == u'.' || key == u','))
                key = 0;
        }
    }

    // Applied after the places check, so "/N- " still narrows a key that the earlier codes let
    // through.
    if (tagHas(tag, QLatin1String("/N- ")))
        keepIn(key, QLatin1String("0123456789-"), false);

    // A minus is taken only as the first character: text of blanks alone still accepts it, " 5"
    // refuses it. The selection is not considered here.
    if (tagHas(tag, QLatin1String("/NEG ")) && key == u'-' && !trimBlanks(text).isEmpty())
        key = 0;

    // A key that came in as 0 is also reported as refused.
    return key != 0;
}

QString Nz(const QVariant &value, const QString &defaultValue)
{
    if (!value.isValid() || value.isNull())
        return defaultValue;
    QString text = value.toString();
    // Only blanks make a value empty: " A " is returned with its blanks, and a lone tab is
    // returned as text.
    if (trimBlanks(text).isEmpty())
        return defaultValue;
    return text;
}

float ToSingle(const QVariant &value, int decimalSeparator)
{
    if (!value.isValid() || value.isNull())
        return 0;
    const QString text = value.toString();
    // The separator alone ("," or ".") is treated as empty text.
    if (text.isEmpty() || text == QString(QChar(static_cast<char16_t>(decimalSeparator))))
        return 0;
    // This path ignores grouping: "1,234.5" stops at the comma and gives 1.
    if (decimalSeparator == PointSeparator)
        return static_cast<float>(leadingNumber(text, QLatin1Char('.')));
    if (decimalSeparator == CommaSeparator) {
        // Regional conversion of a comma locale: "." groups thousands.
        static const QLocale commaLocale(QLocale::Dutch, QLocale::Netherlands);
        // Here "1.234,5" reads as 1234.5 through the locale's grouping.
        bool ok = false;
        const double value = commaLocale.toDouble(trimBlanks(text), &ok);
        if (ok)
            return static_cast<float>(value);
        // Not a whole number text: take what its leading characters give
        // rather than failing the operation that converts it.
        return static_cast<float>(leadingNumber(text, QLatin1Char(',')));
    }
    // Any separator other than 44 or 46 gives 0.
    return 0;
}

} // namespace zpv
