#pragma once

#include "perchupoptions.h"

namespace zpv {

// `perchup --upload`: the window's upload without the window. Runs the
// event loop of the QCoreApplication that must exist, prints "pigeon/count"
// lines to standard output and messages to standard error; SIGINT and
// SIGTERM cancel. Returns the exit code.
int runUploadCommand(const PerchupOptions &options);

} // namespace zpv
