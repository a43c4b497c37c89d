#pragma once

#include <QString>

namespace zpv::skyloft {

// The online mode of the program, shared by the main window and the
// online window.
struct OnlineState
{
    // The release file chosen for online mode; empty when the choice was cancelled.
    QString OnlineRelease;
    // Set by Cancel; cleared by a successful Monitor On and by Monitor Out.
    bool OnlineCancelled = false;
};

} // namespace zpv::skyloft
