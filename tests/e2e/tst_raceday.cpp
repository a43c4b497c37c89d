// The programs as run.sh starts them: a demo club made by zpvdb, a simulated
// antenna unit on a pseudo-terminal and the monitor monitoring it, each a
// real process. What lands in the release folder is checked afterwards.

#include "releasefiles.h"
#include "rootfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class tst_RaceDay : public QObject
{
    Q_OBJECT

private slots:
    void simulatedRaceIsTimedEndToEnd();

private:
    static QString program(const QString &name)
    {
        return QDir(qEnvironmentVariable("ZPV_BIN_DIR", QCoreApplication::applicationDirPath()))
            .filePath(name);
    }
};

void tst_RaceDay::simulatedRaceIsTimedEndToEnd()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    const QString folder = zpv::releaseFolder(root);

    QProcess zpvdb;
    zpvdb.start(program("zpvdb"), {"demo", "--root", root, "--pigeons", "200"});
    QVERIFY(zpvdb.waitForFinished(60000));
    QCOMPARE(zpvdb.exitCode(), 0);

    // 50 arrivals, 3 bands read again by another antenna, 2 unknown bands,
    // all in one burst.
    QProcess sim;
    sim.start(program("antenna-sim"), {"--root", root, "--arrivals", "50", "--second-readings", "3",
                                       "--unknown", "2", "--fast", "--hold", "-1"});
    QVERIFY(sim.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), 20000);
    const QString port = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QVERIFY2(port.startsWith("/dev/"), qPrintable(port));

    QProcess monitor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    monitor.setProcessEnvironment(env);
    monitor.start(program("monitor"), {"--root", root, "--port", port, "--autostart"});
    QVERIFY(monitor.waitForStarted());

    // The arrival file is saved at the end of the burst.
    QTRY_COMPARE_WITH_TIMEOUT(int(zpv::readPigeonFile(folder, "training.AAN").list.size()) - 1, 50,
                              30000);
    ::kill(pid_t(monitor.processId()), SIGTERM);
    QVERIFY(monitor.waitForFinished(20000));
    QCOMPARE(monitor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(monitor.exitCode(), 0);
    sim.kill();
    sim.waitForFinished();

    // Every arrival once, in the order of the unit's clock, and its pigeon
    // in the basket marked with the same time.
    const zpv::PigeonList arrivals = zpv::readPigeonFile(folder, "training.AAN").list;
    const auto basket = zpv::readPigeonFile(folder, "training.BIN");
    QVERIFY(!basket.damaged);
    QSet<QString> bands;
    int previous = -1;
    for (int place = 1; place < arrivals.size(); ++place) {
        const zpv::PigeonEntry &a = arrivals[place];
        QVERIFY(a.Arrived);
        QVERIFY2(!bands.contains(a.ELCode), qPrintable(a.ELCode));
        bands.insert(a.ELCode);
        const int hundredths = ((a.Hour * 60 + a.Minute) * 60 + a.Second) * 100 + a.Hundredths;
        QVERIFY(hundredths >= previous);
        previous = hundredths;
        const int i = zpv::FindPigeon(basket.list, a.ELCode);
        QVERIFY(i > 0);
        QVERIFY(basket.list[i].Arrived);
        QCOMPARE(basket.list[i].Hour, a.Hour);
        QCOMPARE(basket.list[i].Minute, a.Minute);
        QCOMPARE(basket.list[i].Second, a.Second);
        QCOMPARE(basket.list[i].Hundredths, a.Hundredths);
    }
    int arrived = 0;
    for (int i = 1; i < basket.list.size(); ++i)
        arrived += basket.list[i].Arrived ? 1 : 0;
    QCOMPARE(arrived, 50);

    // The unknown bands are strays, each once.
    QCOMPARE(int(zpv::readStrayFile(folder, "training.VRE").list.size()) - 1, 2);

    // The journal holds every frame taken: 50 + 3 + 2, between its marks.
    QFile journal(zpv::resolvePath(folder, "training.LOG"));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    int frames = 0;
    for (const QByteArray &line : journal.readAll().split('\n'))
        frames += !line.isEmpty() && !line.startsWith('#') ? 1 : 0;
    QCOMPARE(frames, 55);
}

QTEST_GUILESS_MAIN(tst_RaceDay)
#include "tst_raceday.moc"
