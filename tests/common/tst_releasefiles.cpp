/*
 * Checks the release-folder file layer against hand-built, byte-exact fixtures. Pigeon basket and
 * arrival lists, the release record and the stray list are each encoded, saved, read back and
 * compared with those bytes. Every list keeps an unused entry at index 0, so n records give a list
 * of size n + 1, and the stored count leaves that slot out. Other groups cut files short, aim
 * names outside the folder, make writes fail under a lowered file size limit, and check sorting,
 * searching and LoadReleaseLists, which merges the arrival file into the sorted basket. Each test
 * works in its own subfolder of one temporary directory.
 */
#include "releasefiles.h"
#include "rootfolder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

using namespace zpv;

namespace {

// Fixtures are spelled out byte by byte, never made by the code under test.
QByteArray raw(std::initializer_list<int> bytes)
{
    QByteArray out;
    // Each int is cast to char, so values from 128 to 255, such as 0xFF, land as single bytes with
    // that value.
    for (int b : bytes)
        out.append(static_cast<char>(b));
    return out;
}

QByteArray blanks(int n)
{
    // Padding for fixed-width text fields; for example, 25 blanks take the 5-character ring to its
    // 30-character width.
    return QByteArray(n, ' ');
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields a marker text that matches no fixture here, including
    // the empty ones, so the comparison fails instead of passing on an empty result.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only if the file opened and every byte was written; a partial write counts as a
    // failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One pigeon: 8-character band, 5-character ring, true Boolean, negative
// 16-bit numbers and windows-1252 letters in the owner's name.
PigeonEntry samplePigeon()
{
    PigeonEntry p;
    // true is stored as the 16-bit value FF FF.
    p.Arrived = true;
    // 0x01020304 has four different bytes, so the fixture fixes the little-endian order 04 03 02
    // 01.
    p.IDDuif = 0x01020304;
    // -2 as a 32-bit two's complement number is FE FF FF FF.
    p.IDHok = -2;
    p.ELCode = padField("BE123456", ELCodeWidth);
    p.Ringcompleet = padField("12345", RingcompleetWidth);
    p.AntennaNo = -1;
    p.UnitNo = 3;
    p.ListDate = padField("12/05/2026", ListDateWidth);
    p.ListTime = padField("06:30:00", ListTimeWidth);
    p.Hour = -1;
    p.Minute = 59;
    p.Second = 0;
    p.Hundredths = 99;
    p.OwnerName = padField(QStringLiteral("Peeters Jos \u20AC é"), OwnerNameWidth);
    // -300 is 0xFFFFFED4, stored as D4 FE FF FF.
    p.IDStatus = -300;
    return p;
}

PigeonEntry notArrived(PigeonEntry p)
{
    // Matches how loading leaves a pigeon that has no arrival record: the flag is off and all four
    // time fields are 0.
    p.Arrived = false;
    p.Hour = p.Minute = p.Second = p.Hundredths = 0;
    return p;
}

QByteArray samplePigeonBytes()
{
    QByteArray b;
    // The field sizes 2, 4, 4, 8, 30, 2, 2, 10, 10, 8, 50 and 4 add up to the 134 bytes that
    // PigeonRecordSize must equal.
    b += raw({0xFF, 0xFF});                                          // Arrived
    b += raw({0x04, 0x03, 0x02, 0x01});                              // IDDuif
    b += raw({0xFE, 0xFF, 0xFF, 0xFF});                              // IDHok
    b += "BE123456";                                                 // ELCode
    b += "12345" + blanks(25);                                       // Ringcompleet
    b += raw({0xFF, 0xFF});                                          // AntennaNo
    b += raw({0x03, 0x00});                                          // UnitNo
    b += "12/05/2026";                                               // ListDate
    b += "06:30:00" + blanks(2);                                     // ListTime
    // Hour -1 is FF FF, Minute 59 is 3B 00, Second 0 is 00 00 and Hundredths 99 is 63 00, each a
    // 16-bit value.
    b += raw({0xFF, 0xFF, 0x3B, 0x00, 0x00, 0x00, 0x63, 0x00});      // time
    // 12 ASCII characters plus €, a blank and é as single bytes make 15, and 35 blanks bring the
    // field to 50.
    b += "Peeters Jos " + raw({0x80, 0x20, 0xE9}) + blanks(50 - 15); // OwnerName
    b += raw({0xD4, 0xFE, 0xFF, 0xFF});                              // IDStatus
    return b;
}

PigeonEntry pigeon(const QString &code)
{
    // Only the band code is set, padded to ELCodeWidth; every other field keeps its default.
    PigeonEntry p;
    p.ELCode = padField(code, ELCodeWidth);
    return p;
}

PigeonList listOf(const QStringList &codes)
{
    // Starts with the empty placeholder, then adds one entry per code in the order given.
    PigeonList list{PigeonEntry{}};
    for (const QString &code : codes)
        list.append(pigeon(code));
    return list;
}

ReleaseInfo sampleRelease()
{
    ReleaseInfo r;
    r.Datum = "12/05/2026";
    r.IDLocation = 42;
    r.PlaceName = QStringLiteral("Quiévrain €");
    r.LosTijd = "06:00";
    r.X = 1.5f;
    r.Y = -2.25f;
    r.SpareText = "";
    r.BasketFile = "BASKET.BIN";
    r.ArrivalFile = "BASKET.AAN";
    return r;
}

QByteArray sampleReleaseBytes()
{
    QByteArray b;
    // Each text is a 16-bit little-endian length followed by that many one-byte characters, here
    // 10 for the date.
    b += raw({10, 0}) + "12/05/2026";
    b += raw({42, 0, 0, 0});
    // Length 11, with é and € taking one byte each.
    b += raw({11, 0}) + "Qui" + raw({0xE9}) + "vrain " + raw({0x80});
    b += raw({5, 0}) + "06:00";
    // The float bit pattern 0x3FC00000 is stored low byte first; -2.25f below is 0xC0100000.
    b += raw({0x00, 0x00, 0xC0, 0x3F}); // 1.5f
    b += raw({0x00, 0x00, 0x10, 0xC0}); // -2.25f
    // An empty SpareText is only its zero length.
    b += raw({0, 0});
    b += raw({10, 0}) + "BASKET.BIN";
    b += raw({10, 0}) + "BASKET.AAN";
    return b;
}

StrayList sampleStrays()
{
    // The placeholder, then one stray with small negative and positive numbers and one with an
    // empty code and the 16-bit extremes.
    StrayList list{StrayEntry{}};
    list.append(StrayEntry{QStringLiteral("AB1é"), 2, -1, 14, 5, 59, 7});
    list.append(StrayEntry{QString(), -32768, 32767, 0, 0, 0, 0});
    return list;
}

QByteArray sampleStrayBytes()
{
    // The count covers the two records only, not the placeholder.
    QByteArray b = raw({2, 0, 0, 0});
    b += raw({4, 0}) + "AB1" + raw({0xE9});
    // Six little-endian 16-bit numbers: 2, -1 as FF FF, 14, 5, 59 and 7.
    b += raw({2, 0, 0xFF, 0xFF, 14, 0, 5, 0, 59, 0, 7, 0});
    // An empty code is just a zero length.
    b += raw({0, 0});
    // -32768 is 00 80 and 32767 is FF 7F.
    b += raw({0x00, 0x80, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0});
    return b;
}

QStringList filesIn(const QString &folder)
{
    // Hidden files are included and folders are left out, sorted by name, so a leftover temporary
    // file shows up and lists compare in a fixed order.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Lets writes beyond `bytes` fail with EFBIG as on a full disk, even for
// root, and puts the old limit back when it goes.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // SIGXFSZ is ignored first, because a write past RLIMIT_FSIZE otherwise raises it and ends
        // the process; with it ignored, the write fails with EFBIG instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        // Only the soft limit is lowered; active() reports whether setrlimit accepted it, and the
        // tests check this before relying on it.
        m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        // Puts back the saved limit and then the saved handler, even when the lowered limit was
        // never applied.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool active() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

} // namespace

// Qt Test runs each private slot as one test, and runs a slot that has a matching _data slot once
// per row added there.
class TestReleaseFiles : public QObject
{
    Q_OBJECT

private slots:
    void pigeonRecordBytes();
    void releaseBytes();
    void strayBytes();
    void emptyListsAreCountAlone();

    void missingReleaseIsBlank();
    void truncatedReleaseNamesFile();
    void fileNames_data();
    void fileNames();
    void shortBasketNameWritesNothing();
    void trainingRelease();
    void refusesNamesOutsideFolder_data();
    void refusesNamesOutsideFolder();

    void damagedPigeonFiles_data();
    void damagedPigeonFiles();
    void damagedStrayFiles_data();
    void damagedStrayFiles();

    void saveReplacesFileInItsOwnCase();
    void failedWriteKeepsOldFile();
    void saveOntoFolderFails();
    void saveUnderRegularFileFails();

    void sortAndSearch_data();
    void sortAndSearch();
    void sortMatchesStdSort_data();
    void sortMatchesStdSort();
    void blankCodesNeverMatch_data();
    void blankCodesNeverMatch();

    void loadReleaseLists();
    void loadWithoutFiles();
    void loadDamagedBasket();

private:
    // Every test uses its own subfolder name here, so files from one test never show up in another
    // test's filesIn lists; QTemporaryDir deletes the folder along with the object.
    QTemporaryDir m_dir;
};

// --- byte formats -----------------------------------------------------------

void TestReleaseFiles::pigeonRecordBytes()
{
    const QByteArray record = samplePigeonBytes();
    QCOMPARE(record.size(), PigeonRecordSize);
    // One record behind a little-endian 32-bit count of 1; the placeholder at index 0 is never
    // written.
    const QByteArray file = raw({1, 0, 0, 0}) + record;

    PigeonList list{PigeonEntry{}, samplePigeon()};
    QCOMPARE(encodePigeonList(list), file);

    const ListReadResult<PigeonList> read = decodePigeonList(file);
    QVERIFY(read.status.ok);
    QVERIFY(!read.damaged);
    // storedCount is the count read from the file, 1, while the list has 2 entries because index 0
    // is added back as an empty entry.
    QCOMPARE(read.storedCount, 1);
    QCOMPARE(read.list.size(), 2);
    QCOMPARE(read.list.at(1), samplePigeon());
    QCOMPARE(read.list.at(0), PigeonEntry{});

    // Through the file too, both as basket and as arrival file.
    const QString folder = m_dir.filePath("pigeonRecordBytes");
    // This folder was never created, so the save is expected to create it.
    QVERIFY(SavePigeonList(folder, "BASKET.BIN", list).ok);
    QVERIFY(SaveArrivalList(folder, "BASKET.AAN", list).ok);
    QCOMPARE(readBytes(folder + "/BASKET.BIN"), file);
    QCOMPARE(readBytes(folder + "/BASKET.AAN"), file);
    // Asked for in lower case, the upper-case BASKET.AAN is still expected to be found.
    const ListReadResult<PigeonList> fromFile = readPigeonFile(folder, "basket.aan");
    QVERIFY(fromFile.existed);
    QCOMPARE(fromFile.list, list);
}

void TestReleaseFiles::releaseBytes()
{
    QCOMPARE(encodeRelease(sampleRelease()), sampleReleaseBytes());

    const QString folder = m_dir.filePath("releaseBytes");
    QVERIFY(WriteRelease(folder, sampleRelease()).ok);
    // WriteRelease takes the file name from BasketFile: BASKET.BIN gives BASKET.LOS, and no other
    // file appears.
    QCOMPARE(filesIn(folder), QStringList{"BASKET.LOS"});
    QCOMPARE(readBytes(folder + "/BASKET.LOS"), sampleReleaseBytes());

    const ReleaseReadResult read = ReadRelease(folder, "basket.los");
    QVERIFY(read.status.ok);
    QVERIFY(read.existed);
    QCOMPARE(read.release, sampleRelease());
}

void TestReleaseFiles::strayBytes()
{
    QCOMPARE(encodeStrayList(sampleStrays()), sampleStrayBytes());

    const QString folder = m_dir.filePath("strayBytes");
    // The stray file name comes from the release passed in, with BASKET.BIN becoming BASKET.VRE.
    QVERIFY(SaveStrayList(folder, sampleRelease(), sampleStrays()).ok);
    QCOMPARE(filesIn(folder), QStringList{"BASKET.VRE"});
    QCOMPARE(readBytes(folder + "/BASKET.VRE"), sampleStrayBytes());

    const ListReadResult<StrayList> read = readStrayFile(folder, "BASKET.VRE");
    QVERIFY(read.status.ok);
    QVERIFY(!read.damaged);
    QCOMPARE(read.storedCount, 2);
    QCOMPARE(read.list, sampleStrays());
}

void TestReleaseFiles::emptyListsAreCountAlone()
{
    const QByteArray zero = raw({0, 0, 0, 0});
    // A list holding only the placeholder and a list with no entries at all both write just a zero
    // count.
    QCOMPARE(encodePigeonList(PigeonList{PigeonEntry{}}), zero);
    QCOMPARE(encodePigeonList(PigeonList{}), zero);
    QCOMPARE(encodeStrayList(StrayList{StrayEntry{}}), zero);

    const ListReadResult<PigeonList> read = decodePigeonList(zero);
    QVERIFY(!read.damaged);
    QCOMPARE(read.storedCount, 0);
    // Decoding a zero count still yields the placeholder, so the size is 1.
    QCOMPARE(read.list.size(), 1);
}

// --- release ----------------------------------------------------------------

void TestReleaseFiles::missingReleaseIsBlank()
{
    // A missing folder is not an error: the status is ok, existed is false, and the result is
    // blankRelease().
    const ReleaseReadResult read = ReadRelease(m_dir.filePath("nowhere"), "training.LOS");
    QVERIFY(read.status.ok);
    QVERIFY(!read.existed);
    QCOMPARE(read.release.PlaceName, QStringLiteral("Geen lossingsdata aanwezig !"));
    QCOMPARE(read.release.IDLocation, 0);
    QCOMPARE(read.release.X, 0.0f);
    QCOMPARE(read.release.Y, 0.0f);
    QVERIFY(read.release.Datum.isEmpty());
    QVERIFY(read.release.LosTijd.isEmpty());
    QVERIFY(read.release.SpareText.isEmpty());
    QVERIFY(read.release.BasketFile.isEmpty());
    QVERIFY(read.release.ArrivalFile.isEmpty());
    QCOMPARE(read.release, blankRelease());
}

void TestReleaseFiles::truncatedReleaseNamesFile()
{
    // Cut anywhere, even inside a text or a number, the file is an error
    // naming itself, and nothing half-read is handed out.
    const QString folder = m_dir.filePath("truncatedRelease");
    QVERIFY(QDir().mkpath(folder));
    const QByteArray whole = sampleReleaseBytes();
    // Tries every prefix from 0 bytes up to one byte short; the 70-byte fixture gives 70 cuts.
    for (qsizetype size = 0; size < whole.size(); ++size) {
        QVERIFY(writeBytes(folder + "/CUT.LOS", whole.left(size)));
        const ReleaseReadResult read = ReadRelease(folder, "CUT.LOS");
        // The message is the cut size, which names the prefix that failed.
        QVERIFY2(!read.status.ok, qPrintable(QString::number(size)));
        // Even a zero-byte file counts as existing, unlike the missing file in the test above.
        QVERIFY(read.existed);
        QVERIFY2(read.status.error.contains("CUT.LOS"), qPrintable(read.status.error));
        QCOMPARE(read.release, blankRelease());
    }
}

void TestReleaseFiles::fileNames_data()
{
    QTest::addColumn<QString>("basketFile");
    QTest::addColumn<QString>("releaseName");
    QTest::addColumn<QString>("strayName");

    QTest::newRow("race") << "BASKET.BIN"
                          << "BASKET.LOS"
                          << "BASKET.VRE";
    QTest::newRow("training") << "training.BIN"
                              << "training.LOS"
                              << "training.VRE";
    // The rule these rows show: the last three characters of BasketFile are swapped for LOS or
    // VRE, whether or not a dot comes before them, so ABCBIN gives ABCLOS.
    QTest::newRow("no extension dot") << "ABCBIN"
                                      << "ABCLOS"
                                      << "ABCVRE";
    QTest::newRow("three characters") << "BIN"
                                      << "LOS"
                                      << "VRE";
    // With fewer than three characters there is nothing to swap, and both names come back empty.
    QTest::newRow("too short") << "AB"
                               << ""
                               << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestReleaseFiles::fileNames()
{
    QFETCH(QString, basketFile);
    QFETCH(QString, releaseName);
    QFETCH(QString, strayName);
    ReleaseInfo r;
    r.BasketFile = basketFile;
    QCOMPARE(releaseFileName(r), releaseName);
    QCOMPARE(strayFileName(r), strayName);
}

void TestReleaseFiles::shortBasketNameWritesNothing()
{
    const QString folder = m_dir.filePath("shortName");
    QVERIFY(QDir().mkpath(folder));
    ReleaseInfo r = sampleRelease();
    r.BasketFile = "AB";
    // With an empty release name the writes succeed but create nothing; an empty basket name
    // passed to SavePigeonList behaves the same way.
    QVERIFY(WriteRelease(folder, r).ok);
    QVERIFY(SaveStrayList(folder, r, sampleStrays()).ok);
    QVERIFY(SavePigeonList(folder, QString(), PigeonList{PigeonEntry{}, samplePigeon()}).ok);
    QCOMPARE(filesIn(folder), QStringList{});
}

void TestReleaseFiles::trainingRelease()
{
    ReleaseInfo previous = sampleRelease();
    previous.SpareText = "kept";
    const ReleaseInfo made =
        makeTrainingRelease(previous, QDateTime(QDate(2026, 3, 7), QTime(6, 5, 9)));
    QCOMPARE(made.Datum, QStringLiteral("07/03/2026"));
    QCOMPARE(made.LosTijd, QStringLiteral("06:05:09"));
    // A training release gets location 127, the place TRAINING and zero coordinates, keeps
    // SpareText from the previous release, and uses training.BIN and training.AAN.
    QCOMPARE(made.IDLocation, 127);
    QCOMPARE(made.PlaceName, QStringLiteral("TRAINING"));
    QCOMPARE(made.X, 0.0f);
    QCOMPARE(made.Y, 0.0f);
    QCOMPARE(made.SpareText, QStringLiteral("kept"));
    QCOMPARE(made.BasketFile, QStringLiteral("training.BIN"));
    QCOMPARE(made.ArrivalFile, QStringLiteral("training.AAN"));

    // An older release file in another case is replaced, not doubled.
    const QString folder = m_dir.filePath("training");
    QVERIFY(QDir().mkpath(folder));
    // An existing release file whose name differs from training.LOS only in case.
    QVERIFY(writeBytes(folder + "/TRAINING.los", "old"));
    ReleaseInfo current = previous;
    QVERIFY(NewTrainingRelease(folder, current).ok);
    QCOMPARE(current.PlaceName, QStringLiteral("TRAINING"));
    QCOMPARE(current.SpareText, QStringLiteral("kept"));
    // The write lands in the existing file and keeps its spelling; no second file is created.
    QCOMPARE(filesIn(folder), QStringList{"TRAINING.los"});
    const ReleaseReadResult read = ReadRelease(folder, "training.LOS");
    QVERIFY(read.status.ok);
    QCOMPARE(read.release, current);
    // NewTrainingRelease stamps the current date and time, so only the date can be compared
    // exactly, and the time is only checked to parse.
    QCOMPARE(QDate::fromString(current.Datum, "dd/MM/yyyy"), QDate::currentDate());
    QVERIFY(QTime::fromString(current.LosTijd, "HH:mm:ss").isValid());
}

void TestReleaseFiles::refusesNamesOutsideFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "../OUT.BIN";
    QTest::newRow("backslash parent") << "..\\OUT.BIN";
    QTest::newRow("absolute") << "/tmp/OUT.BIN";
    QTest::newRow("dot dot") << "..";
}

void TestReleaseFiles::refusesNamesOutsideFolder()
{
    QFETCH(QString, name);
    const QString base = m_dir.filePath("refuse");
    // The target folder sits one level down, so a name that escapes through .. would land in base,
    // which is checked as well.
    const QString folder = base + "/LOSSING";
    QVERIFY(QDir().mkpath(folder));
    const PigeonList list{PigeonEntry{}, samplePigeon()};

    const Result saved = SavePigeonList(folder, name, list);
    QVERIFY(!saved.ok);
    QVERIFY(!saved.error.isEmpty());
    // filesIn skips folders, so LOSSING itself does not appear in base.
    QCOMPARE(filesIn(base), QStringList{});
    QCOMPARE(filesIn(folder), QStringList{});

    ReleaseInfo r = sampleRelease();
    r.BasketFile = name;
    // For .. the derived release name is empty, and WriteRelease would then succeed while writing
    // nothing, so it is only checked when a name exists.
    if (!releaseFileName(r).isEmpty())
        QVERIFY(!WriteRelease(folder, r).ok);
    QVERIFY(!ReadRelease(folder, name).status.ok);
    QVERIFY(!readPigeonFile(folder, name).status.ok);
}

// --- damaged files ----------------------------------------------------------

void TestReleaseFiles::damagedPigeonFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("storedCount");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("damaged");

    const QByteArray rec = samplePigeonBytes();
    QTest::newRow("empty file") << QByteArray() << 0 << 0 << true;
    QTest::newRow("half a count") << raw({1, 0}) << 0 << 0 << true;
    QTest::newRow("count 3, 2.5 records")
        << raw({3, 0, 0, 0}) + rec + rec + rec.left(67) << 3 << 2 << true;
    QTest::newRow("count 1, no record") << raw({1, 0, 0, 0}) << 1 << 0 << true;
    QTest::newRow("count 1, one byte short")
        << raw({1, 0, 0, 0}) + rec.left(PigeonRecordSize - 1) << 1 << 0 << true;
    // A negative count reads no records, even though a whole record follows it.
    QTest::newRow("negative count") << raw({0xFF, 0xFF, 0xFF, 0xFF}) + rec << -1 << 0 << true;
    // A count of 0x7FFFFFFF is reported as stored, but only the one record actually present is
    // read.
    QTest::newRow("huge count") << raw({0xFF, 0xFF, 0xFF, 0x7F}) + rec << 0x7FFFFFFF << 1 << true;
    QTest::newRow("whole") << raw({2, 0, 0, 0}) + rec + rec << 2 << 2 << false;
    // Bytes after the counted records are ignored and do not mark the file as damaged.
    QTest::newRow("bytes after the records") << raw({1, 0, 0, 0}) + rec + "tail" << 1 << 1 << false;
}

void TestReleaseFiles::damagedPigeonFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, storedCount);
    QFETCH(int, records);
    QFETCH(bool, damaged);

    const QString folder = m_dir.filePath("damagedPigeons");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeBytes(folder + "/BASKET.BIN", bytes));
    const ListReadResult<PigeonList> read = readPigeonFile(folder, "BASKET.BIN");
    // Damage does not make the status fail: the read succeeds and reports damaged along with
    // whatever whole records it got.
    QVERIFY(read.status.ok);
    QVERIFY(read.existed);
    QCOMPARE(read.damaged, damaged);
    QCOMPARE(read.storedCount, storedCount);
    // records + 1, because index 0 is always present.
    QCOMPARE(read.list.size(), records + 1);
    for (int i = 1; i <= records; ++i)
        QCOMPARE(read.list.at(i), samplePigeon());
}

void TestReleaseFiles::damagedStrayFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("storedCount");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("damaged");

    const QByteArray whole = sampleStrayBytes();
    // The first stray record alone is 18 bytes: a 2-byte length, 4 code bytes and six 16-bit
    // numbers.
    const QByteArray first = whole.mid(4, 2 + 4 + 12);
    QTest::newRow("whole") << whole << 2 << 2 << false;
    QTest::newRow("empty file") << QByteArray() << 0 << 0 << true;
    // Dropping 3 bytes leaves the second record's last number incomplete, so only the first record
    // is kept.
    QTest::newRow("cut in the second record") << whole.left(whole.size() - 3) << 2 << 1 << true;
    // 7 bytes hold the count, the code length and 1 of the 4 code bytes.
    QTest::newRow("cut in the first code") << whole.left(7) << 2 << 0 << true;
    // A code length of 0xFFFF with a single byte after it cannot be read.
    QTest::newRow("code count past the end")
        << raw({1, 0, 0, 0, 0xFF, 0xFF, 'A'}) << 1 << 0 << true;
    // A count of -2 is reported as stored, and no record is read.
    QTest::newRow("negative count") << raw({0xFE, 0xFF, 0xFF, 0xFF}) + first << -2 << 0 << true;
    QTest::newRow("huge count") << raw({0xFF, 0xFF, 0xFF, 0x7F}) + first << 0x7FFFFFFF << 1 << true;
}

void TestReleaseFiles::damagedStrayFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, storedCount);
    QFETCH(int, records);
    QFETCH(bool, damaged);

    // Stray damage is checked on the decoder alone, with no file involved.
    const ListReadResult<StrayList> read = decodeStrayList(bytes);
    QCOMPARE(read.damaged, damaged);
    QCOMPARE(read.storedCount, storedCount);
    QCOMPARE(read.list.size(), records + 1);
    for (int i = 1; i <= records; ++i)
        QCOMPARE(read.list.at(i), sampleStrays().at(i));
}

// --- saving -----------------------------------------------------------------

void TestReleaseFiles::saveReplacesFileInItsOwnCase()
{
    const QString root = m_dir.filePath("ownCase");
    // The folder and files already exist in lower and mixed case, and the saves must write into
    // them under those names.
    QVERIFY(QDir().mkpath(root + "/lossing"));
    QVERIFY(writeBytes(root + "/lossing/basket.bin", "old"));
    QVERIFY(writeBytes(root + "/lossing/Basket.Vre", "old"));

    const QString folder = releaseFolder(root);
    QCOMPARE(folder, root + "/lossing");
    const PigeonList list{PigeonEntry{}, samplePigeon()};
    QVERIFY(SavePigeonList(folder, "BASKET.BIN", list).ok);
    QVERIFY(SaveStrayList(folder, sampleRelease(), sampleStrays()).ok);
    // Both files keep their spelling, and no upper-case copies appear.
    QCOMPARE(filesIn(folder), (QStringList{"Basket.Vre", "basket.bin"}));
    QCOMPARE(readBytes(folder + "/basket.bin"), encodePigeonList(list));
    QCOMPARE(readBytes(folder + "/Basket.Vre"), sampleStrayBytes());
    // Only lossing exists in root, so no second folder spelled differently was created beside it.
    QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"lossing"});
}

void TestReleaseFiles::failedWriteKeepsOldFile()
{
    const QString folder = m_dir.filePath("failedWrite");
    QVERIFY(QDir().mkpath(folder));
    const PigeonList old{PigeonEntry{}, samplePigeon()};
    QVERIFY(SavePigeonList(folder, "BASKET.BIN", old).ok);
    const QByteArray oldBytes = readBytes(folder + "/BASKET.BIN");

    // 50 pigeons fit in the write buffer and reach the disk only at the
    // commit; 200 do not. Both must fail whole.
    for (const int count : {50, 200}) {
        // 50 records make 4 + 50 × 134 = 6704 bytes and 200 make 26804, both past the 4096-byte
        // limit.
        PigeonList big{PigeonEntry{}};
        for (int i = 0; i < count; ++i)
            big.append(samplePigeon());
        // Declared outside the inner block so the result outlives the limit, which is lifted
        // before the checks run.
        Result saved;
        {
            // The disk "fills up" after 4 KB: the new file cannot be written whole.
            FileSizeLimit limit(4096);
            QVERIFY(limit.active());
            saved = SavePigeonList(folder, "BASKET.BIN", big);
        }
        QVERIFY2(!saved.ok, qPrintable(QString::number(count)));
        QVERIFY2(saved.error.contains("BASKET.BIN"), qPrintable(saved.error));
        // The old file must be unchanged, byte for byte, after the failed save.
        QCOMPARE(readBytes(folder + "/BASKET.BIN"), oldBytes);
        QCOMPARE(filesIn(folder), QStringList{"BASKET.BIN"}); // no temporary file left
    }

    // The same for the release and stray files.
    QVERIFY(WriteRelease(folder, sampleRelease()).ok);
    StrayList manyStrays{StrayEntry{}};
    // Each stray record is 2 + 100 + 12 = 114 bytes, so 300 of them make 34200 bytes plus the
    // count.
    for (int i = 0; i < 300; ++i)
        manyStrays.append(StrayEntry{QString(100, 'S'), 1, 1, 1, 1, 1, 1});
    ReleaseInfo longRelease = sampleRelease();
    // 8000 characters of SpareText alone exceed the 4096-byte limit.
    longRelease.SpareText = QString(8000, 'x');
    {
        FileSizeLimit limit(4096);
        QVERIFY(!SaveStrayList(folder, sampleRelease(), manyStrays).ok);
        QVERIFY(!WriteRelease(folder, longRelease).ok);
    }
    // The release written before the limit was set is still intact.
    QCOMPARE(readBytes(folder + "/BASKET.LOS"), sampleReleaseBytes());
    // No BASKET.VRE appears, and none existed before the failed save.
    QCOMPARE(filesIn(folder), (QStringList{"BASKET.BIN", "BASKET.LOS"}));
}

void TestReleaseFiles::saveOntoFolderFails()
{
    const QString folder = m_dir.filePath("ontoFolder");
    // A folder named basket.bin stands where the file would go, differing from BASKET.BIN only in
    // case.
    QVERIFY(QDir().mkpath(folder + "/basket.bin"));
    QVERIFY(writeBytes(folder + "/basket.bin/inside", "keep"));
    const Result saved =
        SavePigeonList(folder, "BASKET.BIN", PigeonList{PigeonEntry{}, samplePigeon()});
    QVERIFY(!saved.ok);
    // The error names the existing entry in its own spelling.
    QVERIFY2(saved.error.contains("basket.bin"), qPrintable(saved.error));
    QCOMPARE(readBytes(folder + "/basket.bin/inside"), QByteArray("keep"));
    // filesIn lists files only, so an empty list means no stray or temporary file was left behind.
    QCOMPARE(filesIn(folder), QStringList{});
}

void TestReleaseFiles::saveUnderRegularFileFails()
{
    const QString base = m_dir.filePath("underFile");
    QVERIFY(QDir().mkpath(base));
    // LOSSING is an ordinary file, so using it as the folder must fail for every kind of save.
    QVERIFY(writeBytes(base + "/LOSSING", "not a folder"));
    const QString folder = base + "/LOSSING";
    QVERIFY(!SavePigeonList(folder, "BASKET.BIN", PigeonList{PigeonEntry{}, samplePigeon()}).ok);
    QVERIFY(!WriteRelease(folder, sampleRelease()).ok);
    QVERIFY(!SaveStrayList(folder, sampleRelease(), sampleStrays()).ok);
    // The file in the way is left as it was.
    QCOMPARE(readBytes(folder), QByteArray("not a folder"));
}

// --- sort and search --------------------------------------------------------

void TestReleaseFiles::sortAndSearch_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("sorted");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("found"); // 0: any index holding an equal code

    // found is 1-based because index 0 is the placeholder, and -1 means no match.
    QTest::newRow("n = 0") << QStringList{} << QStringList{} << "A" << -1;
    QTest::newRow("n = 1 found") << QStringList{"A"} << QStringList{"A"} << "A" << 1;
    QTest::newRow("n = 1 missing") << QStringList{"A"} << QStringList{"A"} << "B" << -1;
    QTest::newRow("C A B, search B")
        << QStringList{"C", "A", "B"} << QStringList{"A", "B", "C"} << "B" << 2;
    QTest::newRow("C A B, search Z")
        << QStringList{"C", "A", "B"} << QStringList{"A", "B", "C"} << "Z" << -1;
    QTest::newRow("C A B, search below all")
        << QStringList{"C", "A", "B"} << QStringList{"A", "B", "C"} << "0" << -1;
    QTest::newRow("equal codes") << QStringList{"B", "A", "B", "B", "A"}
                                 << QStringList{"A", "A", "B", "B", "B"} << "B" << 0;
    QTest::newRow("all equal") << QStringList{"X", "X", "X", "X"} << QStringList{"X", "X", "X", "X"}
                               << "X" << 0;
    // Codes are compared with their blank padding, so 1 sorts before 12, and the search text 12
    // matches the padded field at 2.
    QTest::newRow("padded code found by short text")
        << QStringList{"12", "1", "2"} << QStringList{"1", "12", "2"} << "12" << 2;
    // Search text is cut to 8 characters, so BE0000019 finds BE000001 at index 1.
    QTest::newRow("longer text compared as 8 characters")
        << QStringList{"BE000002", "BE000001"} << QStringList{"BE000001", "BE000002"} << "BE0000019"
        << 1;
    // The order follows character codes, where every upper-case letter comes before any lower-case
    // one.
    QTest::newRow("character codes, upper case first")
        << QStringList{"b", "B", "a", "A"} << QStringList{"A", "B", "a", "b"} << "a" << 3;
    // é has a code above z, so it sorts last.
    QTest::newRow("8-bit letters after ASCII")
        << QStringList{"é", "z", "e"} << QStringList{"e", "z", "é"} << "é" << 3;
    // Ten entries in reverse order; the row is named for the step sizes 13, 4 and 1.
    QTest::newRow("increments 13, 4, 1")
        << QStringList{"J", "I", "H", "G", "F", "E", "D", "C", "B", "A"}
        << QStringList{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"} << "H" << 8;
}

void TestReleaseFiles::sortAndSearch()
{
    QFETCH(QStringList, codes);
    QFETCH(QStringList, sorted);
    QFETCH(QString, search);
    QFETCH(int, found);

    PigeonList list = listOf(codes);
    list[0].IDDuif = 777; // element 0 must stay where it is
    SortPigeonList(list);
    // Sorting neither adds nor drops entries.
    QCOMPARE(list.size(), codes.size() + 1);
    QCOMPARE(list.at(0).IDDuif, 777);
    QStringList after;
    // trimmed() removes the padding, so the entries compare with the codes as they were typed.
    for (qsizetype i = 1; i < list.size(); ++i)
        after << list.at(i).ELCode.trimmed();
    QCOMPARE(after, sorted);

    const int index = FindPigeon(list, search);
    if (found == 0) {
        QVERIFY(index >= 1);
        // With duplicate codes any matching index is accepted, so the test checks the code at that
        // index instead of the position.
        QCOMPARE(list.at(index).ELCode, padField(search, ELCodeWidth));
    } else {
        QCOMPARE(index, found);
    }
}

void TestReleaseFiles::sortMatchesStdSort_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("alphabet"); // letters per position: few gives many equal codes

    QTest::newRow("10,000 distinct-ish") << 10000 << 36;
    QTest::newRow("10,000 many equal") << 10000 << 2;
    QTest::newRow("2") << 2 << 36;
    QTest::newRow("41 (increment 40 + 1)") << 41 << 4;
}

void TestReleaseFiles::sortMatchesStdSort()
{
    QFETCH(int, count);
    QFETCH(int, alphabet);

    // The fixed seed is mixed with count and alphabet, so each row gets its own codes and they
    // repeat on every run.
    QRandomGenerator random(20260512u + count + alphabet);
    const QString letters = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    PigeonList list{PigeonEntry{}};
    QStringList codes;
    for (int i = 0; i < count; ++i) {
        QString code;
        // Codes fill the full ELCodeWidth, so they need no padding and compare directly with the
        // ELCode fields.
        for (int c = 0; c < ELCodeWidth; ++c)
            code += letters.at(random.bounded(alphabet));
        PigeonEntry p = pigeon(code);
        p.IDDuif = i + 1;
        list.append(p);
        codes << code;
    }
    SortPigeonList(list);
    // std::sort on the same texts gives the reference order; equal codes may end up in any order,
    // which the IDDuif check below allows for.
    std::sort(codes.begin(), codes.end());

    QList<qint32> ids;
    for (int i = 1; i <= count; ++i) {
        QCOMPARE(list.at(i).ELCode, codes.at(i - 1));
        ids << list.at(i).IDDuif;
    }
    // Every entry is still there exactly once.
    std::sort(ids.begin(), ids.end());
    for (int i = 0; i < count; ++i)
        QCOMPARE(ids.at(i), i + 1);

    // Every code, duplicates included, must be found at some index from 1 to count that holds that
    // code.
    for (int i = 0; i < count; ++i) {
        const int index = FindPigeon(list, codes.at(i));
        QVERIFY(index >= 1 && index <= count);
        QCOMPARE(list.at(index).ELCode, codes.at(i));
    }
    // Codes that are not in the list are not found, at either end or between.
    QCOMPARE(FindPigeon(list, "00000000-"),
             codes.contains("00000000") ? FindPigeon(list, "00000000") : -1);
    // ZZZZZZZZ can only be found if it was generated, which contains checks.
    QCOMPARE(FindPigeon(list, "ZZZZZZZZ"),
             codes.contains("ZZZZZZZZ") ? FindPigeon(list, "ZZZZZZZZ") : -1);
    // Lower-case a sorts above every digit and upper-case letter, and ! sorts below them all, so
    // neither can be in the list.
    QCOMPARE(FindPigeon(list, "a"), -1);
    QCOMPARE(FindPigeon(list, "!"), -1);
}

void TestReleaseFiles::blankCodesNeverMatch_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QString(8, ' ');
    QTest::newRow("one blank") << QStringLiteral(" ");
    QTest::newRow("NULs") << QString(8, QChar(0));
    QTest::newRow("NULs and blanks") << QStringLiteral("  ") + QString(6, QChar(0));
}

void TestReleaseFiles::blankCodesNeverMatch()
{
    QFETCH(QString, code);
    // Pigeons without a band (blank or NUL codes) sort first; element 0 is empty.
    PigeonList list = listOf({"BE000003", "", "BE000001", QString(8, QChar(0))});
    // Once sorted, the list holds the NULs at 1, the blanks at 2, BE000001 at 3 and BE000003 at 4,
    // because NUL and blank sort below letters.
    SortPigeonList(list);
    QCOMPARE(FindPigeon(list, code), -1);
    QCOMPARE(FindPigeon(list, "BE000001"), 3);

    // Element 0 is never searched, whatever it holds.
    PigeonList zeroFilled = listOf({"BE000003"});
    // A real-looking code in the placeholder must still not be found, because the search starts at
    // index 1.
    zeroFilled[0].ELCode = padField("AAAAAAAA", ELCodeWidth);
    QCOMPARE(FindPigeon(zeroFilled, "AAAAAAAA"), -1);
    // An empty list, without even a placeholder, finds nothing.
    QCOMPARE(FindPigeon(PigeonList{}, "AAAAAAAA"), -1);
}

// --- LoadReleaseLists ---------------------------------------------------------

void TestReleaseFiles::loadReleaseLists()
{
    const QString root = m_dir.filePath("load");
    QVERIFY(QDir().mkpath(root + "/lossing"));
    const QString folder = releaseFolder(root);

    PigeonList basket{PigeonEntry{}};
    // Stored out of order as 30, 10, 20, so loading has to sort them.
    for (const QString code : {"BE000030", "BE000010", "BE000020"}) {
        PigeonEntry p = pigeon(code);
        // IDDuif is taken from the last two digits, 30, 10 or 20, to tell the entries apart.
        p.IDDuif = code.right(2).toInt();
        p.UnitNo = -1;
        p.AntennaNo = -1;
        // Times of -1 mark basket values, so a later 0 shows that the loader cleared them.
        p.Hour = p.Minute = p.Second = p.Hundredths = -1;
        basket.append(p);
    }
    // Marked arrived in the basket file: BE000030 with another time than
    // its arrival record, BE000010 with no arrival record at all (a save
    // cut between the two files).
    PigeonList saved = basket;
    // Indexes 1 and 2 are BE000030 and BE000010 in this still unsorted list.
    for (const int i : {1, 2}) {
        saved[i].Arrived = true;
        saved[i].Hour = 10;
        saved[i].Minute = 1;
        saved[i].Second = 2;
        saved[i].Hundredths = 3;
    }
    QVERIFY(SavePigeonList(folder, "basket.bin", saved).ok);

    // One arrival of the basket, one band that is not in it.
    PigeonEntry arrived = basket.at(1); // BE000030
    arrived.Arrived = true;
    // UnitNo and AntennaNo differ from the basket's -1 to show that they are not copied over.
    arrived.UnitNo = 2;
    arrived.AntennaNo = 5;
    arrived.Hour = 11;
    arrived.Minute = 42;
    arrived.Second = 7;
    arrived.Hundredths = 93;
    PigeonEntry foreign = pigeon("NL999999");
    foreign.Arrived = true;
    foreign.Hour = 12;
    // The arrival file lists the foreign band first and is not sorted here.
    QVERIFY(SaveArrivalList(folder, "basket.aan", PigeonList{PigeonEntry{}, foreign, arrived}).ok);

    const ReleaseLists lists = LoadReleaseLists(folder, sampleRelease());
    QVERIFY2(lists.warnings.isEmpty(), qPrintable(lists.warnings.join('\n')));
    // Three pigeons plus the placeholder, sorted as 10, 20, 30.
    QCOMPARE(lists.pigeons.size(), 4);
    QCOMPARE(lists.pigeons.at(1).ELCode, QStringLiteral("BE000010"));
    QCOMPARE(lists.pigeons.at(2).ELCode, QStringLiteral("BE000020"));
    QCOMPARE(lists.pigeons.at(3).ELCode, QStringLiteral("BE000030"));

    // The arrival's flag and time, and nothing else, reach its pigeon.
    PigeonEntry expected = basket.at(1);
    expected.Arrived = true;
    expected.Hour = 11;
    expected.Minute = 42;
    expected.Second = 7;
    expected.Hundredths = 93;
    QCOMPARE(lists.pigeons.at(3), expected);
    // The arrival file is the authority: a mark without an arrival record
    // is cleared.
    PigeonEntry cleared = basket.at(2);
    // Clearing sets the time to 0, not back to the basket's -1, and Arrived stays false as in the
    // unsaved basket entry.
    cleared.Hour = cleared.Minute = cleared.Second = cleared.Hundredths = 0;
    QCOMPARE(lists.pigeons.at(1), cleared);
    // Counts each pigeon whose mark or time the merge replaced: BE000010 lost its mark.
    QCOMPARE(lists.marksChanged, 2); // and BE000030's time
    // The band that is not in the basket changes no pigeon.
    QCOMPARE(lists.pigeons.at(2), basket.at(3));

    // The arrivals come back as read from the file, in file order.
    QCOMPARE(lists.arrivals, (PigeonList{PigeonEntry{}, foreign, arrived}));
}

void TestReleaseFiles::loadWithoutFiles()
{
    const QString folder = m_dir.filePath("loadWithout");
    QVERIFY(QDir().mkpath(folder));
    const PigeonList empty{PigeonEntry{}};

    // Arrivals alone, with no basket: both lists empty.
    QVERIFY(SaveArrivalList(folder, "BASKET.AAN", PigeonList{PigeonEntry{}, samplePigeon()}).ok);
    // Without a basket, no arrivals are returned either, even though BASKET.AAN exists.
    ReleaseLists lists = LoadReleaseLists(folder, sampleRelease());
    QCOMPARE(lists.pigeons, empty);
    QCOMPARE(lists.arrivals, empty);
    QVERIFY(lists.warnings.isEmpty());

    ReleaseInfo noBasket = sampleRelease();
    noBasket.BasketFile.clear();
    // An empty BasketFile gives no file names at all, so both lists hold only the placeholder.
    lists = LoadReleaseLists(folder, noBasket);
    QCOMPARE(lists.pigeons, empty);
    QCOMPARE(lists.arrivals, empty);

    // Empty basket (n = 0): no participants.
    QVERIFY(SavePigeonList(folder, "BASKET.BIN", empty).ok);
    // Saving only the placeholder writes a 4-byte zero count.
    QCOMPARE(readBytes(folder + "/BASKET.BIN"), raw({0, 0, 0, 0}));
    lists = LoadReleaseLists(folder, sampleRelease());
    QCOMPARE(lists.pigeons, empty);

    // Basket without arrivals: basket loaded, no arrivals, so no pigeon
    // stays marked arrived.
    QVERIFY(QFile::remove(folder + "/BASKET.AAN"));
    QVERIFY(SavePigeonList(folder, "BASKET.BIN", PigeonList{PigeonEntry{}, samplePigeon()}).ok);
    lists = LoadReleaseLists(folder, sampleRelease());
    // With no arrival file, the loaded pigeon loses its mark and time, exactly as notArrived
    // builds it.
    QCOMPARE(lists.pigeons, (PigeonList{PigeonEntry{}, notArrived(samplePigeon())}));
    QCOMPARE(lists.arrivals, empty);
    QVERIFY(lists.warnings.isEmpty());
}

void TestReleaseFiles::loadDamagedBasket()
{
    const QString folder = m_dir.filePath("loadDamaged");
    QVERIFY(QDir().mkpath(folder));
    const QByteArray rec = samplePigeonBytes();
    // Count 5 but only one whole record plus 100 bytes of a second: one pigeon is loaded and the
    // basket is marked damaged.
    QVERIFY(writeBytes(folder + "/BASKET.BIN", raw({5, 0, 0, 0}) + rec + rec.left(100)));
    // Count -16 and no records: arrivals come back as only the placeholder, marked damaged.
    QVERIFY(writeBytes(folder + "/BASKET.AAN", raw({0xF0, 0xFF, 0xFF, 0xFF})));

    const ReleaseLists lists = LoadReleaseLists(folder, sampleRelease());
    QCOMPARE(lists.pigeons, (PigeonList{PigeonEntry{}, notArrived(samplePigeon())}));
    QVERIFY(lists.basketDamaged);
    QVERIFY(lists.arrivalsDamaged);
    QCOMPARE(lists.arrivals, PigeonList{PigeonEntry{}});
    // One warning per damaged file, basket first, each naming its file.
    QCOMPARE(lists.warnings.size(), 2);
    QVERIFY2(lists.warnings.at(0).contains("BASKET.BIN"), qPrintable(lists.warnings.at(0)));
    QVERIFY2(lists.warnings.at(1).contains("BASKET.AAN"), qPrintable(lists.warnings.at(1)));
}

// Runs the tests without a GUI application object; the moc include supplies the generated Q_OBJECT
// code for this class, which is declared in this file.
QTEST_GUILESS_MAIN(TestReleaseFiles)
#include "tst_releasefiles.moc"
