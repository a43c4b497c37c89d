#pragma once

#include "racetypes.h"
#include "result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// A race result as the club posts it: the race (Wedstrijd) with its release
// point and its classified pigeons (WedstrijdDetail) in order of place, read
// from the database; and the seal of the files the race was made from, so a
// printed result can later be checked against the record.

namespace zpv {

struct RaceResultLine
{
    int place = 0;
    QString ELCode;
    QString Ringcompleet;
    QString fancier;
    QString arrival; // "HH:MM:SS.hh"
    double coefficient = 0;
    double points = 0;
    bool reserve = false;
};

struct RaceResultSheet
{
    qint32 raceId = 0;
    qint32 IDLocation = 0;
    QString releasePoint; // Losplaats of the race's IDLocation
    QString Datum;
    QString LosTijd;
    int participants = 0;
    int prizePlaces = 0;
    QList<RaceResultLine> lines; // by place
};

// The race `raceId`, or the newest race (the highest key) when it is 0.
ValueResult<RaceResultSheet> loadRaceResultSheet(const QSqlDatabase &db, qint32 raceId = 0);

// The release in `releaseFolder` whose release point, date and release time
// are those of `sheet`; among several, the one whose arrival file holds as
// many arrivals as the race classified. Nothing when none matches (its
// files were replaced by a later race).
std::optional<ReleaseInfo> findRaceRelease(const QString &releaseFolder,
                                           const RaceResultSheet &sheet);

// A file's fingerprint as it is now.
struct FileSeal
{
    QString fileName; // as stored, without the folder
    bool found = false;
    QString sha256; // lower-case hex, empty when not found or unreadable
    QString error;  // why it could not be read
};
FileSeal sealFile(const QString &path);

} // namespace zpv
