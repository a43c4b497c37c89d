#include "currentrelease.h"
#include "releasefiles.h"
#include "rootfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The release the monitor works on survives a restart: what is remembered,
// and when a remembered release is not taken up.
class tst_CurrentRelease : public QObject
{
    Q_OBJECT

private slots:
    void rememberedReleaseIsReadFromTheRoot_data();
    void rememberedReleaseIsReadFromTheRoot();
};

void tst_CurrentRelease::rememberedReleaseIsReadFromTheRoot_data()
{
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QByteArray>("fileBytes"); // empty: no file
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("warned");

    zpv::ReleaseInfo race = zpv::blankRelease();
    race.PlaceName = "Noyon";
    race.BasketFile = "BASKET.BIN";
    race.ArrivalFile = "BASKET.AAN";
    const QByteArray whole = zpv::encodeRelease(race);

    QTest::newRow("whole file") << "BASKET.LOS" << whole << true << false;
    QTest::newRow("other case") << "basket.los" << whole << true << false;
    QTest::newRow("file gone") << "BASKET.LOS" << QByteArray() << false << false;
    // A damaged file still names the release being timed: its arrivals go
    // on into its own files, with a warning.
    QTest::newRow("truncated file") << "BASKET.LOS" << whole.left(7) << true << true;
    QTest::newRow("outside the folder") << "../BASKET.LOS" << whole << false << true;
}

void tst_CurrentRelease::rememberedReleaseIsReadFromTheRoot()
{
    QFETCH(QString, remembered);
    QFETCH(QByteArray, fileBytes);
    QFETCH(bool, taken);
    QFETCH(bool, warned);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath("LOSSING"));
    if (!fileBytes.isEmpty()) {
        QFile file(root.path() + "/LOSSING/BASKET.LOS");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fileBytes);
        // A copy one level up, where a name leaving the folder would land.
        QFile::copy(file.fileName(), root.path() + "/BASKET.LOS");
    }
    zpv::rememberReleaseFile(remembered);
    QCOMPARE(zpv::rememberedReleaseFile(), remembered);

    const zpv::ValueResult<std::optional<zpv::ReleaseInfo>> release =
        zpv::rememberedRelease(root.path());
    QCOMPARE(release.ok && release.value.has_value(), taken);
    QCOMPARE(!release.error.isEmpty() || !release.warnings.isEmpty(), warned);
    if (taken && !warned)
        QCOMPARE(release.value->PlaceName, QString("Noyon"));
    if (taken) {
        QCOMPARE(release.value->BasketFile.toUpper(), QString("BASKET.BIN"));
        QCOMPARE(release.value->ArrivalFile.toUpper(), QString("BASKET.AAN"));
    }
}

QTEST_GUILESS_MAIN(tst_CurrentRelease)
#include "tst_currentrelease.moc"
