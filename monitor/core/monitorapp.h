#pragma once

#include "dialogstate.h"
#include "monitoroptions.h"

#include <memory>

namespace zpv {

class RaceState;
class mdiBack;
class QuitSignalWatcher;

// The monitor program: data start-up before any window, then the frame and
// the main window. Kept apart from main() so tests drive the real start-up.
class MonitorApp
{
public:
    MonitorApp();
    ~MonitorApp();

    // Runs the data start-up and builds the windows. On failure shows a
    // message naming the fault (and writes it to standard error) and returns
    // false; the program then ends with a non-zero status.
    bool start(const MonitorOptions &options);

    mdiBack *frame() const { return m_frame.get(); }
    RaceState *state() const { return m_state.get(); }
    DialogState &dialog() { return m_dialog; }
    QString startupError() const { return m_error; }

private:
    std::unique_ptr<RaceState> m_state;
    DialogState m_dialog;
    std::unique_ptr<mdiBack> m_frame;
    std::unique_ptr<QuitSignalWatcher> m_quitWatcher;
    QString m_error;
};

// main() of the monitor.
int runMonitor(int argc, char **argv);

} // namespace zpv
