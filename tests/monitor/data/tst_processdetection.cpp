// Arrival capture: one detection at a time into the race state, and the
// arrival and stray grids that follow it.

#include "gridmodels.h"
#include "racefixture.h"

#include <QSignalSpy>
#include <QtTest>

using fixture::detection;
using fixture::Made;
using fixture::Race;
using Outcome = zpv::DetectionOutcome;

class tst_ProcessDetection : public QObject
{
    Q_OBJECT

private slots:
    void firstReadingIsTheArrival();
    void placesNewestOnTop();
    void restartRebuildsTheSamePlaces();
    void strayReadTwiceIsRecordedOnce();
    void blankBandNeverClocksAPigeon_data();
    void blankBandNeverClocksAPigeon();
    void bandBytesAreWindows1252();
    void emptyReleaseMakesEveryBandAStray();
};

// Race::make returns an empty result once the fixture folder and database are ready, and that
// check is repeated at the top of every slot. Basketing all pigeons next gives the release a
// basket list, so CCCC0001 is a known band and not a stray.
void tst_ProcessDetection::firstReadingIsTheArrival()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    // The flag is cleared first, so the later QVERIFY proves that this detection set it and not
    // the basketing.
    race.state->setArrivalsChanged(false);
    // The spy counts arrivalAdded emissions and keeps their arguments, so the place the signal
    // carries can be read back.
    QSignalSpy added(race.state.get(), &zpv::RaceState::arrivalAdded);

    // The detection arguments are band, unit, antenna, hour, minute, second and hundredths, as the
    // field checks below show.
    const Outcome first = race.state->ProcessDetection(detection("CCCC0001", 1, 2, 12, 30, 45, 50));
    QCOMPARE(first.kind, Outcome::Arrival);
    QCOMPARE(first.place, 1);
    const int i = zpv::FindPigeon(race.state->PigeonList(), "CCCC0001");
    // pigeonIndex must be the band's own position in PigeonList, the same one FindPigeon reports.
    QCOMPARE(first.pigeonIndex, i);
    const zpv::PigeonEntry arrived = race.state->PigeonList()[i];
    QVERIFY(arrived.Arrived);
    QCOMPARE(arrived.UnitNo, qint16(1));
    QCOMPARE(arrived.AntennaNo, qint16(2));
    QCOMPARE(arrived.Hour, qint16(12));
    QCOMPARE(arrived.Minute, qint16(30));
    QCOMPARE(arrived.Second, qint16(45));
    QCOMPARE(arrived.Hundredths, qint16(50));
    // Index 0 of the arrival list is an unused slot, so one arrival gives size 2 and sits at index
    // 1.
    QCOMPARE(race.state->ArrivalList().size(), 2);
    QCOMPARE(race.state->ArrivalList()[1], arrived);
    QVERIFY(race.state->ArrivalsChanged());
    QCOMPARE(added.count(), 1);
    // The signal's first argument is the place, 1 for the first arrival.
    QCOMPARE(added.first().first().toInt(), 1);

    // The same band a second later on another antenna: the first time stays.
    race.state->setArrivalsChanged(false);
    // Repeat leaves the pigeon entry, the arrival list, the flag and the signal count as they
    // were, and the band is not counted as a stray either.
    const Outcome second = race.state->ProcessDetection(detection("CCCC0001", 2, 1, 12, 30, 46, 0));
    QCOMPARE(second.kind, Outcome::Repeat);
    QCOMPARE(race.state->PigeonList()[i], arrived);
    QCOMPARE(race.state->ArrivalList().size(), 2);
    QVERIFY(!race.state->ArrivalsChanged());
    QCOMPARE(added.count(), 1);
    QCOMPARE(race.state->StrayCount(), 0);
}

void tst_ProcessDetection::placesNewestOnTop()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    zpv::ArrivalGridModel grid(*race.state);
    // An empty arrival grid still has one row, the header.
    QCOMPARE(grid.gridRows(), 1);

    // The minute is 10 + k, so the readings come in this order one minute apart: BBBB0003 at
    // 09:10:05, then FFFF0008, then AAAA0002 at 09:12:05 with place 3.
    const QList<QByteArray> bands{"BBBB0003", "FFFF0008", "AAAA0002"};
    for (int k = 0; k < bands.size(); ++k) {
        const Outcome o = race.state->ProcessDetection(detection(bands[k], 1, 1, 9, 10 + k, 5));
        QCOMPARE(o.kind, Outcome::Arrival);
        QCOMPARE(o.place, k + 1);
    }
    // Three arrival rows under the header row.
    QCOMPARE(grid.gridRows(), 4);
    QCOMPARE(grid.cellText(0, 1), QString("Place"));
    // Row 1 holds the newest arrival with place 3.
    const QStringList places{grid.cellText(1, 1), grid.cellText(2, 1), grid.cellText(3, 1)};
    QCOMPARE(places, (QStringList{"3", "2", "1"}));
    // The top data row holds the last band read, the bottom row the first.
    QCOMPARE(grid.cellText(1, 2), QString("AAAA0002"));
    QCOMPARE(grid.cellText(3, 2), QString("BBBB0003"));
    // Column 5 is the reading's time as hh:mm:ss, without hundredths. Columns 3, 4, 6 and 7 come
    // from the fixture, not from the detection.
    QCOMPARE(grid.cellText(1, 5), QString("09:12:05"));
    QCOMPARE(grid.cellText(1, 4), QString("09/05/2026"));
    QCOMPARE(grid.cellText(1, 6), QString("07:30:00"));
    QCOMPARE(grid.cellText(1, 7), QString("Maes"));
    QCOMPARE(grid.cellText(3, 7), QString("Janssens Marc"));
    QCOMPARE(grid.cellText(3, 3), QString("BE 2023-103"));
    // The same text is also read through the model's index() and data().
    QCOMPARE(grid.data(grid.index(2, 3)).toString(), QString("BE 2023-103"));
}

void tst_ProcessDetection::restartRebuildsTheSamePlaces()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    // Three basketed pigeons arrive with places 1 to 3; XXXX0001 is not in the basket.
    race.state->ProcessDetection(detection("EEEE0007", 1, 1, 9, 0, 1, 10));
    race.state->ProcessDetection(detection("AAAA0002", 1, 2, 9, 0, 2, 20));
    race.state->ProcessDetection(detection("DDDD0004", 2, 1, 9, 0, 3, 30));
    race.state->ProcessDetection(detection("XXXX0001", 2, 1, 9, 0, 4, 40)); // a stray
    // The lists are written to the folder here, so the restart below can read them back.
    QVERIFY(race.state->saveLists().ok);
    // Collects every cell row by row, header included. Column 0 is skipped and columns is one past
    // the last column read.
    const auto cells = [](const zpv::GridModel &grid, int columns) {
        QStringList out;
        for (int r = 0; r < grid.gridRows(); ++r)
            for (int c = 1; c < columns; ++c)
                out << grid.cellText(r, c);
        return out;
    };
    QStringList before, straysBefore;
    {
        // These models live only in this block and are gone before race.start() runs.
        zpv::ArrivalGridModel grid(*race.state);
        zpv::StrayGridModel strays(*race.state);
        before = cells(grid, 8);
        straysBefore = cells(strays, 3);
    }
    // Header row plus one stray row, two columns each (1 and 2): 2 × 2 = 4 cells.
    QCOMPARE(straysBefore.size(), 4);

    // The monitor starts again and the release is taken up again, its
    // strays with it.
    QVERIFY2(race.start().isEmpty(), "restart");
    // The new models are built before the release is taken up, so their content must follow
    // takeUpReleaseFile.
    zpv::ArrivalGridModel grid(*race.state);
    zpv::StrayGridModel strays(*race.state);
    // BASKET.LOS is the release file that basketing wrote. Taking it up reloads the arrivals and
    // strays from the folder.
    QVERIFY(race.state->takeUpReleaseFile("BASKET.LOS").ok);
    QCOMPARE(cells(grid, 8), before);
    QCOMPARE(cells(strays, 3), straysBefore);
    QCOMPARE(race.state->StrayCount(), 1);

    // Arrived pigeons stay arrived with their times; a second reading adds nothing.
    const int a = zpv::FindPigeon(race.state->PigeonList(), "AAAA0002");
    QVERIFY(race.state->PigeonList()[a].Arrived);
    QCOMPARE(race.state->PigeonList()[a].Hundredths, qint16(20));
    QCOMPARE(race.state->ProcessDetection(detection("AAAA0002", 1, 1, 9, 5, 0)).kind,
             Outcome::Repeat);

    // Places carry on from the three stored arrivals, so CCCC0001 gets place 4.
    const Outcome next = race.state->ProcessDetection(detection("CCCC0001", 1, 1, 9, 6, 0));
    QCOMPARE(next.kind, Outcome::Arrival);
    QCOMPARE(next.place, 4);
    QCOMPARE(grid.cellText(1, 1), QString("4"));
    QCOMPARE(grid.cellText(1, 2), QString("CCCC0001"));
    // Header plus four arrivals.
    QCOMPARE(grid.gridRows(), 5);
}

void tst_ProcessDetection::strayReadTwiceIsRecordedOnce()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    zpv::StrayGridModel grid(*race.state);
    QSignalSpy added(race.state.get(), &zpv::RaceState::strayAdded);

    // XXXX9999 is not in the basket, so it becomes a new stray. Unit 2 and hundredths 99 are
    // checked again in the saved file below.
    const Outcome first = race.state->ProcessDetection(detection("XXXX9999", 2, 3, 9, 0, 2, 99));
    QCOMPARE(first.kind, Outcome::NewStray);
    // A second reading on another unit and time gives RepeatStray with the same index. The stored
    // fields stay those of the first reading.
    const Outcome second = race.state->ProcessDetection(detection("XXXX9999", 1, 1, 9, 0, 4));
    QCOMPARE(second.kind, Outcome::RepeatStray);
    QCOMPARE(second.strayIndex, first.strayIndex);

    QCOMPARE(race.state->StrayCount(), 1);
    // One stray plus the unused slot 0.
    QCOMPARE(race.state->StrayList().size(), 2);
    QCOMPARE(added.count(), 1);
    // The stray leaves the arrival list at slot 0 only and ArrivalsChanged false.
    QCOMPARE(race.state->ArrivalList().size(), 1);
    QVERIFY(!race.state->ArrivalsChanged());

    // The stray file is saved with the other lists, not per stray.
    QVERIFY(!race.exists("BASKET.VRE"));
    // hasUnsavedReadings reports the pending stray until saveLists writes it.
    QVERIFY(race.state->hasUnsavedReadings());
    QVERIFY(race.state->saveLists().ok);
    const auto file = zpv::readStrayFile(race.folder(), "BASKET.VRE");
    QVERIFY(file.status.ok);
    // storedCount counts only the records, without slot 0.
    QCOMPARE(file.storedCount, 1);
    QCOMPARE(file.list[1].ELCode, QString("XXXX9999"));
    QCOMPARE(file.list[1].UnitNo, qint16(2));
    QCOMPARE(file.list[1].Hundredths, qint16(99));

    QCOMPARE(grid.gridRows(), 2);
    QCOMPARE(grid.cellText(0, 1), QString("EL Code"));
    // Column 0 of a data row is blank.
    QCOMPARE(grid.cellText(1, 0), QString());
    QCOMPARE(grid.cellText(1, 1), QString("XXXX9999"));
    QCOMPARE(grid.cellText(1, 2), QString("09:00:02"));
}

void tst_ProcessDetection::blankBandNeverClocksAPigeon_data()
{
    // Each row is a band with no usable characters. The explicit length 8 in the third row keeps
    // the embedded NULs that a plain string literal would cut off.
    QTest::addColumn<QByteArray>("band");
    QTest::newRow("blanks") << QByteArray(8, ' ');
    QTest::newRow("NULs") << QByteArray(8, '\0');
    QTest::newRow("blanks and NULs") << QByteArray("  \0\0  \0 ", 8);
    QTest::newRow("no bytes") << QByteArray();
}

void tst_ProcessDetection::blankBandNeverClocksAPigeon()
{
    QFETCH(QByteArray, band);
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    // The training list holds the two active pigeons without a band.
    QVERIFY(race.state->selectTraining(Made).ok);
    const zpv::PigeonList before = race.state->PigeonList();
    // The list really holds a pigeon whose band is eight blanks, so a blank reading could match it
    // if it were looked up.
    QCOMPARE(before[1].ELCode, QString(8, ' '));

    // A blank, NUL, mixed or empty band still goes to the stray path and is never matched to a
    // bandless pigeon.
    const Outcome o = race.state->ProcessDetection(detection(band, 1, 1, 9, 0, 0));
    QCOMPARE(o.kind, Outcome::NewStray);
    QCOMPARE(race.state->ProcessDetection(detection(band, 1, 1, 9, 0, 1)).kind,
             Outcome::RepeatStray);
    // The whole pigeon list stays as it was: no entry is marked arrived.
    QCOMPARE(race.state->PigeonList(), before);
    QCOMPARE(race.state->ArrivalList().size(), 1);
    QCOMPARE(race.state->StrayCount(), 1);
}

void tst_ProcessDetection::bandBytesAreWindows1252()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    // The literal is split so that the escape \xC9 stops before the hex digit C. In Windows-1252
    // this byte is É, so the band matches the pigeon stored as ÉCLAIR09, IDDuif 9.
    const Outcome o = race.state->ProcessDetection(detection("\xC9"
                                                             "CLAIR09",
                                                             1, 1, 9, 0, 0));
    QCOMPARE(o.kind, Outcome::Arrival);
    QCOMPARE(race.state->PigeonList()[o.pigeonIndex].IDDuif, 9);
    // A stray keeps its bytes' characters too.
    race.state->ProcessDetection(detection("\x80"
                                           "AAAAAAA",
                                           1, 1, 9, 0, 0));
    // In Windows-1252, byte 0x80 is the euro sign, while in Latin-1 it is a control character. So
    // this checks that stray bands are decoded as Windows-1252.
    QCOMPARE(race.state->StrayList()[1].ELCode, QString("\u20ACAAAAAAA"));
}

void tst_ProcessDetection::emptyReleaseMakesEveryBandAStray()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    // No training.LOS: the blank release, no basket, no lists.
    QCOMPARE(race.state->CurrentRelease().PlaceName, QString("Geen lossingsdata aanwezig !"));
    // Only the unused slot 0.
    QCOMPARE(race.state->PigeonList().size(), 1);
    const Outcome o = race.state->ProcessDetection(detection("AAAA0002", 1, 1, 9, 0, 0));
    QCOMPARE(o.kind, Outcome::NewStray);
    QCOMPARE(race.state->PigeonList().size(), 1);
    // The blank release names no files, so saving writes nothing and the folder stays empty.
    QVERIFY(race.state->saveLists().ok);
    QVERIFY(race.folderFiles().isEmpty());
}

QTEST_GUILESS_MAIN(tst_ProcessDetection)
#include "tst_processdetection.moc"
