#pragma once

#include "racetypes.h"
#include "result.h"

#include <QSqlDatabase>

#include <optional>

// Whether the race of a release was made already: a Wedstrijd row with the
// release's IDLocation, Datum and LosTijd. Official flights asks before
// making a second race of the same release.

namespace zpv {

// The key (IDWedstrijd) of the race made last of `release`, or nothing when
// none was made; a failure when the database cannot be read.
ValueResult<std::optional<qint32>> findRaceOfRelease(const QSqlDatabase &db,
                                                     const ReleaseInfo &release);

} // namespace zpv
