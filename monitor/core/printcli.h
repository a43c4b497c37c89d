#pragma once

#include "monitoroptions.h"
#include "result.h"

#include <QString>

// "monitor --print ...": prints a list without a window and exits. It takes
// the release up as Select Race does, fills the grids with every pigeon and
// prints through the same routines as the Printing button, never writing
// to the release's files.

namespace zpv {

// Where the release file named on the command line is.
struct ReleaseLocation
{
    QString root;     // the data root whose release folder holds it
    QString fileName; // its name in that folder, in the case it has on disk
};
// `argument` is a release file's path, or the name of a release file in the
// release folder of `root` found without regard to case. A path in a folder
// called LOSSING belongs to the root above it unless `rootGiven`; a path
// elsewhere than the root's release folder is refused.
ValueResult<ReleaseLocation> locateReleaseFile(const QString &argument, const QString &root,
                                               bool rootGiven);

// Runs the print of `options` (options.print set). 0 when printed, 1 with
// the fault on standard error.
int runPrintCommand(const MonitorOptions &options);

} // namespace zpv
