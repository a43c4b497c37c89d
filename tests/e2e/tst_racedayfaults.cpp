// The faults a race day must survive, with the built programs as separate
// processes on a demo club's training flight: the monitor killed during the
// arrivals and during a live upload, a save that fails, the antenna line
// lost and back, damaged files and a noisy line. Each case holds the files
// against what antenna-sim sent (its --record) and what the race journal
// holds: a fault may cost only the readings sent while no monitor ran.

#include "e2efixture.h"
#include "ftpserverfixture.h"

#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <sys/resource.h>

using namespace e2e;

namespace {

const QString Release = QStringLiteral("training");

QList<QByteArray> readingsOf(const QList<QByteArray> &frames)
{
    QList<QByteArray> out;
    for (const QByteArray &frame : frames)
        if (plausible(frame))
            out << frame;
    return out;
}

// The readings sent so far, each with the time of its write.
struct SentReading
{
    qint64 at = 0;
    QByteArray frame;
};

QList<SentReading> sentReadings(const QString &record)
{
    // Frames are found across the writes, as the receiver finds them.
    QList<SentReading> out;
    QByteArray frame;
    for (const Sent &s : readRecord(record)) {
        for (const char c : s.bytes) {
            if (quint8(c) == 0xFF) {
                frame = QByteArray(1, c);
            } else if (!frame.isEmpty()) {
                frame.append(c);
                if (frame.size() == 15) {
                    if (plausible(frame))
                        out << SentReading{s.at, frame};
                    frame.clear();
                }
            }
        }
    }
    return out;
}

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

class tst_RaceDayFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void killedDuringTheArrivalsAndTheUpload();
    void failedSaveComesBackWhole();
    void antennaLineClosedAndReopened();
    void badInput_data();
    void badInput();
    void randomLineNoiseForAMinute();

private:
    // A demo club in a root of its own; its training flight is the race.
    QString makeRoot(const QString &name)
    {
        const QString root = m_dir.filePath(name);
        const Run demo = run("zpvdb", {"demo", "--pigeons", "300", "--root", root});
        if (demo.exitCode != 0)
            qWarning("%s", qPrintable(demo.text()));
        return demo.exitCode == 0 ? root : QString();
    }
    static QString folder(const QString &root) { return zpv::releaseFolder(root); }
    static QString journal(const QString &root)
    {
        return zpv::resolvePath(folder(root), Release + ".LOG");
    }
    static int journaledReadings(const QString &root)
    {
        return int(readingsOf(journalFrames(journal(root))).size());
    }
    // Where the files differ from the first readings the journal holds.
    static QString filesAgainstJournal(const QString &root)
    {
        const Files files = releaseFiles(folder(root), Release);
        if (!files.fault.isEmpty())
            return files.fault;
        const Expected expected = expectedFrom(journalFrames(journal(root)), files.basket);
        if (files.arrivals != expected.arrivals)
            return "arrivals: " + firstDifference(files.arrivals, expected.arrivals);
        if (files.strays != expected.strays)
            return "strays: " + firstDifference(files.strays, expected.strays);
        return basketAgainstArrivals(files);
    }
    QStringList rootArgs(const QString &root) const { return {"--root", root}; }
    QString scratch(const QString &name) const { return m_dir.filePath(name); }
    // The monitor's diagnostic log of today.
    static QString diagnosticLog(const QString &root)
    {
        QString text;
        const QDir logs(zpv::resolvePath(root, "LOG"));
        for (const QString &name : logs.entryList({"monitor-*.log"}))
            text += QString::fromUtf8(readBytes(logs.filePath(name)));
        return text;
    }

    QTemporaryDir m_dir;
};

void tst_RaceDayFaults::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Settings of this run only: the release the monitor works on, the
    // publishing server.
    QVERIFY(QDir().mkpath(scratch("config")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch("config")));
}

void tst_RaceDayFaults::killedDuringTheArrivalsAndTheUpload()
{
    const QString root = makeRoot("kills");
    QVERIFY(!root.isEmpty());
    Desk desk;
    const QString display = desk.start();
    QVERIFY2(display.isEmpty(), qPrintable(display));

    // Two servers on one folder: the second takes uploads slowly, so that a
    // kill lands while one is under way.
    QVERIFY(QDir().mkpath(scratch("served/live")));
    fixture::FtpServer ftp(scratch("served"), scratch("cert.crt"));
    QCOMPARE(ftp.start(), QString());
    fixture::FtpServer slowFtp(scratch("served"), scratch("cert2.crt"));
    fixture::FtpServer::Options slow;
    slow.throttle = 2000;
    QCOMPARE(slowFtp.start(slow), QString());
    const auto publishTo = [](const QString &url) {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "ZPV", "ZPV");
        settings.beginGroup("Online");
        settings.setValue("Server", url);
        settings.setValue("Folder", "live");
        settings.setValue("Refresh", 0);
    };
    const QString served = scratch("served/live/") + Release + ".htm";

    Sim sim;
    QCOMPARE(sim.start(rootArgs(root) + QStringList{"--arrivals", "200", "--unknown", "15",
                                                    "--second-readings", "2", "--line-noise",
                                                    "1500", "--span", "24", "--start", "10:00:00",
                                                    "--seed", "61", "--hold", "-1"},
                       scratch("kills-sent.txt")),
             QString());
    const QStringList monitorArgs =
        rootArgs(root) + QStringList{"--port", sim.port(), "--autostart"};

    // Spans of time in which no monitor ran: what the unit sent then may
    // be missing, nothing else.
    struct Dark
    {
        qint64 from = 0, to = 0;
    };
    QList<Dark> dark;
    const auto simSignal = [&](int signal) { ::kill(pid_t(sim.pid()), signal); };
    // The unit is held still, the monitor has journaled all it sent, then
    // the monitor is killed and the unit sends on to nobody for a while.
    const auto killWhenCaughtUp = [&](Monitor &monitor) {
        simSignal(SIGSTOP);
        const bool caughtUp = waitUntil(
            [&] { return journaledReadings(root) >= sentReadings(sim.record()).size(); }, 20000);
        dark << Dark{now(), 0};
        monitor.kill();
        simSignal(SIGCONT);
        const qsizetype writes = readRecord(sim.record()).size();
        waitUntil([&] { return readRecord(sim.record()).size() >= writes + 2 || sim.sentAll(); },
                  20000);
        return caughtUp;
    };
    // A restarted monitor ends the dark span once it journals again.
    const auto restarted = [&](Monitor &monitor, const QProcessEnvironment &env) {
        const int before = int(journalFrames(journal(root)).size());
        if (!monitor.start(monitorArgs, env))
            return false;
        waitUntil([&] { return journalFrames(journal(root)).size() > before || sim.sentAll(); },
                  20000);
        dark.last().to = now();
        return monitor.running();
    };

    // Two kills during the arrivals.
    {
        Monitor first;
        QVERIFY(first.start(monitorArgs, offscreen()));
        QVERIFY2(waitUntil([&] { return journaledReadings(root) >= 40; }, 30000),
                 qPrintable(first.errors()));
        QVERIFY(killWhenCaughtUp(first));
    }
    {
        Monitor second;
        QVERIFY2(restarted(second, offscreen()), qPrintable(second.errors()));
        const int at = journaledReadings(root);
        QVERIFY2(waitUntil([&] { return journaledReadings(root) >= at + 40; }, 30000),
                 qPrintable(second.errors()));
        QVERIFY(killWhenCaughtUp(second));
    }

    // Online at the window (Update Internet [F11], Monitor On [F1]).
    const auto goOnline = [&](Monitor &monitor) {
        const QString main = desk.window(monitor.pid(), "Electronic Pigeon Monitor");
        if (main.isEmpty())
            return QStringLiteral("no main window: ") + monitor.errors();
        // What the take-up recovered is shown first.
        for (const QString &box : desk.windows(monitor.pid(), "Monitor"))
            desk.keys(box, {"Return"});
        if (!desk.keys(main, {"F11"}))
            return QStringLiteral("F11 not pressed");
        const QString answered = desk.answer(monitor.pid(), "Internet update", "F1");
        if (!answered.isEmpty())
            return answered;
        return desk.windows(monitor.pid(), "Monitor").isEmpty()
                   ? QString()
                   : QStringLiteral("the login failed: ") + monitor.errors();
    };

    // A kill while the page goes up to the slow server.
    publishTo(slowFtp.url());
    {
        Monitor third;
        QVERIFY2(restarted(third, desk.env()), qPrintable(third.errors()));
        QCOMPARE(goOnline(third), QString());
        QVERIFY2(waitUntil([&] { return QFileInfo(served + ".part").size() > 0; }, 20000),
                 qPrintable(third.errors()));
        QVERIFY(killWhenCaughtUp(third));
    }

    // The last run times the rest and publishes it.
    publishTo(ftp.url());
    Monitor last;
    QVERIFY2(restarted(last, desk.env()), qPrintable(last.errors()));
    QCOMPARE(goOnline(last), QString());
    QVERIFY2(waitUntil([&] { return sim.sentAll(); }, 60000), qPrintable(sim.errors()));
    QVERIFY2(waitUntil(
                 [&] {
                     return journaledReadings(root) >= sentReadings(sim.record()).size() &&
                            filesAgainstJournal(root).isEmpty();
                 },
                 20000),
             qPrintable(filesAgainstJournal(root) + last.errors()));
    const QString aan = zpv::resolvePath(folder(root), Release + ".AAN");
    QByteArray page;
    QVERIFY2(waitUntil(
                 [&] {
                     const Run made = run("skyloft", {"--page", "clocking", "--in", aan, "--out",
                                                      scratch("kills-expected.htm")});
                     page = readBytes(scratch("kills-expected.htm"));
                     return made.exitCode == 0 && readBytes(served) == page;
                 },
                 20000),
             qPrintable(last.errors()));
    QCOMPARE(last.terminate(), 0);
    sim.stop();

    // What the files hold is what an uninterrupted run makes of the same
    // readings: every reading sent outside the dark spans was journaled,
    // in order, and the journal holds nothing that was not sent.
    const QList<SentReading> sent = sentReadings(sim.record());
    const QList<QByteArray> journaled = readingsOf(journalFrames(journal(root)));
    QList<QByteArray> sentAll, sentLit;
    int sentDark = 0;
    for (const SentReading &s : sent) {
        sentAll << s.frame;
        const bool inDark = std::any_of(dark.cbegin(), dark.cend(), [&](const Dark &d) {
            return s.at >= d.from && s.at <= d.to;
        });
        if (inDark)
            ++sentDark;
        else
            sentLit << s.frame;
    }
    QCOMPARE(missingFrom(journaled, sentLit), QString());
    QCOMPARE(missingFrom(sentAll, journaled), QString());
    qInfo("%d readings sent, %d of them while no monitor ran; %d journaled", int(sent.size()),
          sentDark, int(journaled.size()));
    QVERIFY(sentDark > 0);

    const Files files = releaseFiles(folder(root), Release);
    QCOMPARE(files.fault, QString());
    const Expected expected = expectedFrom(journalFrames(journal(root)), files.basket);
    QCOMPARE(files.arrivals, expected.arrivals);
    QCOMPARE(files.strays, expected.strays);
    QCOMPARE(basketAgainstArrivals(files), QString());
    // They are what the unit sent, less only readings sent in the dark
    // that never arrived.
    QList<QByteArray> received;
    for (const SentReading &s : sent) {
        const bool inDark = std::any_of(dark.cbegin(), dark.cend(), [&](const Dark &d) {
            return s.at >= d.from && s.at <= d.to;
        });
        if (!inDark || journaled.contains(s.frame))
            received << s.frame;
    }
    const Expected fromSent = expectedFrom(received, files.basket);
    QCOMPARE(files.arrivals, fromSent.arrivals);
    QCOMPARE(files.strays, fromSent.strays);

    // The race made of them: one row per arrival in the arrival file's order.
    const Run made = run("monitor", rootArgs(root) + QStringList{"--make-race", Release + ".LOS"});
    QVERIFY2(made.exitCode == 0, qPrintable(made.text()));
    const zpv::PigeonList arrivals = zpv::readPigeonFile(folder(root), Release + ".AAN").list;
    QStringList expectedRows;
    for (qsizetype i = 1; i < arrivals.size(); ++i) {
        const zpv::PigeonEntry &a = arrivals[i];
        expectedRows << QStringLiteral("%1|%2|%3|%4")
                            .arg(i)
                            .arg(a.IDDuif)
                            .arg(QTime(a.Hour, a.Minute, a.Second).toString("HH:mm:ss"))
                            .arg(a.Hundredths);
    }
    QCOMPARE(queryRows(root,
                       "SELECT Plaats, IDDuif, aankomst, Honderdsten FROM WedstrijdDetail WHERE "
                       "IDWedstrijd = (SELECT MAX(IDWedstrijd) FROM Wedstrijd) ORDER BY Plaats"),
             expectedRows);
    // The published page is that of the final arrival file.
    QCOMPARE(readBytes(served), page);
}

void tst_RaceDayFaults::failedSaveComesBackWhole()
{
    const QString root = makeRoot("fsize");
    QVERIFY(!root.isEmpty());
    const QString basketPath = zpv::resolvePath(folder(root), Release + ".BIN");
    const QByteArray basketBefore = readBytes(basketPath);
    QVERIFY(basketBefore.size() > 4096);

    Sim sim;
    QCOMPARE(sim.start(rootArgs(root) + QStringList{"--arrivals", "60", "--unknown", "4", "--span",
                                                    "12", "--start", "11:00:00", "--seed", "62",
                                                    "--hold", "-1"},
                       scratch("fsize-sent.txt")),
             QString());

    // No file may grow to the basket's size: the basket cannot be saved,
    // the journal and the arrival file still can.
    const rlim_t limit = rlim_t(basketBefore.size() - 1);
    Monitor monitor;
    monitor.process().setChildProcessModifier([limit] {
        const rlimit small{limit, RLIM_INFINITY}; // the test may lift it again
        ::setrlimit(RLIMIT_FSIZE, &small);
    });
    QVERIFY(monitor.start(rootArgs(root) + QStringList{"--port", sim.port(), "--autostart"},
                          offscreen()));
    QVERIFY2(waitUntil([&] { return monitor.errors().contains("Save failed"); }, 30000),
             qPrintable(monitor.errors()));
    QVERIFY2(monitor.errors().contains("File too large") || monitor.errors().contains("BIN"),
             qPrintable(monitor.errors()));
    // The basket as it was, and every file reads whole.
    QCOMPARE(readBytes(basketPath), basketBefore);
    const Files during = releaseFiles(folder(root), Release);
    QCOMPARE(during.fault, QString());
    QVERIFY(!sim.sentAll());

    // The cause gone, the next burst end saves everything.
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    QCOMPARE(::prlimit(pid_t(monitor.pid()), RLIMIT_FSIZE, &unlimited, nullptr), 0);
    QVERIFY2(waitUntil([&] { return sim.sentAll(); }, 30000), qPrintable(sim.errors()));
    QVERIFY2(waitUntil(
                 [&] {
                     return journaledReadings(root) >= sentReadings(sim.record()).size() &&
                            filesAgainstJournal(root).isEmpty();
                 },
                 20000),
             qPrintable(filesAgainstJournal(root) + monitor.errors()));
    QVERIFY(monitor.running());
    QVERIFY2(diagnosticLog(root).contains("The lists are saved again."),
             qPrintable(diagnosticLog(root)));
    const Files files = releaseFiles(folder(root), Release);
    const Expected expected =
        expectedFrom(framesIn(allBytes(readRecord(sim.record()))), files.basket);
    QCOMPARE(files.arrivals, expected.arrivals);
    QCOMPARE(files.strays, expected.strays);
    QCOMPARE(monitor.terminate(), 0);
}

void tst_RaceDayFaults::antennaLineClosedAndReopened()
{
    const QString root = makeRoot("line");
    QVERIFY(!root.isEmpty());
    // The monitor listens at a fixed path; the unit's line behind it goes
    // away and a new one comes at the same path.
    const QString link = scratch("antenna-line");
    const auto simArgs = [&](const QString &start, int seed) {
        return rootArgs(root) +
               QStringList{"--arrivals", "40",      "--unknown", "3",      "--span",
                           "4",          "--start", start,       "--seed", QString::number(seed),
                           "--link",     link};
    };
    Sim first;
    QCOMPARE(first.start(simArgs("12:00:00", 63) + QStringList{"--hold", "0"},
                         scratch("line-sent1.txt")),
             QString());
    Monitor monitor;
    QVERIFY(
        monitor.start(rootArgs(root) + QStringList{"--port", link, "--autostart"}, offscreen()));
    // The first unit sends all it has, then its line closes.
    QVERIFY2(waitUntil([&] { return first.sentAll(); }, 30000), qPrintable(first.errors()));
    QVERIFY(first.process().waitForFinished(30000));
    QVERIFY2(waitUntil([&] { return monitor.errors().contains("lost, reopening"); }, 20000),
             qPrintable(monitor.errors()));

    Sim second;
    QCOMPARE(second.start(simArgs("12:30:00", 64) + QStringList{"--hold", "-1"},
                          scratch("line-sent2.txt")),
             QString());
    QVERIFY2(waitUntil([&] { return second.sentAll(); }, 30000), qPrintable(second.errors()));
    const QList<QByteArray> sent = framesIn(allBytes(readRecord(first.record()))) +
                                   framesIn(allBytes(readRecord(second.record())));
    QVERIFY2(waitUntil(
                 [&] {
                     return missingFrom(readingsOf(journalFrames(journal(root))), readingsOf(sent))
                                .isEmpty() &&
                            filesAgainstJournal(root).isEmpty();
                 },
                 20000),
             qPrintable(filesAgainstJournal(root) + monitor.errors()));
    QVERIFY2(diagnosticLog(root).contains("reopened"), qPrintable(diagnosticLog(root)));
    QVERIFY(monitor.running());

    // Nothing of either line is lost.
    const Files files = releaseFiles(folder(root), Release);
    const Expected expected = expectedFrom(sent, files.basket);
    QVERIFY(expected.arrivals.size() > 40);
    QCOMPARE(files.arrivals, expected.arrivals);
    QCOMPARE(files.strays, expected.strays);
    QCOMPARE(monitor.terminate(), 0);
}

void tst_RaceDayFaults::badInput_data()
{
    QTest::addColumn<QString>("damage");  // what is done to the root
    QTest::addColumn<QString>("message"); // what the monitor says
    QTest::addColumn<bool>("refused");    // it will not time until the cause is gone

    QTest::newRow("release file cut short") << "cut training.LOS"
                                            << "is damaged" << false;
    QTest::newRow("release file of random bytes") << "noise training.LOS"
                                                  << "is damaged" << false;
    QTest::newRow("basket file cut short") << "cut training.BIN"
                                           << "damaged" << false;
    QTest::newRow("basket file of random bytes") << "noise training.BIN"
                                                 << "damaged" << false;
    QTest::newRow("arrival file cut short") << "cut training.AAN"
                                            << "damaged" << false;
    QTest::newRow("stray file cut short") << "cut training.VRE"
                                          << "damaged" << false;
    QTest::newRow("antenna table of 10 entries") << "antennas 10"
                                                 << "holds 10 of the 64 antenna entries" << true;
    QTest::newRow("database without its statuses") << "drop Status"
                                                   << "no such table: Status" << true;
}

void tst_RaceDayFaults::badInput()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    QFETCH(bool, refused);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    const QString root = makeRoot(tag);
    QVERIFY(!root.isEmpty());
    // The unit plays from an intact copy of the basket.
    const QString basketCopy = scratch(tag + ".BIN");
    QVERIFY(QFile::copy(zpv::resolvePath(folder(root), Release + ".BIN"), basketCopy));
    const zpv::PigeonList intactBasket =
        zpv::readPigeonFile(QFileInfo(basketCopy).path(), QFileInfo(basketCopy).fileName()).list;
    const auto startSim = [&](Sim &sim, const QString &start, int seed) {
        return sim.start(QStringList{"--root", root, "--basket", basketCopy, "--arrivals", "25",
                                     "--unknown", "3", "--start", start, "--seed",
                                     QString::number(seed), "--fast", "--hold", "-1"},
                         scratch(QStringLiteral("%1-%2.txt").arg(tag).arg(seed)));
    };
    // A monitor times what the unit sends, then ends as at a shutdown:
    // empty when all went well, else what did not.
    const auto timeAll = [&](Sim &sim, QString *said) {
        Monitor monitor;
        if (!monitor.start(rootArgs(root) + QStringList{"--port", sim.port(), "--autostart"},
                           offscreen()))
            return QStringLiteral("the monitor did not start");
        const auto sent = [&] { return readingsOf(framesIn(allBytes(readRecord(sim.record())))); };
        // Each first reading of the journal is in the arrival or the stray
        // file (a pigeon missing from a damaged basket is a stray).
        const auto behind = [&] {
            const Files files = releaseFiles(folder(root), Release);
            const QStringList found = files.arrivals + files.strays;
            const Expected journaled = expectedFrom(journalFrames(journal(root)), intactBasket);
            for (const QString &reading : journaled.arrivals + journaled.strays)
                if (!found.contains(reading))
                    return reading + QStringLiteral(" is missing");
            return QString();
        };
        const bool timed = waitUntil(
            [&] {
                return sim.sentAll() && behind().isEmpty() &&
                       missingFrom(readingsOf(journalFrames(journal(root))), sent()).isEmpty();
            },
            30000);
        const int exitCode = monitor.terminate();
        *said = monitor.errors();
        if (!timed || exitCode != 0)
            return QStringLiteral("not timed (%1), exit %2: %3")
                .arg(behind())
                .arg(exitCode)
                .arg(*said);
        return QString();
    };

    // A first part of the race, so that every file has something to lose.
    QString said;
    Sim first;
    QCOMPARE(startSim(first, "13:00:00", 70), QString());
    QCOMPARE(timeAll(first, &said), QString());
    QVERIFY(QFileInfo::exists(zpv::resolvePath(folder(root), Release + ".VRE")));

    const QStringList words = damage.split(' ');
    const QString path = words[0] == "antennas" ? zpv::resolvePath(root, "ANTENNA.TXT")
                         : words[0] == "drop"   ? zpv::resolvePath(root, "ZPV.MDB")
                                                : zpv::resolvePath(folder(root), words[1]);
    const QByteArray intact = readBytes(path);
    if (words[0] == "cut") {
        QVERIFY(intact.size() > 20);
        QVERIFY(writeBytes(path, intact.left(intact.size() * 2 / 3 - 1)));
    } else if (words[0] == "noise") {
        QByteArray bytes(intact.size(), Qt::Uninitialized);
        QRandomGenerator random(77);
        for (char &c : bytes)
            c = char(random.bounded(256));
        QVERIFY(writeBytes(path, bytes));
    } else if (words[0] == "antennas") {
        QStringList entries;
        for (int i = 0; i < words[1].toInt(); ++i)
            entries << QStringLiteral("1,%1,%2").arg(1 + i % 2).arg(i + 1);
        QVERIFY(writeBytes(path, entries.join('\n').toLatin1()));
    } else if (words[0] == "drop") {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "drop");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec("DROP TABLE " + words[1]));
        }
        QSqlDatabase::removeDatabase("drop");
    }

    // The second part comes in while the damage is there.
    Sim second;
    QCOMPARE(startSim(second, "13:30:00", 71), QString());
    if (refused) {
        // It says why it cannot time, and waits for the operator; it has
        // neither crashed nor taken anything from the line.
        Monitor monitor;
        QVERIFY(monitor.start(rootArgs(root) + QStringList{"--port", second.port(), "--autostart"},
                              offscreen()));
        QVERIFY2(waitUntil([&] { return monitor.errors().contains(message); }, 20000),
                 qPrintable(monitor.errors()));
        QVERIFY(monitor.running());
        QVERIFY(readRecord(second.record()).isEmpty());
        monitor.kill();
        // Mended, the next start times everything.
        QVERIFY(writeBytes(path, intact));
        QCOMPARE(timeAll(second, &said), QString());
    } else {
        QCOMPARE(timeAll(second, &said), QString());
        QVERIFY2(said.contains(message), qPrintable(said));
    }

    // No reading is lost: each band's first reading is in the arrival or
    // the stray file. (With a damaged basket, a pigeon it no longer holds
    // is a stray; one timed before the damage may be both.)
    const QList<QByteArray> sent = framesIn(allBytes(readRecord(first.record()))) +
                                   framesIn(allBytes(readRecord(second.record())));
    const Expected expected = expectedFrom(sent, intactBasket);
    const Files files = releaseFiles(folder(root), Release);
    QVERIFY(expected.arrivals.size() >= 40);
    if (damage.endsWith(".BIN")) {
        const QStringList found = files.arrivals + files.strays;
        for (const QString &reading : expected.arrivals + expected.strays)
            QVERIFY2(found.contains(reading), qPrintable(reading));
    } else {
        QCOMPARE(files.arrivals, expected.arrivals);
        QCOMPARE(files.strays, expected.strays);
    }
}
void tst_RaceDayFaults::randomLineNoiseForAMinute()
{
    const QString root = makeRoot("noise");
    QVERIFY(!root.isEmpty());
    Sim sim;
    QCOMPARE(
        sim.start(rootArgs(root) + QStringList{"--arrivals", "120", "--unknown", "5",
                                               "--line-noise", "60000", "--span", "60", "--start",
                                               "14:00:00", "--seed", "65", "--hold", "-1"},
                  scratch("noise-sent.txt")),
        QString());
    Monitor monitor;
    QVERIFY(monitor.start(rootArgs(root) + QStringList{"--port", sim.port(), "--autostart"},
                          offscreen()));
    QVERIFY2(waitUntil([&] { return sim.sentAll() || !monitor.running(); }, 90000),
             qPrintable(sim.errors()));
    QVERIFY2(monitor.running(), qPrintable(monitor.errors()));
    const QList<QByteArray> sent = framesIn(allBytes(readRecord(sim.record())));
    QVERIFY2(waitUntil(
                 [&] {
                     return missingFrom(readingsOf(journalFrames(journal(root))), readingsOf(sent))
                                .isEmpty() &&
                            filesAgainstJournal(root).isEmpty();
                 },
                 20000),
             qPrintable(filesAgainstJournal(root) + monitor.errors()));
    const Files files = releaseFiles(folder(root), Release);
    const Expected expected = expectedFrom(sent, files.basket);
    QCOMPARE(expected.arrivals.size(), 120);
    QCOMPARE(files.arrivals, expected.arrivals);
    // Every unknown band sent is a stray. The line has no checksum: noise
    // that reads as a frame with a possible time is a stray band too
    // (the files hold exactly the journal's first readings, checked above).
    QCOMPARE(missingFrom(files.strays, expected.strays), QString());
    QCOMPARE(monitor.terminate(), 0);
}

QTEST_GUILESS_MAIN(tst_RaceDayFaults)
#include "tst_racedayfaults.moc"
