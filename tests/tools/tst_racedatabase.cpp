/*
 * Tests how race data is opened and loaded: the database file, the next free ids of the race
 * tables, the status list, the antenna table and the whole start-up. Each test makes its own
 * temporary root or folder and writes only the files its case needs: ZPV.MDB through the schema,
 * ANTENNA.TXT spelt in various cases, a damaged training.LOS. It then checks the result and that
 * each error names the file at fault. Results holding a connection live in an inner scope, so the
 * named connection can be closed and removed after they are gone.
 */
#include "dbfixture.h"

#include "general.h"
#include "racedatabase.h"
#include "releasefiles.h"
#include "rootfolder.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace zpv;

// There is no shared fixture. Each test builds whatever root it needs.
class tst_RaceDatabase : public QObject
{
    Q_OBJECT

private slots:
    void openFindsDatabaseInAnyCase();
    void openNeverCreatesMissingDatabase();
    void openRefusesFileThatIsNoDatabase();

    void nextIdEmptyAndAfterHighest_data();
    void nextIdEmptyAndAfterHighest();
    void nextIdRefusesOtherTables();

    void statusListInKeyOrderFromElementZero();

    void antennaTable_data();
    void antennaTable();
    void antennaTableMissing();

    void startupFailsNamingTheFault_data();
    void startupFailsNamingTheFault();
    void startupBuildsTheSharedData();
    void startupKeepsTimingIntoADamagedTrainingRelease();
};

namespace {

// True only when the file opened and every byte was written. Truncate replaces any earlier
// content.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// 64 entries, the first ones distinct so their order shows.
QByteArray antennaLines(int entries, const char *separator)
{
    // Entries 0 to 2 read "1,10,1", "1,11,2" and "1,12,3", and the rest read "0,0,0". Each is
    // followed by the separator, so a comma separator also leaves a trailing comma.
    QByteArray out;
    for (int i = 0; i < entries; ++i)
        out += QByteArray::number(i < 3 ? 1 : 0) + "," + QByteArray::number(i < 3 ? 10 + i : 0) +
               "," + QByteArray::number(i < 3 ? i + 1 : 0) + separator;
    return out;
}

} // namespace

// The schema writes ZPV.MDB. Renaming it to lower case checks that opening finds it whatever its
// case.
void tst_RaceDatabase::openFindsDatabaseInAnyCase()
{
    DatabaseRoot root;
    const zpv::Result ready = root.init();
    QVERIFY2(ready.ok, qPrintable(ready.error));
    QVERIFY(QFile::rename(QDir(root.path()).filePath(QStringLiteral("ZPV.MDB")),
                          QDir(root.path()).filePath(QStringLiteral("zpv.mdb"))));

    {
        // Kept in an inner scope so this handle is gone before the connection is removed.
        ValueResult<QSqlDatabase> opened = OpenRaceDatabase(root.path(), QStringLiteral("anycase"));
        QVERIFY2(opened.ok, qPrintable(opened.error));
        QVERIFY(opened.value.tables().contains(QStringLiteral("Duiven"), Qt::CaseInsensitive));
        opened.value.close();
    }
    // After the open, the folder must hold only the renamed file, with no new database created
    // beside it.
    QSqlDatabase::removeDatabase(QStringLiteral("anycase"));
    // No second file spelt the other way.
    QCOMPARE(QDir(root.path()).entryList(QDir::Files), QStringList{QStringLiteral("zpv.mdb")});
}

// The error must name ZPV.MDB and say it was not found. The folder must stay empty afterwards.
void tst_RaceDatabase::openNeverCreatesMissingDatabase()
{
    QTemporaryDir dir;
    {
        const ValueResult<QSqlDatabase> opened =
            OpenRaceDatabase(dir.path(), QStringLiteral("missing"));
        QVERIFY(!opened.ok);
        QVERIFY2(opened.error.contains(QStringLiteral("ZPV.MDB")), qPrintable(opened.error));
        QVERIFY(opened.error.contains(QStringLiteral("not found")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("missing"));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void tst_RaceDatabase::openRefusesFileThatIsNoDatabase()
{
    QTemporaryDir dir;
    // 37 bytes repeated 40 times make a 1480-byte file with the right name that is not a readable
    // database. It must fail as unreadable, not as not found.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("ZPV.MDB")),
                      QByteArray("Standard Jet DB\0\0\0 not sqlite at all", 37).repeated(40)));
    {
        const ValueResult<QSqlDatabase> opened =
            OpenRaceDatabase(dir.path(), QStringLiteral("garbage"));
        QVERIFY(!opened.ok);
        QVERIFY2(opened.error.contains(QStringLiteral("cannot be read")), qPrintable(opened.error));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("garbage"));
}

void tst_RaceDatabase::nextIdEmptyAndAfterHighest_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<int>("expected");

    // An empty table starts at 1.
    QTest::newRow("Wedstrijd empty") << "Wedstrijd"
                                     << "" << 1;
    // Ids 3, 41 and 17 give 42: the highest plus one, not the count plus one or the last insert
    // plus one.
    QTest::newRow("Wedstrijd after 41")
        << "Wedstrijd"
        << "INSERT INTO Wedstrijd (IDWedstrijd) VALUES (3), (41), (17)" << 42;
    QTest::newRow("WedstrijdDetail empty") << "WedstrijdDetail"
                                           << "" << 1;
    QTest::newRow("WedstrijdDetail after 41")
        << "WedstrijdDetail"
        << "INSERT INTO WedstrijdDetail (IDWedstrijdDetail) VALUES (41), (2)" << 42;
}

void tst_RaceDatabase::nextIdEmptyAndAfterHighest()
{
    QFETCH(QString, table);
    QFETCH(QString, fill);
    QFETCH(int, expected);

    DatabaseRoot root;
    const zpv::Result ready = root.init();
    QVERIFY2(ready.ok, qPrintable(ready.error));
    // An empty fill leaves the table empty.
    if (!fill.isEmpty())
        QCOMPARE(root.exec({fill}), QString());
    const ValueResult<qint32> next = NextId(root.db(), table);
    QVERIFY2(next.ok, qPrintable(next.error));
    QCOMPARE(next.value, expected);
}

// Only the race tables are accepted. Any other table is refused with its name in the error.
void tst_RaceDatabase::nextIdRefusesOtherTables()
{
    DatabaseRoot root;
    const zpv::Result ready = root.init();
    QVERIFY2(ready.ok, qPrintable(ready.error));
    const ValueResult<qint32> other = NextId(root.db(), QStringLiteral("Duiven"));
    QVERIFY(!other.ok);
    QVERIFY(other.error.contains(QStringLiteral("Duiven")));

    // A database missing the table fails with the engine's message.
    QCOMPARE(root.exec({QStringLiteral("DROP TABLE Wedstrijd")}), QString());
    const ValueResult<qint32> missing = NextId(root.db(), QStringLiteral("Wedstrijd"));
    QVERIFY(!missing.ok);
    QVERIFY(!missing.error.isEmpty());
}

// The small club inserts statuses in the order 0, 2, 1, 4. The list must come back in key order,
// with status 0 at element 0.
void tst_RaceDatabase::statusListInKeyOrderFromElementZero()
{
    DatabaseRoot root;
    const zpv::Result ready = root.init();
    QVERIFY2(ready.ok, qPrintable(ready.error));
    QCOMPARE(root.exec(smallClub()), QString());

    const ValueResult<QList<StatusEntry>> read = LoadStatusList(root.db());
    QVERIFY2(read.ok, qPrintable(read.error));
    const QList<StatusEntry> &list = read.value;
    QCOMPARE(list.size(), 4);
    const QList<int> ids{list.at(0).IDStatus, list.at(1).IDStatus, list.at(2).IDStatus,
                         list.at(3).IDStatus};
    QCOMPARE(ids, (QList<int>{0, 1, 2, 4}));
    QCOMPARE(list.at(0).StatusKort, QStringLiteral("ONB"));
    QCOMPARE(list.at(2).StatusKort, QStringLiteral("RES"));
}

void tst_RaceDatabase::antennaTable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("errorPart");

    // Every layout that keeps the 192 numbers in order must load the same table.
    QTest::newRow("entry a line, CR LF") << antennaLines(64, "\r\n") << true << "";
    QTest::newRow("entry a line, LF") << antennaLines(64, "\n") << true << "";
    QTest::newRow("all on one line, commas") << antennaLines(64, ",") << true << "";
    QByteArray oneNumberALine = antennaLines(64, "\n");
    oneNumberALine.replace(',', '\n');
    QTest::newRow("one number a line") << oneNumberALine << true << "";
    QByteArray spaced = antennaLines(64, "\n");
    // Blanks around the commas and three bytes prepended to the file must be skipped.
    spaced.replace(",", " ,  ");
    QTest::newRow("blanks around fields") << QByteArray("\xEF\xBB\xBF" + spaced) << true << "";
    QByteArray emptyFields = antennaLines(64, "\n");
    // Only the unused lines match, and their missing middle field must read as 0.
    emptyFields.replace("0,0,0\n", "0,,0\n"); // the unused entries
    QTest::newRow("empty field between commas reads as 0") << emptyFields << true << "";
    // Entries after the 64th are ignored.
    QTest::newRow("more than 64 entries") << antennaLines(70, "\n") << true << "";
    QTest::newRow("63 entries") << antennaLines(63, "\n") << false << "63 of the 64";
    QTest::newRow("empty file") << QByteArray() << false << "0 of the 64";
    // Cutting ",0\n" leaves 191 numbers, 63 whole entries and two spare, reported as 63 of the 64.
    QTest::newRow("64 entries less a number")
        << antennaLines(64, "\n").chopped(3) << false << "63 of the 64";
    QByteArray word = antennaLines(64, "\n");
    // The first line becomes "x,10,1", so the fault is reported at entry 1.
    word.replace(0, 1, "x");
    QTest::newRow("not a number") << word << false << "entry 1";
    QByteArray tooBig = antennaLines(64, "\n");
    // 40000 exceeds the qint16 range of UnitNo, so the new first entry is refused.
    tooBig.prepend("40000,1,1\n");
    QTest::newRow("unit out of range") << tooBig << false << "entry 1";
}

void tst_RaceDatabase::antennaTable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(QString, errorPart);

    // The file is written in lower case, while the missing-file error spells the name in capitals.
    QTemporaryDir dir;
    // Found in whatever case it is stored.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("antenna.txt")), bytes));
    const ValueResult<AntennaTable> read = LoadAntennaTable(dir.path());
    QCOMPARE(read.ok, ok);
    const QString &error = read.error;
    const AntennaTable *table = &read.value;
    // A failure must give the part expected by the row and the file name as it is spelt on disk.
    if (!ok) {
        QVERIFY2(error.contains(errorPart), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("antenna.txt")), qPrintable(error));
        return;
    }
    // UnitNo, IDHok, AntennaNo in that order.
    QCOMPARE(table->at(0).UnitNo, qint16(1));
    QCOMPARE(table->at(0).IDHok, 10);
    QCOMPARE(table->at(0).AntennaNo, qint16(1));
    QCOMPARE(table->at(2).IDHok, 12);
    QCOMPARE(table->at(2).AntennaNo, qint16(3));
    QCOMPARE(table->at(3).UnitNo, qint16(0));
    QCOMPARE(table->at(63).UnitNo, qint16(0));
}

// With no file at all, the error gives the name in capitals and says it was not found.
void tst_RaceDatabase::antennaTableMissing()
{
    QTemporaryDir dir;
    const ValueResult<AntennaTable> read = LoadAntennaTable(dir.path());
    QVERIFY(!read.ok);
    const QString &error = read.error;
    QVERIFY2(error.contains(QStringLiteral("ANTENNA.TXT")), qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("not found")));
}

void tst_RaceDatabase::startupFailsNamingTheFault_data()
{
    QTest::addColumn<bool>("database");
    QTest::addColumn<QByteArray>("antennas"); // null: no file
    QTest::addColumn<QString>("errorPart");

    // The antenna file is present, so the failure must come from the missing database.
    QTest::newRow("no database") << false << antennaLines(64, "\n") << "ZPV.MDB";
    QTest::newRow("no ANTENNA.TXT") << true << QByteArray() << "ANTENNA.TXT";
    // Ten entries give "10 of the 64".
    QTest::newRow("short ANTENNA.TXT") << true << antennaLines(10, "\n") << "10 of the 64";
}

void tst_RaceDatabase::startupFailsNamingTheFault()
{
    QFETCH(bool, database);
    QFETCH(QByteArray, antennas);
    QFETCH(QString, errorPart);

    DatabaseRoot root;
    if (database) {
        const zpv::Result ready = root.init();
        QVERIFY2(ready.ok, qPrintable(ready.error));
        QCOMPARE(root.exec(smallClub()), QString());
    }
    // A null array means no file. An empty but non-null array would write an empty file.
    if (!antennas.isNull())
        QVERIFY(writeFile(QDir(root.path()).filePath(QStringLiteral("ANTENNA.TXT")), antennas));

    const ValueResult<StartupData> result =
        runDataStartup(root.path(), QStringLiteral("startup-fail"));
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(errorPart), qPrintable(result.error));
    // Nothing stays open after a failed start-up.
    QVERIFY(!QSqlDatabase::database(QStringLiteral("startup-fail"), false).isOpen());
    QSqlDatabase::removeDatabase(QStringLiteral("startup-fail"));
}

// Start-up must open the database, read the four club statuses and the antenna file spelt
// Antenna.Txt, and fall back to the blank release.
void tst_RaceDatabase::startupBuildsTheSharedData()
{
    DatabaseRoot root;
    const zpv::Result ready = root.init();
    QVERIFY2(ready.ok, qPrintable(ready.error));
    QCOMPARE(root.exec(smallClub()), QString());
    QVERIFY(writeFile(QDir(root.path()).filePath(QStringLiteral("Antenna.Txt")),
                      antennaLines(64, "\n")));
    {
        const ValueResult<StartupData> result =
            runDataStartup(root.path(), QStringLiteral("startup"));
        QVERIFY2(result.ok, qPrintable(result.error));
        const StartupData &data = result.value;
        QCOMPARE(data.rootPath, root.path());
        QVERIFY(data.db.isOpen());
        QCOMPARE(data.statusList.size(), 4);
        // Entry 1 is "1,11,2".
        QCOMPARE(data.antennaTable.at(1).IDHok, 11);
        QCOMPARE(data.decimalSeparator, systemDecimalSeparator());
        // No training.LOS yet: the blank release.
        QCOMPARE(data.currentRelease.PlaceName, QStringLiteral("Geen lossingsdata aanwezig !"));
        QVERIFY(data.warnings.isEmpty());
    }
    // The result is already destroyed, so the connection can be closed and removed.
    QSqlDatabase::database(QStringLiteral("startup"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("startup"));
}

// No club rows are added here, so start-up must also succeed with an empty status table.
void tst_RaceDatabase::startupKeepsTimingIntoADamagedTrainingRelease()
{
    DatabaseRoot root;
    const zpv::Result ready = root.init();
    QVERIFY2(ready.ok, qPrintable(ready.error));
    QVERIFY(writeFile(QDir(root.path()).filePath(QStringLiteral("ANTENNA.TXT")),
                      antennaLines(64, "\n")));
    ReleaseInfo release = makeTrainingRelease(blankRelease());
    const QByteArray whole = encodeRelease(release);
    // Dropping the last 3 bytes leaves a release file that cannot be decoded whole.
    QVERIFY(writeFile(QDir(releaseFolder(root.path())).filePath(QStringLiteral("training.LOS")),
                      whole.left(whole.size() - 3)));
    {
        // A damaged release does not stop start-up. It falls back to a release known only by its
        // file name and adds one warning naming the file.
        const ValueResult<StartupData> result =
            runDataStartup(root.path(), QStringLiteral("startup-damaged"));
        QVERIFY2(result.ok, qPrintable(result.error));
        // Known by its name alone: blank data, the training flight's files.
        QCOMPARE(result.value.currentRelease, releaseNamedAfter(QStringLiteral("training.LOS")));
        QCOMPARE(result.value.currentRelease.BasketFile, QStringLiteral("training.BIN"));
        QCOMPARE(result.value.currentRelease.ArrivalFile, QStringLiteral("training.AAN"));
        QCOMPARE(result.value.warnings.size(), 1);
        QVERIFY2(result.value.warnings.first().contains(QStringLiteral("training.LOS")),
                 qPrintable(result.value.warnings.first()));
    }
    QSqlDatabase::database(QStringLiteral("startup-damaged"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("startup-damaged"));
}

// Builds a main that runs the tests without a GUI. The moc include is needed because the Q_OBJECT
// class is declared in this file.
QTEST_GUILESS_MAIN(tst_RaceDatabase)
#include "tst_racedatabase.moc"
