#pragma once

#include <QObject>
#include <QString>

#include <array>

namespace zpv {

class CommandDialogs;
enum class TrainingOffer;
class RaceState;
class ReceiveLoop;
struct Result;

// The eleven commands of the main window (F2 to F12), as flows without
// widgets: which commands may run, what each asks before it destroys data,
// what it runs and what it reports. Questions, messages and dialogs go
// through CommandDialogs; what the screen must show afterwards is signalled.
class MenuCommands : public QObject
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

    MenuCommands(RaceState &state, ReceiveLoop &loop, CommandDialogs &dialogs,
                 QObject *parent = nullptr);

    // Runs the flow of `command`; nothing when it may not run now.
    void run(int command);
    bool isEnabled(int command) const;
    bool monitoring() const { return m_monitoring; }

    // The port settings were saved: a run started on a port that would not
    // open tries the new settings at once.
    void portSettingsSaved();
    // Saves the lists; a failure is shown to the operator. True when saved.
    bool saveLists();
    // Ends monitoring and saves the lists without asking (program end).
    // Returns the fault of the save, empty when it went well.
    QString shutdown();
    // Where the clock loader is looked for: beside the monitor unless set.
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }

signals:
    // Which commands may run has changed (see isEnabled).
    void enabledChanged();
    // Start: the run's time counts from now.
    void monitoringStarted();
    void monitoringStopped();
    // What keeps the antenna line from working ("Port failed: ..."), empty
    // when nothing does.
    void portFaultChanged(const QString &fault);
    // The lists could not be saved (the operator has been told why).
    void saveFailed();
    // The lists were taken up anew (a release chosen, pigeons basketed or
    // processed): the grids are rebuilt from them, with no save.
    void listsReplaced();
    // The arrival and stray lists changed under their grids.
    void arrivalListsChanged();
    // The counts and grids are due for a refresh (no save).
    void refreshDue();
    // Exit was confirmed: the program ends.
    void exitConfirmed();

private:
    void setEnabled(std::initializer_list<int> enabled);
    void start();
    void startReceiving();
    void stop();
    bool chooseRelease(TrainingOffer training);
    void showResult(const Result &result, const QString &failureText);
    void resultProcessing();
    void loadPigeons();
    void selectRace();
    void resetTiming();
    void basketting();
    void officialFlights();
    void exitProgram();

    RaceState &m_state;
    ReceiveLoop &m_loop;
    CommandDialogs &m_dialogs;
    std::array<bool, CommandCount> m_enabled{};
    bool m_monitoring = false;
    QString m_programFolder;
};

} // namespace zpv
