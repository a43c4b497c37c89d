#pragma once

#include "progress.h"
#include "racetypes.h"
#include "result.h"

#include <QSqlDatabase>
#include <QString>

// Making the race result: the race (one Wedstrijd row) and its classified
// pigeons (one WedstrijdDetail row per arrival) written from a release's
// arrival and basket files, with the prize places and coefficients. Reading
// a race back for its printed sheet is raceresultsheet.h.

namespace zpv {

// Outcome of making the race result.
struct RaceResult : Result
{
    qint32 raceId = 0;    // IDWedstrijd of the new race
    int participants = 0; // the basket file's count
    int prizeCount = 0;   // places that get points
    int classified = 0;   // WedstrijdDetail rows written
};

// Prize places of a race: a quarter of the participants, taken up to the
// next whole number.
int prizeCount(int participants);
// place * 100 / participants rounded to four decimals, halves up; 0 when
// there are no participants. Stored as this number (its 32-bit float is the
// club's Single), so readers see 33.3333 rather than 33.33330154.
double raceCoefficient(int place, int participants);

// Makes the race of `release` from `arrivalFileName` of `releaseFolder` and
// the basket file of the same name ending in "BIN": one Wedstrijd row and
// one WedstrijdDetail row per arrival in file order, in one transaction. A
// missing or damaged file, a basket file found damaged before (its kept
// copy is there), or arrivals without participants, writes nothing. Every
// run adds a new race.
RaceResult makeRace(const QSqlDatabase &db, const QString &releaseFolder,
                    const ReleaseInfo &release, const QString &arrivalFileName,
                    const ProgressCallback &progress = {});

} // namespace zpv
