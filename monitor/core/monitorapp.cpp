#include "monitorapp.h"

#include "currentrelease.h"
#include "frmmenu.h"
#include "frmmessage.h"
#include "mdiback.h"
#include "quitsignals.h"
#include "racedatabase.h"
#include "racestate.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace zpv {

MonitorApp::MonitorApp() = default;

MonitorApp::~MonitorApp()
{
    // Windows go before the state they show.
    m_frame.reset();
    m_state.reset();
}

bool MonitorApp::start(const MonitorOptions &options)
{
    StartupResult startup = runDataStartup(options.root);
    if (!startup.data) {
        m_error = startup.error;
        std::fprintf(stderr, "monitor: %s\n", qPrintable(m_error));
        DialogState dialog;
        showMessage(nullptr, dialog,
                    QStringLiteral("The monitor cannot start:\n\n%1").arg(m_error));
        return false;
    }
    // A monitor restarted during a race goes back to that race's release.
    QString unreadable;
    if (std::optional<ReleaseInfo> resumed = rememberedRelease(startup.data->rootPath, &unreadable))
        startup.data->currentRelease = std::move(*resumed);
    else if (!unreadable.isEmpty())
        startup.data->warnings << unreadable;
    m_state = std::make_unique<RaceState>(std::move(*startup.data));
    OpResult training;
    if (options.newTraining)
        training = m_state->selectTraining();
    m_frame = std::make_unique<mdiBack>(*m_state);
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
            showMessage(menu, m_state->dialog,
                        QStringLiteral("The training flight could not be prepared.\n\n%1")
                            .arg(training.error),
                        training.error);
        });
    }
    if (options.autostart)
        QTimer::singleShot(0, menu, [menu] { menu->clickKeuze(frmMenu::Start); });
    return true;
}

namespace {

bool asksForHelp(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h" || arg == "-?")
            return true;
    }
    return false;
}

} // namespace

int runMonitor(int argc, char **argv)
{
    if (asksForHelp(argc, argv)) {
        // Help needs no display.
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("monitor"));
        const MonitorOptions options = parseMonitorOptions(QCoreApplication::arguments());
        std::fputs(qPrintable(options.helpText), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("monitor"));
    const MonitorOptions options = parseMonitorOptions(QApplication::arguments());
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "monitor: %s\n\n%s", qPrintable(options.error),
                     qPrintable(options.helpText));
        return 2;
    }
    if (options.showHelp) {
        std::fputs(qPrintable(options.helpText), stdout);
        return 0;
    }
    MonitorApp monitor;
    if (!monitor.start(options))
        return 1;
    QObject::connect(monitor.frame(), &mdiBack::programEnded, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    return app.exec();
}

} // namespace zpv
