// The main window's grids as models: contents under the filters, counts per
// antenna, the loft rows and the time texts.

#include "gridmodels.h"
#include "racefixture.h"

#include <QSignalSpy>
#include <QtTest>

using fixture::detection;
using fixture::Made;
using fixture::Race;

class tst_GridModels : public QObject
{
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
    void flightTime_data();
    void flightTime();
    void pigeonGridUnderFilters_data();
    void pigeonGridUnderFilters();
    void countsPerAntenna();
    void flightTimeRule_data();
    void flightTimeRule();
    void flightFollowsTheReleaseTime();
    void pigeonWithoutKeyIsNeverShownOrCounted();
    void pigeonGridShowsArrivalsAtTheNextRefresh();
    void loftGrid();
    void arrivalGridFollowsTheLists();
};

// Each format text is parsed into the heading row and one alignment per column; the letters give
// one column each, in order.
void tst_GridModels::formats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QString>("alignments"); // r right, l left, g general

    // The Flight heading keeps its trailing blanks here, while the model's heading cell reads
    // plain "Flight".
    QTest::newRow("pigeons") << QString::fromUtf16(zpv::PigeonGridFormat)
                             << QStringList{"",   "\u00A9 Altrez", "Badge",      "Date",
                                            "In", "Out",           "Flight     "}
                             << "gggrrrl";
    QTest::newRow("arrivals") << QString::fromUtf16(zpv::ArrivalGridFormat)
                              << QStringList{"",     "Place", "\u00A9 Altrez", "Badge",
                                             "Date", "In",    "Out",           "Breeder"}
                              << "grggrrrg";
    QTest::newRow("lofts") << QString::fromUtf16(zpv::LoftGridFormat)
                           << QStringList{"", "", "Loft", "Depart", "# IN"} << "ggggg";
}

void tst_GridModels::formats()
{
    QFETCH(QString, format);
    QFETCH(QStringList, headings);
    QFETCH(QString, alignments);
    const zpv::GridFormat f = zpv::GridFormat::parse(format);
    QCOMPARE(f.headings, headings);
    QString seen;
    for (Qt::Alignment a : f.alignments)
        seen += a & Qt::AlignRight ? 'r' : a & Qt::AlignLeft ? 'l' : 'g';
    QCOMPARE(seen, alignments);
}

// The list time is text with two trailing blanks; the flight is the arrival minus that time, and
// an earlier arrival counts as the next day: 22:00:00 to 01:00:00 gives 03:00:00.
void tst_GridModels::flightTime_data()
{
    QTest::addColumn<QString>("listTime");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("flight");

    QTest::newRow("same day") << "06:00:00  " << 7 << 15 << 30 << "01:15:30";
    QTest::newRow("across midnight") << "22:00:00  " << 1 << 0 << 0 << "03:00:00";
    QTest::newRow("arrival at release time") << "22:00:00  " << 22 << 0 << 0 << "00:00:00";
    // Expected 02:00:00 is the flight from 22:00:00 to 00:00:00, so this row's 30 minutes do not
    // enter the result.
    QTest::newRow("hour -1 counts as midnight") << "22:00:00  " << -1 << 30 << 0 << "02:00:00";
    // An arrival one second before the list time does not go negative: it is taken as 23:59:59
    // later.
    QTest::newRow("one second before release") << "10:00:00  " << 9 << 59 << 59 << "23:59:59";
}

void tst_GridModels::flightTime()
{
    QFETCH(QString, listTime);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, second);
    QFETCH(QString, flight);
    zpv::PigeonEntry e;
    e.ListTime = listTime;
    e.Hour = qint16(hour);
    e.Minute = qint16(minute);
    e.Second = qint16(second);
    QCOMPARE(zpv::flightTimeText(e), flight);
}

// A basket of all seven pigeons with a band; three clocked.
static QString clockThree(Race &race)
{
    if (const QString e = race.make(); !e.isEmpty())
        return e;
    if (!race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok)
        return "basket";
    race.state->ProcessDetection(detection("AAAA0002", 1, 1, 9, 0, 0));  // entries 0 and 4
    race.state->ProcessDetection(detection("CCCC0001", 1, 3, 9, 10, 0)); // entry 2, no loft row
    race.state->ProcessDetection(detection("EEEE0007", 3, 9, 9, 20, 0)); // no antenna entry
    return {};
}

// Filter 0 shows all, 1 the clocked pigeons and 2 the rest; rows come in band order, not key order
// (BBBB0003, key 3, before CCCC0001, key 1), with the accented band last, and the inactive pigeons
// DDDD0004 and FFFF0008 are basketed too.
void tst_GridModels::pigeonGridUnderFilters_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("all") << 0 << QStringList{"AAAA0002", "BBBB0003", "CCCC0001",     "DDDD0004",
                                             "EEEE0007", "FFFF0008", "\u00C9CLAIR09"};
    QTest::newRow("clocked") << 1 << QStringList{"AAAA0002", "CCCC0001", "EEEE0007"};
    QTest::newRow("not clocked") << 2
                                 << QStringList{"BBBB0003", "DDDD0004", "FFFF0008",
                                                "\u00C9CLAIR09"};
}

void tst_GridModels::pigeonGridUnderFilters()
{
    QFETCH(int, filter);
    QFETCH(QStringList, rows);
    Race race;
    QVERIFY2(clockThree(race).isEmpty(), "fixture");
    zpv::PigeonGridModel grid(*race.state);
    grid.setGridFilter(filter);

    // gridRows counts the heading row 0 and rowCount does not: seven pigeons give 8 and 7.
    QCOMPARE(grid.gridRows(), rows.size() + 1);
    QCOMPARE(grid.rowCount(), rows.size());
    QCOMPARE(grid.columnCount(), 7);
    QStringList seen;
    // Grid row r shows model row r - 1; column 1 is the band.
    for (int r = 1; r < grid.gridRows(); ++r)
        seen << grid.cellText(r, 1);
    QCOMPARE(seen, rows);
    QCOMPARE(grid.cellText(0, 6), QString("Flight"));

    for (int r = 1; r < grid.gridRows(); ++r) {
        // pigeonIndex maps a model row to its index in the state's PigeonList, which is how the
        // cells are checked against the entry behind them.
        const zpv::PigeonEntry &e = race.state->PigeonList()[grid.pigeonIndex(r - 1)];
        QCOMPARE(grid.cellText(r, 0), QString());
        QCOMPARE(grid.cellText(r, 2), e.Ringcompleet.trimmed()); // shown without padding
        // Date and Out come from the basket made on 09/05/2026 at 07:30 and are the same on every
        // row.
        QCOMPARE(grid.cellText(r, 3), QString("09/05/2026"));
        QCOMPARE(grid.cellText(r, 5), QString("07:30:00"));
        QCOMPARE(grid.cellText(r, 4).isEmpty(), !e.Arrived);
        QCOMPARE(grid.cellText(r, 6).isEmpty(), !e.Arrived);
    }
    if (filter == 1) {
        // Row 2 under this filter is CCCC0001, clocked at 09:10:00; its flight runs from 06:00 and
        // not from the Out time 07:30.
        QCOMPARE(grid.cellText(2, 4), QString("09:10:00"));
        QCOMPARE(grid.cellText(2, 6), QString("03:10:00")); // from the basket's release, 06:00
    }
    // The counts do not depend on the filter.
    const zpv::GridCounts counts = race.state->gridCounts();
    QCOMPARE(counts.PigeonCount, 7);
    QCOMPARE(counts.ArrivedCount, 3);
    QCOMPARE(race.state->arrivedCount(), 3);
    // Column 4 is right-aligned, matching the 'r' at that place in the format's "gggrrrl".
    QCOMPARE(grid.data(grid.index(0, 4), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                 Qt::AlignRight,
             Qt::AlignRight);
}

void tst_GridModels::countsPerAntenna()
{
    Race race;
    QVERIFY2(clockThree(race).isEmpty(), "fixture");
    const zpv::GridCounts counts = race.state->gridCounts();
    // Indexed by antenna table entry; entry 4, the second entry for unit 1 antenna 1, stays 0
    // because only the first match counts.
    std::array<int, zpv::AntennaTableSize> expected{};
    expected[0] = 1; // unit 1 antenna 1: the first matching entry only
    expected[2] = 1; // unit 1 antenna 3: counted though its loft has no row
    QCOMPARE(counts.AntennaCounts, expected);
    // EEEE0007, read on unit 3 antenna 9, matches no entry, so it is in ArrivedCount but in no
    // antenna count.
    QCOMPARE(counts.ArrivedCount, 3); // the pigeon of unit 3 counts here only
}

void tst_GridModels::flightTimeRule_data()
{
    // Rows: a race released at 07:30 and clocked at 09:10 flies 01:40:00 whatever the list time;
    // with 07:30:15 it flies 01:39:45; a release time that is not a time, or is empty, falls back
    // to the list time, as a training always does.
    QTest::addColumn<QString>("release"); // race: its LosTijd; "training": a training flight
    QTest::addColumn<QTime>("listed");    // when the basket or training list was made
    QTest::addColumn<QTime>("arrival");
    QTest::addColumn<QString>("flight");

    const QTime evening(21, 0), morning(7, 30);
    QTest::newRow("race flies from its release time")
        << "07:30" << evening << QTime(9, 10, 0) << "01:40:00";
    QTest::newRow("release time with seconds")
        << "07:30:15" << evening << QTime(9, 10, 0) << "01:39:45";
    QTest::newRow("race across midnight")
        << "22:00" << QTime(20, 0) << QTime(1, 0, 0) << "03:00:00";
    QTest::newRow("no valid release time: from the list time")
        << "xx:yy" << morning << QTime(9, 10, 0) << "01:40:00";
    QTest::newRow("empty release time: from the list time")
        << "" << morning << QTime(9, 10, 0) << "01:40:00";
    QTest::newRow("training flies from its start")
        << "training" << morning << QTime(9, 10, 0) << "01:40:00";
    QTest::newRow("training across midnight")
        << "training" << QTime(23, 30) << QTime(0, 15, 0) << "00:45:00";
}

void tst_GridModels::flightTimeRule()
{
    QFETCH(QString, release);
    QFETCH(QTime, listed);
    QFETCH(QTime, arrival);
    QFETCH(QString, flight);
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    // Same day as the fixture's Made; only the time of day varies per row.
    const QDateTime made(QDate(2026, 5, 9), listed);
    if (release == "training") {
        QVERIFY(race.state->selectTraining(made).ok);
    } else {
        QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, made).ok);
        // Written as an older file may hold it: updateParameters refuses a
        // time that is none.
        zpv::ReleaseInfo info = race.state->CurrentRelease();
        info.LosTijd = release;
        QVERIFY(zpv::WriteRelease(race.folder(), info).ok);
        QVERIFY(race.state->takeUpReleaseFile("BASKET.LOS").ok);
    }
    race.state->ProcessDetection(
        detection("AAAA0002", 1, 1, arrival.hour(), arrival.minute(), arrival.second()));
    zpv::PigeonGridModel grid(*race.state);
    // Only AAAA0002 is clocked, so exactly one row remains.
    grid.setGridFilter(zpv::PigeonGridModel::ClockedOnly);
    QCOMPARE(grid.rowCount(), 1);
    // The Out column shows the list time as HH:mm:ss in every row, race or training.
    QCOMPARE(grid.cellText(1, 5), listed.toString("HH:mm:ss"));
    QCOMPARE(grid.cellText(1, 6), flight);
}

void tst_GridModels::flightFollowsTheReleaseTime()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    race.state->ProcessDetection(detection("AAAA0002", 1, 1, 9, 10, 0));
    zpv::PigeonGridModel grid(*race.state);
    grid.setGridFilter(zpv::PigeonGridModel::ClockedOnly);
    QCOMPARE(grid.cellText(1, 6), QString("03:10:00")); // the basket's 06:00
    // The spy is connected before the update so the dataChanged it must see is not missed.
    QSignalSpy changed(&grid, &QAbstractItemModel::dataChanged);
    // Racedata sets the real release time: every flight shown follows.
    const zpv::ReleaseParameters p{"09/05/2026", "08:00", 1, "Noyon", 3.0f, 49.5f};
    // Release time 08:00 for the same day and release point Noyon.
    QVERIFY(race.state->updateParameters(p).ok);
    QVERIFY(!changed.isEmpty());
    // 09:10:00 minus the new 08:00 gives 01:10:00, read without a refresh call.
    QCOMPARE(grid.cellText(1, 6), QString("01:10:00"));
}

void tst_GridModels::pigeonWithoutKeyIsNeverShownOrCounted()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    // Key 0 marks an entry with no pigeon key; the copy below differs only in key and band, so it
    // sits on the same unit 1 antenna 2.
    zpv::PigeonEntry nokey;
    nokey.IDDuif = 0;
    nokey.ELCode = "AAAA0001";
    nokey.Arrived = true;
    nokey.UnitNo = 1;
    nokey.AntennaNo = 2;
    zpv::PigeonEntry pigeon = nokey;
    pigeon.IDDuif = 5;
    pigeon.ELCode = "BBBB0005";
    // Element 0 is the blank entry that both lists start with.
    const zpv::PigeonList list{zpv::PigeonEntry{}, nokey, pigeon};
    zpv::ReleaseInfo release = zpv::blankRelease();
    release.BasketFile = "HAND.BIN";
    release.ArrivalFile = "HAND.AAN";
    QVERIFY(zpv::SavePigeonList(race.folder(), "HAND.BIN", list).ok);
    QVERIFY(
        zpv::SaveArrivalList(race.folder(), "HAND.AAN", {zpv::PigeonEntry{}, nokey, pigeon}).ok);
    // A blank release pointing at the two hand-written files, so the state loads exactly these
    // lists.
    QVERIFY(race.state->takeUpRelease(release).ok);

    zpv::PigeonGridModel grid(*race.state);
    grid.refresh();
    // Heading plus one row: only the entry with key 5 is shown.
    QCOMPARE(grid.gridRows(), 2);
    QCOMPARE(grid.cellText(1, 1), QString("BBBB0005"));
    const zpv::GridCounts counts = race.state->gridCounts();
    // Unit 1 antenna 2 is entry 1; of the two entries on that antenna only the keyed one adds to
    // its count.
    QCOMPARE(counts.AntennaCounts[1], 1);
    QCOMPARE(counts.ArrivedCount, 2);
    QCOMPARE(counts.PigeonCount, 2);
}

void tst_GridModels::pigeonGridShowsArrivalsAtTheNextRefresh()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    zpv::PigeonGridModel grid(*race.state);
    grid.setGridFilter(zpv::PigeonGridModel::ClockedOnly);
    QCOMPARE(grid.rowCount(), 0);
    race.state->ProcessDetection(detection("BBBB0003", 1, 1, 9, 0, 0));
    // Refilled at the end of the burst, as RefreshGrids does.
    QCOMPARE(grid.rowCount(), 0);
    grid.refresh();
    QCOMPARE(grid.rowCount(), 1);
    // Column 4 is the In time of the clocked pigeon.
    QCOMPARE(grid.cellText(1, 4), QString("09:00:00"));
    // Replaced lists refill it at once.
    QVERIFY(race.state->resetTiming().ok);
    // resetTiming replaces the lists, and the model empties without a refresh call.
    QCOMPARE(grid.rowCount(), 0);
}

void tst_GridModels::loftGrid()
{
    Race race;
    QVERIFY2(clockThree(race).isEmpty(), "fixture");
    zpv::LoftGridModel grid(*race.state);
    QVERIFY(grid.setup().ok);
    // A heading row plus the 64 entries of ANTENNA.TXT: five written entries and 59 unused ones.
    QCOMPARE(grid.gridRows(), 65);
    QCOMPARE(grid.cellText(0, 2), QString("Loft"));
    QCOMPARE(grid.cellText(0, 3), QString("Depart"));
    QCOMPARE(grid.cellText(0, 4), QString("# IN"));

    auto row = [&grid](int r) {
        return QStringList{grid.cellText(r, 2), grid.cellText(r, 3), grid.cellText(r, 4)};
    };
    const QStringList none{"-", "NO ANTENNA", "-"};
    // Row r is entry r - 1: entry 0 is loft 1, shown with its HokNummer 12 and section Noord.
    QCOMPARE(row(1), (QStringList{"12", "Noord", "0"}));
    QCOMPARE(row(2), (QStringList{"5", "", "0"})); // a null section reads as empty
    QCOMPARE(row(3), none);                        // loft 99 is not in Hok
    QCOMPARE(row(4), none);                        // antenna number 0
    // Entry 4, a second entry for unit 1 antenna 1, shows loft 2 like entry 1.
    QCOMPARE(row(5), (QStringList{"5", "", "0"}));
    for (int r = 6; r <= 64; ++r)
        QCOMPARE(row(r), none);

    // Counts from the three clocked pigeons: one on entry 0 and one on entry 2.
    grid.setCounts(race.state->gridCounts().AntennaCounts);
    QCOMPARE(row(1), (QStringList{"12", "Noord", "1"}));
    QCOMPARE(row(3), (QStringList{"-", "NO ANTENNA", "1"})); // unit 1: its count is written
    // Entries 2 and 3 have units 1 and 2 and get a number even without a loft row; the unused
    // entries have unit 0 and keep "-".
    QCOMPARE(row(4), (QStringList{"-", "NO ANTENNA", "0"}));
    QCOMPARE(row(5), (QStringList{"5", "", "0"}));
    QCOMPARE(row(64), none); // unused entries never get a count

    QVERIFY(race.exec("DROP TABLE Hok"));
    // setup reads Hok again each time and fails once the table is gone.
    QVERIFY(!grid.setup().ok);
}

void tst_GridModels::arrivalGridFollowsTheLists()
{
    Race race;
    QVERIFY2(clockThree(race).isEmpty(), "fixture");
    zpv::ArrivalGridModel arrivals(*race.state);
    // Heading plus the three arrivals.
    QCOMPARE(arrivals.gridRows(), 4);
    // Saved first so BASKET's lists are on disk when its release file is taken up again below.
    QVERIFY(race.state->saveLists().ok);
    QVERIFY(race.state->selectTraining(Made).ok);
    // A training starts with no arrivals: only the heading row is left.
    QCOMPARE(arrivals.gridRows(), 1);
    QVERIFY(race.state->takeUpReleaseFile("BASKET.LOS").ok);
    QCOMPARE(arrivals.gridRows(), 4);
    // Column 2 is the band; the first row shows EEEE0007, the last one clocked.
    QCOMPARE(arrivals.cellText(1, 2), QString("EEEE0007"));
    QVERIFY(race.state->resetTiming().ok);
    QCOMPARE(arrivals.gridRows(), 1);
    // After resetTiming the release is still BASKET with the basket's 06:00.
    QCOMPARE(race.state->releaseLabel(), QString("BASKET 09/05/2026 06:00"));
}

QTEST_GUILESS_MAIN(tst_GridModels)
#include "tst_gridmodels.moc"
