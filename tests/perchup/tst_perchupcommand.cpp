// `perchup --upload` as a script runs it: progress lines, exit codes and
// messages, settings read from the store, and Ctrl-C or SIGTERM as Cancel,
// against the real clock-sim program.

#include "clocksimfixture.h"
#include "settingsstore.h"

#include <QDate>
#include <QtTest>

#include <csignal>

using fixture::ClockSim;

// Each test runs the perchup program as a child process with "--upload --root <temporary root>"
// against a clock-sim program. It checks the exit code, the stdout progress lines, stderr and the
// day's log.
class tst_PerchupCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fixture::usePrivateSettings(); }
    void init();

    void uploadPrintsProgress();
    void portFromTheSettings();
    void failures_data();
    void failures();
    void cutTo4800StillSucceeds();
    void emptyBasket();
    void signalCancels_data();
    void signalCancels();
    void badCommandLine();

private:
    // exitCode stays -1 when the process did not finish within 60 s, and finish sets -2 when it
    // did not exit normally.
    struct Outcome
    {
        int exitCode = -1;
        // stdout split at newlines with empty lines dropped, so each element is one progress line
        // such as "3/10".
        QStringList out;
        QString err;
    };
    void start(QProcess &process, const QStringList &arguments);
    Outcome finish(QProcess &process);
    // The day's diagnostic log of the root.
    QString log() const;
    Outcome run(const QStringList &arguments);

    std::unique_ptr<QTemporaryDir> m_root;
};

// A fresh root and cleared settings for each test, so a "Poort" or "Settings" value written by one
// test never reaches the next.
void tst_PerchupCommand::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "ZPV", "ZPV").clear();
}

void tst_PerchupCommand::start(QProcess &process, const QStringList &arguments)
{
    process.setProgram(fixture::binDir() + "/perchup");
    // "--upload" and "--root" always come first, and each test's own arguments are appended after
    // them.
    process.setArguments(QStringList{"--upload", "--root", m_root->path()} + arguments);
    process.start();
    QVERIFY(process.waitForStarted(5000));
}

tst_PerchupCommand::Outcome tst_PerchupCommand::finish(QProcess &process)
{
    Outcome outcome;
    // On a 60 s timeout the process is killed and the default Outcome is returned, with exitCode
    // -1 and no output.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    // A crash or a death by an unhandled signal gives -2. A signal the program handles and then
    // exits from gives its own exit code, as in signalCancels.
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    outcome.out =
        QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

// One complete invocation: start, then wait for it to finish.
tst_PerchupCommand::Outcome tst_PerchupCommand::run(const QStringList &arguments)
{
    QProcess process;
    start(process, arguments);
    return finish(process);
}

QString tst_PerchupCommand::log() const
{
    // Path LOG/perchup-<yyyy-MM-dd>.log under the root, using today's date. A missing file reads
    // as an empty string, which then fails the contains checks.
    QFile file(m_root->filePath(
        QStringLiteral("LOG/perchup-%1.log").arg(QDate::currentDate().toString("yyyy-MM-dd"))));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void tst_PerchupCommand::uploadPrintsProgress()
{
    const QList<QByteArray> codes = fixture::pigeonCodes(120);
    QVERIFY(fixture::writeBasket(m_root->path(), codes));
    ClockSim sim;
    QVERIFY2(sim.ok(), qPrintable(sim.error()));

    // The port is given on the command line, so no port setting is needed.
    const Outcome outcome = run({"--port", sim.path()});
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.err, QString());
    QStringList expected;
    for (int i = 1; i <= 120; ++i)
        expected << QStringLiteral("%1/120").arg(i);
    QCOMPARE(outcome.out, expected);
    QVERIFY(sim.waitForEvent("closed"));
    QCOMPARE(sim.codes(), codes);
    // Checks the raw bytes the clock received, not just the decoded codes.
    QCOMPARE(sim.raw(), fixture::expectedLine(codes, 120));
    // And the day's log keeps the port and the outcome.
    QVERIFY2(log().contains(
                 QStringLiteral("zpv.perchup info: Port %1 opened, 9600,N,8,1").arg(sim.path())) &&
                 log().contains("zpv.perchup info: Upload completed: 120 of 120 pigeons sent"),
             qPrintable(log()));
}

// Gives no --port: both the port and the line settings must come from the settings store.
void tst_PerchupCommand::portFromTheSettings()
{
    QVERIFY(fixture::writeBasket(m_root->path(), fixture::pigeonCodes(3)));
    ClockSim sim;
    QVERIFY2(sim.ok(), qPrintable(sim.error()));
    zpv::writeSetting("Altrez", "Poort", sim.path());
    zpv::writeSetting("Altrez", "Settings", "9600,N,8,1");
    const Outcome outcome = run({});
    QCOMPARE(outcome.exitCode, 0);
    // value(2) is the third progress line, "3/3". If fewer lines were printed it returns an empty
    // string, and the comparison fails.
    QCOMPARE(outcome.out.value(2), QStringLiteral("3/3"));
    QVERIFY(sim.waitForEvent("done 3 frames"));
}

void tst_PerchupCommand::failures_data()
{
    QTest::addColumn<QStringList>("simOptions");
    QTest::addColumn<bool>("basket");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("says");
    QTest::addColumn<int>("progressLines");
    // Every row uses this line setting except the last one.
    const QString line = "9600,N,8,1";
    QTest::newRow("refused at ESC ENQ")
        << QStringList{"--refuse", "1"} << true << line << "No communication #1" << 0;
    QTest::newRow("count refused")
        << QStringList{"--refuse", "2"} << true << line << "No communication #2" << 0;
    // The row named for pigeon 4 expects four progress lines before the failure.
    QTest::newRow("pigeon 4 refused")
        << QStringList{"--refuse", "3:4"} << true << line << "No communication #3" << 4;
    // Writes no basket; stderr must then name basket.bin.
    QTest::newRow("no basket file") << QStringList() << false << line << "basket.bin" << 0;
    QTest::newRow("bad line settings") << QStringList() << true << "9600,Q,8,1"
                                       << "Something is wrong with the settings" << 0;
}

void tst_PerchupCommand::failures()
{
    QFETCH(QStringList, simOptions);
    QFETCH(bool, basket);
    QFETCH(QString, line);
    QFETCH(QString, says);
    QFETCH(int, progressLines);
    // Creates LOSSING in the root for every row, so the folder exists even in the row that writes
    // no basket.
    QDir(m_root->path()).mkpath("LOSSING");
    if (basket)
        QVERIFY(fixture::writeBasket(m_root->path(), fixture::pigeonCodes(10)));
    zpv::writeSetting("Altrez", "Settings", line);
    ClockSim sim(simOptions);
    QVERIFY2(sim.ok(), qPrintable(sim.error()));

    const Outcome outcome = run({"--port", sim.path()});
    // Every failure gives exit code 1 and a stderr text that starts with "perchup: ".
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.err.startsWith("perchup: ") && outcome.err.contains(says),
             qPrintable(outcome.err));
    QCOMPARE(outcome.out.size(), progressLines);
    QVERIFY(fixture::portIsFree(sim.path()));
    // mid(9, 20) skips the nine characters of "perchup: " and keeps at most the next 20. The log
    // line then only has to begin with the same message.
    QVERIFY2(log().contains("zpv.perchup info: Upload failed: " + outcome.err.mid(9, 20)),
             qPrintable(log()));
}

// 5000 pigeons: only 4800 progress lines are printed, yet the exit code is 0 and stderr carries
// the cut message.
void tst_PerchupCommand::cutTo4800StillSucceeds()
{
    QVERIFY(fixture::writeBasket(m_root->path(), fixture::pigeonCodes(5000)));
    ClockSim sim;
    QVERIFY2(sim.ok(), qPrintable(sim.error()));
    const Outcome outcome = run({"--port", sim.path()});
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out.size(), 4800);
    QCOMPARE(outcome.out.last(), QStringLiteral("4800/4800"));
    QCOMPARE(outcome.err,
             QStringLiteral("perchup: 4800 of 5000 pigeons sent: the clock holds at most 4800\n"));
    QVERIFY(sim.waitForEvent("done 4800 frames"));
}

// An empty basket still succeeds, with no progress lines, and the clock-sim program reports zero
// frames.
void tst_PerchupCommand::emptyBasket()
{
    QVERIFY(fixture::writeBasket(m_root->path(), {}));
    ClockSim sim;
    QVERIFY2(sim.ok(), qPrintable(sim.error()));
    const Outcome outcome = run({"--port", sim.path()});
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY(outcome.out.isEmpty());
    QVERIFY2(outcome.err.contains("0000"), qPrintable(outcome.err));
    QVERIFY(sim.waitForEvent("done 0 frames"));
}

// Ctrl-C and SIGTERM must both act as Cancel.
void tst_PerchupCommand::signalCancels_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("Ctrl-C") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void tst_PerchupCommand::signalCancels()
{
    QFETCH(int, signalNumber);
    const QList<QByteArray> codes = fixture::pigeonCodes(10);
    QVERIFY(fixture::writeBasket(m_root->path(), codes));
    // The clock answers the count with one character: the upload waits.
    ClockSim sim({"--one-char", "2"});
    QVERIFY2(sim.ok(), qPrintable(sim.error()));
    QProcess process;
    start(process, {"--port", sim.path()});
    // The clock has received exactly the bytes of expectedLine(codes, 10, 0) and the upload is
    // stalled. The extra 200 ms then shows the process is still waiting rather than ending.
    QVERIFY(fixture::waitUntil([&] { return sim.raw() == fixture::expectedLine(codes, 10, 0); }));
    QTest::qWait(200);
    QCOMPARE(process.state(), QProcess::Running);

    ::kill(pid_t(process.processId()), signalNumber);
    const Outcome outcome = finish(process);
    // A cancel exits with code 2. The raw line is unchanged after the signal, so nothing more was
    // sent.
    QCOMPARE(outcome.exitCode, 2);
    QVERIFY2(outcome.err.contains("cancelled"), qPrintable(outcome.err));
    QVERIFY(sim.waitForEvent("closed"));
    QVERIFY(fixture::portIsFree(sim.path()));
    QCOMPARE(sim.raw(), fixture::expectedLine(codes, 10, 0));
}

void tst_PerchupCommand::badCommandLine()
{
    // An unknown option exits with code 1, and stderr names that option.
    const Outcome outcome = run({"--no-such-option"});
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.err.contains("no-such-option"), qPrintable(outcome.err));
}

QTEST_GUILESS_MAIN(tst_PerchupCommand)
#include "tst_perchupcommand.moc"
