/*
 * Pads or cuts fixed-width fields ("AB" at width 4 gives "AB  ") and formats the dates and times
 * of release records.
 */
#include "racetypes.h"

namespace zpv {

QString padField(const QString &text, int width)
{
    if (text.size() >= width)
        return text.left(width);
    return text + QString(width - text.size(), QLatin1Char(' '));
}

QString formatListDate(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString formatListTime(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace zpv
