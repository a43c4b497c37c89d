#pragma once

#include "racetypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

#include <optional>

// Layout of the main window's grids (headings, alignment, widths) and the
// time texts they show. Column 0 of every grid is a fixed column of width 0;
// the column numbers here are the grids' own, heading row excluded.

namespace zpv {

// A grid format string: '|' separates columns, a leading '>' aligns the
// column right and '<' left; no mark gives the general alignment (numbers
// right, text left).
struct GridFormat
{
    QStringList headings;
    QList<Qt::Alignment> alignments; // 0 = general
    static GridFormat parse(const QString &format);
};

inline constexpr auto PigeonGridFormat = u"|\u00A9 Altrez|Badge|>Date|>In|>Out|<Flight     ";
inline constexpr auto ArrivalGridFormat = u"|>Place|\u00A9 Altrez|Badge|>Date|>In|>Out|Breeder";
inline constexpr auto StrayGridFormat = u"|EL Code|Time";
inline constexpr auto LoftGridFormat = u"||Loft|Depart|# IN";

// Column widths in twips (1440 to the inch).
inline const QList<int> PigeonGridWidths{0, 900, 1650, 990, 790, 790, 1000};
inline const QList<int> ArrivalGridWidths{0, 800, 900, 1700, 1000, 800, 800, 4000};
inline const QList<int> StrayGridWidths{0, 1700, 1680};
inline const QList<int> LoftGridWidths{0, 0, 700, 1500, 950};
inline constexpr int LoftGridDataRows = AntennaTableSize; // row i+1: antenna entry i

// Hour, Minute and Second in two digits joined by ':' (hundredths not shown).
QString arrivalTimeText(qint16 hour, qint16 minute, qint16 second);
inline QString arrivalTimeText(const PigeonEntry &e)
{
    return arrivalTimeText(e.Hour, e.Minute, e.Second);
}
// A stored "HH:MM:SS" text shown as HH:MM:SS; text that is no time is shown trimmed.
QString listTimeText(const QString &listTime);
// Seconds of a "HH:MM:SS" text since midnight, or -1 when it is no time.
int secondsOfTimeText(const QString &text);
// The flight: time from the release to the arrival, modulo 24 hours, as
// HH:MM:SS. The release is `releaseSeconds` (the release time LosTijd, in
// seconds since midnight) when given, else the pigeon's ListTime. An
// arrival Hour of -1 counts as 00:00:00.
QString flightTimeText(const PigeonEntry &e, std::optional<int> releaseSeconds = std::nullopt);
// A text of `seconds` since midnight (taken modulo 24 hours) as HH:MM:SS.
QString clockText(qint64 seconds);

} // namespace zpv
