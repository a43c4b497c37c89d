/*
 * Tests for the root-folder helpers: choosing the root from the ZPV_ROOT environment variable or a
 * --root argument, resolving relative paths against what is on disk whatever their letter case,
 * naming the release folder, and deleting a file under every spelling. Each disk test builds its
 * own QTemporaryDir and fills it with touch, so no test depends on files another left behind. The
 * data-driven tests pair a _data method that adds rows with a method that fetches one row per run.
 */
#include "rootfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zpv;

namespace {

// Creates or truncates `path` with a non-empty body. A failed open records the failure with the
// path but returns only from touch, so the calling test goes on.
void touch(const QString &path, const QByteArray &bytes = "x")
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

} // namespace

class TestRootFolder : public QObject
{
    Q_OBJECT

private slots:
    void defaultRootFollowsEnvironment();
    void rootFromArguments_data();
    void rootFromArguments();
    void resolveFindsAnyCase_data();
    void resolveFindsAnyCase();
    void resolvePrefersExactSpelling();
    void releaseFolderInLowerCase();
    void removeEverySpelling();
    void removeMissingOrFolder();
};

void TestRootFolder::defaultRootFollowsEnvironment()
{
    // ZPV_ROOT is saved here and put back at the end so later tests see the environment they
    // started with.
    const QByteArray saved = qgetenv("ZPV_ROOT");
    qputenv("ZPV_ROOT", "/srv/club/zpv");
    QCOMPARE(defaultRootPath(), QStringLiteral("/srv/club/zpv"));
    qunsetenv("ZPV_ROOT");
    QCOMPARE(defaultRootPath(), QDir::homePath() + QStringLiteral("/zpv"));
    // A variable that is set but empty must fall back to the home folder just as an unset one
    // does.
    qputenv("ZPV_ROOT", "");
    QCOMPARE(defaultRootPath(), QDir::homePath() + QStringLiteral("/zpv"));
    qputenv("ZPV_ROOT", saved);
}

void TestRootFolder::rootFromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The default root depends on the environment at run time, so rows cannot hold it and use an
    // empty string instead.
    QTest::addColumn<QString>("expected"); // empty: the default root

    QTest::newRow("none") << QStringList{"monitor"} << QString();
    QTest::newRow("separate") << QStringList{"monitor", "--root", "/data/a"} << "/data/a";
    QTest::newRow("joined") << QStringList{"monitor", "--root=/data/b"} << "/data/b";
    QTest::newRow("among others") << QStringList{"zpvdb",  "demo",    "--pigeons", "20",
                                                 "--root", "/data/c", "--force"}
                                  << "/data/c";
    QTest::newRow("blank in path")
        << QStringList{"monitor", "--root=/data/my club"} << "/data/my club";
    // These four rows must all give the default: --root with no value, --root= with an empty
    // value, --root after the "--" end of options, and a longer option that merely starts with
    // "root".
    QTest::newRow("value missing") << QStringList{"monitor", "--root"} << QString();
    QTest::newRow("value empty") << QStringList{"monitor", "--root="} << QString();
    QTest::newRow("after --") << QStringList{"zpvdb", "show", "--", "--root", "/x"} << QString();
    QTest::newRow("similar option") << QStringList{"monitor", "--rootfolder", "/x"} << QString();
}

void TestRootFolder::rootFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    // Empty `expected` is swapped for defaultRootPath() here, when the comparison runs.
    QCOMPARE(rootPathFromArguments(arguments), expected.isEmpty() ? defaultRootPath() : expected);
}

void TestRootFolder::resolveFindsAnyCase_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("expected"); // relative to the root

    // On disk: lossing/basket.bin, lossing/TRAINING.LOS, ZPV.MDB
    QTest::newRow("folder and file upper") << "LOSSING/BASKET.BIN"
                                           << "lossing/basket.bin";
    QTest::newRow("mixed case") << "Lossing/Basket.Bin"
                                << "lossing/basket.bin";
    // Backslashes act as separators and the leading one does not make the path absolute:
    // "\LOSSING\training.los" resolves to lossing/TRAINING.LOS under the root.
    QTest::newRow("backslashes") << "\\LOSSING\\training.los"
                                 << "lossing/TRAINING.LOS";
    QTest::newRow("database") << "zpv.mdb"
                              << "ZPV.MDB";
    // Existing parts take their on-disk spelling and the missing last part keeps the given one:
    // here the folder becomes lossing but BASKET.AAN stays as typed.
    QTest::newRow("new file keeps spelling") << "LOSSING/BASKET.AAN"
                                             << "lossing/BASKET.AAN";
    QTest::newRow("new folder keeps spelling") << "Archief/2026/a.LOS"
                                               << "Archief/2026/a.LOS";
}

void TestRootFolder::resolveFindsAnyCase()
{
    QFETCH(QString, relative);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkdir("lossing"));
    touch(root.filePath("lossing/basket.bin"));
    touch(root.filePath("lossing/TRAINING.LOS"));
    touch(root.filePath("ZPV.MDB"));
    // The expected value is rebuilt as the root, a "/" and the on-disk relative path.
    QCOMPARE(resolvePath(root.path(), relative), root.path() + "/" + expected);
}

// With basket.bin and BASKET.BIN side by side, an exact spelling always wins; any other spelling
// must pick one of the two and pick the same one on every call.
void TestRootFolder::resolvePrefersExactSpelling()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    touch(root.filePath("basket.bin"));
    touch(root.filePath("BASKET.BIN"));
    QCOMPARE(resolvePath(root.path(), "BASKET.BIN"), root.filePath("BASKET.BIN"));
    QCOMPARE(resolvePath(root.path(), "basket.bin"), root.filePath("basket.bin"));
    // Neither spelling given: one of them, always the same one.
    const QString chosen = resolvePath(root.path(), "Basket.Bin");
    QVERIFY(chosen == root.filePath("BASKET.BIN") || chosen == root.filePath("basket.bin"));
    QCOMPARE(resolvePath(root.path(), "Basket.Bin"), chosen);
}

void TestRootFolder::releaseFolderInLowerCase()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // With no release folder yet the name is LOSSING; once lossing exists its on-disk spelling is
    // returned instead.
    QCOMPARE(releaseFolder(root.path()), root.filePath("LOSSING"));
    QVERIFY(QDir(root.path()).mkdir("lossing"));
    QCOMPARE(releaseFolder(root.path()), root.filePath("lossing"));
}

void TestRootFolder::removeEverySpelling()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    touch(root.filePath("basket.bin"));
    touch(root.filePath("BASKET.BIN"));
    touch(root.filePath("basket.aan"));
    // Both case variants are deleted, while basket.aan, with a different extension, is left in
    // place.
    QVERIFY(removeFileAnyCase(root.path(), "Basket.BIN"));
    QCOMPARE(QDir(root.path()).entryList(QDir::Files), QStringList{"basket.aan"});
}

void TestRootFolder::removeMissingOrFolder()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // A missing file, or even a missing folder, still counts as success.
    QVERIFY(removeFileAnyCase(root.path(), "training.vre"));
    QVERIFY(removeFileAnyCase(root.filePath("no-such-folder"), "training.vre"));
    // A folder of that name is not the file: it stays.
    QVERIFY(QDir(root.path()).mkdir("TRAINING.VRE"));
    QVERIFY(removeFileAnyCase(root.path(), "training.vre"));
    QVERIFY(QFileInfo(root.filePath("TRAINING.VRE")).isDir());
}

// Runs the tests without a GUI; the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_GUILESS_MAIN(TestRootFolder)
#include "tst_rootfolder.moc"
