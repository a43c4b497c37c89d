// The zpvdb program as an operator runs it: init, demo and show.

#include "demolayout.h"
#include "general.h"
#include "racedatabase.h"
#include "releasefiles.h"
#include "rootfolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace zpv;

namespace {

// Outcome of one zpvdb run; exitCode keeps -1 when the program did not finish in time, so a hung
// run fails any test that expects 0, 1, 2 or 3.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the built zpvdb from $ZPV_BIN_DIR synchronously and collects both output streams only after
// it exits; callers compare exitCode and search out and err as whole byte arrays.
Run runZpvdb(const QStringList &arguments)
{
    Run run;
    QProcess process;
    // The binary path is the environment variable plus "/zpvdb"; initTestCase checks the file
    // exists first, so a missing build fails once with a clear message instead of in every test.
    process.start(qEnvironmentVariable("ZPV_BIN_DIR") + QStringLiteral("/zpvdb"), arguments);
    // Waits up to 60000 ms; on timeout or a failed start the Run comes back with exitCode -1 and
    // empty output.
    if (!process.waitForFinished(60000))
        return run;
    // A crash is reported as -2 so it can never be mistaken for a real exit status;
    // refusesBadUse's check exitCode > 0 therefore fails on a crash.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Writes bytes over any existing file and reports success only if open worked and every byte was
// written; the file closes when the QFile goes out of scope.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// A database of `root` opened for the length of one test.
class OpenDatabase
{
public:
    // A fresh UUID-based connection name keeps each instance's QSqlDatabase connection apart from
    // the others and from the one demoMakesAWorkingRoot opens; a failure to open is left in error
    // for the test to check rather than aborting here.
    explicit OpenDatabase(const QString &root)
        : m_name(QStringLiteral("zpvdb-test-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        const ValueResult<QSqlDatabase> opened = OpenRaceDatabase(root, m_name);
        error = opened.error;
    }
    // Closes and removes the named connection; QSqlQuery objects on it should be gone by then,
    // which is why tests declare their queries after the OpenDatabase or inside an inner block.
    ~OpenDatabase()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    // Empty when OpenRaceDatabase succeeded; otherwise its message, which tests print with
    // QVERIFY2.
    QString error;

    // Runs a single-value query such as "SELECT count(*) FROM Kleur" and returns the first column
    // of the first row; -1 means the statement failed or gave no row, which never equals a real
    // count.
    int count(const QString &statement) const
    {
        QSqlQuery query(db());
        if (!query.exec(statement) || !query.next())
            return -1;
        return query.value(0).toInt();
    }

private:
    QString m_name;
};

// One fully filled pigeon record with values that exercise the encoder: a negative IDStatus,
// non-ASCII and quote characters in the owner name, and text fields padded to their fixed widths.
PigeonEntry fixturePigeon()
{
    PigeonEntry entry;
    entry.Arrived = true;
    entry.IDDuif = 7;
    entry.IDHok = 3;
    entry.ELCode = QStringLiteral("AB12CD34");
    // padField brings each text field to its declared width, and fixturePigeonJson must show
    // exactly that padding for the show comparisons to match byte for byte.
    entry.Ringcompleet = padField(QStringLiteral("12345"), RingcompleetWidth);
    entry.AntennaNo = 2;
    entry.UnitNo = 1;
    entry.ListDate = padField(QStringLiteral("12/05/2024"), ListDateWidth);
    entry.ListTime = padField(QStringLiteral("06:30:00"), ListTimeWidth);
    entry.Hour = 7;
    entry.Minute = 5;
    entry.Second = 9;
    entry.Hundredths = 42;
    entry.OwnerName = padField(QStringLiteral("Zeger Noël \"€\""), OwnerNameWidth);
    entry.IDStatus = -2;
    return entry;
}

// The exact JSON zpvdb show must print for fixturePigeon, with keys in output order and quotes and
// backslashes escaped.
QByteArray fixturePigeonJson()
{
    // The 25 and 36 blanks filled in by arg must equal the padding padField adds to the ring
    // number and owner name; ListDate carries none and ListTime two, matching their widths.
    return QStringLiteral(
               "{\"Arrived\":true,\"IDDuif\":7,\"IDHok\":3,\"ELCode\":\"AB12CD34\","
               "\"Ringcompleet\":\"12345%1\",\"AntennaNo\":2,\"UnitNo\":1,"
               "\"ListDate\":\"12/05/2024\",\"ListTime\":\"06:30:00  \",\"Hour\":7,\"Minute\":5,"
               "\"Second\":9,\"Hundredths\":42,\"OwnerName\":\"Zeger Noël \\\"€\\\"%2\","
               "\"IDStatus\":-2}")
        .arg(QString(25, QLatin1Char(' ')), QString(36, QLatin1Char(' ')))
        .toUtf8();
}

} // namespace

// Drives the zpvdb command-line tool as a separate process and inspects what it leaves on disk
// through the same library readers the other programs use.
class tst_Zpvdb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void help_data();
    void help();
    void refusesBadUse_data();
    void refusesBadUse();

    void initMakesEveryColumn_data();
    void initMakesEveryColumn();
    void initRefusesToReplaceWithoutForce();
    void initForceReplacesTheFileInItsCase();

    void demoMakesAWorkingRoot();
    void demoTrainingBasketHoldsActiveBandedPigeonsSorted();
    void demoPigeonCountAndRefusal();

    void show_data();
    void show();
    void showFindsBareNameInReleaseFolder();
};

// Fails the whole run early when the binary is absent, since every other test launches it.
void tst_Zpvdb::initTestCase()
{
    QVERIFY2(QFile::exists(qEnvironmentVariable("ZPV_BIN_DIR") + QStringLiteral("/zpvdb")),
             "zpvdb is not built in $ZPV_BIN_DIR");
}

// Each help text must exit 0, mention the given phrase tied to its command and, as help() checks,
// name --root.
void tst_Zpvdb::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("mentions");

    QTest::newRow("zpvdb --help") << QStringList{"--help"} << "show FILE";
    QTest::newRow("init --help") << QStringList{"init", "--help"} << "--force";
    QTest::newRow("demo --help") << QStringList{"demo", "--help"} << "--pigeons";
    QTest::newRow("show --help") << QStringList{"show", "--help"} << "Exit status";
}

void tst_Zpvdb::help()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, mentions);
    const Run run = runZpvdb(arguments);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(mentions.toUtf8()), run.out.constData());
    QVERIFY2(run.out.contains("--root"), run.out.constData());
}

// Arguments that must be rejected; refusesBadUse appends --root with an empty temporary folder to
// each.
void tst_Zpvdb::refusesBadUse_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"frobnicate"};
    QTest::newRow("unknown option") << QStringList{"init", "--colour"};
    QTest::newRow("negative pigeons") << QStringList{"demo", "--pigeons", "-3"};
    QTest::newRow("pigeons not a number") << QStringList{"demo", "--pigeons", "many"};
    QTest::newRow("show without file") << QStringList{"show"};
}

// A refusal needs a positive exit status, a message on stderr and an untouched root, so a command
// that does some work before failing is caught too.
void tst_Zpvdb::refusesBadUse()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir root;
    // Pointing --root at a fresh temporary folder means anything a wrongly accepted command writes
    // shows up in the isEmpty check below rather than in a real root.
    const Run run = runZpvdb(arguments << QStringLiteral("--root") << root.path());
    QVERIFY(run.exitCode > 0);
    QVERIFY(!run.err.isEmpty());
    // Nothing was made.
    QVERIFY(QDir(root.path()).isEmpty());
}

// One row per expected column, named "table.column", giving the declared type and whether it is
// the primary key; the lambda defaults key to false so only key columns pass true.
void tst_Zpvdb::initMakesEveryColumn_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("key");

    const auto add = [](const char *table, const char *column, const char *type, bool key = false) {
        QTest::addRow("%s.%s", table, column) << table << column << type << key;
    };
    add("Duiven", "IDDuif", "INTEGER", true);
    add("Duiven", "IDEigenaar", "INTEGER");
    add("Duiven", "IDHok", "INTEGER");
    add("Duiven", "IDStatus", "INTEGER");
    add("Duiven", "IDKleur", "INTEGER");
    add("Duiven", "ELCode", "TEXT");
    add("Duiven", "Ringcompleet", "TEXT");
    add("Duiven", "LandCode", "TEXT");
    add("Duiven", "RingCode", "TEXT");
    add("Duiven", "Aangekomen", "BOOLEAN");
    add("Duiven", "Inkorven", "BOOLEAN");
    add("Duiven", "ReserveDuif", "BOOLEAN");
    add("Duiven", "InzetWedstrijd", "INTEGER");
    add("Klanten", "IDklant", "INTEGER", true);
    add("Klanten", "Naam", "TEXT");
    add("Klanten", "Voornaam", "TEXT");
    add("Klanten", "Land", "TEXT");
    add("Hok", "IDHok", "INTEGER", true);
    add("Hok", "HokNummer", "INTEGER");
    add("Hok", "Afdeling", "TEXT");
    add("Hok", "Verdieping", "INTEGER");
    add("Status", "IDStatus", "INTEGER", true);
    add("Status", "Status", "TEXT");
    add("Status", "StatusKort", "TEXT");
    add("Status", "Actief", "BOOLEAN");
    add("Kleur", "IDkleur", "INTEGER", true);
    add("Kleur", "Kleur", "TEXT");
    add("Losplaats", "IDLosplaats", "INTEGER", true);
    add("Losplaats", "Losplaats", "TEXT");
    add("Losplaats", "X", "REAL");
    add("Losplaats", "Y", "REAL");
    add("Wedstrijd", "IDWedstrijd", "INTEGER", true);
    add("Wedstrijd", "IDLocation", "INTEGER");
    add("Wedstrijd", "deelnemers", "INTEGER");
    add("Wedstrijd", "training", "BOOLEAN");
    add("Wedstrijd", "LosTijd", "TEXT");
    add("Wedstrijd", "Datum", "TEXT");
    add("Wedstrijd", "IDKategorie", "INTEGER");
    add("Wedstrijd", "IDregio", "INTEGER");
    add("Wedstrijd", "IDFormule", "INTEGER");
    add("WedstrijdDetail", "IDWedstrijdDetail", "INTEGER", true);
    add("WedstrijdDetail", "IDWedstrijd", "INTEGER");
    add("WedstrijdDetail", "IDDuif", "INTEGER");
    add("WedstrijdDetail", "Plaats", "INTEGER");
    add("WedstrijdDetail", "ZPVPlaats", "INTEGER");
    add("WedstrijdDetail", "aankomst", "TEXT");
    add("WedstrijdDetail", "Honderdsten", "INTEGER");
    add("WedstrijdDetail", "Coefficient", "REAL");
    add("WedstrijdDetail", "ZPVPunten", "REAL");
    add("WedstrijdDetail", "Reserve", "BOOLEAN");
}

// Checks one column of a freshly initialised root: the LOSSING folder exists, the column has its
// declared type and key flag, and the table holds no rows.
void tst_Zpvdb::initMakesEveryColumn()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, type);
    QFETCH(bool, key);

    QTemporaryDir root;
    const Run run = runZpvdb({QStringLiteral("init"), QStringLiteral("--root"), root.path()});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(QFileInfo(QDir(root.path()).filePath(QStringLiteral("LOSSING"))).isDir());

    OpenDatabase db(root.path());
    QVERIFY2(db.error.isEmpty(), qPrintable(db.error));
    QSqlQuery info(db.db());
    // SQLite's table_info lists every column with its declared type text and pk position, so the
    // type must match the declared word exactly, not just an affinity.
    QVERIFY(info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)));
    bool found = false;
    while (info.next()) {
        if (info.value(QStringLiteral("name")).toString() != column)
            continue;
        found = true;
        QCOMPARE(info.value(QStringLiteral("type")).toString(), type);
        // pk is 1 only for the first column of a primary key and 0 for other columns, so comparing
        // against 1 tells key from non-key.
        QCOMPARE(info.value(QStringLiteral("pk")).toInt() == 1, key);
    }
    QVERIFY2(found, qPrintable(table + QLatin1Char('.') + column));
    // An empty database: the programs find their tables but no rows.
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM %1").arg(table)), 0);
}

// init must refuse an existing database, keep its rows, and replace it only when --force is given.
void tst_Zpvdb::initRefusesToReplaceWithoutForce()
{
    QTemporaryDir root;
    const QStringList init{QStringLiteral("init"), QStringLiteral("--root"), root.path()};
    // The OpenDatabase in the block after this is destroyed before the next run, so its connection
    // is closed before zpvdb touches the file again.
    QCOMPARE(runZpvdb(init).exitCode, 0);
    {
        OpenDatabase db(root.path());
        QSqlQuery insert(db.db());
        QVERIFY(
            insert.exec(QStringLiteral("INSERT INTO Kleur (IDkleur, Kleur) VALUES (1, 'Rood')")));
    }

    // A second plain init must exit 1, point the operator at --force, and leave the inserted Kleur
    // row in place, as the count of 1 shows.
    const Run refused = runZpvdb(init);
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("--force"), refused.err.constData());
    {
        OpenDatabase db(root.path());
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM Kleur")), 1);
    }

    // With --force the file is rebuilt empty, so the row count drops from 1 to 0.
    QCOMPARE(runZpvdb(QStringList(init) << QStringLiteral("--force")).exitCode, 0);
    {
        OpenDatabase db(root.path());
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM Kleur")), 0);
    }
    // No half-built file is left beside it.
    QCOMPARE(QDir(root.path()).entryList(QDir::Files), QStringList{QStringLiteral("ZPV.MDB")});
}

// A database already present in lower case counts as existing, and --force replaces it without
// adding a second, upper-case file.
void tst_Zpvdb::initForceReplacesTheFileInItsCase()
{
    QTemporaryDir root;
    // The content "old" is not a database; the refusal and the replacement happen on the name
    // alone.
    QVERIFY(writeFile(QDir(root.path()).filePath(QStringLiteral("zpv.mdb")), "old"));
    QCOMPARE(runZpvdb({QStringLiteral("init"), QStringLiteral("--root"), root.path()}).exitCode, 1);
    QCOMPARE(runZpvdb({QStringLiteral("init"), QStringLiteral("--root"), root.path(),
                       QStringLiteral("--force")})
                 .exitCode,
             0);
    // Exactly one file remains and it keeps the lower-case name the operator gave it.
    QCOMPARE(QDir(root.path()).entryList(QDir::Files), QStringList{QStringLiteral("zpv.mdb")});
    OpenDatabase db(root.path());
    QVERIFY2(db.error.isEmpty(), qPrintable(db.error));
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM Duiven")), 0);
}

// Runs demo, then starts up as the race programs do through runDataStartup and checks the current
// release, the antenna table and the shape of the demo data.
void tst_Zpvdb::demoMakesAWorkingRoot()
{
    QTemporaryDir root;
    const Run run = runZpvdb({QStringLiteral("demo"), QStringLiteral("--root"), root.path()});
    QCOMPARE(run.exitCode, 0);

    const QString connection = QStringLiteral("demo-startup");
    {
        // The connection name is removed at the end of this function; started and query live in
        // the inner block so they are destroyed before removeDatabase.
        const ValueResult<StartupData> started = runDataStartup(root.path(), connection);
        QVERIFY2(started.ok, qPrintable(started.error));
        const StartupData &data = started.value;
        QVERIFY(data.warnings.isEmpty());
        QCOMPARE(data.currentRelease.PlaceName, QStringLiteral("TRAINING"));
        QCOMPARE(data.currentRelease.BasketFile, QStringLiteral("training.BIN"));

        // The antennas the simulator uses, then unused entries.
        for (int i = 0; i < AntennaTableSize; ++i) {
            const AntennaEntry &entry = data.antennaTable.at(i);
            // Entries below the count of AntennasInUse must match them in order; every later entry
            // of the AntennaTableSize slots must have UnitNo 0.
            if (i < int(zpvdb::demo::AntennasInUse.size())) {
                const auto &used = zpvdb::demo::AntennasInUse.at(i);
                QCOMPARE(entry.UnitNo, qint16(used.unitNo));
                QCOMPARE(entry.AntennaNo, qint16(used.antennaNo));
                QCOMPARE(entry.IDHok, used.idHok);
            } else {
                QCOMPARE(entry.UnitNo, qint16(0));
            }
        }

        // Runs each statement on the startup connection and returns its first value, or -1 when it
        // fails, like OpenDatabase::count.
        QSqlQuery query(data.db);
        const auto count = [&](const QString &statement) {
            return query.exec(statement) && query.next() ? query.value(0).toInt() : -1;
        };
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Duiven")), 300);
        // Equal distinct and total counts over the non-blank bands mean no band is used twice.
        QCOMPARE(
            count(QStringLiteral("SELECT count(DISTINCT ELCode) FROM Duiven WHERE"
                                 " length(trim(ELCode)) > 0")),
            count(QStringLiteral("SELECT count(*) FROM Duiven WHERE length(trim(ELCode)) > 0")));
        // Every non-blank band is exactly 8 characters; with the check above and the one for over
        // 280 banded pigeons of 300, most pigeons carry a valid unique band.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Duiven WHERE length(trim(ELCode)) > 0"
                                      " AND length(ELCode) <> 8")),
                 0);
        // A few without a band, in each form: null, empty, blanks.
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM Duiven WHERE ELCode IS NULL")) >= 1);
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM Duiven WHERE ELCode = ''")) >= 1);
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM Duiven WHERE ELCode = '        '")) >=
                1);
        QVERIFY(count(QStringLiteral(
                    "SELECT count(*) FROM Duiven WHERE length(trim(ELCode)) > 0")) > 280);
        // Statuses active and not, with pigeons in both; status 1 races.
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM Status WHERE Actief = True")) >= 2);
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM Status WHERE Actief = False")) >= 2);
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM Duiven INNER JOIN Status ON"
                                     " Duiven.IDStatus = Status.IDStatus WHERE Status.Actief ="
                                     " False")) > 0);
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM Duiven WHERE IDStatus = 1")) > 100);
        // Every pigeon has its owner, loft, status and colour.
        QCOMPARE(count(QStringLiteral(
                     "SELECT count(*) FROM ((Duiven INNER JOIN Klanten ON Duiven.IDEigenaar ="
                     " Klanten.IDklant) INNER JOIN Hok ON Duiven.IDHok = Hok.IDHok) INNER JOIN"
                     " Kleur ON Duiven.IDKleur = Kleur.IDkleur")),
                 300);
        // Lofts with sections; the loft named by the last antenna is not there.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Hok WHERE length(Afdeling) > 0")),
                 zpvdb::demo::LoftCount);
        // LoftWithoutRow names a loft with no Hok row, so the demo has an antenna pointing to a
        // missing loft.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Hok WHERE IDHok = %1")
                           .arg(zpvdb::demo::LoftWithoutRow)),
                 0);
        // Release points with coordinates; pigeons that arrived last time.
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM Losplaats WHERE X <> 0 AND Y <> 0")) >=
                3);
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM Duiven WHERE Aangekomen = True")) > 0);
        // No races are stored yet; the demo only prepares a training release.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Wedstrijd")), 0);
        // finish releases the active result before the block ends and the connection is removed.
        query.finish();
    }
    QSqlDatabase::database(connection, false).close();
    QSqlDatabase::removeDatabase(connection);
}

// Rebuilds from the database what the demo training basket must hold, then checks the file written
// in the release folder against it, entry by entry.
void tst_Zpvdb::demoTrainingBasketHoldsActiveBandedPigeonsSorted()
{
    QTemporaryDir root;
    QCOMPARE(runZpvdb({QStringLiteral("demo"), QStringLiteral("--root"), root.path()}).exitCode, 0);

    // What the database says the basket must hold.
    QHash<QString, int> expected; // band -> IDDuif
    // Owner name per IDDuif, as surname then first name with blanks trimmed, to compare with each
    // entry's OwnerName.
    QHash<int, QString> owners;
    {
        OpenDatabase db(root.path());
        QSqlQuery query(db.db());
        QVERIFY(query.exec(QStringLiteral(
            "SELECT Duiven.IDDuif, Duiven.ELCode, Klanten.Naam, Klanten.Voornaam FROM (Duiven"
            " INNER JOIN Status ON Duiven.IDStatus = Status.IDStatus) INNER JOIN Klanten ON"
            " Duiven.IDEigenaar = Klanten.IDklant WHERE Status.Actief = True")));
        while (query.next()) {
            // Nz turns a null field into text, so null, empty and all-blank bands are all skipped,
            // matching the three forms the demo seeds.
            const QString band = Nz(query.value(1));
            if (band.trimmed().isEmpty())
                continue;
            expected.insert(band, query.value(0).toInt());
            owners.insert(query.value(0).toInt(),
                          (Nz(query.value(2)) + QLatin1Char(' ') + Nz(query.value(3))).trimmed());
        }
    }
    // Over 150 active banded pigeons keeps the ordering and lookup checks below meaningful.
    QVERIFY(expected.size() > 150);

    // No stray file may exist before any arrivals have been captured.
    const QString folder = releaseFolder(root.path());
    QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("training.VRE"))));
    // The name is asked in a different case from the one the release gives, so this read passes
    // only if the file name is matched regardless of case.
    const auto basket = readPigeonFile(folder, QStringLiteral("TRAINING.bin"));
    QVERIFY2(basket.status, qPrintable(basket.status.error));
    QVERIFY(!basket.damaged);
    // storedCount must equal the expected set, so no active banded pigeon is missing and no other
    // pigeon is included.
    QCOMPARE(basket.storedCount, qint32(expected.size()));
    // The list is read from index 1, because slot 0 is an empty entry that is not counted, as
    // encodePigeonList's callers show by prepending PigeonEntry{}.
    for (qsizetype i = 1; i < basket.list.size(); ++i) {
        const PigeonEntry &entry = basket.list.at(i);
        // Strictly increasing bands mean the basket is sorted and holds no duplicates; the
        // comparison starts at index 2 because index 1 has no predecessor.
        if (i > 1)
            QVERIFY2(basket.list.at(i - 1).ELCode < entry.ELCode, qPrintable(entry.ELCode));
        QCOMPARE(expected.value(entry.ELCode), entry.IDDuif);
        QCOMPARE(entry.OwnerName.trimmed(), owners.value(entry.IDDuif));
        QCOMPARE(entry.Arrived, false);
        QCOMPARE(entry.UnitNo, qint16(-1));
        QCOMPARE(entry.AntennaNo, qint16(-1));
        QCOMPARE(entry.Hour, qint16(0));
        QCOMPARE(entry.Hundredths, qint16(0));
        QCOMPARE(entry.ListDate.size(), ListDateWidth);
        // Every band is found where the arrival capture will look.
        QCOMPARE(FindPigeon(basket.list, entry.ELCode), int(i));
    }

    // The arrivals file exists but is empty: a stored count of 0 means no pigeon has arrived yet.
    const auto arrivals = readPigeonFile(folder, QStringLiteral("training.AAN"));
    QVERIFY(arrivals.status);
    QCOMPARE(arrivals.storedCount, 0);

    // Loading the basket through the release's .LOS file must give the same list as reading the
    // .BIN directly, with no warnings.
    const ReleaseReadResult release = ReadRelease(folder, QStringLiteral("training.LOS"));
    QVERIFY(release.existed);
    const ReleaseLists lists = LoadReleaseLists(folder, release.release);
    QCOMPARE(lists.pigeons, basket.list);
    QVERIFY(lists.warnings.isEmpty());
}

// demo honours --pigeons, refuses to overwrite without --force, clears old strays on a forced
// rebuild, and also refuses when the operator's own antenna file is present.
void tst_Zpvdb::demoPigeonCountAndRefusal()
{
    QTemporaryDir root;
    const QStringList demo{QStringLiteral("demo"), QStringLiteral("--root"), root.path(),
                           QStringLiteral("--pigeons"), QStringLiteral("40")};
    QCOMPARE(runZpvdb(demo).exitCode, 0);
    {
        OpenDatabase db(root.path());
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM Duiven")), 40);
    }
    // The same command again must exit 1 and name --force, because the root now holds a database.
    const Run again = runZpvdb(demo);
    QCOMPARE(again.exitCode, 1);
    QVERIFY(again.err.contains("--force"));

    // Strays of an earlier training flight do not outlive the new one.
    QVERIFY(writeFile(QDir(releaseFolder(root.path())).filePath(QStringLiteral("TRAINING.vre")),
                      encodeStrayList(StrayList{StrayEntry{}, StrayEntry{}})));
    // A later --pigeons 0 overrides the earlier 40 in the copied list, so the rebuilt database and
    // basket are both empty.
    QCOMPARE(runZpvdb(QStringList(demo) << QStringLiteral("--force") << QStringLiteral("--pigeons")
                                        << QStringLiteral("0"))
                 .exitCode,
             0);
    {
        OpenDatabase db(root.path());
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM Duiven")), 0);
    }
    const auto basket = readPigeonFile(releaseFolder(root.path()), QStringLiteral("training.BIN"));
    QCOMPARE(basket.storedCount, 0);
    // The stray file written above in upper case must be gone; the pattern is lower case, so this
    // check relies on the listing matching regardless of case.
    QVERIFY(QDir(releaseFolder(root.path())).entryList({QStringLiteral("*.vre")}).isEmpty());

    // An ANTENNA.TXT of the operator's own is not overwritten either.
    QTemporaryDir other;
    QVERIFY(writeFile(QDir(other.path()).filePath(QStringLiteral("antenna.txt")), "mine"));
    // The antenna file exists only in lower case, yet demo still refuses with 1 and writes no
    // database.
    QCOMPARE(runZpvdb({QStringLiteral("demo"), QStringLiteral("--root"), other.path()}).exitCode,
             1);
    QVERIFY(!QFile::exists(QDir(other.path()).filePath(QStringLiteral("ZPV.MDB"))));
}

// Each row gives a file name, its bytes, the expected exit status and either the exact stdout or,
// when empty, a parse-based check in show(). Exit 2 means the file could not be shown at all, 3
// means it was shown but damaged.
void tst_Zpvdb::show_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("json"); // exact output; empty: checked by parsing

    // A release whose text fields include non-ASCII and a backslash, and whose coordinates are
    // non-integral and negative, so the JSON escaping and number formatting are both exercised.
    ReleaseInfo release;
    release.Datum = QStringLiteral("12/05/2024");
    release.IDLocation = 4;
    release.PlaceName = QStringLiteral("Orléans");
    release.LosTijd = QStringLiteral("06:00");
    release.X = 50.4f;
    release.Y = -1.25f;
    release.SpareText = QStringLiteral("a\\b");
    release.BasketFile = QStringLiteral("BASKET.BIN");
    release.ArrivalFile = QStringLiteral("BASKET.AAN");
    const QByteArray releaseBytes = encodeRelease(release);
    QTest::newRow("release") << "BASKET.LOS" << releaseBytes << 0
                             << QByteArray("{\"kind\":\"release\",\"Datum\":\"12/05/2024\","
                                           "\"IDLocation\":4,\"PlaceName\":\"Orléans\","
                                           "\"LosTijd\":\"06:00\",\"X\":50.4,\"Y\":-1.25,"
                                           "\"SpareText\":\"a\\\\b\",\"BasketFile\":\"BASKET.BIN\","
                                           "\"ArrivalFile\":\"BASKET.AAN\"}\n");
    QTest::newRow("release, lower-case extension")
        << "race.los" << releaseBytes << 0 << QByteArray();
    // A release missing its last two bytes cannot be shown at all, so exit 2 with nothing on
    // stdout, unlike a short pigeon list, which gives exit 3.
    QTest::newRow("release cut short")
        << "BASKET.LOS" << releaseBytes.chopped(2) << 2 << QByteArray();

    // One placeholder and one fixture entry, encoded as a list whose JSON reports count 1.
    const PigeonList one{PigeonEntry{}, fixturePigeon()};
    QTest::newRow("basket") << "basket.bin" << encodePigeonList(one) << 0
                            << QByteArray("{\"kind\":\"pigeons\",\"count\":1,\"damaged\":false,"
                                          "\"records\":[") +
                                   fixturePigeonJson() + "]}\n";
    PigeonEntry second = fixturePigeon();
    second.ELCode = QStringLiteral("ZZ000001");
    const PigeonList two{PigeonEntry{}, fixturePigeon(), second};
    QTest::newRow("arrivals, mixed-case extension")
        << "X.Aan" << encodePigeonList(two) << 0 << QByteArray();
    QTest::newRow("empty basket") << "BASKET.BIN" << encodePigeonList(PigeonList{PigeonEntry{}})
                                  << 0
                                  << QByteArray("{\"kind\":\"pigeons\",\"count\":0,\"damaged\":"
                                                "false,\"records\":[]}\n");
    // Cutting one byte leaves the second record incomplete; show still prints the first record,
    // sets damaged and exits 3.
    QTest::newRow("basket shorter than its count")
        << "BASKET.BIN" << encodePigeonList(two).chopped(1) << 3
        << QByteArray("{\"kind\":\"pigeons\",\"count\":2,\"damaged\":true,\"records\":[") +
               fixturePigeonJson() + "]}\n";
    // Overwriting the leading four bytes makes the stored count read as -1, as the expected output
    // shows; no records are printed and the status is 3.
    QByteArray negative = encodePigeonList(one);
    negative.replace(0, 4, QByteArray("\xFF\xFF\xFF\xFF", 4));
    QTest::newRow("negative count") << "BASKET.AAN" << negative << 3
                                    << QByteArray("{\"kind\":\"pigeons\",\"count\":-1,\"damaged\":"
                                                  "true,\"records\":[]}\n");

    StrayEntry stray;
    stray.ELCode = QStringLiteral("??\x01x");
    stray.UnitNo = 2;
    stray.AntennaNo = 5;
    stray.Hour = 9;
    stray.Minute = 59;
    stray.Second = 0;
    stray.Hundredths = -1;
    const StrayList strays{StrayEntry{}, stray};
    QTest::newRow("strays") << "BASKET.VRE" << encodeStrayList(strays) << 0
                            << QByteArray("{\"kind\":\"strays\",\"count\":1,\"damaged\":false,"
                                          "\"records\":[{\"ELCode\":\"??\\u0001x\",\"UnitNo\":2,"
                                          "\"AntennaNo\":5,\"Hour\":9,\"Minute\":59,\"Second\":0,"
                                          "\"Hundredths\":-1}]}\n");
    // Four missing bytes leave the only stray record incomplete, so none is printed although the
    // count still reads 1.
    QTest::newRow("strays cut short") << "training.vre" << encodeStrayList(strays).chopped(4) << 3
                                      << QByteArray("{\"kind\":\"strays\",\"count\":1,\"damaged\":"
                                                    "true,\"records\":[]}\n");
    // Both an unknown extension and no extension at all are refused with 2, even when the bytes
    // are a valid pigeon list.
    QTest::newRow("unknown kind") << "ANTENNA.TXT" << QByteArray("1,1,1\n") << 2 << QByteArray();
    QTest::newRow("no extension") << "BASKET" << encodePigeonList(one) << 2 << QByteArray();
}

// Writes the row's bytes to a temporary file, runs show on its full path, then checks the exit
// status and the output.
void tst_Zpvdb::show()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, json);

    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(fileName);
    QVERIFY(writeFile(path, bytes));
    const Run run = runZpvdb({QStringLiteral("show"), path});
    QCOMPARE(run.exitCode, exitCode);

    // A file that cannot be shown must give only an error: empty stdout and text on stderr.
    if (exitCode == 2) {
        QVERIFY(run.out.isEmpty());
        QVERIFY(!run.err.isEmpty());
        return;
    }
    // Any nonzero status that still printed JSON must also say so on stderr.
    QVERIFY2(exitCode == 0 || !run.err.isEmpty(), "a damaged file is also said on stderr");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, run.out.constData());
    QVERIFY(document.isObject());
    // Rows without exact JSON are checked by content: the pigeon row must list both records with
    // the second band last, and the release row must carry its place name.
    if (!json.isEmpty()) {
        QCOMPARE(run.out, json);
    } else if (document.object().value(QStringLiteral("kind")) == QStringLiteral("pigeons")) {
        const QJsonArray records = document.object().value(QStringLiteral("records")).toArray();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(1).toObject().value(QStringLiteral("ELCode")).toString(),
                 QStringLiteral("ZZ000001"));
    } else {
        QCOMPARE(document.object().value(QStringLiteral("PlaceName")).toString(),
                 QStringLiteral("Orléans"));
    }
}

// A bare file name is looked up in the root's release folder, here created in lower case with a
// mixed-case file name, so the lookup must ignore case in both.
void tst_Zpvdb::showFindsBareNameInReleaseFolder()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("lossing")));
    QVERIFY(writeFile(QDir(root.path()).filePath(QStringLiteral("lossing/Training.Bin")),
                      encodePigeonList(PigeonList{PigeonEntry{}, fixturePigeon()})));
    const Run run = runZpvdb({QStringLiteral("show"), QStringLiteral("training.BIN"),
                              QStringLiteral("--root"), root.path()});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains(fixturePigeonJson()));

    // A name that matches no file gives exit 2 and an error naming the file.
    const Run missing = runZpvdb({QStringLiteral("show"), QStringLiteral("gone.BIN"),
                                  QStringLiteral("--root"), root.path()});
    QCOMPARE(missing.exitCode, 2);
    QVERIFY(missing.err.contains("gone.BIN"));
}

// Runs the tests without a GUI application object; only QProcess, files and SQL are used.
QTEST_GUILESS_MAIN(tst_Zpvdb)
#include "tst_zpvdb.moc"
