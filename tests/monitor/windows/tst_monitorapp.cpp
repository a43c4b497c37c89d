// The monitor program as a whole: its command line, the data start-up before
// any window, and its end on SIGTERM.

#include "currentrelease.h"
#include "diagnosticlog.h"
#include "frmmenu.h"
#include "mdiback.h"
#include "monitorapp.h"
#include "monitoroptions.h"
#include "racestate.h"
#include "receiveloop.h"
#include "windowfixture.h"

#include <cmdmm.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>

#include <algorithm>
#include <csignal>

using namespace zpv;
using fixture::ModalScript;

class tst_MonitorApp : public QObject
{
    Q_OBJECT

private slots:
    void options_data();
    void options();
    void startupFailureNamesTheFault_data();
    void startupFailureNamesTheFault();
    void autostartWithPortOverride();
    void restartTakesUpTheReleaseItWasTiming();
    void startOnANewTrainingFlight();
    void helpOfTheProgram();
    void idleMonitorUsesNoCpu();
    void quitSignalSavesListsWithoutAsking_data();
    void quitSignalSavesListsWithoutAsking();
    void answeredQuestionsReachTheLog_data();
    void answeredQuestionsReachTheLog();

private:
    QString monitorProgram() const;
};

QString tst_MonitorApp::monitorProgram() const
{
    return QDir(qEnvironmentVariable("ZPV_BIN_DIR", QCoreApplication::applicationDirPath()))
        .filePath("monitor");
}

// Each row gives the arguments after the program name and the fields expected back. Rows marked
// bad are checked only for an error text.
void tst_MonitorApp::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("root"); // empty: the default root
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("autostart");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("bad");

    // With no arguments, every field keeps its default and there is no error.
    QTest::newRow("nothing") << QStringList{} << ""
                             << "" << false << false << false;
    QTest::newRow("root and port")
        << QStringList{"--root", "/data/zpv", "--port", "/dev/ttyUSB0"} << "/data/zpv"
        << "/dev/ttyUSB0" << false << false << false;
    // The "--root=/x" form must parse the same as "--root /x", and "--autostart" alone sets the
    // flag.
    QTest::newRow("root= form") << QStringList{"--root=/x", "--autostart"} << "/x"
                                << "" << true << false << false;
    QTest::newRow("help") << QStringList{"--help"} << ""
                          << "" << false << true << false;
    // An unknown option, a positional argument and an option with no value all fill in the error
    // instead of being ignored.
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << ""
                                    << "" << false << false << true;
    QTest::newRow("stray argument") << QStringList{"extra"} << ""
                                    << "" << false << false << true;
    QTest::newRow("port without value") << QStringList{"--port"} << ""
                                        << "" << false << false << true;
}

void tst_MonitorApp::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, root);
    QFETCH(QString, port);
    QFETCH(bool, autostart);
    QFETCH(bool, help);
    QFETCH(bool, bad);

    // A program name is put in front, as in argv, so the row's arguments are parsed as the options
    // that follow it.
    const MonitorOptions options = parseMonitorOptions(QStringList{"monitor"} + arguments);
    // The error text is non-empty exactly when the row is bad. The other fields mean nothing in
    // that case, so checking stops there.
    QCOMPARE(!options.error.isEmpty(), bad);
    if (bad)
        return;
    // An empty root column stands for defaultRootPath(), so rows that don't pass --root expect the
    // default.
    QCOMPARE(options.root, root.isEmpty() ? defaultRootPath() : root);
    QCOMPARE(options.portOverride, port);
    QCOMPARE(options.autostart, autostart);
    QCOMPARE(options.showHelp, help);
}

// Each row damages the demo root in one way, and gives the file name that the startup error must
// mention.
void tst_MonitorApp::startupFailureNamesTheFault_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("named");
    QTest::newRow("no database") << "database"
                                 << "ZPV.MDB";
    QTest::newRow("no antenna table") << "antenna"
                                      << "ANTENNA.TXT";
    QTest::newRow("short antenna table") << "short"
                                         << "ANTENNA.TXT";
}

// Damages a fresh demo root, then starts the app on it. Start must fail, show one message box,
// build no frame, and name the damaged file.
void tst_MonitorApp::startupFailureNamesTheFault()
{
    QFETCH(QString, damage);
    QFETCH(QString, named);
    fixture::DemoRoot demo(10);
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    // The antenna path is worked out once, because two of the damage cases use it: one removes the
    // file and one overwrites it.
    const QString antenna = resolvePath(demo.root, "ANTENNA.TXT");
    if (damage == "database")
        QVERIFY(QFile::remove(resolvePath(demo.root, "ZPV.MDB")));
    else if (damage == "antenna")
        QVERIFY(QFile::remove(antenna));
    else {
        // The "short" case truncates the antenna table down to two small lines. Start must still
        // reject it and name ANTENNA.TXT.
        QFile file(antenna);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("1,1,1\n1,2,2\n");
    }

    QString shown;
    ModalScript script;
    // The message box is modal inside start(). The script copies its label text and then accepts
    // it, so that start() can return.
    script.expect("frmMessage", [&](QDialog *d) {
        shown = d->findChild<QLabel *>("lblMessage")->text();
        d->accept();
    });
    MonitorOptions options;
    options.root = demo.root;
    MonitorApp app;
    QVERIFY(!app.start(options));
    QVERIFY(script.done());
    QVERIFY(!app.frame());
    // The name is matched case-insensitively. The full error text is also required to appear
    // inside what the message box showed.
    QVERIFY2(app.startupError().contains(named, Qt::CaseInsensitive),
             qPrintable(app.startupError()));
    QVERIFY(shown.contains(app.startupError()));
}

// Autostart with a port override that points at a file that doesn't exist under the demo root. The
// port can't open, yet the app must start and stay in monitoring.
void tst_MonitorApp::autostartWithPortOverride()
{
    fixture::DemoRoot demo(10);
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    MonitorOptions options;
    options.root = demo.root;
    options.portOverride = demo.root + "/no-such-port";
    options.autostart = true;

    ModalScript script;
    script.expect("frmMessage", [](QDialog *d) { d->accept(); }); // the port cannot open
    MonitorApp app;
    // start() still succeeds after the port failure. The frame is shown, and the receive loop
    // carries the override path exactly as given.
    QVERIFY(app.start(options));
    QVERIFY(app.frame()->isVisible());
    frmMenu *menu = app.frame()->menu();
    QCOMPARE(fixture::child<ReceiveLoop>(*menu, "receiveLoop")->portOverride(),
             options.portOverride);
    // Monitoring and the message box both arrive through the event loop, so the QTRY forms wait
    // for them.
    QTRY_VERIFY(menu->Monitoring());
    QTRY_VERIFY(script.done());
    QVERIFY(fixture::cmdKeuze(*menu, frmMenu::Stop)->isEnabled());
    QVERIFY(!fixture::cmdKeuze(*menu, frmMenu::Start)->isEnabled());
    // The frame fills the work area.
    QCOMPARE(app.frame()->WorkArea()[2], float(app.frame()->width() * 15));
    // WorkArea entries 2 and 3 follow the frame's pixel size times 15. For example, a 1024×768
    // frame gives 15360 and 11520.
    QCOMPARE(app.frame()->WorkArea()[3], float(app.frame()->height() * 15));
}

// Runs three starts on one root: one with the basketed race present, one after its release file is
// removed, and one more to check that no message repeats.
void tst_MonitorApp::restartTakesUpTheReleaseItWasTiming()
{
    fixture::DemoRoot demo(10);
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    {
        // An earlier run basketed a race.
        std::unique_ptr<RaceState> earlier = demo.startState();
        QVERIFY(earlier);
        QVERIFY(earlier->basket(BasketOption::AllPigeons).ok);
    }
    MonitorOptions options;
    options.root = demo.root;
    {
        MonitorApp app;
        QVERIFY(app.start(options));
        QCOMPARE(app.state()->CurrentRelease().BasketFile, QString("BASKET.BIN"));
        // The first start takes up the basketed release. Its pigeon list matches the BASKET.BIN
        // file on disk.
        QCOMPARE(app.state()->PigeonList(), demo.pigeonFile("BASKET.BIN"));
    }
    // Once that release's file is gone, the training flight as before, and
    // the operator is told which release that was before anything is timed.
    QVERIFY(QFile::remove(demo.file("BASKET.LOS")));
    {
        QString said;
        bool shownBeforeTheWindow = false;
        // This second start has to fall back to the training flight. The message box is inspected
        // while it is still open.
        MonitorApp app;
        ModalScript script;
        script.expect("frmMessage", [&](QDialog *d) {
            said = d->findChild<QLabel *>("lblMessage")->text();
            // This is true only if the message comes up inside start(), before the frame or the
            // state exist.
            shownBeforeTheWindow = !app.frame() && !app.state();
            d->accept();
        });
        QVERIFY(app.start(options));
        QVERIFY(script.done());
        QVERIFY2(said.contains("BASKET.LOS") && said.contains("training flight"), qPrintable(said));
        QVERIFY(shownBeforeTheWindow);
        // After the fallback, the current release's basket file is training.BIN.
        QCOMPARE(app.state()->CurrentRelease().BasketFile, QString("training.BIN"));
    }
    // The next start says nothing more: the training flight is remembered.
    ModalScript quiet;
    // "quiet" expects no dialog at all. Any dialog seen during start or in the 50 ms after it
    // makes the check fail.
    MonitorApp again;
    QVERIFY(again.start(options));
    QTest::qWait(50);
    QVERIFY2(quiet.seen().isEmpty(), qPrintable(quiet.seen().join(',')));
}

// The --training option must open a new training flight with no arrivals, and leave the basketed
// race file byte for byte as it was.
void tst_MonitorApp::startOnANewTrainingFlight()
{
    fixture::DemoRoot demo(10);
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    {
        // An earlier run: a training arrival, then a race basketed.
        std::unique_ptr<RaceState> earlier = demo.startState();
        QVERIFY(earlier);
        // One detection: pigeon index 1 at hour 9 on unit 1, antenna 1. The lists are then saved,
        // so training.AAN holds that arrival before the race is basketed.
        Detection d;
        d.ELCode = earlier->PigeonList()[1].ELCode.toLatin1();
        d.UnitNo = d.AntennaNo = 1;
        d.Hour = 9;
        earlier->ProcessDetection(d);
        QVERIFY(earlier->saveLists().ok);
        QVERIFY(earlier->basket(BasketOption::AllPigeons).ok);
    }
    // After the one arrival, the training arrival file holds two records.
    QCOMPARE(demo.pigeonFile("training.AAN").size(), 2);
    // The race basket bytes are kept so they can be compared after the new start.
    const QByteArray race = demo.bytes("BASKET.BIN");

    // run.sh shows a fresh flight each time: --training.
    const MonitorOptions options =
        parseMonitorOptions({"monitor", "--root", demo.root, "--training"});
    QVERIFY(options.error.isEmpty());
    QVERIFY(options.newTraining);
    // Without --training, newTraining stays false.
    QVERIFY(!parseMonitorOptions({"monitor"}).newTraining);
    MonitorApp app;
    QVERIFY(app.start(options));
    QCOMPARE(app.state()->CurrentRelease().PlaceName, QString("TRAINING"));
    // The new flight's arrival list holds one entry, and training.AAN drops back from two records
    // to one.
    QCOMPARE(app.state()->ArrivalList().size(), 1);
    QVERIFY(app.state()->PigeonList().size() > 1);
    QCOMPARE(demo.pigeonFile("training.AAN").size(), 1);
    QCOMPARE(demo.bytes("BASKET.BIN"), race); // the race is not touched
    // The remembered release becomes training.LOS, so a later start without options takes up the
    // training flight.
    QCOMPARE(rememberedReleaseFile(), QString("training.LOS"));
}

// Runs the built program as a child process: --help must print usage and exit 0, and an unknown
// option must exit non-zero and name the option on stderr.
void tst_MonitorApp::helpOfTheProgram()
{
    QProcess process;
    // Help needs no display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All display variables are removed, so --help has to print and exit without any window
    // platform.
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    process.setProcessEnvironment(env);
    process.start(monitorProgram(), {"--help"});
    // The program path is the failure text, so a missing or unbuilt binary shows up at once.
    QVERIFY2(process.waitForFinished(20000), qPrintable(monitorProgram()));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(process.readAllStandardOutput());
    QVERIFY(help.contains("--root"));
    QVERIFY(help.contains("--port"));
    QVERIFY(help.contains("--autostart"));

    // The full environment is restored for the bad-option run. That run only needs a non-zero exit
    // and the option name on stderr.
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.start(monitorProgram(), {"--bogus"});
    QVERIFY(process.waitForFinished(20000));
    QVERIFY(process.exitCode() != 0);
    QVERIFY(QString::fromLocal8Bit(process.readAllStandardError()).contains("bogus"));
}

// User plus system CPU time of a process, in clock ticks.
static qint64 cpuTicks(qint64 pid)
{
    // Returns -1 when the stat file can't be opened, for example when the process has already
    // exited.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // A missing field gives an empty QByteArray, which toLongLong turns into 0.
    return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}

// Starts the monitor offscreen on a 300 demo root. Once it is up, its CPU ticks are sampled over 3
// s while it sits idle.
void tst_MonitorApp::idleMonitorUsesNoCpu()
{
    fixture::DemoRoot demo(300);
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    // training.AAN is removed first. When it appears again, that shows the monitor has come up and
    // saved its lists.
    QFile::remove(demo.file("training.AAN"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(monitorProgram(), {"--root", demo.root});
    QVERIFY(process.waitForStarted(20000));
    QTRY_VERIFY_WITH_TIMEOUT(demo.exists("training.AAN"), 20000);
    // The half-second settle leaves the start-up work out of the measured window.
    QTest::qWait(500);

    const qint64 before = cpuTicks(process.processId());
    QVERIFY(before >= 0);
    QTest::qWait(3000);
    const qint64 used = cpuTicks(process.processId()) - before;
    ::kill(pid_t(process.processId()), SIGTERM);
    // After SIGTERM, the process must end within 10 s, so the sampled process does not outlive the
    // test.
    QVERIFY(process.waitForFinished(10000));
    // Nothing polls while idle: under 1 % of a core (3 ticks of 10 ms in 3 s).
    QVERIFY2(used <= 3, qPrintable(QString::number(used)));
}

// Both quit signals must lead to the same orderly end.
void tst_MonitorApp::quitSignalSavesListsWithoutAsking_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void tst_MonitorApp::quitSignalSavesListsWithoutAsking()
{
    QFETCH(int, signalNumber);
    fixture::DemoRoot demo(30);
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    // The training basket bytes are kept here, and the file is deleted after start-up. Only a save
    // made on the quit signal can bring it back unchanged.
    const QByteArray basket = demo.bytes("training.BIN");
    QVERIFY(!basket.isEmpty());
    // The monitor saves the lists when its window is up: an arrival file
    // appearing tells that it is running.
    QFile::remove(demo.file("training.AAN"));

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(monitorProgram(), {"--root", demo.root});
    QVERIFY(process.waitForStarted(20000));
    QTRY_VERIFY_WITH_TIMEOUT(demo.exists("training.AAN"), 20000);
    // A short wait after the arrival file appears, before the file is deleted and the signal is
    // sent.
    QTest::qWait(200);

    QVERIFY(QFile::remove(demo.file("training.BIN")));
    ::kill(pid_t(process.processId()), signalNumber);
    QVERIFY(process.waitForFinished(10000)); // no question holds it up
    // A process killed by the signal's default action would report CrashExit. NormalExit with code
    // 0 shows the monitor caught the signal and quit on its own.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(demo.bytes("training.BIN"), basket);
}

// Each row gives the character typed into the frmJaNee question and the log text expected for it.
void tst_MonitorApp::answeredQuestionsReachTheLog_data()
{
    QTest::addColumn<char>("answer");
    QTest::addColumn<QString>("logged");
    QTest::newRow("No") << 'n' << "answered No";
    QTest::newRow("Yes") << 'y' << "answered Yes";
}

// The day's log keeps which way the operator answered, and what ran.
void tst_MonitorApp::answeredQuestionsReachTheLog()
{
    QFETCH(char, answer);
    QFETCH(QString, logged);
    fixture::DemoRoot demo(10);
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    // The log is installed under the demo root. The scope guard uninstalls it if a check returns
    // early. On success, the guard is dismissed and the log is uninstalled explicitly before the
    // file is read.
    QVERIFY(DiagnosticLog::install(demo.root, QStringLiteral("monitor")));
    const QString logFile = DiagnosticLog::currentFile();
    auto uninstall = qScopeGuard([] { DiagnosticLog::uninstall(); });
    MonitorOptions options;
    options.root = demo.root;
    MonitorApp app;
    QVERIFY(app.start(options));
    ModalScript script;
    script.expect("frmJaNee", [answer](QDialog *d) { fixture::typeChar(d, answer); });
    // F12 on grdDuiven raises the frmJaNee question. The script answers it by typing the row's
    // character.
    QTest::keyClick(fixture::grid(*app.frame()->menu(), "grdDuiven"), Qt::Key_F12);
    QTRY_VERIFY(script.done());
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.unexpected().join(',')));
    uninstall.dismiss();
    DiagnosticLog::uninstall();

    QFile file(logFile);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(logFile));
    const QString text = QString::fromUtf8(file.readAll());
    const QStringList lines = text.split('\n');
    // The expected line joins the question text with the row's answer. It must be found on a line
    // that also carries the "zpv.windows" category.
    const QString expected = "Asked: Exit Vidirivavi Rezeva Divivov ? - " + logged;
    const auto asked = std::find_if(lines.begin(), lines.end(), [&](const QString &line) {
        return line.contains("zpv.windows") && line.contains(expected);
    });
    QVERIFY2(asked != lines.end(), qPrintable(text));
    // "Exit confirmed" is in the log only when the answer was yes.
    QCOMPARE(text.contains("Exit confirmed"), answer == 'y');
}

QTEST_MAIN(tst_MonitorApp)
#include "tst_monitorapp.moc"
