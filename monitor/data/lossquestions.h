#pragma once

#include "racetypes.h"

#include <QString>
#include <QStringList>

#include <optional>

// Commands that destroy race data ask first, and only when there is
// something to lose; with nothing to lose they run at once. These decide
// whether to ask and what; the windows ask (and start on No).

namespace zpv {

class RaceState;

// The files "Erase race" deletes, each only when present.
const QStringList &eraseRaceFileNames();
// Those of them present in `releaseFolder`, named as they are on disk.
QStringList eraseRaceFilesPresent(const QString &releaseFolder);

// Reset Timing: asked when the arrival list holds arrivals.
std::optional<QString> resetTimingQuestion(const RaceState &state);

// "Erase race": asked when any of its files is present, naming them.
std::optional<QString> eraseRaceQuestion(const QString &releaseFolder);

// Arrivals held by `arrivalFile` of `releaseFolder` (whole records): 0 when
// the file is missing, -1 when it is there but cannot be read.
int arrivalsInFile(const QString &releaseFolder, const QString &arrivalFile);

// Basketing replaces the basket of the last race: asked when its arrival
// file (BASKET.AAN) still holds arrivals, or cannot be read.
std::optional<QString> basketingQuestion(const QString &releaseFolder);

// Official flights on a release whose race was made already (race `raceId`).
QString repeatRaceQuestion(qint32 raceId);

} // namespace zpv
