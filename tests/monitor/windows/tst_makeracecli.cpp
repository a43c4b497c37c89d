// "monitor --make-race": the race of a release made by the program itself,
// with no display: the key and count it prints, the rows it writes (from the
// basket file's count and the arrival file's order), a second race refused
// without --again, the faults that write nothing, a release whose journal
// holds arrivals beyond its files refused until the monitor took it up, and
// the release's files and the remembered release left as they were.

#include "currentrelease.h"
#include "programrun.h"
#include "windowfixture.h"

#include <QRegularExpression>
#include <QSqlQuery>

using namespace zpv;

namespace {

QString settingsFile()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/ZPV/ZPV.conf");
}

QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_MakeRaceCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void makesTheRaceOnceUnlessAgain();
    void refused_data();
    void refused();
    void journalAheadIsMadeOnceTheMonitorTookItUp();

private:
    fixture::ProgramRun run(const QStringList &arguments) const
    {
        return fixture::runMonitorProgram(arguments, m_demo->root, m_demo->root);
    }
    int count(const QString &sql) const;
    int races() const { return count(QStringLiteral("SELECT COUNT(*) FROM Wedstrijd")); }
    int details() const { return count(QStringLiteral("SELECT COUNT(*) FROM WedstrijdDetail")); }
    // Nothing of the release folder and no setting changed since initTestCase.
    void verifyFilesAndSettingsUnchanged() const;

    std::unique_ptr<fixture::DemoRoot> m_demo;
    std::unique_ptr<RaceState> m_state;
    int m_participants = 0;       // pigeons in BASKET.BIN
    QList<qint32> m_arrivalOrder; // IDDuif of BASKET.AAN's records in file order
    fixture::FileSnapshot m_files;
    QTemporaryDir m_bare; // a data root with the race's files and no database
    fixture::FileSnapshot m_bareFiles;
    QByteArray m_settings;
};

int tst_MakeRaceCli::count(const QString &sql) const
{
    QSqlQuery query(m_state->database());
    if (!query.exec(sql) || !query.next())
        return -1;
    return query.value(0).toInt();
}

void tst_MakeRaceCli::verifyFilesAndSettingsUnchanged() const
{
    QVERIFY(fixture::fileSnapshot(m_demo->folder()) == m_files);
    QVERIFY(fixture::fileSnapshot(m_bare.path()) == m_bareFiles);
    QCOMPARE(bytes(settingsFile()), m_settings);
    QCOMPARE(rememberedReleaseFile(), QStringLiteral("training.LOS"));
}

void tst_MakeRaceCli::initTestCase()
{
    m_demo = std::make_unique<fixture::DemoRoot>(30);
    QVERIFY2(m_demo->ok(), qPrintable(m_demo->error));
    m_state = m_demo->startState();
    QVERIFY2(m_state, qPrintable(m_demo->error));
    QVERIFY(m_state->basket(BasketOption::AllPigeons));
    QVERIFY(m_state->updateParameters({"09/05/2026", "07:15", 1, "Noyon", 3.0f, 49.5f}));
    // Four arrivals, read in an order that is neither band nor time order:
    // the second one clocked the earliest time.
    const PigeonList basket = m_state->PigeonList();
    m_participants = int(basket.size()) - 1;
    QVERIFY(m_participants >= 12);
    const QList<QPair<int, int>> clocked{{9, 5}, {3, 2}, {12, 7}, {6, 9}};
    for (const auto &[index, second] : clocked) {
        m_state->ProcessDetection(fixture::readingAt(basket[index].ELCode, second));
        m_arrivalOrder << basket[index].IDDuif;
    }
    QVERIFY(m_state->saveLists());

    // A second race basketed from the same pigeons whose arrivals were never
    // saved: it has no arrival file.
    ReleaseInfo noArrivals = m_state->CurrentRelease();
    noArrivals.Datum = QStringLiteral("16/05/2026");
    noArrivals.BasketFile = QStringLiteral("RACE2.BIN");
    noArrivals.ArrivalFile = QStringLiteral("RACE2.AAN");
    QVERIFY(WriteRelease(m_demo->folder(), noArrivals));
    QVERIFY(QFile::copy(m_demo->file("BASKET.BIN"), m_demo->folder() + "/RACE2.BIN"));

    QVERIFY(QDir(m_bare.path()).mkdir("LOSSING"));
    for (const char *name : {"BASKET.LOS", "BASKET.BIN", "BASKET.AAN"})
        QVERIFY(
            QFile::copy(m_demo->file(name), m_bare.filePath(QStringLiteral("LOSSING/") + name)));
    m_bareFiles = fixture::fileSnapshot(m_bare.path());

    // A copy of the race whose journal holds two more arrivals, a repeat and
    // a stray that its files do not.
    const QString ahead =
        fixture::leaveJournalAhead(*m_state, "BASKET.LOS", "AHEAD", "23/05/2026",
                                   {basket[1].ELCode.trimmed(), basket[9].ELCode.trimmed(),
                                    basket[2].ELCode.trimmed(), "ZZZZ9999"});
    QVERIFY2(ahead.isEmpty(), qPrintable(ahead));

    // The monitor remembers another release than the one made here.
    QVERIFY(m_state->takeUpReleaseFile(QStringLiteral("training.LOS")));
    QCOMPARE(rememberedReleaseFile(), QStringLiteral("training.LOS"));
    m_files = fixture::fileSnapshot(m_demo->folder());
    m_settings = bytes(settingsFile());
    QVERIFY(!m_settings.isEmpty());
}

void tst_MakeRaceCli::makesTheRaceOnceUnlessAgain()
{
    const int racesBefore = races();
    const ReleaseInfo release = ReadRelease(m_demo->folder(), "BASKET.LOS").release;
    const QRegularExpression said(
        QStringLiteral("^Race (\\d+) of Noyon 09/05/2026 \\(BASKET\\.LOS\\) was made: 4 "
                       "pigeons classified\\.\\n$"));

    // Named in another case than on disk.
    fixture::ProgramRun r = run({"--make-race", "basket.los"});
    QVERIFY2(r.exitCode == 0, qPrintable(QString::number(r.exitCode) + ": " + r.err));
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QRegularExpressionMatch match = said.match(r.out);
    QVERIFY2(match.hasMatch(), qPrintable(r.out));
    const int raceId = match.captured(1).toInt();
    QCOMPARE(races(), racesBefore + 1);
    QCOMPARE(count("SELECT MAX(IDWedstrijd) FROM Wedstrijd"), raceId);
    // The race of the release, its participants the basket file's count and
    // its places the arrival file's order.
    QSqlQuery query(m_state->database());
    QVERIFY(query.exec(QStringLiteral("SELECT IDLocation, Datum, LosTijd, deelnemers FROM "
                                      "Wedstrijd WHERE IDWedstrijd = %1")
                           .arg(raceId)));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), release.IDLocation);
    QCOMPARE(query.value(1).toString(), release.Datum);
    QCOMPARE(query.value(2).toString(), release.LosTijd);
    QCOMPARE(query.value(3).toInt(), m_participants);
    QVERIFY(query.exec(QStringLiteral("SELECT IDDuif, aankomst FROM WedstrijdDetail WHERE "
                                      "IDWedstrijd = %1 ORDER BY Plaats")
                           .arg(raceId)));
    QList<qint32> places;
    QStringList times;
    while (query.next()) {
        places << query.value(0).toInt();
        times << query.value(1).toString();
    }
    QCOMPARE(places, m_arrivalOrder);
    QCOMPARE(times, (QStringList{"09:30:05", "09:30:02", "09:30:07", "09:30:09"}));
    verifyFilesAndSettingsUnchanged();

    // Once more: refused, naming the race, nothing written.
    const int detailsBefore = details();
    r = run({"--make-race", "BASKET.LOS"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(QStringLiteral("already made (race %1)").arg(raceId)) &&
                 r.err.contains("--again"),
             qPrintable(r.err));
    QCOMPARE(races(), racesBefore + 1);
    QCOMPARE(details(), detailsBefore);

    // With --again, by its path in another case: a second race.
    r = run({"--make-race", m_demo->root + "/lossing/Basket.los", "--again"});
    QVERIFY2(r.exitCode == 0, qPrintable(QString::number(r.exitCode) + ": " + r.err));
    match = said.match(r.out);
    QVERIFY2(match.hasMatch(), qPrintable(r.out));
    QCOMPARE(match.captured(1).toInt(), raceId + 1);
    QCOMPARE(races(), racesBefore + 2);
    QCOMPARE(details(), detailsBefore + 4);
    verifyFilesAndSettingsUnchanged();
}

void tst_MakeRaceCli::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // on standard error

    QTest::newRow("no arrival file") << QStringList{"--make-race", "race2.LOS"} << 1
                                     << "has no arrival file (RACE2.AAN), so no race was made";
    QTest::newRow("journal ahead of the files")
        << QStringList{"--make-race", "ahead.los"} << 1
        << "holds 2 arrival(s) that its arrival file AHEAD.AAN does not hold yet";
    QTest::newRow("no such release")
        << QStringList{"--make-race", "NOPE.LOS"} << 1 << "There is no release file NOPE.LOS";
    QTest::newRow("release outside the release folder")
        << QStringList{"--make-race", "/etc/hostname"} << 1 << "is not in the release folder";
    QTest::newRow("root without a database")
        << QStringList{"--make-race", "{bare}/lossing/basket.los"} << 1 << "was not found";
    QTest::newRow("path given with another root")
        << QStringList{"--make-race", "{bare}/LOSSING/BASKET.LOS", "--root", "{root}"} << 1
        << "is not in the release folder";
    QTest::newRow("again alone") << QStringList{"--again"} << 2 << "--again goes with --make-race";
    QTest::newRow("no release named")
        << QStringList{"--make-race"} << 2 << "Missing value after '--make-race'";
    QTest::newRow("empty release")
        << QStringList{"--make-race="} << 2 << "--make-race needs a release file";
    QTest::newRow("with --print") << QStringList{"--make-race", "BASKET.LOS", "--print", "result"}
                                  << 2 << "--make-race and --print are separate commands";
    QTest::newRow("with --autostart") << QStringList{"--make-race", "BASKET.LOS", "--autostart"}
                                      << 2 << "--make-race opens no window";
    QTest::newRow("with --pdf") << QStringList{"--make-race", "BASKET.LOS", "--pdf", "x.pdf"} << 2
                                << "go with --print";
    QTest::newRow("a second release") << QStringList{"--make-race", "BASKET.LOS", "RACE2.LOS"} << 2
                                      << "Unexpected argument: RACE2.LOS";
}

void tst_MakeRaceCli::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    for (QString &a : arguments)
        a.replace("{root}", m_demo->root).replace("{bare}", m_bare.path());
    const int racesBefore = races();
    const int detailsBefore = details();

    const fixture::ProgramRun r = run(arguments);
    QVERIFY2(r.exitCode == exitCode, qPrintable(QString::number(r.exitCode) + ": " + r.err));
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    QCOMPARE(races(), racesBefore);
    QCOMPARE(details(), detailsBefore);
    verifyFilesAndSettingsUnchanged();
}

void tst_MakeRaceCli::journalAheadIsMadeOnceTheMonitorTookItUp()
{
    // Select Race in the monitor saves what the journal held; the command
    // then makes the race the window would make.
    QVERIFY(m_state->takeUpReleaseFile(QStringLiteral("AHEAD.LOS")));
    QVERIFY(m_state->takeUpReleaseFile(QStringLiteral("training.LOS")));
    m_files = fixture::fileSnapshot(m_demo->folder());
    m_settings = bytes(settingsFile());

    const fixture::ProgramRun r = run({"--make-race", "AHEAD.LOS"});
    QVERIFY2(r.exitCode == 0, qPrintable(QString::number(r.exitCode) + ": " + r.err));
    QVERIFY2(r.out.contains("(AHEAD.LOS) was made: 6 pigeons classified."), qPrintable(r.out));
    QVERIFY2(!r.err.contains("monitor:"), qPrintable(r.err));
    verifyFilesAndSettingsUnchanged();
}

QTEST_MAIN(tst_MakeRaceCli)
#include "tst_makeracecli.moc"
