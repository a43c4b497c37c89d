/*
 * Checks the release date and time the operator types. releaseTimeSeconds turns "HH:MM" or
 * "HH:MM:SS" into seconds since midnight, and isReleaseDate tests "DD/MM/YYYY" against the
 * calendar. The two check functions wrap these tests in a Result that carries a message for the
 * operator. Both tests trim the text first and use anchored patterns that are compiled only once.
 */
#include "releaseinput.h"

#include <QDate>
#include <QRegularExpression>

namespace zpv {

std::optional<int> releaseTimeSeconds(const QString &text)
{
    // The static pattern is built on the first call only. The anchors reject any extra characters,
    // and the optional third group lets both forms match.
    static const QRegularExpression form(QStringLiteral("^(\\d\\d):(\\d\\d)(?::(\\d\\d))?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int hours = m.captured(1).toInt();
    const int minutes = m.captured(2).toInt();
    // When the seconds are left out they count as zero, so "07:30" gives 7*3600 + 30*60 = 27000.
    const int seconds = m.hasCaptured(3) ? m.captured(3).toInt() : 0;
    // The pattern accepts any two digits, so values such as "24:00" and "12:60" are turned away
    // here.
    if (hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    return hours * 3600 + minutes * 60 + seconds;
}

bool isReleaseDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d\\d)/(\\d\\d)/(\\d{4})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    return m.hasMatch() &&
           QDate::isValid(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

Result checkReleaseDate(const QString &text)
{
    if (isReleaseDate(text))
        return {};
    return Result::failure(QStringLiteral("The date \"%1\" is not a date. Type a real calendar "
                                          "date as DD/MM/YYYY, for example 09/05/2026.")
                               .arg(text.trimmed()));
}

Result checkReleaseTime(const QString &text)
{
    if (releaseTimeSeconds(text))
        return {};
    return Result::failure(QStringLiteral("The racetime \"%1\" is not a time. Type it as HH:MM "
                                          "or HH:MM:SS (hours 00-23, minutes and seconds "
                                          "00-59), for example 07:30.")
                               .arg(text.trimmed()));
}

} // namespace zpv
