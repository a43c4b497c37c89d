#pragma once

#include "commanddialogs.h"
#include "dialogstate.h"
#include "menucommands.h"
#include "racestate.h"

#include <QWidget>

#include <array>
#include <memory>

class QLabel;
class QTableView;
class cmdMM;

namespace zpv {

class ArrivalGridModel;
class ElidedLabel;
class GridColumnFit;
class GridModel;
class LoftGridModel;
class OnlinePublisher;
class PigeonGridModel;
class PrintCommand;
class ProgressPanel;
class ReceiveLoop;
class StatusPanel;
class StrayGridModel;

// The main window: the status panel, the four grids, the eleven commands
// (also on F2 to F12), the grid filters and the progress panel. The
// commands' flows run in MenuCommands; this window lays them out, filters
// the keys, answers the flows' questions with its dialogs and shows what
// they changed.
//
// Controls are found by their object names: cmdKeuze_0..10 (the command
// buttons), cmdAlle, cmdBinnen, cmdBuiten (the grid filters), cmdAfdrukken
// (Printing), the status panel's lblStatus_0..6, lblStatusOnline, Label1
// (the release), the grids grdDuiven, grdAankomst, grdVreemd, grdHok, and
// the receive loop and online publisher as receiveLoop and onlinePublisher.
//
// Idle is the event loop itself: nothing polls. Work that the idle state
// owes (a refresh after ArrivalsChanged) runs from a queued call after each
// command; while monitoring, the receive loop drives the refreshes.
class frmMenu : public QWidget, private CommandDialogs
{
    Q_OBJECT
public:
    using enum MenuCommands::Command;

    frmMenu(RaceState &state, DialogState &dialog, QWidget *parent = nullptr);
    ~frmMenu() override;

    // --- State ---
    bool Monitoring() const { return m_commands->monitoring(); }
    // The pigeon grid's filter: 0 all, 1 clocked, 2 not clocked.
    int GridFilter() const { return m_gridFilter; }
    const std::array<int, AntennaTableSize> &AntennaCounts() const
    {
        return m_counts.AntennaCounts;
    }
    // Whether `grid` shows its selection highlight (the focus rule).
    static bool highlightShown(const QTableView *grid);

    // Port for this run instead of the stored "Poort" (--port).
    void setPortOverride(const QString &port);
    // What keeps the antenna line from working now ("Port failed: ..."),
    // shown on the status panel's error line until monitoring really runs;
    // empty when none.
    QString portFault() const { return m_portFault; }

    // --- Refresh procedures ---
    void RefreshStatus();
    void RefreshGrids(bool reload);
    void SetupPigeonGrid();
    void SetupArrivalGrids();
    void SetupLoftGrid();
    void StartRun();
    // The idle state's turn: refreshes when ArrivalsChanged is set. Runs
    // from a queued call, never in a loop.
    void IdleLoop();

    // A click on the command button `index` (cmdKeuze): nothing unless the
    // command may run now.
    void clickKeuze(int index);
    // The port settings dialog (F1, and from the configuration message).
    void cmdPortSettings();
    // Filter buttons: 0 all, 1 clocked, 2 not clocked.
    void setGridFilter(int filter);

    // Ends monitoring and saves the lists, without asking (program end).
    // Returns the fault of the save, empty when it went well.
    QString shutdown();

signals:
    // Exit was confirmed: the program ends.
    void exitConfirmed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The screen gives the size, not the contents (see resizeEvent).
    QSize minimumSizeHint() const override { return {}; }

private:
    // --- CommandDialogs: the flows' questions, messages and dialogs ---
    bool askYesNo(const QString &question) override;
    void showMessage(const QString &text, const QString &detail = {}) override;
    bool showMessageOffering(const QString &text, const QString &detail,
                             const QString &offer) override;
    ReleaseChoice chooseRelease(TrainingOffer training) override;
    void editRaceData() override;
    bool basketPigeons() override;
    void switchOnline() override;
    bool editPortSettings() override;
    void offerRaceResult(qint32 raceId, const ReleaseInfo &release,
                         const QString &question) override;
    void beginWork() override;
    void showProgress(const ProgressStep &step, const QString &comment) override;
    void endWork() override;

    void buildLayout();
    GridColumnFit *setupGridView(QTableView *view, GridModel *model, QStringList samples,
                                 int codeColumn = 0);
    void setGridFont(int pointSize);
    void showEnabledCommands();
    void activation();
    void showOnlineOutcome();
    void scheduleIdle();
    void afterLoad();
    void refreshGrids(bool reload, bool save);
    void afterReleaseTaken();
    void setHighlight(QTableView *grid, bool shown);
    void setPortFault(const QString &fault);
    void cmdPrinting();

    RaceState &m_state;
    DialogState &m_dialog;
    ReceiveLoop *m_loop = nullptr;
    OnlinePublisher *m_online = nullptr;
    MenuCommands *m_commands = nullptr;
    std::unique_ptr<PrintCommand> m_printing;
    // The command buttons "Start [F2]" .. "Exit [F12]", in Command order.
    std::array<cmdMM *, CommandCount> m_cmdKeuze{};
    // The pigeon grid's filters: all pigeons, those clocked in, those
    // still out.
    cmdMM *m_cmdAlle = nullptr;
    cmdMM *m_cmdBinnen = nullptr;
    cmdMM *m_cmdBuiten = nullptr;
    // "Printing".
    cmdMM *m_cmdAfdrukken = nullptr;
    StatusPanel *m_status = nullptr;
    QLabel *m_lblHeader = nullptr;
    // "INTERNET UPDATE : " and whether the online mode is on.
    QLabel *m_lblOnline = nullptr;
    QLabel *m_lblStatusOnline = nullptr;
    // Under it: the time of the last page published or of the last failed
    // upload, and then the reason of the failure or where the pages go.
    ElidedLabel *m_lblOnlineOutcome = nullptr;
    ElidedLabel *m_lblOnlineReason = nullptr;
    // The release being timed: place and date.
    ElidedLabel *m_Label1 = nullptr;
    ProgressPanel *m_progress = nullptr;
    // The pigeons of the basket (Duiven), the arrivals (Aankomst), the
    // stray bands (Vreemd) and the lofts with their antennas (Hok).
    QTableView *m_grdDuiven = nullptr;
    QTableView *m_grdAankomst = nullptr;
    QTableView *m_grdVreemd = nullptr;
    QTableView *m_grdHok = nullptr;
    PigeonGridModel *m_pigeonModel = nullptr;
    ArrivalGridModel *m_arrivalModel = nullptr;
    StrayGridModel *m_strayModel = nullptr;
    LoftGridModel *m_loftModel = nullptr;

    bool m_firstActivation = true;
    bool m_idleScheduled = false;
    int m_gridFilter = 0;
    int m_pressedKey = 0; // the function key whose press this window saw
    QString m_portFault;
    static constexpr int FullGridPointSize = 8;
    std::array<GridColumnFit *, 4> m_fits{};
    int m_gridPointSize = 0;
    int m_widthForFullFont = 0; // the narrowest window for the full grid font
    double m_startTimer = 0;
    qint64 m_bytesWaiting = 0;
    GridCounts m_counts;
};

} // namespace zpv
