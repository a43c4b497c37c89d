#pragma once

#include <QString>

namespace zpv {

// What the modal dialogs report back to the window that opened them. The
// windows own one and hand it to each dialog; nothing below the windows
// reads it.
struct DialogState
{
    QString MessageText;
    bool DialogCancelled = false;
    // Release chooser: 0 for a release, TrainingChosen for the training
    // flight. Print chooser: 0, 1 or 2.
    int DialogChoice = 0;
    int DefaultNo = 0; // not 0: the yes/no dialog starts on No
    bool OnlineMode = false;
    bool NoTrainingChoice = false; // true hides the chooser's Training button
};
inline constexpr int TrainingChosen = -1;

} // namespace zpv
