#include "monitorapp.h"

#include "currentrelease.h"
#include "diagnosticlog.h"
#include "frmmenu.h"
#include "frmmessage.h"
#include "makeracecli.h"
#include "mdiback.h"
#include "printcli.h"
#include "quitsignals.h"
#include "racedatabase.h"
#include "racestate.h"
#include "rootfolder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace zpv {

namespace {

// The release the monitor was working on, when its file has gone from the
// release folder: which one, and what was taken up instead.
QString vanishedReleaseMessage(const QString &root, const QString &startupBasket)
{
    const QString remembered = rememberedReleaseFile();
    if (remembered.isEmpty() || QFileInfo::exists(resolvePath(releaseFolder(root), remembered)))
        return {};
    const QString instead =
        startupBasket.isEmpty()
            ? QStringLiteral("No release could be taken up instead (training.LOS is missing too): "
                             "choose one with Select Race [F6] before timing.")
            : QStringLiteral("The training flight was taken up instead: anything timed now goes "
                             "into the training files. Choose the race again with Select Race "
                             "[F6] if it is to be timed.");
    return QStringLiteral("The monitor was timing the release %1, but its file is no longer in "
                          "the release folder %2.\n\n%3")
        .arg(remembered, QDir::toNativeSeparators(releaseFolder(root)), instead);
}

} // namespace

MonitorApp::MonitorApp() = default;

MonitorApp::~MonitorApp()
{
    // Windows go before the state they show.
    m_frame.reset();
    m_state.reset();
}

bool MonitorApp::start(const MonitorOptions &options)
{
    ValueResult<StartupData> startup = runDataStartup(options.root);
    if (!startup) {
        m_error = startup.error;
        std::fprintf(stderr, "monitor: %s\n", qPrintable(m_error));
        DialogState dialog;
        showMessage(nullptr, dialog,
                    QStringLiteral("The monitor cannot start:\n\n%1").arg(m_error));
        return false;
    }
    // A monitor restarted during a race goes back to that race's release.
    QString vanished;
    const ValueResult<std::optional<ReleaseInfo>> resumed =
        rememberedRelease(startup.value.rootPath);
    QStringList said = resumed.warnings;
    if (!resumed)
        said << resumed.error;
    for (const QString &warning : std::as_const(said)) {
        if (!startup.value.warnings.contains(warning))
            startup.value.warnings << warning;
    }
    if (resumed && resumed.value)
        startup.value.currentRelease = *resumed.value;
    else if (resumed)
        vanished =
            vanishedReleaseMessage(startup.value.rootPath, startup.value.currentRelease.BasketFile);
    if (!vanished.isEmpty()) {
        // Said before anything is timed, --autostart or not.
        std::fprintf(stderr, "monitor: %s\n", qPrintable(vanished));
        DialogState dialog;
        showMessage(nullptr, dialog, vanished);
    }
    m_state = std::make_unique<RaceState>(std::move(startup.value));
    // Also on standard error, for a monitor run without anyone at the screen.
    for (const QString &warning : m_state->startupWarnings())
        std::fprintf(stderr, "monitor: %s\n", qPrintable(warning));
    Result training;
    if (options.newTraining)
        training = m_state->selectTraining();
    m_frame = std::make_unique<mdiBack>(*m_state, m_dialog);
    frmMenu *menu = m_frame->menu();
    if (!options.portOverride.isEmpty())
        menu->setPortOverride(options.portOverride);

    m_quitWatcher = std::make_unique<QuitSignalWatcher>();
    QObject::connect(m_quitWatcher.get(), &QuitSignalWatcher::quitRequested, m_frame.get(),
                     [frame = m_frame.get()](int signalNumber) {
                         const QString fault = frame->closeWithoutAsking();
                         if (!fault.isEmpty())
                             std::fprintf(stderr, "monitor: lists not saved on signal %d: %s\n",
                                          signalNumber, qPrintable(fault));
                     });
    m_frame->show();
    if (!training) {
        std::fprintf(stderr, "monitor: no new training flight: %s\n", qPrintable(training.error));
        QTimer::singleShot(0, menu, [this, menu, training] {
            showMessage(menu, m_dialog,
                        QStringLiteral("The training flight could not be prepared.\n\n%1")
                            .arg(training.error),
                        training.error);
        });
    }
    if (options.autostart)
        QTimer::singleShot(0, menu, [menu] { menu->clickKeuze(frmMenu::Start); });
    return true;
}

int runMonitor(int argc, char **argv)
{
#ifdef SIGXFSZ
    // A file-size limit (ulimit -f) must fail the save, which is reported
    // and tried again, not end the program in the middle of a race.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // The command line is read before any window system is asked for, so
    // help, a bad option and printing need no display.
    MonitorOptions options;
    {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("monitor"));
        options = parseMonitorOptions(QCoreApplication::arguments());
    }
    if (options.showHelp) {
        std::fputs(qPrintable(options.helpText), stdout);
        return 0;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "monitor: %s\n\n%s", qPrintable(options.error),
                     qPrintable(options.helpText));
        return 2;
    }
    // What the status panel or a command shows for a moment (a failed save,
    // a lost port, a race made) stays in the day's log of the data root.
    // (Only in a root that is there: a wrong --root makes no folders.)
    const auto installLog = [&options] {
        if (QFileInfo(options.root).isDir())
            DiagnosticLog::install(options.root, QStringLiteral("monitor"));
    };
    if (!options.makeRace.isEmpty()) {
        // Making a race needs no window system at all.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("monitor"));
        installLog();
        return runMakeRaceCommand(options);
    }
    if (!options.print.isEmpty()) {
        // Printing shows no window.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        QGuiApplication::setApplicationName(QStringLiteral("monitor"));
        // Printing only looks at the root: it writes nothing there, not even a log.
        return runPrintCommand(options);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("monitor"));
    installLog();
    MonitorApp monitor;
    if (!monitor.start(options))
        return 1;
    QObject::connect(monitor.frame(), &mdiBack::programEnded, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    return app.exec();
}

} // namespace zpv
