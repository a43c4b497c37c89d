// Operations of the race state on a real database and real release files.

#include "racefixture.h"

#include <QSignalSpy>
#include <QtTest>

using fixture::codes;
using fixture::detection;
using fixture::Made;
using fixture::Race;

// Each slot builds its own Race on a real database and folder. Results are checked three ways:
// through the database flags (race.flagged), the files in the folder (folderFiles and bytes), and
// the state's in-memory lists.
class tst_RaceState : public QObject
{
    Q_OBJECT

private slots:
    void basketing_data();
    void basketing();
    void failedBasketingKeepsEverything();
    void basketingWhileAWindowReadsTheDatabase();
    void basketFilesThatCannotBeWrittenKeepTheRelease();
    void failedStraySaveIsRetried();
    void basketingShowsArrivalsLeftInTheFolder();
    void eraseRaceDeletesExactlySixFiles_data();
    void eraseRaceDeletesExactlySixFiles();
    void trainingRebuildsFromActivePigeons();
    void trainingWithDatabaseErrorChangesNothing();
    void loadActivePigeonsTakesEachPigeonOnce();
    void resetTiming();
    void resetTimingWithoutArrivalFileDeletesNothing();
    void updateArrivedStatusSetsExactlyTheArrived();
    void updateArrivedStatusRollsBackOnError();
    void processingWithoutBasketFileChangesNothing();
    void percentRedrawnOnlyWhenWholeValueChanges();
    void takingUpAnotherReleaseLeavesBothReleasesFiles();
    void updateParametersWritesTheReleaseFile();
    void damagedBasketFileIsReported();
};

void tst_RaceState::basketing_data()
{
    // Columns: the basket option, the status used by PigeonsWithStatus, the bands expected in
    // BASKET.BIN in file order, and the IDDuif values expected to carry the Inkorven flag.
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("statusId");
    QTest::addColumn<QStringList>("basket");
    QTest::addColumn<QList<int>>("marked");

    // Nine pigeons are marked but the file holds seven bands. The list is sorted by band, so
    // ÉCLAIR09 (É being a non-ASCII letter) comes after the ASCII bands.
    QTest::newRow("all pigeons") << int(zpv::BasketOption::AllPigeons) << 0
                                 << QStringList{"AAAA0002", "BBBB0003", "CCCC0001",     "DDDD0004",
                                                "EEEE0007", "FFFF0008", "\u00C9CLAIR09"}
                                 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Pigeon 5 arrived in the last race but has no band: marked, not basketed.
    QTest::newRow("basketted pigeons")
        << int(zpv::BasketOption::BasketedPigeons) << 0 << QStringList{"BBBB0003", "CCCC0001"}
        << QList<int>{1, 3, 5};
    // Status 2 selects only pigeon 7.
    QTest::newRow("status 2") << int(zpv::BasketOption::PigeonsWithStatus) << 2
                              << QStringList{"EEEE0007"} << QList<int>{7};
    // Status 4 selects pigeon 4 even though it is inactive.
    QTest::newRow("status 4 (inactive)") << int(zpv::BasketOption::PigeonsWithStatus) << 4
                                         << QStringList{"DDDD0004"} << QList<int>{4};
    // A status with no pigeons gives an empty basket and no marks, yet basketing still succeeds.
    QTest::newRow("status without pigeons")
        << int(zpv::BasketOption::PigeonsWithStatus) << 3 << QStringList{} << QList<int>{};
    // NoOption baskets and marks nothing. With marked empty, the stale marks set below must be
    // gone too.
    QTest::newRow("no option") << int(zpv::BasketOption::NoOption) << 0 << QStringList{}
                               << QList<int>{};
}

void tst_RaceState::basketing()
{
    QFETCH(int, option);
    QFETCH(int, statusId);
    QFETCH(QStringList, basket);
    QFETCH(QList<int>, marked);

    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    // Stale marks from an earlier basket must go.
    QVERIFY(race.exec("UPDATE Duiven SET Inkorven = 1 WHERE IDDuif IN (2, 8)"));

    // A fixed time, so ListDate and ListTime can be compared exactly.
    const QDateTime now(QDate(2026, 5, 10), QTime(18, 45, 12));
    const zpv::BasketResult result = race.state->basket(zpv::BasketOption(option), statusId, now);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.basketed, basket.size());
    // The folder is fresh, so no arrivals are left over.
    QCOMPARE(result.arrivalsRemain, false);

    QCOMPARE(race.flagged("Inkorven"), QSet<int>(marked.begin(), marked.end()));

    // BASKET.BIN sorted by band, whatever the query order.
    const auto file = zpv::readPigeonFile(race.folder(), "BASKET.BIN");
    QVERIFY(file.status.ok);
    QCOMPARE(file.storedCount, basket.size());
    QCOMPARE(codes(file.list), basket);
    // Starts at 1 to skip slot 0. A basketed entry is not timed, so its time, unit and antenna
    // fields are -1.
    for (qsizetype i = 1; i < file.list.size(); ++i) {
        const zpv::PigeonEntry &e = file.list[i];
        QCOMPARE(e.Arrived, false);
        QCOMPARE(e.Hour, qint16(-1));
        QCOMPARE(e.Hundredths, qint16(-1));
        QCOMPARE(e.UnitNo, qint16(-1));
        QCOMPARE(e.AntennaNo, qint16(-1));
        // ListDate is dd/MM/yyyy.
        QCOMPARE(e.ListDate, QString("10/05/2026"));
        // ListTime is hh:mm:ss padded with two spaces to ten characters.
        QCOMPARE(e.ListTime, QString("18:45:12  "));
    }

    const auto los = zpv::ReadRelease(race.folder(), "BASKET.LOS");
    QVERIFY(los.existed);
    QCOMPARE(los.release.PlaceName, QString("BASKET"));
    QCOMPARE(los.release.Datum, QString("10/05/2026"));
    // The release time and the location are not taken from now.
    QCOMPARE(los.release.LosTijd, QString("06:00"));
    QCOMPARE(los.release.IDLocation, 1);
    QCOMPARE(los.release.BasketFile, QString("BASKET.BIN"));
    QCOMPARE(los.release.ArrivalFile, QString("BASKET.AAN"));

    // The state follows the basket release.
    QCOMPARE(race.state->CurrentRelease(), los.release);
    QCOMPARE(race.state->PigeonList(), file.list);
    // A fresh basket has only the unused arrival slot.
    QCOMPARE(race.state->ArrivalList().size(), 1);
}

void tst_RaceState::failedBasketingKeepsEverything()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    // A status-2 basket holds EEEE0007. It arrives and the lists are saved, so there are files,
    // marks and an arrival that must survive the failure.
    QVERIFY(race.state->basket(zpv::BasketOption::PigeonsWithStatus, 2, Made).ok);
    QVERIFY(race.state->ProcessDetection(detection("EEEE0007", 1, 1, 9, 0, 0)).kind ==
            zpv::DetectionOutcome::Arrival);
    QVERIFY(race.state->saveLists().ok);

    const auto files = race.folderFiles();
    const auto release = race.state->CurrentRelease();
    const auto pigeons = race.state->PigeonList();
    const auto arrivals = race.state->ArrivalList();
    const auto marks = race.flagged("Inkorven");

    // The query of the marked pigeons fails after the marking statements ran.
    QVERIFY(race.exec("DROP TABLE Kleur"));
    // listsReplaced must not fire when basketing fails.
    QSignalSpy replaced(race.state.get(), &zpv::RaceState::listsReplaced);
    const zpv::BasketResult result =
        race.state->basket(zpv::BasketOption::AllPigeons, 0, Made.addDays(1));
    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());

    // The Inkorven marks are back to what they were, although the marking statements had already
    // run.
    QCOMPARE(race.flagged("Inkorven"), marks);
    // folderFiles maps each file name to its bytes, so this shows no file was written, changed or
    // removed.
    QCOMPARE(race.folderFiles(), files);
    QCOMPARE(race.state->CurrentRelease(), release);
    QCOMPARE(race.state->PigeonList(), pigeons);
    QCOMPARE(race.state->ArrivalList(), arrivals);
    QCOMPARE(replaced.count(), 0);
}

void tst_RaceState::basketingWhileAWindowReadsTheDatabase()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    // A dialog's list still walking its rows on the same connection.
    QSqlQuery open(race.state->database());
    QVERIFY(open.exec("SELECT * FROM STATUS WHERE IDSTATUS >0 ORDER BY STatus"));
    QVERIFY(open.next());
    // Basketing must still succeed while that query is open.
    const zpv::BasketResult result = race.state->basket(zpv::BasketOption::AllPigeons, 0, Made);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(race.flagged("Inkorven").size(), 9);
    race.state->ProcessDetection(detection("AAAA0002", 1, 1, 9, 0, 0));
    // The open query can still move on after basketing and a detection.
    QVERIFY(open.next());
    const zpv::Result status = race.state->UpdateArrivedStatus();
    QVERIFY2(status.ok, qPrintable(status.error));
    // Only AAAA0002, IDDuif 2, arrived.
    QCOMPARE(race.flagged("Aangekomen"), QSet<int>{2});
}

void tst_RaceState::basketFilesThatCannotBeWrittenKeepTheRelease()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    // The training release is current before the failed basketing.
    QVERIFY(race.state->selectTraining(Made).ok);
    const auto release = race.state->CurrentRelease();
    const auto pigeons = race.state->PigeonList();
    // Something in the way of BASKET.BIN: the save cannot replace it.
    QVERIFY(QDir(race.folder()).mkdir("BASKET.BIN"));

    const zpv::BasketResult result =
        race.state->basket(zpv::BasketOption::AllPigeons, 0, Made.addDays(1));
    QVERIFY(!result.ok);
    QVERIFY(result.error.contains("marked"));
    // The release and list stay the training ones.
    QCOMPARE(race.state->CurrentRelease(), release);
    QCOMPARE(race.state->PigeonList(), pigeons);
    // Saving afterwards writes the training files, never the basket's.
    QVERIFY(race.state->saveLists().ok);
    QCOMPARE(zpv::readPigeonFile(race.folder(), "training.BIN").list, pigeons);
}

void tst_RaceState::failedStraySaveIsRetried()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    // A directory named BASKET.VRE keeps the stray file from being written.
    QVERIFY(QDir(race.folder()).mkdir("BASKET.VRE"));

    const zpv::DetectionOutcome stray =
        race.state->ProcessDetection(detection("XXXX0001", 1, 1, 9, 0, 0));
    QCOMPARE(stray.kind, zpv::DetectionOutcome::NewStray);
    // The save fails while the stray is still pending.
    QVERIFY(!race.state->saveLists().ok);

    QVERIFY(QDir(race.folder()).rmdir("BASKET.VRE"));
    // Once the directory is gone, the next save writes the stray, so the failed save did not drop
    // it.
    QVERIFY(race.state->saveLists().ok);
    const auto file = zpv::readStrayFile(race.folder(), "BASKET.VRE");
    QCOMPARE(file.storedCount, 1);
    QCOMPARE(file.list[1].ELCode, QString("XXXX0001"));
}

void tst_RaceState::basketingShowsArrivalsLeftInTheFolder()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    // Two arrivals are saved to BASKET.AAN and left in the folder.
    race.state->ProcessDetection(detection("AAAA0002", 1, 1, 9, 0, 0));
    race.state->ProcessDetection(detection("CCCC0001", 1, 2, 9, 0, 5));
    QVERIFY(race.state->saveLists().ok);

    // A new race without "Erase race": the arrivals of BASKET.AAN stay and show.
    const zpv::BasketResult result =
        race.state->basket(zpv::BasketOption::AllPigeons, 0, Made.addDays(7));
    // Basketing a week later succeeds and reports that arrivals remain.
    QVERIFY(result.ok);
    QVERIFY(result.arrivalsRemain);
    QVERIFY(result.warnings.isEmpty()); // the basketing dialog asked before
    // The two arrivals read back from BASKET.AAN plus slot 0.
    QCOMPARE(race.state->ArrivalList().size(), 3);
    QCOMPARE(race.state->ArrivalList()[1].ELCode, QString("AAAA0002"));
    const int i = zpv::FindPigeon(race.state->PigeonList(), "CCCC0001");
    // Pigeon entries in the new basket are marked arrived again from the old arrival file.
    QVERIFY(race.state->PigeonList()[i].Arrived);
}

void tst_RaceState::eraseRaceDeletesExactlySixFiles_data()
{
    // listsEmptied tells whether eraseRace should empty the in-memory lists. That holds only when
    // the current release uses the BASKET or training files.
    QTest::addColumn<QString>("current"); // basket file of the current release
    QTest::addColumn<bool>("listsEmptied");
    QTest::newRow("basket current") << "BASKET.BIN" << true;
    QTest::newRow("training current") << "training.BIN" << true;
    QTest::newRow("other release current") << "RACE7.BIN" << false;
}

void tst_RaceState::eraseRaceDeletesExactlySixFiles()
{
    QFETCH(QString, current);
    QFETCH(bool, listsEmptied);

    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    // The stem of the current release's files.
    const QString stem = current.left(current.size() - 4);
    zpv::ReleaseInfo release = zpv::blankRelease();
    release.PlaceName = stem;
    release.BasketFile = current;
    release.ArrivalFile = stem + ".AAN";
    QVERIFY(zpv::WriteRelease(race.folder(), release).ok);

    zpv::PigeonEntry pigeon;
    pigeon.IDDuif = 2;
    pigeon.ELCode = "AAAA0002";
    pigeon.Arrived = true;
    // Slot 0, then one arrived pigeon.
    const zpv::PigeonList list{zpv::PigeonEntry{}, pigeon};
    // The six files eraseRace must delete: the .BIN, .AAN and .VRE files of BASKET and training.
    const QStringList erased{"BASKET.BIN",   "BASKET.AAN",   "BASKET.VRE",
                             "training.BIN", "training.AAN", "training.VRE"};
    zpv::StrayEntry stray;
    stray.ELCode = "XXXX0001";
    // Writes all nine list files; RACE7's three must survive. Stray files are encoded with
    // encodeStrayList, the others saved with SavePigeonList.
    for (const QString &name : erased + QStringList{"RACE7.BIN", "RACE7.AAN", "RACE7.VRE"}) {
        if (name.endsWith(".VRE"))
            QVERIFY(race.write(name, zpv::encodeStrayList({zpv::StrayEntry{}, stray})));
        else
            QVERIFY(zpv::SavePigeonList(race.folder(), name, list).ok);
    }
    // Release files and RACE7's lists must keep their exact bytes.
    const QStringList kept{"BASKET.LOS", "training.LOS", "RACE7.BIN", "RACE7.AAN", "RACE7.VRE"};
    QVERIFY(race.write("BASKET.LOS", zpv::encodeRelease(release)));
    QVERIFY(race.write("training.LOS", zpv::encodeRelease(release)));
    // The journals get text that must only grow, never be rewritten.
    QVERIFY(race.write("BASKET.LOG", "2026-05-09 09:00:00.000 FF01...\n"));
    QVERIFY(race.write("training.LOG", "2026-05-09 09:00:00.000 FF01...\n"));

    // Loads the lists the release names; size 2 is slot 0 plus the pigeon.
    QVERIFY(race.state->takeUpRelease(release).ok);
    QCOMPARE(race.state->PigeonList().size(), 2);
    const auto before = race.folderFiles();

    const zpv::Result result = race.state->eraseRace();
    QVERIFY2(result.ok, qPrintable(result.error));
    const auto after = race.folderFiles();
    // The expected names are those before the erase, minus the six erased files.
    QStringList expected = before.keys();
    for (const QString &name : erased)
        expected.removeAll(name);
    QCOMPARE(after.keys(), expected);
    for (const QString &name : kept)
        QCOMPARE(after.value(name), before.value(name));
    // The journals keep every line and say the lists were erased, so no
    // restart brings them back.
    for (const QString &journal : QStringList{"BASKET.LOG", "training.LOG"}) {
        QVERIFY(after.value(journal).startsWith(before.value(journal)));
        const QByteArray added = after.value(journal).mid(before.value(journal).size());
        QVERIFY2(added.startsWith("# emptied ") && added.contains(" erase\n# saved "),
                 added.constData());
    }

    // Only a BASKET or training release has its lists emptied down to slot 0. RACE7 keeps its
    // two-entry lists, strays included.
    QCOMPARE(race.state->PigeonList().size(), listsEmptied ? 1 : 2);
    QCOMPARE(race.state->ArrivalList().size(), listsEmptied ? 1 : 2);
    QCOMPARE(race.state->StrayList().size(), listsEmptied ? 1 : 2);

    // A later save never writes the erased files back.
    QVERIFY(race.state->saveLists().ok);
    QCOMPARE(race.folderFiles().keys(), expected);

    // Nothing left to erase: nothing happens.
    QVERIFY(race.state->eraseRace().ok);
    QCOMPARE(race.folderFiles().keys(), expected);
}

void tst_RaceState::trainingRebuildsFromActivePigeons()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    // A previous training flight with a stale basket and arrivals, and a
    // current race with arrivals of its own.
    zpv::ReleaseInfo oldTraining = zpv::makeTrainingRelease(zpv::blankRelease(), Made.addDays(-3));
    oldTraining.SpareText = "kept note";
    QVERIFY(zpv::WriteRelease(race.folder(), oldTraining).ok);
    zpv::PigeonEntry stale;
    stale.IDDuif = 77;
    stale.ELCode = "ZZZZ0077";
    stale.Arrived = true;
    // Pigeon 77 sits in the old training basket and arrivals, and must not survive into the new
    // training flight.
    QVERIFY(zpv::SavePigeonList(race.folder(), "training.BIN", {zpv::PigeonEntry{}, stale}).ok);
    QVERIFY(zpv::SavePigeonList(race.folder(), "training.AAN", {zpv::PigeonEntry{}, stale}).ok);
    // The current race gets an arrival that is saved to BASKET.AAN.
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    race.state->ProcessDetection(detection("AAAA0002", 1, 1, 9, 0, 0));
    QVERIFY(race.state->saveLists().ok);
    const QByteArray basketArrivals = race.bytes("BASKET.AAN");
    // Cleared so that the later check shows selectTraining set the flag.
    race.state->setArrivalsChanged(false);

    const QDateTime now(QDate(2026, 6, 1), QTime(14, 5, 9));
    const zpv::Result result = race.state->selectTraining(now);
    QVERIFY2(result.ok, qPrintable(result.error));

    const zpv::ReleaseInfo &release = race.state->CurrentRelease();
    QCOMPARE(release.PlaceName, QString("TRAINING"));
    QCOMPARE(release.IDLocation, 127);
    QCOMPARE(release.Datum, QString("01/06/2026"));
    // The release time is taken from now, seconds included.
    QCOMPARE(release.LosTijd, QString("14:05:09"));
    QCOMPARE(release.BasketFile, QString("training.BIN"));
    QCOMPARE(release.ArrivalFile, QString("training.AAN"));
    // The note comes from the training.LOS already in the folder.
    QCOMPARE(release.SpareText, QString("kept note"));
    QCOMPARE(zpv::ReadRelease(race.folder(), "training.LOS").release, release);

    // Active pigeons only (status 1 and 2), those without a band too, each once.
    const QStringList expected{"        ", "        ", "AAAA0002",     "BBBB0003",
                               "CCCC0001", "EEEE0007", "\u00C9CLAIR09"};
    // The two blank bands sort first, before any letter.
    QCOMPARE(codes(race.state->PigeonList()), expected);
    for (qsizetype i = 1; i < race.state->PigeonList().size(); ++i) {
        const zpv::PigeonEntry &e = race.state->PigeonList()[i];
        QCOMPARE(e.Arrived, false);
        // Hour is 0 here, not the -1 of a basket entry, while UnitNo is -1.
        QCOMPARE(e.Hour, qint16(0));
        QCOMPARE(e.UnitNo, qint16(-1));
        QCOMPARE(e.ListDate, QString("01/06/2026"));
        QCOMPARE(e.ListTime, QString("14:05:09  "));
    }
    const int maes = zpv::FindPigeon(race.state->PigeonList(), "AAAA0002");
    // OwnerName is stored padded, hence the trim.
    QCOMPARE(race.state->PigeonList()[maes].OwnerName.trimmed(), QString("Maes"));
    const int marc = zpv::FindPigeon(race.state->PigeonList(), "CCCC0001");
    QCOMPARE(race.state->PigeonList()[marc].OwnerName.trimmed(), QString("Janssens Marc"));

    // The previous release's arrivals do not follow into the training flight.
    QCOMPARE(race.state->ArrivalList().size(), 1);
    const auto bin = zpv::readPigeonFile(race.folder(), "training.BIN");
    QCOMPARE(bin.list, race.state->PigeonList());
    const auto aan = zpv::readPigeonFile(race.folder(), "training.AAN");
    // training.AAN exists but holds no records, so stale pigeon 77 is gone.
    QVERIFY(aan.existed);
    QCOMPARE(aan.storedCount, 0);
    QVERIFY(race.state->ArrivalsChanged());
    // The race's own files are not touched.
    QCOMPARE(race.bytes("BASKET.AAN"), basketArrivals);
}

void tst_RaceState::trainingWithDatabaseErrorChangesNothing()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    QVERIFY(race.state->selectTraining(Made).ok);
    const auto files = race.folderFiles();
    const auto release = race.state->CurrentRelease();
    const auto pigeons = race.state->PigeonList();

    // With table Hok dropped, selectTraining fails.
    QVERIFY(race.exec("DROP TABLE Hok"));
    const zpv::Result result = race.state->selectTraining(Made.addDays(1));
    QVERIFY(!result.ok);
    // No file, release or list changes.
    QCOMPARE(race.folderFiles(), files);
    QCOMPARE(race.state->CurrentRelease(), release);
    QCOMPARE(race.state->PigeonList(), pigeons);
}

void tst_RaceState::loadActivePigeonsTakesEachPigeonOnce()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    // The basket holds pigeon 7 already (times -1).
    QVERIFY(race.state->basket(zpv::BasketOption::PigeonsWithStatus, 2, Made).ok);
    // Loading a day later adds the active pigeons that the basket does not hold yet.
    const zpv::Result result = race.state->LoadActivePigeons(Made.addDays(1));
    QVERIFY2(result.ok, qPrintable(result.error));

    const zpv::PigeonList &list = race.state->PigeonList();
    QCOMPARE(codes(list), (QStringList{"        ", "        ", "AAAA0002", "BBBB0003", "CCCC0001",
                                       "EEEE0007", "\u00C9CLAIR09"}));
    const int seven = zpv::FindPigeon(list, "EEEE0007");
    QCOMPARE(list[seven].IDDuif, 7);
    QCOMPARE(list[seven].Hour, qint16(-1)); // the basket's entry stays
    // Pigeon 7 keeps the basket's date, 09/05/2026, from Made. Pigeons added now take Made plus
    // one day, 10/05/2026.
    QCOMPARE(list[seven].ListDate, QString("09/05/2026"));
    const int two = zpv::FindPigeon(list, "AAAA0002");
    QCOMPARE(list[two].ListDate, QString("10/05/2026"));
    // The basket release is current, so the merged list is written to BASKET.BIN.
    QCOMPARE(zpv::readPigeonFile(race.folder(), "BASKET.BIN").list, list);
}

void tst_RaceState::resetTiming()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    race.state->ProcessDetection(detection("AAAA0002", 1, 1, 9, 1, 2, 3));
    race.state->ProcessDetection(detection("CCCC0001", 1, 2, 9, 4, 5, 6));
    QVERIFY(race.state->saveLists().ok);
    // Known journal text, so the check below can show it was kept.
    QVERIFY(race.write("BASKET.LOG", "journal\n"));
    QVERIFY(race.exists("BASKET.AAN"));

    const zpv::Result result = race.state->resetTiming();
    QVERIFY2(result.ok, qPrintable(result.error));

    QCOMPARE(race.state->ArrivalList().size(), 1);
    for (qsizetype i = 1; i < race.state->PigeonList().size(); ++i) {
        const zpv::PigeonEntry &e = race.state->PigeonList()[i];
        QCOMPARE(e.Arrived, false);
        // 0, not -1: the grid shows no time because Arrived is false.
        QCOMPARE(e.Hour, qint16(0));
        QCOMPARE(e.Minute, qint16(0));
        QCOMPARE(e.Second, qint16(0));
        QCOMPARE(e.Hundredths, qint16(0));
    }
    // BASKET.BIN is rewritten with the cleared entries.
    QCOMPARE(zpv::readPigeonFile(race.folder(), "BASKET.BIN").list, race.state->PigeonList());
    // The arrival file is deleted while the release file stays.
    QVERIFY(!race.exists("BASKET.AAN"));
    // The journal keeps every line and says the arrivals were emptied.
    const QByteArray journal = race.bytes("BASKET.LOG");
    QVERIFY(journal.startsWith("journal\n# emptied "));
    QVERIFY(journal.contains(" reset\n# saved "));
    QVERIFY(race.exists("BASKET.LOS"));

    // The next reading is the first arrival again.
    const auto again = race.state->ProcessDetection(detection("AAAA0002", 1, 1, 10, 0, 0));
    // Places start again at 1.
    QCOMPARE(again.kind, zpv::DetectionOutcome::Arrival);
    QCOMPARE(again.place, 1);
}

void tst_RaceState::resetTimingWithoutArrivalFileDeletesNothing()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    zpv::ReleaseInfo release = zpv::blankRelease();
    // Only BasketFile is set. ODD.AAN lies in the folder without the release naming it, so
    // resetTiming must leave it alone.
    release.BasketFile = "ODD.BIN";
    QVERIFY(race.write("ODD.LOS", zpv::encodeRelease(release)));
    QVERIFY(race.write("ODD.AAN", "x"));
    QVERIFY(race.state->takeUpRelease(release).ok);
    const auto before = race.folderFiles();
    QVERIFY(race.state->resetTiming().ok);
    QStringList names = race.folderFiles().keys();
    QVERIFY(names.contains("ODD.AAN"));
    QVERIFY(names.contains("ODD.LOS"));
    QCOMPARE(race.folderFiles().value("ODD.AAN"), before.value("ODD.AAN"));
}

void tst_RaceState::updateArrivedStatusSetsExactlyTheArrived()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    // The fixture starts with pigeons 1, 3 and 5 flagged.
    QCOMPARE(race.flagged("Aangekomen"), (QSet<int>{1, 3, 5}));
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    race.state->ProcessDetection(detection("AAAA0002", 1, 1, 9, 0, 0));
    race.state->ProcessDetection(detection("EEEE0007", 1, 1, 9, 0, 1));
    // The stray sets no flag.
    race.state->ProcessDetection(detection("XXXX9999", 1, 1, 9, 0, 2)); // stray

    QList<zpv::ProgressStep> steps;
    const zpv::Result result =
        race.state->UpdateArrivedStatus([&steps](const zpv::ProgressStep &s) { steps.append(s); });
    QVERIFY2(result.ok, qPrintable(result.error));
    // The old flags are cleared; only the two arrived pigeons, 2 and 7, are flagged.
    QCOMPARE(race.flagged("Aangekomen"), (QSet<int>{2, 7}));

    // Every element 0..n passes through the progress panel.
    const int n = int(race.state->PigeonList().size()) - 1;
    // Values run from 0 to n inclusive, so there are n + 1 steps.
    QCOMPARE(steps.size(), n + 1);
    QCOMPARE(steps.first().value, 0);
    QCOMPARE(steps.last().value, n);
    QCOMPARE(steps.last().maximum, n);
    QCOMPARE(steps.last().percent, 100);

    // An empty list clears every flag.
    QVERIFY(race.state->eraseRace().ok);
    // eraseRace on the current BASKET release empties the list, so the update clears every flag.
    QVERIFY(race.state->UpdateArrivedStatus().ok);
    QVERIFY(race.flagged("Aangekomen").isEmpty());
}

void tst_RaceState::updateArrivedStatusRollsBackOnError()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    race.state->ProcessDetection(detection("AAAA0002", 1, 1, 9, 0, 0));
    race.state->ProcessDetection(detection("EEEE0007", 1, 1, 9, 0, 1));
    // The database refuses the second pigeon's flag, after the first was written.
    QVERIFY(race.exec("CREATE TRIGGER refuse BEFORE UPDATE OF Aangekomen ON Duiven "
                      "WHEN NEW.IDDuif = 7 AND NEW.Aangekomen = 1 "
                      "BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));

    const zpv::Result result = race.state->UpdateArrivedStatus();
    // The error text of the database reaches the result.
    QVERIFY(!result.ok);
    QVERIFY(result.error.contains("refused by test"));
    // Neither the clearing nor the first flag stayed.
    QCOMPARE(race.flagged("Aangekomen"), (QSet<int>{1, 3, 5}));
    // The connection is usable afterwards (no transaction left open).
    QVERIFY(race.exec("DROP TRIGGER refuse"));
    // Run again, the update flags 2 and 7.
    QVERIFY(race.state->UpdateArrivedStatus().ok);
    QCOMPARE(race.flagged("Aangekomen"), (QSet<int>{2, 7}));
}

void tst_RaceState::processingWithoutBasketFileChangesNothing()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    zpv::ReleaseInfo release = zpv::blankRelease();
    release.PlaceName = "Noyon";
    release.BasketFile = "GONE.BIN";
    release.ArrivalFile = "GONE.AAN";
    // The release names GONE.BIN, which is not in the folder.
    QVERIFY(race.state->takeUpRelease(release).ok);
    // A screen refresh saves the lists; it must not make a basket of nothing.
    QVERIFY(race.state->saveLists().ok);
    // The save did not create the missing basket file.
    QVERIFY(!QFileInfo::exists(race.folder() + "/GONE.BIN"));
    // processPigeonList fails without its basket file and leaves the flags as they were.
    const zpv::Result result = race.state->processPigeonList();
    QVERIFY(!result.ok);
    QCOMPARE(race.flagged("Aangekomen"), (QSet<int>{1, 3, 5}));

    // With its basket file it writes the arrivals read from the files.
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    race.state->ProcessDetection(detection("BBBB0003", 1, 1, 9, 0, 0));
    QVERIFY(race.state->saveLists().ok);
    // The flags come from the saved files: only BBBB0003, pigeon 3, is flagged, and 1 and 5 lose
    // theirs.
    QVERIFY(race.state->processPigeonList().ok);
    QCOMPARE(race.flagged("Aangekomen"), (QSet<int>{3}));
}

void tst_RaceState::percentRedrawnOnlyWhenWholeValueChanges()
{
    zpv::PercentTracker tracker;
    QList<int> shown;
    // The percent is i * 100 / 300 in whole numbers, so every value 0 to 100 appears once; i = 3
    // gives 1.
    for (int i = 0; i <= 300; ++i) {
        const zpv::ProgressStep s = tracker.step(i, 300);
        if (s.percentChanged)
            shown.append(s.percent);
    }
    QList<int> expected;
    for (int p = 0; p <= 100; ++p)
        expected.append(p);
    QCOMPARE(shown, expected);

    zpv::PercentTracker small;
    shown.clear();
    // With a maximum of 3 the values are truncated, not rounded: 2 * 100 / 3 = 66.67 shows as 66.
    for (int i = 0; i <= 3; ++i) {
        const zpv::ProgressStep s = small.step(i, 3);
        if (s.percentChanged)
            shown.append(s.percent);
    }
    QCOMPARE(shown, (QList<int>{0, 33, 66, 100}));

    // An empty list shows no percentage.
    zpv::PercentTracker empty;
    // A maximum of 0 shows no percentage at all.
    QVERIFY(!empty.step(0, 0).percentChanged);
}

void tst_RaceState::takingUpAnotherReleaseLeavesBothReleasesFiles()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    // A race with arrivals, then a training flight with arrivals.
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    race.state->ProcessDetection(detection("AAAA0002", 1, 1, 9, 0, 0));
    race.state->ProcessDetection(detection("BBBB0003", 1, 2, 9, 0, 7));
    QVERIFY(race.state->saveLists().ok);
    QVERIFY(race.state->selectTraining(Made.addDays(1)).ok);
    race.state->ProcessDetection(detection("CCCC0001", 1, 1, 17, 0, 0));
    QVERIFY(race.state->saveLists().ok);
    // A snapshot of names and bytes after both saves.
    const auto files = race.folderFiles();

    // Official flights: the chooser takes up BASKET; then "All Pigeons"
    // refreshes the grids, which saves the lists.
    QVERIFY(race.state->takeUpReleaseFile("BASKET.LOS").ok);
    QCOMPARE(race.state->CurrentRelease().PlaceName, QString("BASKET"));
    // BASKET's two arrivals plus slot 0.
    QCOMPARE(race.state->ArrivalList().size(), 3);
    QVERIFY(race.state->saveLists().ok);
    // The save writes the same bytes, so no file of either release changes.
    QCOMPARE(race.folderFiles(), files);

    // And back to the training flight.
    QVERIFY(race.state->takeUpReleaseFile("training.LOS").ok);
    // The training flight's one arrival plus slot 0.
    QCOMPARE(race.state->ArrivalList().size(), 2);
    QVERIFY(race.state->saveLists().ok);
    QCOMPARE(race.folderFiles(), files);
}

void tst_RaceState::updateParametersWritesTheReleaseFile()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    // Kept to show that updateParameters writes only the release file.
    const QByteArray basket = race.bytes("BASKET.BIN");
    QSignalSpy changed(race.state.get(), &zpv::RaceState::releaseChanged);

    // The checks below read back the date, the time, the place name and X from this aggregate.
    const zpv::ReleaseParameters p{"12/05/2026", "07:15", 1, "Noyon", 3.0f, 49.5f};
    QVERIFY(race.state->updateParameters(p).ok);
    const auto los = zpv::ReadRelease(race.folder(), "BASKET.LOS");
    QCOMPARE(los.release, race.state->CurrentRelease());
    QCOMPARE(los.release.PlaceName, QString("Noyon"));
    QCOMPARE(los.release.Datum, QString("12/05/2026"));
    QCOMPARE(los.release.LosTijd, QString("07:15"));
    QCOMPARE(los.release.X, 3.0f);
    QCOMPARE(los.release.BasketFile, QString("BASKET.BIN"));
    QCOMPARE(race.bytes("BASKET.BIN"), basket);
    QCOMPARE(changed.count(), 1);
    // The label joins place, date and time with spaces.
    QCOMPARE(race.state->releaseLabel(), QString("Noyon 12/05/2026 07:15"));

    // A date or time that is none is refused, and nothing is written.
    const QByteArray losBytes = race.bytes("BASKET.LOS");
    // 31/02/2026 is no calendar date and xx:yy is no time.
    for (const auto &[date, time] : {std::pair{"31/02/2026", "07:15"}, {"12/05/2026", "xx:yy"}}) {
        zpv::ReleaseParameters bad = p;
        bad.Datum = date;
        bad.LosTijd = time;
        const zpv::Result refused = race.state->updateParameters(bad);
        QVERIFY(!refused.ok);
        // The error quotes the bad value: the date when it begins with '3', otherwise the time.
        QVERIFY2(refused.error.contains(QString::fromLatin1(date[0] == '3' ? date : time)),
                 qPrintable(refused.error));
    }
    // Refused input leaves the file bytes, the current date and the signal count as they were.
    QCOMPARE(race.bytes("BASKET.LOS"), losBytes);
    QCOMPARE(race.state->CurrentRelease().Datum, QString("12/05/2026"));
    QCOMPARE(changed.count(), 1);
}

void tst_RaceState::damagedBasketFileIsReported()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    QByteArray bin = race.bytes("BASKET.BIN");
    // Half a record is cut, so the last of the seven records is incomplete.
    bin.chop(zpv::PigeonRecordSize / 2); // the last record is cut
    QVERIFY(race.write("BASKET.BIN", bin));
    const zpv::Result result = race.state->takeUpReleaseFile("BASKET.LOS");
    // Taking up the release still succeeds, with a warning.
    QVERIFY(result.ok);
    QVERIFY(!result.warnings.isEmpty());
    // Slot 0 plus the six whole records; the cut record is dropped.
    QCOMPARE(race.state->PigeonList().size(), 7); // six whole records
}

QTEST_GUILESS_MAIN(tst_RaceState)
#include "tst_racestate.moc"
