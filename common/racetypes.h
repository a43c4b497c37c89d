#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QtGlobal>

// Records shared by the programs and stored in the release files.
//
// Fixed-length text fields (ELCode, Ringcompleet, ListDate, ListTime,
// OwnerName) always hold exactly their width in memory: padded with blanks,
// cut when longer (see padField()). Lists keep element 0 empty and hold
// their entries from element 1, as the stored files and every routine over
// them count from 1.

namespace zpv {

// Widths of the fixed text fields of a PigeonEntry, in characters (= bytes on disk).
inline constexpr int ELCodeWidth = 8;
inline constexpr int RingcompleetWidth = 30;
inline constexpr int ListDateWidth = 10;
inline constexpr int ListTimeWidth = 10;
inline constexpr int OwnerNameWidth = 50;
// One PigeonEntry on disk: the fields follow each other with no gap.
inline constexpr int PigeonRecordSize = 134;

// Pads `text` with blanks to `width` characters, or cuts it to that width.
QString padField(const QString &text, int width);

// Dates and times inside the release records: "DD/MM/YYYY" and "HH:MM:SS".
QString formatListDate(const QDate &date);
QString formatListTime(const QTime &time);

struct PigeonEntry
{
    bool Arrived = false; // 16-bit Boolean on disk: 0 or -1
    qint32 IDDuif = 0;
    qint32 IDHok = 0;
    QString ELCode = padField({}, ELCodeWidth);
    QString Ringcompleet = padField({}, RingcompleetWidth);
    qint16 AntennaNo = -1;
    qint16 UnitNo = -1;
    QString ListDate = padField({}, ListDateWidth); // "DD/MM/YYYY"
    QString ListTime = padField({}, ListTimeWidth); // "HH:MM:SS"
    qint16 Hour = 0;
    qint16 Minute = 0;
    qint16 Second = 0;
    qint16 Hundredths = 0;
    QString OwnerName = padField({}, OwnerNameWidth);
    qint32 IDStatus = 0;

    friend bool operator==(const PigeonEntry &, const PigeonEntry &) = default;
};

struct ReleaseInfo
{
    QString Datum; // "DD/MM/YYYY"
    qint32 IDLocation = 0;
    QString PlaceName;
    QString LosTijd; // release time as typed, e.g. "06:00"
    float X = 0;
    float Y = 0;
    QString SpareText;
    QString BasketFile;  // e.g. "BASKET.BIN"
    QString ArrivalFile; // e.g. "BASKET.AAN"

    friend bool operator==(const ReleaseInfo &, const ReleaseInfo &) = default;
};

struct StrayEntry
{
    QString ELCode; // any length
    qint16 UnitNo = 0;
    qint16 AntennaNo = 0;
    qint16 Hour = 0;
    qint16 Minute = 0;
    qint16 Second = 0;
    qint16 Hundredths = 0;

    friend bool operator==(const StrayEntry &, const StrayEntry &) = default;
};

struct StatusEntry
{
    qint32 IDStatus = 0;
    QString StatusKort;
};

struct AntennaEntry
{
    qint16 UnitNo = 0;
    qint16 AntennaNo = 0;
    qint32 IDHok = 0;
};

inline constexpr int AntennaTableSize = 64;

// Lists with element 0 present and never filled.
using PigeonList = QList<PigeonEntry>;
using StrayList = QList<StrayEntry>;

} // namespace zpv
