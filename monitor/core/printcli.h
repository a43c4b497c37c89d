#pragma once

#include "monitoroptions.h"

// "monitor --print ...": prints a list without a window and exits. It takes
// the release up as Select Race does (with what its journal holds beyond
// its files), fills the grids with every pigeon and prints through the same
// routines as the Printing button, never writing to the release's files.

namespace zpv {

// Runs the print of `options` (options.print set). 0 when printed, 1 with
// the fault on standard error.
int runPrintCommand(const MonitorOptions &options);

} // namespace zpv
