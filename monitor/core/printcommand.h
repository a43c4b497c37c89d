#pragma once

#include "printjobs.h"

#include <optional>

class QWidget;

namespace zpv {

class RaceState;
struct DialogState;

// The main window's printing: the print choice and the chosen list, and the
// result list offered after a race was made. Lists go to the system's
// default printer; with no printer installed the operator may save them as
// a PDF file instead. A failed print is shown.
class PrintCommand
{
public:
    PrintCommand(RaceState &state, DialogState &dialog, QWidget *window);

    // "Printing": FrmKiesAfdruk, then the chosen list.
    void run();
    void printList(ReleaseListKind kind);
    // Asks `question` and, on Yes, prints the result list of race `raceId`
    // made from `release`.
    void offerRaceResult(qint32 raceId, const ReleaseInfo &release, const QString &question);

private:
    // The default printer, or a PDF file the operator chose; nothing when
    // the operator declined.
    std::optional<PrintTarget> chooseTarget(const QString &suggestedName);
    void report(const Result &printed, const PrintTarget &target, const QString &what);

    RaceState &m_state;
    DialogState &m_dialog;
    QWidget *m_window;
};

} // namespace zpv
