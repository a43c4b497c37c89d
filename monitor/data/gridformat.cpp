/*
 * Parses the grids' column format strings and formats the times the grids show, each as HH:MM:SS
 * with fields of at least two digits. secondsOfTimeText reads a stored time text into seconds
 * since midnight, and clockText writes seconds back, wrapped into one day. listTimeText and
 * flightTimeText are built from these two.
 */
#include "gridformat.h"

namespace zpv {

GridFormat GridFormat::parse(const QString &format)
{
    GridFormat f;
    // Each '|' piece becomes one column, so the leading '|' gives column 0 an empty heading. A
    // piece without a mark keeps the empty alignment, which the grids read as general.
    for (const QString &part : format.split(QLatin1Char('|'))) {
        Qt::Alignment alignment;
        QString heading = part;
        if (heading.startsWith(QLatin1Char('>'))) {
            alignment = Qt::AlignRight | Qt::AlignVCenter;
            heading.remove(0, 1);
        } else if (heading.startsWith(QLatin1Char('<'))) {
            alignment = Qt::AlignLeft | Qt::AlignVCenter;
            heading.remove(0, 1);
        }
        f.headings << heading;
        f.alignments << alignment;
    }
    return f;
}

static QString twoDigits(int value)
{
    // Format(n, "00"): at least two digits, the sign in front.
    if (value < 0)
        return QLatin1Char('-') + QString::number(-value).rightJustified(2, QLatin1Char('0'));
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

QString arrivalTimeText(qint16 hour, qint16 minute, qint16 second)
{
    return twoDigits(hour) + QLatin1Char(':') + twoDigits(minute) + QLatin1Char(':') +
           twoDigits(second);
}

int secondsOfTimeText(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    // Two or three parts: "7:30" reads as 07:30:00, because a missing seconds part stays 0.
    if (parts.size() < 2 || parts.size() > 3)
        return -1;
    int values[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        // toInt fails on an empty part, so "12::00" is refused.
        if (!ok || values[i] < 0)
            return -1;
    }
    if (values[0] > 23 || values[1] > 59 || values[2] > 59)
        return -1;
    return values[0] * 3600 + values[1] * 60 + values[2];
}

QString clockText(qint64 seconds)
{
    // % keeps the sign of its left operand, so a negative count is moved back into the day: -60
    // gives 86340, shown as 23:59:00.
    qint64 s = seconds % 86400;
    if (s < 0)
        s += 86400;
    return twoDigits(int(s / 3600)) + QLatin1Char(':') + twoDigits(int(s / 60 % 60)) +
           QLatin1Char(':') + twoDigits(int(s % 60));
}

QString listTimeText(const QString &listTime)
{
    const int s = secondsOfTimeText(listTime);
    return s < 0 ? listTime.trimmed() : clockText(s);
}

QString flightTimeText(const PigeonEntry &e, std::optional<int> releaseSeconds)
{
    // A ListTime that is no time gives -1, which is clamped to 0, so the flight is then counted
    // from midnight.
    const int start = releaseSeconds ? *releaseSeconds : qMax(0, secondsOfTimeText(e.ListTime));
    const qint64 arrival =
        e.Hour == -1 ? 0 : qint64(e.Hour) * 3600 + qint64(e.Minute) * 60 + e.Second;
    // An arrival earlier than the release wraps around midnight: a release at 23:50:00 and an
    // arrival at 00:10:00 show 00:20:00.
    return clockText(arrival - start);
}

} // namespace zpv
