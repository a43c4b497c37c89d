#pragma once

#include "racestate.h"

#include <QWidget>

#include <array>
#include <memory>

class QFrame;
class QLabel;
class QProgressBar;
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
class ReceiveLoop;
class StrayGridModel;

// The main window: status panel, the four grids, the eleven commands (also
// on F2 to F12), the grid filters and the progress panel.
//
// Idle is the event loop itself: nothing polls. Work that the idle state
// owes (a refresh after ArrivalsChanged) runs from a queued call after each
// command; while monitoring, the receive loop drives the refreshes.
class frmMenu : public QWidget
{
    Q_OBJECT
public:
    enum Command
    {
        Start = 0,
        Racedata,
        ResultProcessing,
        LoadPigeons,
        SelectRace,
        ResetTiming,
        Basketting,
        Stop,
        OfficialFlights,
        UpdateInternet,
        Exit,
        CommandCount
    };

    explicit frmMenu(RaceState &state, QWidget *parent = nullptr);
    ~frmMenu() override;

    // --- Controls ---
    cmdMM *cmdKeuze(int index) const { return m_cmdKeuze[index]; }
    cmdMM *cmdAlle() const { return m_cmdAlle; }
    cmdMM *cmdBinnen() const { return m_cmdBinnen; }
    cmdMM *cmdBuiten() const { return m_cmdBuiten; }
    cmdMM *cmdAfdrukken() const { return m_cmdAfdrukken; }
    // "Port settings [F1]", in the status panel.
    cmdMM *cmdPoort() const { return m_cmdPoort; }
    QLabel *lblMonitor(int index) const { return m_lblMonitor[index]; }
    QLabel *lblStatus(int index) const;
    QLabel *lblHeader() const { return m_lblHeader; }
    QLabel *lblOnline() const { return m_lblOnline; }
    QLabel *lblStatusOnline() const { return m_lblStatusOnline; }
    // Under it: the time of the last page published or of the last failed
    // upload, and then the reason of the failure or where the pages go.
    QLabel *lblOnlineOutcome() const;
    QLabel *lblOnlineReason() const;
    QLabel *Label1() const;
    QFrame *panProgress() const { return m_panProgress; }
    QLabel *lblComment() const { return m_lblComment; }
    QProgressBar *barProgress() const { return m_barProgress; }
    QLabel *lblPercent() const { return m_lblPercent; }
    QTableView *grdDuiven() const { return m_grdDuiven; }
    QTableView *grdAankomst() const { return m_grdAankomst; }
    QTableView *grdVreemd() const { return m_grdVreemd; }
    QTableView *grdHok() const { return m_grdHok; }
    PigeonGridModel *pigeonModel() const { return m_pigeonModel; }
    ArrivalGridModel *arrivalModel() const { return m_arrivalModel; }
    StrayGridModel *strayModel() const { return m_strayModel; }
    LoftGridModel *loftModel() const { return m_loftModel; }
    ReceiveLoop *receiveLoop() const { return m_loop; }
    OnlinePublisher *online() const { return m_online; }
    PrintCommand *printing() const { return m_printing.get(); }

    // --- State ---
    bool Monitoring() const { return m_monitoring; }
    int GridFilter() const { return m_gridFilter; }
    const std::array<int, AntennaTableSize> &AntennaCounts() const
    {
        return m_counts.AntennaCounts;
    }
    int PigeonCount() const { return m_counts.PigeonCount; }
    int ArrivedCount() const { return m_arrivedCount; }
    double StartTimer() const { return m_startTimer; }
    // Whether `grid` shows its selection highlight (the focus rule).
    static bool highlightShown(const QTableView *grid);

    // Port for this run instead of the stored "Poort" (--port).
    void setPortOverride(const QString &port);
    // What keeps the antenna line from working now ("Port failed: ..."),
    // shown in lblStatus(5) until monitoring really runs; empty when none.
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

    // A click on cmdKeuze(index): nothing unless the button is enabled.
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
    void buildLayout();
    GridColumnFit *setupGridView(QTableView *view, GridModel *model, QStringList samples,
                                 int codeColumn = 0);
    void setGridFont(int pointSize);
    void setButtons(std::initializer_list<int> enabled);
    void activation();
    void showOnlineOutcome();
    void scheduleIdle();
    void afterLoad();
    void refreshGrids(bool reload, bool save);
    void reportSave(const Result &result);
    void showResult(const Result &result, const QString &failureText);
    void afterReleaseTaken();
    bool chooseRelease();
    void setHighlight(QTableView *grid, bool shown);
    void showProgress(const ProgressStep &step, const QString &comment);
    void hideProgress();

    void cmdStart();
    void startReceiving();
    void setPortFault(const QString &fault);
    void showStatusError(const QString &text);
    void cmdStop();
    void cmdResultProcessing();
    void cmdLoadPigeons();
    void cmdSelectRace();
    void cmdResetTiming();
    void cmdBasketting();
    void cmdOfficialFlights();
    void cmdUpdateInternet();
    void cmdExit();
    void cmdPrinting();

    RaceState &m_state;
    ReceiveLoop *m_loop = nullptr;
    OnlinePublisher *m_online = nullptr;
    std::unique_ptr<PrintCommand> m_printing;
    std::array<cmdMM *, CommandCount> m_cmdKeuze{};
    cmdMM *m_cmdAlle = nullptr;
    cmdMM *m_cmdBinnen = nullptr;
    cmdMM *m_cmdBuiten = nullptr;
    cmdMM *m_cmdAfdrukken = nullptr;
    cmdMM *m_cmdPoort = nullptr;
    std::array<QLabel *, 6> m_lblMonitor{};
    std::array<ElidedLabel *, 7> m_lblStatus{};
    QLabel *m_lblHeader = nullptr;
    QLabel *m_lblOnline = nullptr;
    QLabel *m_lblStatusOnline = nullptr;
    ElidedLabel *m_lblOnlineOutcome = nullptr;
    ElidedLabel *m_lblOnlineReason = nullptr;
    ElidedLabel *m_Label1 = nullptr;
    QFrame *m_panProgress = nullptr;
    QLabel *m_lblComment = nullptr;
    QProgressBar *m_barProgress = nullptr;
    QLabel *m_lblPercent = nullptr;
    QTableView *m_grdDuiven = nullptr;
    QTableView *m_grdAankomst = nullptr;
    QTableView *m_grdVreemd = nullptr;
    QTableView *m_grdHok = nullptr;
    PigeonGridModel *m_pigeonModel = nullptr;
    ArrivalGridModel *m_arrivalModel = nullptr;
    StrayGridModel *m_strayModel = nullptr;
    LoftGridModel *m_loftModel = nullptr;

    bool m_monitoring = false;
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
    int m_arrivedCount = 0;
    GridCounts m_counts;
};

} // namespace zpv
