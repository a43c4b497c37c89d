// The race result list: read from the race's rows in the database, printed
// to PDF and read back, with the fingerprints of the files it was made from.

#include "listfixture.h"
#include "listpage.h"
#include "pdfwords.h"
#include "raceresultlist.h"
#include "raceresultsheet.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

using fixture::Race;

namespace {

struct Arrival
{
    int id;
    int status;
};

// Builds one clocked entry at 09:30. `second` sets both the seconds (mod 60) and the hundredths
// (mod 100), so second 5 prints as 09:30:05.05, the time the first test expects for the first
// arrival.
zpv::PigeonEntry entry(const Arrival &a, int second)
{
    zpv::PigeonEntry e;
    e.Arrived = true;
    e.IDDuif = a.id;
    e.IDStatus = a.status;
    e.ELCode = zpv::padField(QStringLiteral("X%1").arg(a.id), zpv::ELCodeWidth);
    e.Hour = 9;
    e.Minute = 30;
    e.Second = qint16(second % 60);
    e.Hundredths = qint16(second % 100);
    return e;
}

// Starts with a default entry, as fixture::takeUpPlan's lists do, then adds the arrivals in order
// with seconds from 5 up. The i-th arrival (from 0) is stamped 09:30:(i+5).(i+5), so the third is
// 09:30:07.07.
zpv::PigeonList listOf(const QList<Arrival> &arrivals)
{
    zpv::PigeonList list{zpv::PigeonEntry{}};
    for (int i = 0; i < arrivals.size(); ++i)
        list.append(entry(arrivals[i], i + 5));
    return list;
}

// Lower-case hex of the SHA-256, the form the footer lines are compared against.
QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

class tst_RaceResultList : public QObject
{
    Q_OBJECT

private slots:
    void raceOfThreeWithAReserve();
    void hundredFiftyRowsOverThreePages();
    void sheetLookups();
    void releaseNoLongerInTheFolder();

private:
    // Makes RACE1 of `arrivals` (all basketed) and its race; returns the race key.
    int makeRace(Race &race, const QList<Arrival> &arrivals);
    pdf::Document print(Race &race, int raceId, const zpv::RaceResultSeals &seals);
    zpv::RaceResultSeals sealsOf(Race &race, int raceId);
    // Holds result.pdf; each print overwrites it, so a test reads back only its own list.
    QTemporaryDir m_out;
};

int tst_RaceResultList::makeRace(Race &race, const QList<Arrival> &arrivals)
{
    // Makes the race state only when there is none yet, so sheetLookups can call make() first and
    // then call this. A failed make or write returns 0, and every test checks for a key above 0.
    if (!race.state && !race.make().isEmpty())
        return 0;
    const zpv::ReleaseInfo release = fixture::planRelease();
    const zpv::PigeonList list = listOf(arrivals);
    // The same list is written as basket and as arrival file, so every clocked pigeon is also
    // basketed. RACE1.LOG gets one line so the footer has a journal whose SHA-256 the first test
    // checks.
    if (!zpv::WriteRelease(race.folder(), release) ||
        !race.write(release.BasketFile, zpv::encodePigeonList(list)) ||
        !race.write(release.ArrivalFile, zpv::encodePigeonList(list)) ||
        !race.write(QStringLiteral("RACE1.LOG"), "2026-05-09 09:30:05.000 FF01...\n") ||
        !race.state->takeUpRelease(release))
        return 0;
    // The race is made from the arrival file just written. A failure gives 0, the same as a setup
    // failure.
    const zpv::RaceResult made = race.state->MakeRace(release.ArrivalFile);
    return made.ok ? made.raceId : 0;
}

zpv::RaceResultSeals tst_RaceResultList::sealsOf(Race &race, int raceId)
{
    zpv::RaceResultSeals seals;
    // A fixed print time, so the header reads "Printed 09/05/2026 18:05".
    seals.printedAt = QDateTime(QDate(2026, 5, 9), QTime(18, 5));
    const auto sheet = zpv::loadRaceResultSheet(race.state->database(), raceId);
    // The seals are filled only when the race's release is still found in the folder. Otherwise
    // every field stays empty, which releaseNoLongerInTheFolder relies on.
    if (const auto release = zpv::findRaceRelease(race.folder(), sheet.value)) {
        seals.releaseFileName = zpv::releaseFileName(*release);
        // The journal is always RACE1.LOG here, not a name taken from the release.
        seals.journal = zpv::sealFile(race.path(QStringLiteral("RACE1.LOG")));
        seals.arrivals = zpv::sealFile(race.path(release->ArrivalFile));
    }
    return seals;
}

pdf::Document tst_RaceResultList::print(Race &race, int raceId, const zpv::RaceResultSeals &seals)
{
    pdf::Document failed;
    const auto sheet = zpv::loadRaceResultSheet(race.state->database(), raceId);
    // A sheet that cannot be loaded is passed on as the document's error, so the caller's QVERIFY2
    // prints the reason.
    if (!sheet) {
        failed.error = sheet.error;
        return failed;
    }
    const QString path = m_out.filePath(QStringLiteral("result.pdf"));
    {
        QPdfWriter writer(path);
        writer.setPageLayout(fixture::a4WithMargins());
        const zpv::Result printed = zpv::printRaceResult(sheet.value, seals, writer);
        if (!printed) {
            failed.error = printed.error;
            return failed;
        }
    }
    return pdf::read(path);
}

void tst_RaceResultList::raceOfThreeWithAReserve()
{
    // Club pigeons 3 (Janssens Marc), 7 (Maes, a reserve) and 1 (Janssens Marc).
    Race race;
    const int raceId = makeRace(race, {{3, 1}, {7, 2}, {1, 1}});
    QVERIFY(raceId > 0);
    const pdf::Document doc = print(race, raceId, sealsOf(race, raceId));
    QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
    QCOMPARE(doc.pages, 1);

    // Heading lines stand at 2, 9 and 15 mm; body lines start at 20 mm, 3.5 mm apart (20, 23.5,
    // 27).
    QCOMPARE(doc.lineText(1, 2), QStringLiteral("Noyon - Race result 07:15 09/05/2026"));
    QCOMPARE(doc.lineText(1, 9),
             QStringLiteral("Race %1 Participants: 3 Prize places: 1 Classified: 3 Printed "
                            "09/05/2026 18:05")
                 .arg(raceId));
    QCOMPARE(doc.lineText(1, 15),
             QStringLiteral("Pl EL Ring Band-number Fancier Time Coef. Points Res"));
    // The coefficient is place / participants × 100: 1/3 gives 33.3333, 2/3 gives 66.6667 and 3/3
    // gives 100.0000. With one prize place only place 1 also prints points.
    QCOMPARE(doc.lineText(1, 20),
             QStringLiteral("1 BBBB0003 BE 2023-103 Janssens Marc 09:30:05.05 33.3333 33.3333"));
    QCOMPARE(doc.lineText(1, 23.5),
             QStringLiteral("2 EEEE0007 BE 2023-107 Maes 09:30:06.06 66.6667 R"));
    QCOMPARE(doc.lineText(1, 27),
             QStringLiteral("3 CCCC0001 BE 2023-101 Janssens Marc 09:30:07.07 100.0000"));
    // Place numbers are right-aligned to end at 20 mm.
    for (double y : {20.0, 23.5, 27.0})
        QVERIFY(qAbs(doc.line(1, y).first().right - 20) < 0.4);
    // The reserve mark ends at 180 mm (W − 10), and the coefficient column ends at 155 mm.
    QVERIFY(qAbs(doc.find("R")->right - 180) < 0.4);
    QVERIFY(qAbs(doc.find("100.0000")->right - 155) < 0.4);

    // The footer: the files as they are, and the page.
    const QString journal = doc.lineText(1, 277 - 7);
    QVERIFY2(journal.startsWith(QStringLiteral("Journal RACE1.LOG SHA-256 ") +
                                sha256(race.bytes(QStringLiteral("RACE1.LOG")))),
             qPrintable(journal));
    QVERIFY(journal.endsWith(QStringLiteral("Page 1 of 1")));
    const QString arrivals = doc.lineText(1, 277 - 3.5);
    QVERIFY2(arrivals.startsWith(QStringLiteral("Arrivals RACE1.AAN SHA-256 ") +
                                 sha256(race.bytes(QStringLiteral("RACE1.AAN")))),
             qPrintable(arrivals));
}

void tst_RaceResultList::hundredFiftyRowsOverThreePages()
{
    // Keys beyond the club's pigeons: the rows print without names.
    QList<Arrival> arrivals;
    for (int i = 1; i <= 150; ++i)
        arrivals.append({100 + i, 1});
    Race race;
    const int raceId = makeRace(race, arrivals);
    QVERIFY(raceId > 0);
    const pdf::Document doc = print(race, raceId, sealsOf(race, raceId));
    QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
    // 71 body lines fit a page (20 + 3.5 × 70 = 265 mm), so 150 rows split into 71, 71 and 8.
    QCOMPARE(doc.pages, 3);
    const QList<int> perPage{71, 71, 8};
    int place = 0;
    for (int page = 1; page <= 3; ++page) {
        QVERIFY(doc.lineText(page, 2).startsWith(QStringLiteral("Noyon - Race result")));
        QVERIFY(doc.lineText(page, 9).contains(QStringLiteral("Participants: 150")));
        QVERIFY(doc.lineText(page, 15).startsWith(QStringLiteral("Pl EL Ring")));
        QVERIFY(doc.lineText(page, 277 - 7).endsWith(QStringLiteral("Page %1 of 3").arg(page)));
        // The lines from 19 mm down include the two footer lines, hence the + 2 below.
        const QList<double> tops = doc.lineTops(page, 19);
        // The body lines, then the two footer lines.
        QCOMPARE(tops.size(), perPage[page - 1] + 2);
        // Place numbers run on across pages: page 2 starts at 72 and page 3 at 143.
        for (int i = 0; i < perPage[page - 1]; ++i)
            QCOMPARE(doc.line(page, tops[i]).first().text, QString::number(++place));
    }
    QCOMPARE(place, 150);
    // Prize places: 38 of 150 get points (place, time, coefficient, points).
    QCOMPARE(doc.lineText(1, 20 + 3.5 * 37).split(' ').size(), 4);
    QCOMPARE(doc.lineText(1, 20 + 3.5 * 38).split(' ').size(), 3);
}

void tst_RaceResultList::sheetLookups()
{
    Race race;
    QVERIFY(race.make().isEmpty());
    // Key 0 asks for the newest race; with no race made, the load fails with the message below.
    auto none = zpv::loadRaceResultSheet(race.state->database(), 0);
    QVERIFY(!none);
    QCOMPARE(none.error, QStringLiteral("No race has been made yet."));

    const int first = makeRace(race, {{1, 1}});
    QVERIFY(first > 0);
    // A second race made from the same arrival file gets the next key, first + 1, which key 0 then
    // returns.
    QVERIFY(race.state->MakeRace(QStringLiteral("RACE1.AAN")));
    const auto newest = zpv::loadRaceResultSheet(race.state->database(), 0);
    QVERIFY2(newest, qPrintable(newest.error));
    QCOMPARE(newest.value.raceId, first + 1);
    // An explicit key still returns the older race after a newer one exists.
    const auto chosen = zpv::loadRaceResultSheet(race.state->database(), first);
    QCOMPARE(chosen.value.raceId, first);
    QCOMPARE(chosen.value.releasePoint, QStringLiteral("Noyon"));
    QCOMPARE(chosen.value.lines.size(), 1);
    const auto missing = zpv::loadRaceResultSheet(race.state->database(), 99);
    QVERIFY(!missing);
    QCOMPARE(missing.error, QStringLiteral("There is no race 99."));
}

void tst_RaceResultList::releaseNoLongerInTheFolder()
{
    Race race;
    const int raceId = makeRace(race, {{1, 1}, {2, 1}});
    QVERIFY(raceId > 0);
    // The next basketing replaced the release: nothing is left to seal.
    QVERIFY(QFile::remove(race.path(QStringLiteral("RACE1.LOS"))));
    const zpv::RaceResultSeals seals = sealsOf(race, raceId);
    QVERIFY(seals.releaseFileName.isEmpty());
    const pdf::Document doc = print(race, raceId, seals);
    QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
    QVERIFY2(doc.lineText(1, 277 - 7).contains(QStringLiteral("no release file of this race")),
             qPrintable(doc.lineText(1, 277 - 7)));
    // The two body lines plus the two footer lines.
    QCOMPARE(doc.lineTops(1, 19).size(), 2 + 2);
}

QTEST_MAIN(tst_RaceResultList)
#include "tst_raceresultlist.moc"
