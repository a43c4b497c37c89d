#pragma once

#include "monitoroptions.h"

// "monitor --make-race RELEASE.LOS [--again]": makes the race of a release
// without a window, as Official flights does after its question: the
// release taken up as Select Race takes it up, then its race made from its
// arrival file in one transaction. The release's files and the remembered
// release stay as they were, so a release whose journal holds arrivals
// beyond its files (the window would save them first) is refused.

namespace zpv {

// Runs the command of `options` (options.makeRace set). 0 with the new race
// key and the number of pigeons classified on standard output; 1 with the
// reason on standard error when nothing was made, which includes a release
// whose race was made before unless options.again.
int runMakeRaceCommand(const MonitorOptions &options);

} // namespace zpv
