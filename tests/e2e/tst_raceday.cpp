// A whole race day as a club runs it, with the built programs as separate
// processes, from an empty data root: zpvdb makes the club; the monitor
// baskets every pigeon and takes the release data, typed at its windows;
// perchup loads the basket into clock-sim; the monitor times 300 arrivals
// that antenna-sim sends through a pseudo-terminal (unknown bands, a band
// read twice, line noise) and publishes the clocking page live to a local
// FTP server; then it stops, processes the pigeon list, the race is made,
// the lists are printed to PDF and Skyloft writes the four pages. Every
// step is checked against what the simulator sent. Last, the race's files
// are deleted and rebuilt from its journal alone.
//
// The test slots run in order and share the race day.

#include "e2efixture.h"
#include "ftpserverfixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace e2e;

namespace {
const QString Release = QStringLiteral("BASKET");
const QString RaceStart = QStringLiteral("10:00:00"); // the unit's time of the first arrival
constexpr int Pigeons = 400;
constexpr int Arrivals = 300;
constexpr int Unknown = 20;
} // namespace

class tst_RaceDay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void clubMadeInAnEmptyRoot();
    void basketedAtTheWindow();
    void clockLoadedWithTheBasket();
    void timedAndPublishedLive();
    void pigeonListProcessedAtTheWindow();
    void filesHoldWhatTheUnitSent();
    void raceMadeAndListsPrinted();
    void skyloftWritesTheFourPages();
    void filesRebuiltFromTheJournalAlone();

private:
    QString file(const QString &name) const { return zpv::resolvePath(folder(), name); }
    QString folder() const { return zpv::releaseFolder(m_root); }
    QString scratch(const QString &name) const { return m_dir.filePath(name); }
    QStringList rootArgs() const { return {QStringLiteral("--root"), m_root}; }
    // The release's pigeons in the order of the arrival file.
    zpv::PigeonList arrivalList() const
    {
        return zpv::readPigeonFile(folder(), Release + ".AAN").list;
    }
    static QString html(const QString &text)
    {
        return text.trimmed().replace(QLatin1Char(' '), QStringLiteral("&nbsp"));
    }

    QTemporaryDir m_dir;
    QString m_root;
    Desk m_desk;
    std::unique_ptr<fixture::FtpServer> m_ftp;
    QString m_today;
    QByteArray m_basketAsBasketed;
    QList<Sent> m_sent;
    Monitor m_monitor; // the timing run, also used by the next slot
};

void tst_RaceDay::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_root = m_dir.filePath("zpv"); // not there yet: zpvdb makes it
    // No settings of an earlier run (the release it worked on, the port).
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "ZPV", "ZPV").clear();
    QFile::remove(QSettings(QSettings::NativeFormat, QSettings::UserScope, "ZPV").fileName());
    const QString desk = m_desk.start();
    QVERIFY2(desk.isEmpty(), qPrintable(desk));
    QVERIFY(QDir().mkpath(scratch("served/live")));
    m_ftp = std::make_unique<fixture::FtpServer>(scratch("served"), scratch("cert.crt"));
    const QString ftp = m_ftp->start();
    QVERIFY2(ftp.isEmpty(), qPrintable(ftp));
    m_today = QDate::currentDate().toString("dd/MM/yyyy");
}

void tst_RaceDay::cleanupTestCase()
{
    m_monitor.kill();
    m_ftp.reset();
}

void tst_RaceDay::clubMadeInAnEmptyRoot()
{
    QVERIFY(!QFileInfo::exists(m_root));
    const Run demo =
        run("zpvdb", QStringList{"demo", "--pigeons", QString::number(Pigeons)} + rootArgs());
    QVERIFY2(demo.exitCode == 0, qPrintable(demo.text()));
    QCOMPARE(queryRows(m_root, "SELECT COUNT(*) FROM Duiven"), QStringList{"400"});
}

void tst_RaceDay::basketedAtTheWindow()
{
    Monitor monitor;
    QVERIFY(monitor.start(rootArgs(), m_desk.env()));
    const QString main = m_desk.window(monitor.pid(), "Electronic Pigeon Monitor");
    QVERIFY2(!main.isEmpty(), qPrintable(monitor.errors()));

    // Basketting [F8]: all pigeons (the choice it opens on), Basket [F10].
    // It says how many marked pigeons have no band and stay out.
    QVERIFY(m_desk.keys(main, {"F8"}));
    const QString basketing = m_desk.window(monitor.pid(), "Basketting");
    QVERIFY(!basketing.isEmpty());
    QVERIFY(m_desk.keys(basketing, {"F10"}));
    QCOMPARE(m_desk.answer(monitor.pid(), "Monitor", "Return"), QString());
    QVERIFY(m_desk.closed(monitor.pid(), "Basketting", basketing));

    // Racedata [F3]: today, released at 09:00 from Noyon.
    QVERIFY(m_desk.keys(main, {"F3"}));
    const QString parameters = m_desk.window(monitor.pid(), "Release parameters");
    QVERIFY(!parameters.isEmpty());
    QVERIFY(m_desk.type(parameters, m_today));
    QVERIFY(m_desk.keys(parameters, {"Tab"}));
    QVERIFY(m_desk.type(parameters, "09:00"));
    QVERIFY(m_desk.keys(parameters, {"Tab"}));
    QVERIFY(m_desk.type(parameters, "Noyon"));
    QVERIFY(m_desk.keys(parameters, {"F10"}));
    QVERIFY2(m_desk.closed(monitor.pid(), "Release parameters", parameters),
             "the release data were refused");

    // Exit [F12], Yes.
    QVERIFY(m_desk.keys(main, {"F12"}));
    QCOMPARE(m_desk.answer(monitor.pid(), "Monitor", "y"), QString());
    QVERIFY(monitor.waitForEnd());
    QVERIFY2(monitor.exitCode() == 0, qPrintable(monitor.errors()));

    const zpv::ReleaseReadResult release = zpv::ReadRelease(folder(), Release + ".LOS");
    QVERIFY(release.status);
    QCOMPARE(release.release.PlaceName, QStringLiteral("Noyon"));
    QCOMPARE(release.release.Datum, m_today);
    QCOMPARE(release.release.LosTijd.left(5), QStringLiteral("09:00"));
    // Every pigeon with a band, each once, none arrived.
    const auto basket = zpv::readPigeonFile(folder(), Release + ".BIN");
    QVERIFY(basket.status && !basket.damaged);
    const QStringList banded =
        queryRows(m_root, "SELECT COUNT(*) FROM Duiven WHERE TRIM(COALESCE(ELCode, '')) <> ''");
    QCOMPARE(QString::number(basket.list.size() - 1), banded.value(0));
    for (qsizetype i = 1; i < basket.list.size(); ++i)
        QVERIFY(!basket.list[i].Arrived);
    m_basketAsBasketed = readBytes(file(Release + ".BIN"));
}

void tst_RaceDay::clockLoadedWithTheBasket()
{
    QProcess clock;
    clock.start(program("clock-sim"), {"--record", scratch("clock-codes.txt"), "--once"});
    QVERIFY(clock.waitForStarted());
    QVERIFY(waitUntil([&] { return clock.canReadLine(); }, 20000));
    const QString port = QString::fromLocal8Bit(clock.readLine()).trimmed();

    const Run upload = run("perchup", rootArgs() + QStringList{"--upload", "--port", port});
    QVERIFY2(upload.exitCode == 0, qPrintable(upload.text()));
    QVERIFY(clock.waitForFinished(20000));
    const QByteArray said = clock.readAllStandardOutput();
    QVERIFY2(!said.contains("bad check") && !said.contains("refused"), said.constData());

    // The clock holds the band codes of the basket, in its order.
    QStringList codes;
    const zpv::PigeonList basket = zpv::readPigeonFile(folder(), Release + ".BIN").list;
    for (qsizetype i = 1; i < basket.size(); ++i)
        codes << basket[i].ELCode.trimmed();
    QStringList loaded;
    for (const QByteArray &line : readBytes(scratch("clock-codes.txt")).split('\n'))
        if (!line.trimmed().isEmpty())
            loaded << QString::fromLatin1(line.trimmed());
    QCOMPARE(loaded, codes);
    QVERIFY(upload.out.trimmed().endsWith(QStringLiteral("%1/%1").arg(codes.size()).toLatin1()));
}

void tst_RaceDay::timedAndPublishedLive()
{
    // The club's publishing settings, as an operator writes them.
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "ZPV", "ZPV");
        settings.beginGroup("Online");
        settings.setValue("Server", m_ftp->url());
        settings.setValue("Folder", "live");
        settings.setValue("Refresh", 0);
    }
    Sim sim;
    const QString started =
        sim.start(rootArgs() + QStringList{"--arrivals", QString::number(Arrivals), "--unknown",
                                           QString::number(Unknown), "--second-readings", "1",
                                           "--line-noise", "3000", "--span", "20", "--start",
                                           RaceStart, "--seed", "16", "--hold", "-1"},
                  scratch("sent.txt"));
    QVERIFY2(started.isEmpty(), qPrintable(started));

    QVERIFY(m_monitor.start(rootArgs() + QStringList{"--port", sim.port(), "--autostart"},
                            m_desk.env()));
    const QString main = m_desk.window(m_monitor.pid(), "Electronic Pigeon Monitor");
    QVERIFY2(!main.isEmpty(), qPrintable(m_monitor.errors()));
    // Update Internet [F11], Monitor On [F1]: the window closes once logged in.
    QVERIFY(m_desk.keys(main, {"F11"}));
    QCOMPARE(m_desk.answer(m_monitor.pid(), "Internet update", "F1"), QString());
    QVERIFY2(m_desk.windows(m_monitor.pid(), "Monitor").isEmpty(),
             qPrintable("the login failed: " + m_monitor.errors()));

    QVERIFY2(waitUntil([&] { return sim.sentAll(); }, 90000), qPrintable(sim.errors()));
    QVERIFY2(waitUntil(
                 [&] {
                     return arrivalList().size() - 1 == Arrivals &&
                            zpv::readStrayFile(folder(), Release + ".VRE").list.size() - 1 >=
                                Unknown;
                 },
                 30000),
             qPrintable(m_monitor.errors()));

    // The page on the server is the clocking page of the saved arrival
    // file, and its JSON holds every arrival.
    const auto served = [&](const QString &name) {
        return readBytes(scratch("served/live/") + name);
    };
    QByteArray page;
    QVERIFY2(waitUntil(
                 [&] {
                     const Run made =
                         run("skyloft", {"--page", "clocking", "--in", file(Release + ".AAN"),
                                         "--out", scratch("expected.htm")});
                     page = readBytes(scratch("expected.htm"));
                     return made.exitCode == 0 && served(Release + ".htm") == page;
                 },
                 20000),
             qPrintable(m_monitor.errors()));
    QVERIFY(page.contains(html(arrivalList().at(Arrivals).Ringcompleet).toLatin1()));
    QVERIFY(waitUntil(
        [&] {
            const QJsonObject json = QJsonDocument::fromJson(served(Release + ".json")).object();
            return json["arrivals"].toArray().size() == Arrivals;
        },
        20000));
    m_sent = readRecord(sim.record());
    QVERIFY(!m_sent.isEmpty());

    // Stop [F9].
    QVERIFY(m_desk.keys(main, {"F9"}));
    sim.stop();
}

void tst_RaceDay::pigeonListProcessedAtTheWindow()
{
    QVERIFY(m_monitor.running());
    const qint64 pid = m_monitor.pid();
    const QString main = m_desk.window(pid, "Electronic Pigeon Monitor");
    // Result processing [F4]: the race's release (first in the list),
    // Update [F10], Yes; then the count of pigeons marked.
    QVERIFY(m_desk.keys(main, {"F4"}));
    const QString chooser = m_desk.window(pid, "Select release");
    QVERIFY(!chooser.isEmpty());
    QVERIFY(m_desk.keys(chooser, {"Down", "F10"}));
    QVERIFY(m_desk.closed(pid, "Select release", chooser));
    QCOMPARE(m_desk.answer(pid, "Monitor", "y"), QString());
    QCOMPARE(m_desk.answer(pid, "Monitor", "Return", 60000), QString());
    // Exit [F12], Yes.
    QVERIFY(m_desk.keys(main, {"F12"}));
    QCOMPARE(m_desk.answer(pid, "Monitor", "y"), QString());
    QVERIFY(m_monitor.waitForEnd());
    QVERIFY2(m_monitor.exitCode() == 0, qPrintable(m_monitor.errors()));

    // Exactly the pigeons that arrived are marked Aangekomen.
    QStringList arrived;
    const zpv::PigeonList arrivals = arrivalList();
    for (qsizetype i = 1; i < arrivals.size(); ++i)
        arrived << QString::number(arrivals[i].IDDuif);
    arrived.sort();
    QStringList marked =
        queryRows(m_root, "SELECT IDDuif FROM Duiven WHERE Aangekomen = 1 ORDER BY IDDuif");
    marked.sort();
    QCOMPARE(marked.size(), Arrivals);
    QCOMPARE(marked, arrived);
}

void tst_RaceDay::filesHoldWhatTheUnitSent()
{
    // Every reading sent is in the journal, in the order sent. The journal
    // may hold more: noise that followed a whole frame is read as the
    // start of another (the line has no checksum), never as an arrival.
    const QList<QByteArray> sentFrames = framesIn(allBytes(m_sent));
    const QList<QByteArray> journaled = journalFrames(file(Release + ".LOG"));
    QList<QByteArray> sentReadings, journaledReadings;
    for (const QByteArray &frame : sentFrames)
        if (plausible(frame))
            sentReadings << frame;
    for (const QByteArray &frame : journaled)
        if (plausible(frame))
            journaledReadings << frame;
    QCOMPARE(missingFrom(journaledReadings, sentReadings), QString());

    // The files hold the first reading of each band journaled, and so
    // every arrival sent, with its first time, and each unknown band.
    const Files files = releaseFiles(folder(), Release);
    QCOMPARE(files.fault, QString());
    const Expected fromJournal = expectedFrom(journaled, files.basket);
    QVERIFY2(files.arrivals == fromJournal.arrivals,
             qPrintable(firstDifference(files.arrivals, fromJournal.arrivals)));
    QVERIFY2(files.strays == fromJournal.strays,
             qPrintable(firstDifference(files.strays, fromJournal.strays)));
    const Expected fromSent = expectedFrom(sentFrames, files.basket);
    QCOMPARE(fromSent.arrivals.size(), Arrivals);
    QVERIFY2(files.arrivals == fromSent.arrivals,
             qPrintable(firstDifference(files.arrivals, fromSent.arrivals)));
    QCOMPARE(fromSent.strays.size(), Unknown);
    QCOMPARE(missingFrom(files.strays, fromSent.strays), QString());
    QCOMPARE(basketAgainstArrivals(files), QString());

    // The band read twice went out twice, and the noise was really there.
    QCOMPARE(sentReadings.size(), Arrivals + 1 + Unknown);
    QVERIFY(sentFrames.size() > sentReadings.size());
}

void tst_RaceDay::raceMadeAndListsPrinted()
{
    const Run made = run("monitor", rootArgs() + QStringList{"--make-race", Release + ".LOS"});
    QVERIFY2(made.exitCode == 0, qPrintable(made.text()));
    QVERIFY2(made.out.contains("was made: 300 pigeons classified"), made.out.constData());

    const zpv::PigeonList basket = zpv::readPigeonFile(folder(), Release + ".BIN").list;
    const zpv::PigeonList arrivals = arrivalList();
    QCOMPARE(queryRows(m_root, "SELECT IDWedstrijd, IDLocation, deelnemers, training, Datum FROM "
                               "Wedstrijd"),
             QStringList{QStringLiteral("1|2|%1|0|%2").arg(basket.size() - 1).arg(m_today)});
    // One detail row per arrival: its place, pigeon and time.
    QStringList expectedRows;
    for (qsizetype i = 1; i < arrivals.size(); ++i) {
        const zpv::PigeonEntry &a = arrivals[i];
        expectedRows << QStringLiteral("%1|%2|%3|%4")
                            .arg(i)
                            .arg(a.IDDuif)
                            .arg(QTime(a.Hour, a.Minute, a.Second).toString("HH:mm:ss"))
                            .arg(a.Hundredths);
    }
    QCOMPARE(queryRows(m_root, "SELECT Plaats, IDDuif, aankomst, Honderdsten FROM WedstrijdDetail "
                               "WHERE IDWedstrijd = 1 ORDER BY Plaats"),
             expectedRows);

    // The three lists of the release and the result list, as PDF.
    QStringList arrivedCodes, missingCodes, basketCodes;
    for (qsizetype i = 1; i < arrivals.size(); ++i)
        arrivedCodes << arrivals[i].ELCode.trimmed();
    for (qsizetype i = 1; i < basket.size(); ++i) {
        basketCodes << basket[i].ELCode.trimmed();
        if (!basket[i].Arrived)
            missingCodes << basket[i].ELCode.trimmed();
    }
    struct List
    {
        QString name;
        QStringList codes;    // in this order
        QStringList notThere; // none of these
    };
    const QList<List> lists{{"clocking", arrivedCodes, {}},
                            {"missing", missingCodes, arrivedCodes},
                            {"basketing", basketCodes, {}},
                            {"result", arrivedCodes, {}}};
    for (const List &list : lists) {
        const QString pdf = scratch(list.name + ".pdf");
        const QStringList which = list.name == "result"
                                      ? QStringList{"--race", "1"}
                                      : QStringList{"--release", Release + ".LOS"};
        const Run printed =
            run("monitor", rootArgs() + QStringList{"--print", list.name, "--pdf", pdf} + which);
        QVERIFY2(printed.exitCode == 0, qPrintable(list.name + ": " + printed.text()));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains("Noyon"), qPrintable(list.name));
        QVERIFY2(text.contains(m_today), qPrintable(list.name));
        QCOMPARE(inOrder(text, list.codes), QString());
        for (const QString &code : list.notThere)
            QVERIFY2(!text.contains(code), qPrintable(list.name + ": " + code));
    }
    const QString result = pdfText(scratch("result.pdf"));
    QVERIFY(result.contains(QStringLiteral("Classified: %1").arg(Arrivals)));
    QVERIFY(result.contains(QStringLiteral("Participants: %1").arg(basket.size() - 1)));
}

void tst_RaceDay::skyloftWritesTheFourPages()
{
    const zpv::PigeonList basket = zpv::readPigeonFile(folder(), Release + ".BIN").list;
    const zpv::PigeonList arrivals = arrivalList();
    QStringList arrivedRings, basketRings;
    for (qsizetype i = 1; i < arrivals.size(); ++i)
        arrivedRings << html(arrivals[i].Ringcompleet);
    for (qsizetype i = 1; i < basket.size(); ++i)
        basketRings << html(basket[i].Ringcompleet);
    const QStringList allRings =
        queryRows(m_root, "SELECT Ringcompleet FROM Duiven ORDER BY IDDuif");

    struct Page
    {
        QString kind;
        QString in;
        QStringList rings;
        bool ordered;
    };
    const QList<Page> pages{{"competitors", {}, allRings, false},
                            {"basketing", file(Release + ".LOS"), basketRings, false},
                            {"clocking", file(Release + ".AAN"), arrivedRings, true},
                            {"training", file(Release + ".AAN"), arrivedRings, false}};
    for (const Page &page : pages) {
        const QString out = scratch(page.kind + ".htm");
        QStringList arguments{"--page", page.kind, "--out", out};
        if (page.in.isEmpty())
            arguments += rootArgs();
        else
            arguments += QStringList{"--in", page.in};
        const Run made = run("skyloft", arguments);
        QVERIFY2(made.exitCode == 0, qPrintable(page.kind + ": " + made.text()));
        const QString text = zpv::decode1252(readBytes(out));
        QVERIFY2(text.startsWith("<html>") && text.trimmed().endsWith("</html>"),
                 qPrintable(page.kind));
        if (page.ordered) {
            QCOMPARE(inOrder(text, page.rings), QString());
        } else {
            for (const QString &ring : page.rings)
                QVERIFY2(text.contains(html(ring)), qPrintable(page.kind + ": " + ring));
        }
    }
    // The live page the monitor left on the server is that clocking page.
    QCOMPARE(readBytes(scratch("served/live/") + Release + ".htm"),
             readBytes(scratch("clocking.htm")));
}

void tst_RaceDay::filesRebuiltFromTheJournalAlone()
{
    // The arrival and stray files gone, the basket back as it was
    // basketed: the journal alone must bring the race back.
    QHash<QString, QByteArray> originals;
    for (const char *ext : {".AAN", ".BIN", ".VRE"})
        originals.insert(QString::fromLatin1(ext), readBytes(file(Release + ext)));
    QVERIFY(QFile::remove(file(Release + ".AAN")));
    QVERIFY(QFile::remove(file(Release + ".VRE")));
    QVERIFY(writeBytes(file(Release + ".BIN"), m_basketAsBasketed));

    // The monitor takes the release it worked on up at its start, and says
    // what it took from the journal.
    Monitor monitor;
    QVERIFY(monitor.start(rootArgs(), m_desk.env()));
    const QString main = m_desk.window(monitor.pid(), "Electronic Pigeon Monitor");
    QVERIFY2(!main.isEmpty(), qPrintable(monitor.errors()));
    QVERIFY2(waitUntil([&] { return arrivalList().size() - 1 == Arrivals; }, 30000),
             qPrintable(monitor.errors()));
    // It shows the same, to be acknowledged.
    QCOMPARE(m_desk.answer(monitor.pid(), "Monitor", "Return"), QString());
    QVERIFY(m_desk.keys(main, {"F12"}));
    QCOMPARE(m_desk.answer(monitor.pid(), "Monitor", "y"), QString());
    QVERIFY(monitor.waitForEnd());
    QVERIFY2(monitor.exitCode() == 0, qPrintable(monitor.errors()));
    QVERIFY2(monitor.errors().contains(
                 QStringLiteral("%1 arrival(s) and %2 stray band(s)")
                     .arg(Arrivals)
                     .arg(zpv::readStrayFile(folder(), Release + ".VRE").list.size() - 1)),
             qPrintable(monitor.errors()));
    for (const char *ext : {".AAN", ".BIN", ".VRE"})
        QVERIFY2(readBytes(file(Release + ext)) == originals.value(QString::fromLatin1(ext)), ext);
}

QTEST_GUILESS_MAIN(tst_RaceDay)
#include "tst_raceday.moc"
