// The monitor killed (SIGKILL) at the worst moments of a race and started
// again with --autostart, as separate programs: a demo club made by zpvdb,
// antenna-sim playing the race through a pseudo-terminal, the monitor
// timing it. The monitor stops itself at a named moment (ZPV_TEST_STOP_AT)
// so the kill lands exactly there. After the last restart every reading of
// the race journal is in the files with its first time.

#include "releasefiles.h"
#include "rootfolder.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

QString program(const QString &name)
{
    return QDir(qEnvironmentVariable("ZPV_BIN_DIR", QCoreApplication::applicationDirPath()))
        .filePath(name);
}

// /proc/<pid>/stat says the process stopped itself (state T).
bool isStopped(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "T";
}

// A reading as the journal holds it.
struct Reading
{
    QByteArray code;
    int unit = 0, antenna = 0, hour = 0, minute = 0, second = 0, hundredths = 0;
    QString text() const
    {
        return QStringLiteral("%1 %2/%3 %4:%5:%6.%7")
            .arg(QString::fromLatin1(code))
            .arg(unit)
            .arg(antenna)
            .arg(hour)
            .arg(minute)
            .arg(second)
            .arg(hundredths);
    }
};

// The first reading of every band in the journal, in the order journaled:
// read here from the frame lines alone, apart from the monitor's own code.
QList<Reading> firstReadings(const QByteArray &journal)
{
    QList<Reading> out;
    QSet<QByteArray> seen;
    for (QByteArray line : journal.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QByteArray bytes = QByteArray::fromHex(line.right(44).replace(' ', ""));
        if (bytes.size() != 15 || uchar(bytes[0]) != 0xFF)
            continue;
        Reading r{bytes.mid(7, 8), uchar(bytes[1]), uchar(bytes[2]), uchar(bytes[3]),
                  uchar(bytes[4]), uchar(bytes[5]), uchar(bytes[6])};
        if (r.hour > 23 || r.minute > 59 || r.second > 59 || r.hundredths > 99)
            continue; // line noise is never a reading
        if (seen.contains(r.code))
            continue;
        seen.insert(r.code);
        out << r;
    }
    return out;
}

int frameLines(const QString &folder)
{
    QFile log(zpv::resolvePath(folder, "training.LOG"));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    int n = 0;
    for (const QByteArray &line : log.readAll().split('\n'))
        n += !line.isEmpty() && !line.startsWith('#') ? 1 : 0;
    return n;
}

template <typename Entry> QString readingText(const Entry &e)
{
    return Reading{e.ELCode.toLatin1(), e.UnitNo, e.AntennaNo, e.Hour, e.Minute, e.Second,
                   e.Hundredths}
        .text();
}

// What the files lack of the journal, or where they disagree; empty when
// every journaled reading is in them with its first time.
QString filesAgainstJournal(const QString &folder)
{
    QFile log(zpv::resolvePath(folder, "training.LOG"));
    if (!log.open(QIODevice::ReadOnly))
        return "no journal";
    const auto basket = zpv::readPigeonFile(folder, "training.BIN");
    const auto arrivals = zpv::readPigeonFile(folder, "training.AAN");
    const auto strays = zpv::readStrayFile(folder, "training.VRE");
    if (!basket.status || basket.damaged || !arrivals.status || arrivals.damaged ||
        (strays.existed && (!strays.status || strays.damaged)))
        return "a file is missing or damaged";

    QStringList expectedArrivals, expectedStrays;
    for (const Reading &r : firstReadings(log.readAll()))
        (zpv::FindPigeon(basket.list, QString::fromLatin1(r.code)) > 0 ? expectedArrivals
                                                                       : expectedStrays)
            << r.text();
    QStringList fileArrivals, fileStrays, problems;
    for (qsizetype i = 1; i < arrivals.list.size(); ++i)
        fileArrivals << readingText(arrivals.list[i]);
    for (qsizetype i = 1; i < strays.list.size(); ++i)
        fileStrays << readingText(strays.list[i]);
    if (fileArrivals != expectedArrivals)
        problems << QStringLiteral("arrivals: %1 in the file, %2 journaled")
                        .arg(fileArrivals.size())
                        .arg(expectedArrivals.size());
    if (fileStrays != expectedStrays)
        problems << QStringLiteral("strays: %1 in the file, %2 journaled")
                        .arg(fileStrays.size())
                        .arg(expectedStrays.size());
    // The basket marks are the arrival records, with the same times.
    QHash<QString, QString> arrived;
    for (qsizetype i = 1; i < arrivals.list.size(); ++i)
        arrived.insert(arrivals.list[i].ELCode, readingText(arrivals.list[i]).section(' ', 2));
    for (qsizetype i = 1; i < basket.list.size(); ++i) {
        const zpv::PigeonEntry &p = basket.list[i];
        const QString time = readingText(p).section(' ', 2);
        if (p.Arrived != arrived.contains(p.ELCode) ||
            (p.Arrived && time != arrived.value(p.ELCode))) {
            problems << QStringLiteral("basket mark of %1").arg(p.ELCode);
            break;
        }
    }
    return problems.join("; ");
}

} // namespace

class tst_KillRecovery : public QObject
{
    Q_OBJECT

private slots:
    void killedAtTheWorstMomentsLosesNothing();
};

void tst_KillRecovery::killedAtTheWorstMomentsLosesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    const QString folder = zpv::releaseFolder(root);
    QProcess zpvdb;
    zpvdb.start(program("zpvdb"), {"demo", "--root", root, "--pigeons", "200"});
    QVERIFY(zpvdb.waitForFinished(60000));
    QCOMPARE(zpvdb.exitCode(), 0);

    // Where the monitor is killed, in the order of the race: each round is a
    // burst of 30 arrivals, 6 second readings and 3 unknown bands.
    struct Moment
    {
        const char *what;
        const char *stopAt;
        bool filesBehind; // the kill leaves readings only the journal holds
    };
    const QList<Moment> moments{
        {"right after a burst is journaled", "frames-journaled", true},
        {"between the two file replacements", "between-replacements", true},
        {"halfway through a burst", "detection-processed:20", true},
        {"after a save", "lists-saved", false},
        {"right after a burst is journaled, again", "frames-journaled", true},
    };

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (int round = 0; round <= moments.size(); ++round) {
        const bool last = round == moments.size();
        const QString what = last ? QStringLiteral("the last run") : moments[round].what;
        QProcess sim;
        const QString start = QTime(10, 0).addSecs(600 * round).toString("HH:mm:ss");
        sim.start(program("antenna-sim"),
                  {"--root", root, "--arrivals", "30", "--second-readings", "6", "--unknown", "3",
                   "--seed", QString::number(100 + round), "--start", start, "--fast", "--hold",
                   "-1", "--delay", "0.3"});
        QVERIFY(sim.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), 20000);
        const QString port = QString::fromLocal8Bit(sim.readLine()).trimmed();

        const int framesBefore = frameLines(folder);
        QProcess monitor;
        QProcessEnvironment monitorEnv = env;
        if (!last)
            monitorEnv.insert("ZPV_TEST_STOP_AT", moments[round].stopAt);
        monitor.setProcessEnvironment(monitorEnv);
        monitor.start(program("monitor"), {"--root", root, "--port", port, "--autostart"});
        QVERIFY(monitor.waitForStarted());

        if (!last) {
            QTRY_VERIFY2_WITH_TIMEOUT(isStopped(monitor.processId()) ||
                                          monitor.state() == QProcess::NotRunning,
                                      qPrintable(what), 30000);
            QVERIFY2(monitor.state() == QProcess::Running,
                     qPrintable(what + ": " + monitor.readAllStandardError()));
            ::kill(pid_t(monitor.processId()), SIGKILL);
            QVERIFY(monitor.waitForFinished(10000));
            const QString behind = filesAgainstJournal(folder);
            // The kill really left something to recover (or, after a save,
            // nothing).
            QVERIFY2(behind.isEmpty() != moments[round].filesBehind,
                     qPrintable(what + ": " + (behind.isEmpty() ? "files up to date" : behind)));
        } else {
            // The restart recovers, this run times its burst (39 frames);
            // then a clean end.
            QTRY_VERIFY_WITH_TIMEOUT(frameLines(folder) >= framesBefore + 39 &&
                                         filesAgainstJournal(folder).isEmpty(),
                                     30000);
            ::kill(pid_t(monitor.processId()), SIGTERM);
            QVERIFY(monitor.waitForFinished(20000));
            QCOMPARE(monitor.exitCode(), 0);
        }
        sim.kill();
        sim.waitForFinished();
    }

    // Every journaled reading is in the files with its first time, the
    // basket marks are the arrival records, and every file reads whole.
    QCOMPARE(filesAgainstJournal(folder), QString());
    QFile log(zpv::resolvePath(folder, "training.LOG"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<Reading> readings = firstReadings(log.readAll());
    QVERIFY2(readings.size() > 100, qPrintable(QString::number(readings.size())));
    QVERIFY(zpv::readStrayFile(folder, "training.VRE").list.size() > 10);
    for (const QString name : {"training.LOS", "training.BIN", "training.AAN", "training.VRE"}) {
        QProcess show;
        show.start(program("zpvdb"), {"show", zpv::resolvePath(folder, name)});
        QVERIFY(show.waitForFinished(20000));
        QVERIFY2(show.exitCode() == 0, qPrintable(name + ": " + show.readAllStandardError()));
    }
}

QTEST_GUILESS_MAIN(tst_KillRecovery)
#include "tst_killrecovery.moc"
