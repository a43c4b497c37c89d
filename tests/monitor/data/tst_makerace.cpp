// Making the race result from a release's basket and arrival files, on a real
// database: the rows written, the keys, and what a fault leaves behind.

#include "racefixture.h"
#include "racelookup.h"

#include <QtTest>

using fixture::Race;

namespace {

// One arrival (or basketed pigeon) of the test files.
struct Arrival
{
    // Defaults: key 1, status 1, arriving at 09:00:00.00.
    int id = 1;
    int status = 1;
    int hour = 9;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

// Builds an arrived entry on loft 1, unit 1 antenna 1, with band "BAND" plus the key in four
// zero-padded digits, padded to ELCodeWidth: key 7 gives "BAND0007".
zpv::PigeonEntry entry(const Arrival &a)
{
    zpv::PigeonEntry e;
    e.Arrived = true;
    e.IDDuif = a.id;
    e.IDHok = 1;
    e.IDStatus = a.status;
    e.ELCode = zpv::padField(QStringLiteral("BAND%1").arg(a.id, 4, 10, QLatin1Char('0')),
                             zpv::ELCodeWidth);
    e.UnitNo = 1;
    e.AntennaNo = 1;
    e.Hour = qint16(a.hour);
    e.Minute = qint16(a.minute);
    e.Second = qint16(a.second);
    e.Hundredths = qint16(a.hundredths);
    return e;
}

zpv::PigeonList listOf(const QList<Arrival> &arrivals)
{
    // Element 0 is a blank entry, as in the lists the race state writes; the pigeons follow from
    // index 1.
    zpv::PigeonList list{zpv::PigeonEntry{}};
    for (const Arrival &a : arrivals)
        list.append(entry(a));
    return list;
}

// `n` pigeons, keys 1..n, arriving a second apart in key order.
QList<Arrival> pigeons(int n)
{
    QList<Arrival> out;
    for (int i = 1; i <= n; ++i)
        out.append({i, 1, 9, i / 60, i % 60, 0});
    return out;
}

// The fields the race row takes over: date, release point 1 (Noyon in the fixture), release time
// and the two file names.
zpv::ReleaseInfo raceRelease()
{
    zpv::ReleaseInfo r;
    r.Datum = QStringLiteral("09/05/2026");
    r.IDLocation = 1;
    r.PlaceName = QStringLiteral("Noyon");
    r.LosTijd = QStringLiteral("07:15");
    r.BasketFile = QStringLiteral("RACE1.BIN");
    r.ArrivalFile = QStringLiteral("RACE1.AAN");
    return r;
}

// One WedstrijdDetail row, in the column order of the query in details.
struct DetailRow
{
    int id, race, pigeon, place, zpvPlace;
    QString arrival;
    int hundredths;
    double coefficient, points;
    int reserve;
};

} // namespace

class tst_MakeRace : public QObject
{
    Q_OBJECT

private slots:
    void coefficient_data();
    void coefficient();
    void prizePlaces_data();
    void prizePlaces();
    void threeParticipants();
    void rowsTakeTheReleaseAndTheArrivals();
    void noArrivalsGiveARaceWithoutDetails();
    void keysContinueAfterExistingRows();
    void faultsWriteNothing_data();
    void faultsWriteNothing();
    void databaseErrorRollsBackTheWholeRace();
    void raceOfTheReleaseIsFound();

private:
    // Starts the club with RACE1 current, its files holding `basket` and
    // `arrivals` (no arrival file when `arrivals` is empty and
    // `writeArrivals` is false).
    bool startRace(Race &race, const QList<Arrival> &basket, const QList<Arrival> &arrivals,
                   bool writeArrivals = true);
    static int count(const Race &race, const QString &table);
    static QList<DetailRow> details(const Race &race, int raceId);
};

// Returns false at the first step that fails: club, release file, basket file, arrival file, then
// taking the release up as current.
bool tst_MakeRace::startRace(Race &race, const QList<Arrival> &basket,
                             const QList<Arrival> &arrivals, bool writeArrivals)
{
    if (!race.make().isEmpty())
        return false;
    const zpv::ReleaseInfo release = raceRelease();
    if (!zpv::WriteRelease(race.folder(), release) ||
        !race.write(release.BasketFile, zpv::encodePigeonList(listOf(basket))))
        return false;
    if (writeArrivals && !race.write(release.ArrivalFile, zpv::encodePigeonList(listOf(arrivals))))
        return false;
    return race.state->takeUpRelease(release).ok;
}

// A failed query gives -1, so a missing table never passes for an empty one.
int tst_MakeRace::count(const Race &race, const QString &table)
{
    QSqlQuery q(race.state->database());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// The details of one race in place order; an empty list when the query fails.
QList<DetailRow> tst_MakeRace::details(const Race &race, int raceId)
{
    QSqlQuery q(race.state->database());
    q.prepare("SELECT IDWedstrijdDetail, IDWedstrijd, IDDuif, Plaats, ZPVPlaats, aankomst, "
              "Honderdsten, Coefficient, ZPVPunten, Reserve FROM WedstrijdDetail "
              "WHERE IDWedstrijd = ? ORDER BY Plaats");
    q.addBindValue(raceId);
    QList<DetailRow> rows;
    if (!q.exec())
        return rows;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                     q.value(4).toInt(), q.value(5).toString(), q.value(6).toInt(),
                     q.value(7).toDouble(), q.value(8).toDouble(), q.value(9).toInt()});
    return rows;
}

// The rows match 100 × place ÷ participants rounded to four decimals: 2 of 3 gives 66.666… and so
// 66.6667, 1 of 128 gives 0.78125 and so 0.7813; no participants gives 0.
void tst_MakeRace::coefficient_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("participants");
    QTest::addColumn<double>("expected");
    QTest::newRow("1 of 3") << 1 << 3 << 33.3333;
    QTest::newRow("2 of 3 rounds up") << 2 << 3 << 66.6667;
    QTest::newRow("last of 3") << 3 << 3 << 100.0;
    QTest::newRow("first of 200") << 1 << 200 << 0.5;
    QTest::newRow("twentieth of 200") << 20 << 200 << 10.0;
    QTest::newRow("half a ten-thousandth rounds up") << 1 << 128 << 0.7813;
    QTest::newRow("5 of 7") << 5 << 7 << 71.4286;
    QTest::newRow("no participants") << 1 << 0 << 0.0;
}

void tst_MakeRace::coefficient()
{
    QFETCH(int, place);
    QFETCH(int, participants);
    QFETCH(double, expected);
    const double c = zpv::raceCoefficient(place, participants);
    // On failure the value is printed with 17 digits so the rounding shows.
    QVERIFY2(qAbs(c - expected) < 1e-9, qPrintable(QString::number(c, 'g', 17)));
    // As a 32-bit float it is the float of the four-decimal number.
    QCOMPARE(float(c), float(expected));
}

// The rows match one prize per four participants, rounded up: 5 gives 2, 9 gives 3, 101 gives 26.
void tst_MakeRace::prizePlaces_data()
{
    QTest::addColumn<int>("participants");
    QTest::addColumn<int>("prizes");
    QTest::newRow("4") << 4 << 1;
    QTest::newRow("5") << 5 << 2;
    QTest::newRow("8") << 8 << 2;
    QTest::newRow("9") << 9 << 3;
    QTest::newRow("100") << 100 << 25;
    QTest::newRow("101") << 101 << 26;
}

void tst_MakeRace::prizePlaces()
{
    QFETCH(int, participants);
    QFETCH(int, prizes);
    QCOMPARE(zpv::prizeCount(participants), prizes);

    // Every basketed pigeon arrives: exactly the prize places get points.
    Race race;
    // The basket and arrival files hold the same pigeons, so every participant is classified and
    // places equal keys.
    QVERIFY(startRace(race, pigeons(participants), pigeons(participants)));
    const zpv::RaceResult result = race.state->MakeRace("RACE1.AAN");
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.prizeCount, prizes);
    const QList<DetailRow> rows = details(race, result.raceId);
    QCOMPARE(rows.size(), participants);
    for (const DetailRow &row : rows) {
        // Within the prize places the points are the coefficient itself; beyond them, zero.
        if (row.place <= prizes)
            QCOMPARE(row.points, row.coefficient);
        else
            QCOMPARE(row.points, 0.0);
    }
}

void tst_MakeRace::threeParticipants()
{
    Race race;
    QVERIFY(startRace(race, pigeons(3), pigeons(3)));
    const zpv::RaceResult result = race.state->MakeRace("RACE1.AAN");
    QVERIFY2(result.ok, qPrintable(result.error));
    const QList<DetailRow> rows = details(race, result.raceId);
    QCOMPARE(rows.size(), 3);
    // Three participants give one prize place, so only place 1 keeps its coefficient as points.
    const QList<double> coefficients{33.3333, 66.6667, 100.0};
    const QList<double> points{33.3333, 0, 0};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(qAbs(rows[i].coefficient - coefficients[i]) < 1e-9);
        QVERIFY(qAbs(rows[i].points - points[i]) < 1e-9);
    }
}

void tst_MakeRace::rowsTakeTheReleaseAndTheArrivals()
{
    // Five basketed; four arrive, in file order (not sorted by time): a
    // reserve, two at the same time, and 7:05:09.42.
    const QList<Arrival> basket = pigeons(5);
    // Rows hold key, status, hour, minute, second and hundredths; keys 3 and 1 share 09:10:00.05.
    const QList<Arrival> arrivals{
        {3, 2, 9, 10, 0, 5},
        {1, 1, 9, 10, 0, 5},
        {5, 1, 7, 5, 9, 42},
        {2, 1, 9, 0, 0, 0},
    };
    Race race;
    QVERIFY(startRace(race, basket, arrivals));

    QList<zpv::ProgressStep> steps;
    const zpv::RaceResult result = race.state->MakeRace(
        "RACE1.AAN", [&steps](const zpv::ProgressStep &s) { steps.append(s); });
    QVERIFY2(result.ok, qPrintable(result.error));
    // Participants are the five basketed, classified the four that arrived.
    QCOMPARE(result.participants, 5);
    QCOMPARE(result.classified, 4);

    QSqlQuery q(race.state->database());
    QVERIFY(q.exec("SELECT IDWedstrijd, IDLocation, deelnemers, training, LosTijd, Datum, "
                   "IDKategorie, IDregio, IDFormule FROM Wedstrijd"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), result.raceId);
    QCOMPARE(q.value(1).toInt(), 1);
    QCOMPARE(q.value(2).toInt(), 5);
    QCOMPARE(q.value(3).toInt(), 0);
    QCOMPARE(q.value(4).toString(), QString("07:15"));
    QCOMPARE(q.value(5).toString(), QString("09/05/2026"));
    QCOMPARE(q.value(6).toInt(), 1);
    QCOMPARE(q.value(7).toInt(), 1);
    QCOMPARE(q.value(8).toInt(), 0);
    QVERIFY(!q.next());

    const QList<DetailRow> rows = details(race, result.raceId);
    QCOMPARE(rows.size(), 4);
    QList<int> order;
    for (int i = 0; i < rows.size(); ++i) {
        order << rows[i].pigeon;
        QCOMPARE(rows[i].place, i + 1);
        QCOMPARE(rows[i].zpvPlace, i + 1);
        QCOMPARE(rows[i].race, result.raceId);
    }
    // Places follow the arrival file's order, not the times, so the 07:05 arrival is only third.
    QCOMPARE(order, (QList<int>{3, 1, 5, 2}));
    QCOMPARE(rows[0].reserve, 1); // status 2
    QCOMPARE(rows[1].reserve, 0); // status 1
    // The reserve takes place 1 and, within the prize places, points.
    QCOMPARE(rows[0].points, 20.0);
    QCOMPARE(rows[1].points, 40.0);
    QCOMPARE(rows[2].points, 0.0);
    // The arrival time is stored as HH:mm:ss text, the hundredths in their own column.
    QCOMPARE(rows[2].arrival, QString("07:05:09"));
    QCOMPARE(rows[2].hundredths, 42);
    QCOMPARE(rows[0].arrival, QString("09:10:00"));

    // The panel starts at 0 without a percentage, then shows the nearest
    // whole percentage of each place.
    QCOMPARE(steps.size(), 5);
    QCOMPARE(steps[0].value, 0);
    QCOMPARE(steps[0].maximum, 4);
    QVERIFY(!steps[0].percentChanged);
    QList<int> shown;
    for (const zpv::ProgressStep &s : steps)
        if (s.percentChanged)
            shown << s.percent;
    QCOMPARE(shown, (QList<int>{25, 50, 75, 100}));
}

void tst_MakeRace::noArrivalsGiveARaceWithoutDetails()
{
    Race race;
    // The arrival file is written but holds only element 0.
    QVERIFY(startRace(race, pigeons(6), {}));
    QList<zpv::ProgressStep> steps;
    const zpv::RaceResult result = race.state->MakeRace(
        "RACE1.AAN", [&steps](const zpv::ProgressStep &s) { steps.append(s); });
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(count(race, "Wedstrijd"), 1);
    QCOMPARE(count(race, "WedstrijdDetail"), 0);
    QCOMPARE(result.classified, 0);
    // With no places the percentage never changes.
    for (const zpv::ProgressStep &s : steps)
        QVERIFY(!s.percentChanged);

    // An empty basket with no arrivals is a race of nobody, not a fault.
    Race empty;
    // An empty basket and an arrival file with no pigeons: no coefficient is needed, unlike the
    // fault where arrivals come without participants.
    QVERIFY(startRace(empty, {}, {}));
    QVERIFY(empty.state->MakeRace("RACE1.AAN").ok);
    QCOMPARE(count(empty, "Wedstrijd"), 1);
}

void tst_MakeRace::keysContinueAfterExistingRows()
{
    Race race;
    QVERIFY(startRace(race, pigeons(4), pigeons(2)));
    // Existing rows with keys 41 and 500: the new race must take 42 and its details 501 and 502.
    QVERIFY(race.exec("INSERT INTO Wedstrijd (IDWedstrijd, training) VALUES (41, 1)"));
    QVERIFY(race.exec("INSERT INTO WedstrijdDetail (IDWedstrijdDetail, IDWedstrijd, Reserve) "
                      "VALUES (500, 41, 0)"));

    const zpv::RaceResult first = race.state->MakeRace("RACE1.AAN");
    QVERIFY2(first.ok, qPrintable(first.error));
    QCOMPARE(first.raceId, 42);
    QList<int> keys;
    for (const DetailRow &row : details(race, 42))
        keys << row.id;
    QCOMPARE(keys, (QList<int>{501, 502}));

    // A second run adds a second race with new keys.
    const zpv::RaceResult second = race.state->MakeRace("RACE1.AAN");
    QVERIFY(second.ok);
    QCOMPARE(second.raceId, 43);
    keys.clear();
    for (const DetailRow &row : details(race, 43))
        keys << row.id;
    QCOMPARE(keys, (QList<int>{503, 504}));
}

void tst_MakeRace::faultsWriteNothing_data()
{
    // said is a piece of text the error must contain.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("said");
    QTest::newRow("no basket file") << "noBasket"
                                    << "no basket file";
    QTest::newRow("no arrival file") << "noArrivals"
                                     << "no arrival file";
    QTest::newRow("basket file cut short") << "shortBasket"
                                           << "damaged";
    QTest::newRow("arrival file cut short") << "shortArrivals"
                                            << "damaged";
    QTest::newRow("negative count") << "negativeCount"
                                    << "damaged";
    QTest::newRow("arrivals without participants") << "noParticipants"
                                                   << "no coefficient";
    QTest::newRow("no arrival file name") << "noName"
                                          << "no arrival file name";
}

void tst_MakeRace::faultsWriteNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, said);
    Race race;
    // noParticipants uses an empty basket with three arrivals; noArrivals skips writing the
    // arrival file.
    QVERIFY(startRace(race, fault == "noParticipants" ? QList<Arrival>{} : pigeons(4), pigeons(3),
                      fault != "noArrivals"));
    QString arrivalFile = "RACE1.AAN";
    if (fault == "noBasket")
        QVERIFY(QFile::remove(race.path("RACE1.BIN")));
    if (fault == "shortBasket" || fault == "shortArrivals") {
        const QString name = fault == "shortBasket" ? "RACE1.BIN" : "RACE1.AAN";
        QByteArray bytes = race.bytes(name);
        // Removing half a record leaves a file that does not end on a record boundary.
        bytes.chop(zpv::PigeonRecordSize / 2);
        QVERIFY(race.write(name, bytes));
    }
    if (fault == "negativeCount")
        QVERIFY(race.write("RACE1.AAN", QByteArray("\xff\xff\xff\xff", 4)));
    if (fault == "noName")
        arrivalFile = "AN";

    const zpv::RaceResult result = race.state->MakeRace(arrivalFile);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(said), qPrintable(result.error));
    QVERIFY2(result.error.contains("no race was made", Qt::CaseInsensitive),
             qPrintable(result.error));
    // A refused race reports key 0 and leaves both tables empty.
    QCOMPARE(result.raceId, 0);
    QCOMPARE(count(race, "Wedstrijd"), 0);
    QCOMPARE(count(race, "WedstrijdDetail"), 0);
}

void tst_MakeRace::databaseErrorRollsBackTheWholeRace()
{
    Race race;
    QVERIFY(startRace(race, pigeons(4), pigeons(3)));
    // The database refuses the second place, after the race and place 1.
    QVERIFY(race.exec("CREATE TRIGGER refuse BEFORE INSERT ON WedstrijdDetail "
                      "WHEN NEW.Plaats = 2 BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));
    const zpv::RaceResult result = race.state->MakeRace("RACE1.AAN");
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains("refused by test"), qPrintable(result.error));
    QCOMPARE(count(race, "Wedstrijd"), 0);
    QCOMPARE(count(race, "WedstrijdDetail"), 0);

    // No transaction is left open: the next run writes the whole race.
    QVERIFY(race.exec("DROP TRIGGER refuse"));
    const zpv::RaceResult again = race.state->MakeRace("RACE1.AAN");
    QVERIFY2(again.ok, qPrintable(again.error));
    // Key 1, since the rolled-back run left no rows for the keys to follow.
    QCOMPARE(again.raceId, 1);
    QCOMPARE(details(race, 1).size(), 3);
}

void tst_MakeRace::raceOfTheReleaseIsFound()
{
    Race race;
    QVERIFY(startRace(race, pigeons(4), pigeons(2)));
    const zpv::ReleaseInfo release = race.state->CurrentRelease();
    // No race yet: the lookup succeeds and holds no key.
    auto found = zpv::findRaceOfRelease(race.state->database(), release);
    QVERIFY2(found.ok, qPrintable(found.error));
    QVERIFY(!found.value); // none made yet

    const zpv::RaceResult first = race.state->MakeRace("RACE1.AAN");
    QVERIFY(first.ok);
    found = zpv::findRaceOfRelease(race.state->database(), release);
    QCOMPARE(found.value, std::optional<qint32>(first.raceId));
    // Another time, day or release point is another release.
    zpv::ReleaseInfo later = release;
    later.LosTijd = QStringLiteral("07:16");
    zpv::ReleaseInfo nextDay = release;
    nextDay.Datum = QStringLiteral("10/05/2026");
    zpv::ReleaseInfo elsewhere = release;
    elsewhere.IDLocation = 2;
    // Changing the time, the day or the release point alone is enough for no match.
    for (const zpv::ReleaseInfo &other : {later, nextDay, elsewhere})
        QVERIFY(!zpv::findRaceOfRelease(race.state->database(), other).value);

    // Made again anyway: the last one is named.
    const zpv::RaceResult second = race.state->MakeRace("RACE1.AAN");
    QVERIFY(second.ok);
    found = zpv::findRaceOfRelease(race.state->database(), release);
    // With two races for the same release, the lookup gives the later key.
    QCOMPARE(found.value, std::optional<qint32>(second.raceId));

    QVERIFY(race.exec("DROP TABLE WedstrijdDetail"));
    QVERIFY(race.exec("DROP TABLE Wedstrijd"));
    found = zpv::findRaceOfRelease(race.state->database(), release);
    // With the tables gone the lookup fails instead of reporting no race.
    QVERIFY(!found.ok);
    QVERIFY(!found.error.isEmpty());
}

QTEST_GUILESS_MAIN(tst_MakeRace)
#include "tst_makerace.moc"
