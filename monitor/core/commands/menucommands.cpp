/*
 * Runs the main window's eleven commands as flows without widgets. run checks the enabled table
 * and dispatches to a flow; each flow asks the operator through CommandDialogs, works on RaceState
 * and ReceiveLoop, and signals what the screen must redraw. m_enabled and m_monitoring are the
 * shared state: Start narrows the enabled commands to Racedata, Stop and UpdateInternet, and Stop
 * gives back the rest and saves the lists. shutdown ends monitoring and saves without asking.
 * Flows that need a release go through chooseRelease, which emits listsReplaced once one is taken
 * up.
 */
#include "menucommands.h"

#include "commanddialogs.h"
#include "lossquestions.h"
#include "racelookup.h"
#include "racestate.h"
#include "receiveloop.h"
#include "windowslog.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace zpv {

namespace {

constexpr auto ExitQuestion = "Exit Vidirivavi Rezeva Divivov ?";
constexpr auto ClockLoaderName = "perchup";

} // namespace

MenuCommands::MenuCommands(RaceState &state, ReceiveLoop &loop, CommandDialogs &dialogs,
                           QObject *parent)
    : QObject(parent), m_state(state), m_loop(loop), m_dialogs(dialogs)
{
    // At first every command may run except Stop and UpdateInternet, which only Start enables.
    m_enabled.fill(true);
    m_enabled[Stop] = false;
    m_enabled[UpdateInternet] = false;
}

bool MenuCommands::isEnabled(int command) const
{
    // A number outside 0 to CommandCount-1 counts as disabled, so run ignores it.
    return command >= 0 && command < CommandCount && m_enabled[command];
}

void MenuCommands::setEnabled(std::initializer_list<int> enabled)
{
    for (int i = 0; i < CommandCount; ++i)
        m_enabled[i] = std::find(enabled.begin(), enabled.end(), i) != enabled.end();
    emit enabledChanged();
}

void MenuCommands::run(int command)
{
    if (!isEnabled(command))
        return;
    switch (command) {
    case Start:
        start();
        break;
    case Racedata:
        m_dialogs.editRaceData();
        break;
    case ResultProcessing:
        resultProcessing();
        break;
    case LoadPigeons:
        loadPigeons();
        break;
    case SelectRace:
        selectRace();
        break;
    case ResetTiming:
        resetTiming();
        break;
    case Basketting:
        basketting();
        break;
    case Stop:
        stop();
        break;
    case OfficialFlights:
        officialFlights();
        break;
    case UpdateInternet:
        m_dialogs.switchOnline();
        break;
    case Exit:
        exitProgram();
        break;
    }
}

// ---------------------------------------------------------------- monitoring

void MenuCommands::start()
{
    qCInfo(zpvWindows) << "Start: monitoring";
    setEnabled({Racedata, Stop, UpdateInternet});
    emit monitoringStarted();
    // Set before startReceiving so that, when the port fails, portSettingsSaved sees monitoring on
    // and tries the new settings.
    m_monitoring = true;
    startReceiving();
}

void MenuCommands::startReceiving()
{
    if (m_loop.start()) {
        // An empty fault clears any earlier "Port failed" text.
        emit portFaultChanged({});
        return;
    }
    // Monitoring stays on with Stop usable, as after any failed start; the
    // status panel says why nothing is received, and the message leads to
    // the settings.
    emit portFaultChanged(QStringLiteral("Port failed: %1").arg(m_loop.failureDetail()));
    // Receiving is retried only when the operator picks the offered button and the settings dialog
    // saves; the && stops at the first false.
    if (m_dialogs.showMessageOffering(ReceiveLoop::configurationMessage(), m_loop.failureDetail(),
                                      QStringLiteral("Port settings")) &&
        m_dialogs.editPortSettings())
        portSettingsSaved();
}

void MenuCommands::portSettingsSaved()
{
    // The operator's choice holds from now on, also over --port.
    m_loop.setPortOverride({});
    // Outside monitoring, or with the loop already running, only the override is cleared.
    if (m_monitoring && !m_loop.isRunning())
        startReceiving();
}

void MenuCommands::stop()
{
    qCInfo(zpvWindows) << "Stop: monitoring ends";
    m_monitoring = false;
    m_loop.stop();
    emit monitoringStopped();
    // Every command but Stop and UpdateInternet is enabled again; the save follows, and a failed
    // save does not undo the stop.
    setEnabled({Start, Racedata, ResultProcessing, LoadPigeons, SelectRace, ResetTiming, Basketting,
                OfficialFlights, Exit});
    saveLists();
}

bool MenuCommands::saveLists()
{
    const Result saved = m_state.saveLists();
    if (saved)
        return true;
    // saveFailed goes out before the modal message, so the status panel shows the fault while the
    // operator reads it.
    emit saveFailed();
    m_dialogs.showMessage(QStringLiteral("The pigeon and arrival lists could not be saved."),
                          saved.error);
    return false;
}

QString MenuCommands::shutdown()
{
    // The loop is stopped only while monitoring, but the save is always tried; no dialog is shown
    // at program end.
    if (m_monitoring) {
        m_monitoring = false;
        m_loop.stop();
    }
    const Result saved = m_state.saveLists();
    return saved ? QString() : saved.error;
}

// ---------------------------------------------------------------- releases

bool MenuCommands::chooseRelease(TrainingOffer training)
{
    // Release and Training both count as taken up; only Cancelled stops the flow.
    if (m_dialogs.chooseRelease(training) == ReleaseChoice::Cancelled)
        return false;
    // The chooser took the release up with its lists; the grids follow.
    emit listsReplaced();
    return true;
}

void MenuCommands::showResult(const Result &result, const QString &failureText)
{
    // A failure shows the failure text, a blank line and the error, with the error as detail; a
    // success shows its warnings, and shows nothing when it has none.
    if (!result)
        m_dialogs.showMessage(failureText + QStringLiteral("\n\n") + result.error, result.error);
    else if (!result.warnings.isEmpty())
        m_dialogs.showMessage(result.warnings.join(QStringLiteral("\n\n")));
}

void MenuCommands::resultProcessing()
{
    // Training is not offered: only a release's pigeon list is processed.
    if (!chooseRelease(TrainingOffer::Hidden))
        return;
    const QString question = QStringLiteral("Do you want to process the pigeon list from [") +
                             m_state.CurrentRelease().Datum + QStringLiteral("] ?");
    if (!m_dialogs.askYesNo(question))
        return;
    qCInfo(zpvWindows).noquote() << "Result processing: the pigeon list of"
                                 << m_state.CurrentRelease().Datum;
    m_dialogs.beginWork();
    const Result result = m_state.processPigeonList([this](const ProgressStep &step) {
        m_dialogs.showProgress(step, QString::fromLatin1(UpdateStatusComment));
    });
    m_dialogs.endWork();
    // Emitted before the result is checked, so the grids are rebuilt whether or not processing
    // succeeded.
    emit listsReplaced();
    if (!result) {
        showResult(result, QStringLiteral("The pigeon list was not processed."));
        return;
    }
    qCInfo(zpvWindows) << "Result processing:" << m_state.arrivedCount()
                       << "pigeons marked as arrived";
    // The count leads and any warnings follow, each after a blank line: 12 arrivals and one
    // warning give "12 pigeons marked as arrived", a blank line and the warning.
    QStringList said{QStringLiteral("%1 pigeons marked as arrived").arg(m_state.arrivedCount())};
    said += result.warnings;
    m_dialogs.showMessage(said.join(QStringLiteral("\n\n")));
}

void MenuCommands::loadPigeons()
{
    // The training offer stays as the chooser was last opened.
    if (!chooseRelease(TrainingOffer::AsLastTime))
        return;
    if (!m_dialogs.askYesNo(QStringLiteral("Do you want to upload the pigeon in the clock ?")))
        return;
    // Beside the monitor, with the system's suffix for programs (perchup.exe on Windows).
    const QString folder =
        m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
    const QString program =
        QStandardPaths::findExecutable(QString::fromLatin1(ClockLoaderName), {folder});
    if (program.isEmpty()) {
        const QString text =
            QStringLiteral("The clock loader (%1) is not installed beside the monitor.")
                .arg(QString::fromLatin1(ClockLoaderName));
        m_dialogs.showMessage(
            text, QStringLiteral("Not found in: %1").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    qCInfo(zpvWindows).noquote() << "Load pigeons: starting" << QDir::toNativeSeparators(program);
    // Started detached and not waited on; it gets the data root of the current state after --root.
    if (!QProcess::startDetached(program, {QStringLiteral("--root"), m_state.RootPath()}))
        m_dialogs.showMessage(QStringLiteral("The clock loader could not be started."),
                              QDir::toNativeSeparators(program));
}

void MenuCommands::selectRace()
{
    const ReleaseChoice choice = m_dialogs.chooseRelease(TrainingOffer::Shown);
    if (choice == ReleaseChoice::Cancelled)
        return;
    // A release: the arrivals are marked changed, which the window's idle pass later picks up to
    // refresh the grids.
    if (choice == ReleaseChoice::Release) {
        qCInfo(zpvWindows).noquote() << "Select race:" << m_state.CurrentRelease().PlaceName
                                     << m_state.CurrentRelease().Datum;
        emit listsReplaced();
        m_state.setArrivalsChanged(true);
        return;
    }
    qCInfo(zpvWindows) << "Select race: a new training flight";
    m_dialogs.beginWork();
    // A training flight is prepared in the state; only the arrival lists are signalled, not a full
    // listsReplaced.
    const Result result = m_state.selectTraining();
    m_dialogs.endWork();
    emit arrivalListsChanged();
    showResult(result, QStringLiteral("The training flight could not be prepared."));
}

// ---------------------------------------------------------------- race data

void MenuCommands::resetTiming()
{
    // One key must not erase a race: asked while arrivals are there.
    if (const auto question = resetTimingQuestion(m_state);
        question && !m_dialogs.askYesNo(*question))
        return;
    qCInfo(zpvWindows) << "Reset timing";
    const Result result = m_state.resetTiming();
    emit arrivalListsChanged();
    emit refreshDue();
    // The lists are saved whatever the result, and the result is shown after the save.
    saveLists();
    showResult(result, QStringLiteral("Reset Timing did not complete."));
}

void MenuCommands::basketting()
{
    // The dialog asks its own questions and logs what it runs.
    if (!m_dialogs.basketPigeons())
        return;
    // A new basket (or erased files): the grids follow the lists.
    emit listsReplaced();
}

void MenuCommands::officialFlights()
{
    if (!chooseRelease(TrainingOffer::Hidden))
        return;
    if (!m_dialogs.askYesNo(QStringLiteral("Do you want to make the race of the release ?")))
        return;
    // A second race of the same release is made only when the operator says so.
    const ValueResult<std::optional<qint32>> made =
        findRaceOfRelease(m_state.database(), m_state.CurrentRelease());
    // A failed lookup stops the flow before any race is made.
    if (!made) {
        m_dialogs.showMessage(QStringLiteral("No race was made.\n\n%1").arg(made.error),
                              made.error);
        return;
    }
    // An existing race id leads to a second question; No stops the flow.
    if (made.value && !m_dialogs.askYesNo(repeatRaceQuestion(*made.value)))
        return;
    const ReleaseInfo &release = m_state.CurrentRelease();
    qCInfo(zpvWindows).noquote() << "Official flights: making the race of" << release.PlaceName
                                 << release.Datum;
    m_dialogs.beginWork();
    // The race is made from the release's arrival file, with each step forwarded to the progress
    // panel.
    const RaceResult result =
        m_state.MakeRace(release.ArrivalFile, [this](const ProgressStep &step) {
            m_dialogs.showProgress(step, QString::fromLatin1(MakeRaceComment));
        });
    m_dialogs.endWork();
    if (!result) {
        // The reason already says that nothing was written.
        m_dialogs.showMessage(result.error, result.error);
        return;
    }
    qCInfo(zpvWindows) << "Official flights: race" << result.raceId << "made," << result.classified
                       << "pigeons classified";
    // The first arg fills %1 and %2, the second fills %3: "The race of <place> <date> was made: 40
    // pigeons classified."
    m_dialogs.offerRaceResult(
        result.raceId, release,
        QStringLiteral("The race of %1 %2 was made: %3 pigeons classified.\n\nDo you want to "
                       "print the result list ?")
            .arg(release.PlaceName, release.Datum)
            .arg(result.classified));
}

void MenuCommands::exitProgram()
{
    // Only Yes goes on; exitConfirmed then ends the program.
    if (!m_dialogs.askYesNo(QString::fromLatin1(ExitQuestion)))
        return;
    qCInfo(zpvWindows) << "Exit confirmed";
    emit exitConfirmed();
}

} // namespace zpv
