// Taking a release up after a crash: the race journal is the record and the
// files are checkpoints of it. What the journal holds beyond the files comes
// back; what an operator emptied never does; damaged files are kept aside.
// A read-only state takes releases up the same way and writes nothing.

#include "currentrelease.h"
#include "racefixture.h"

#include <QtTest>

using fixture::detection;
using fixture::journalAndProcess;
using fixture::Made;
using fixture::Race;

namespace {

// Short names for the bands of the fixture's basket, and two strays.
QByteArray band(const QString &letter)
{
    // Built once on first call. Band C sorts before A and B in neither code nor use; each letter
    // simply maps to one fixed code, and the six codes differ from each other.
    static const QMap<QString, QByteArray> bands{
        {"A", "AAAA0002"}, {"B", "BBBB0003"}, {"C", "CCCC0001"},
        {"E", "EEEE0007"}, {"X", "XXXX0001"}, {"Y", "YYYY0002"},
    };
    // An unknown letter gets the empty QByteArray that QMap::value returns by default, so
    // reading("Z@09:00:00") yields a detection with an empty code.
    return bands.value(letter);
}

// "A@09:00:05" (hundredths 0), unit 1 antenna 2.
zpv::Detection reading(const QString &spec)
{
    // With no '@', parts.value(1) is empty, so the time splits into a single empty part and hour,
    // minute and second all become 0.
    const QStringList parts = spec.split('@');
    const QStringList t = parts.value(1).split(':');
    // toInt reads a zero-padded field such as "09" as 9, so "B@09:00:05" becomes hour 9, minute 0,
    // second 5. An out-of-range value such as "99" is passed through unchanged.
    return detection(band(parts.value(0)), 1, 2, t.value(0).toInt(), t.value(1).toInt(),
                     t.value(2).toInt());
}

QString timeText(int h, int m, int s)
{
    // Pads each field to two digits, so (9, 0, 5) gives "09:00:05". That makes described() produce
    // text in exactly the form the specs are written in, which lets its output be compared with
    // them directly.
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

// "A@09:00:05" for each entry, from the band letters above.
template <typename List> QStringList described(const List &list)
{
    QStringList out;
    // Index 0 is skipped because every list here carries an empty placeholder entry in front, as
    // leaveCrashedRelease builds with aan{PigeonEntry{}}. The placeholder also explains why a list
    // with one real arrival has size 2.
    for (qsizetype i = 1; i < list.size(); ++i) {
        QString letter = QStringLiteral("?");
        // Codes are compared after trimming. The six codes are distinct, so at most one letter
        // matches. An entry whose code is not in the table shows as "?", and the comparison then
        // fails visibly.
        for (const QString l : {"A", "B", "C", "E", "X", "Y"}) {
            if (list[i].ELCode.trimmed() == QString::fromLatin1(band(l)))
                letter = l;
        }
        out << letter + '@' + timeText(list[i].Hour, list[i].Minute, list[i].Second);
    }
    return out;
}

// One journal line: "#start", "#saved 2 1", "#emptied reset", a reading
// such as "A@09:00:05", or anything else as it stands.
QByteArray journalLine(const QString &spec)
{
    // Every generated line carries the same fixed time. The tests here compare content and order,
    // never timestamps.
    const QDateTime when(QDate(2026, 5, 9), QTime(9, 0));
    if (spec == "#start")
        return zpv::markLine(zpv::JournalMark::start(), when).toLatin1();
    if (spec.startsWith("#saved ")) {
        // "#saved 2 1" splits into three words, and the second and third become the two counts
        // given to saved(). The round trip in journalMarks checks them as arrivals and strays.
        const QStringList n = spec.split(' ');
        return zpv::markLine(zpv::JournalMark::saved(n.value(1).toInt(), n.value(2).toInt()), when)
            .toLatin1();
    }
    if (spec.startsWith("#emptied ")) {
        const QString what = spec.section(' ', 1);
        // Any word other than reset, training or basketing falls through to EraseRace, so the
        // "erase" used elsewhere and any misspelling both become an erase mark.
        const zpv::JournalMark::Emptying kind = what == "reset"      ? zpv::JournalMark::ResetTiming
                                                : what == "training" ? zpv::JournalMark::NewTraining
                                                : what == "basketing" ? zpv::JournalMark::Basketing
                                                                      : zpv::JournalMark::EraseRace;
        return zpv::markLine(zpv::JournalMark::emptied(kind), when).toLatin1();
    }
    // A reading goes through the same frame encoding and line writer the monitor itself uses, so
    // the replay under test parses real journal lines.
    if (spec.contains('@'))
        return zpv::RaceJournal::lineFor(fixture::frameOf(reading(spec)), when).toLatin1();
    // Written unchanged, so malformed text such as "12:00:00.000 FF" reaches the journal as a line
    // that no parser accepts.
    return spec.toLatin1();
}

// The basket release of `race` as a crash left it: its arrival and stray
// files, and its journal line by line (returned as written).
QByteArray leaveCrashedRelease(const Race &race, const QStringList &fileArrivals,
                               const QStringList &fileStrays, const QStringList &journal)
{
    // Slot 0 is the empty placeholder that every list keeps in front of its real entries.
    zpv::PigeonList aan{zpv::PigeonEntry{}};
    for (const QString &spec : fileArrivals) {
        const zpv::Detection d = reading(spec);
        // The arrival copies the basket's own entry, located by its code, so every field except
        // the arrival flag and time matches the basket. Only band letters that were basketed can
        // be used as file arrivals.
        zpv::PigeonEntry e = race.state->PigeonList()[zpv::FindPigeon(
            race.state->PigeonList(), QString::fromLatin1(d.ELCode))];
        e.Arrived = true;
        e.Hour = d.Hour;
        e.Minute = d.Minute;
        e.Second = d.Second;
        aan.append(e);
    }
    // Strays are built from the code and time alone. Any letter works here, including the X and Y
    // codes that are not in the basket.
    zpv::StrayList vre{zpv::StrayEntry{}};
    for (const QString &spec : fileStrays) {
        const zpv::Detection d = reading(spec);
        zpv::StrayEntry s;
        s.ELCode = QString::fromLatin1(d.ELCode);
        s.Hour = d.Hour;
        s.Minute = d.Minute;
        s.Second = d.Second;
        vre.append(s);
    }
    QByteArray log;
    // Each line gets a newline, so the journal ends cleanly after the last entry.
    for (const QString &line : journal)
        log += journalLine(line) + '\n';
    // The || chain stops at the first failed write. An empty return tells the caller the setup
    // failed, which is why callers check isEmpty().
    if (!race.write("BASKET.AAN", zpv::encodePigeonList(aan)) ||
        !race.write("BASKET.VRE", zpv::encodeStrayList(vre)) || !race.write("BASKET.LOG", log))
        return {};
    // The exact bytes are returned so a test can later require that the journal after take-up
    // still starts with them, meaning take-up only appends.
    return log;
}

} // namespace

class tst_Recovery : public QObject
{
    Q_OBJECT

private slots:
    void journalMarks();
    void replayAtTakeUp_data();
    void replayAtTakeUp();
    void emptiedListsStayEmptyAfterRestart_data();
    void emptiedListsStayEmptyAfterRestart();
    void damagedBasketIsKeptAndNoRaceIsMade();
    void damagedTrainingReleaseIsReplaced();
    void missingReleaseFileIsWrittenAgain();
    // Reuses the replay table so the read-only take-up is held to exactly the lists a writing
    // take-up produces.
    void readOnlyTakeUpWritesNothing_data() { replayAtTakeUp_data(); }
    void readOnlyTakeUpWritesNothing();
    void readOnlyStateRefusesEveryWrite();
};

void tst_Recovery::journalMarks()
{
    // Every mark reads back as what was written; a comment is no mark.
    const QDateTime when(QDate(2026, 5, 9), QTime(14, 3, 7, 42));
    // Covers the start mark, a save mark, and one emptying mark of each of the four kinds.
    for (const zpv::JournalMark &mark : {zpv::JournalMark::start(), zpv::JournalMark::saved(12, 3),
                                         zpv::JournalMark::emptied(zpv::JournalMark::ResetTiming),
                                         zpv::JournalMark::emptied(zpv::JournalMark::NewTraining),
                                         zpv::JournalMark::emptied(zpv::JournalMark::Basketing),
                                         zpv::JournalMark::emptied(zpv::JournalMark::EraseRace)}) {
        const QString line = zpv::markLine(mark, when);
        // The 42 milliseconds must print as three digits, ".042". Every mark line starts with "#
        // ".
        QVERIFY2(line.startsWith("# ") && line.contains("2026-05-09 14:03:07.042"),
                 qPrintable(line));
        const std::optional<zpv::JournalMark> back = zpv::parseMarkLine(line);
        QVERIFY2(back, qPrintable(line));
        QCOMPARE(back->kind, mark.kind);
        QCOMPARE(back->emptying, mark.emptying);
        QCOMPARE(back->arrivals, mark.arrivals);
        QCOMPARE(back->strays, mark.strays);
    }
    // A line that starts "# " but is not a mark yields nullopt rather than a mark.
    QVERIFY(!zpv::parseMarkLine(u"# two frames and some noise"));

    // A new journal starts with a mark; a line cut short by a crash gets its
    // end before the next line, so that line stands on its own.
    QTemporaryDir dir;
    const QString path = dir.filePath("RACE.LOG");
    {
        // The inner scope closes the journal before the file is appended to directly.
        zpv::RaceJournal journal;
        QVERIFY(journal.open(path).ok);
        QVERIFY(journal.append(fixture::frameOf(reading("A@09:00:01"))));
        QVERIFY(journal.sync());
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    // No newline follows, so this imitates a line cut off by a crash.
    file.write("2026-05-09 09:00:02.000 FF 01 02 09");
    file.close();
    {
        zpv::RaceJournal journal;
        QVERIFY(journal.open(path).ok);
        // Reopening must end the cut line before appending. Otherwise the B frame would be glued
        // onto the cut line and lost.
        QVERIFY(journal.append(fixture::frameOf(reading("B@09:00:03"))));
    }
    const zpv::ValueResult<zpv::JournalTail> tail =
        zpv::readJournalTail(path, zpv::TailFrom::LastMark);
    QVERIFY(tail.ok);
    QVERIFY(tail.value.marked);
    QCOMPARE(tail.value.from->kind, zpv::JournalMark::Start);
    // The two frames are A and B. The cut line counts as the single unreadable line, not as a
    // frame.
    QCOMPARE(tail.value.frames.size(), 2);
    QCOMPARE(zpv::detectionFromFrame(tail.value.frames[1]), reading("B@09:00:03"));
    QCOMPARE(tail.value.unreadableLines, 1);
}

void tst_Recovery::replayAtTakeUp_data()
{
    QTest::addColumn<QStringList>("fileArrivals"); // BASKET.AAN, in order
    QTest::addColumn<QStringList>("fileStrays");   // BASKET.VRE
    QTest::addColumn<QStringList>("journal");      // BASKET.LOG, line by line
    QTest::addColumn<QStringList>("arrivals");     // after the take-up
    QTest::addColumn<QStringList>("strays");
    // Besides the lists, true also means the take-up appended a "# saved" mark and warned about
    // the race journal.
    QTest::addColumn<bool>("recovered"); // the take-up saved the lists and marked the journal

    // The save mark counted 1 arrival and 0 strays, which matches the files. Only B and X after it
    // are new. The later A, B and X are repeat readings and are dropped.
    QTest::newRow("frames after the last save come back, first readings only")
        << QStringList{"A@09:00:00"} << QStringList{}
        << QStringList{"#start",     "A@09:00:00", "#saved 1 0", "B@09:00:05",
                       "X@09:00:06", "A@09:00:07", "B@09:00:08", "X@09:00:09"}
        << QStringList{"A@09:00:00", "B@09:00:05"} << QStringList{"X@09:00:06"} << true;
    // The counts in the last save mark equal what the files hold, so nothing is replayed and no
    // save mark is added.
    QTest::newRow("files up to date")
        << QStringList{"A@09:00:00"} << QStringList{"X@09:00:01"}
        << QStringList{"#start", "A@09:00:00", "X@09:00:01", "#saved 1 1"}
        << QStringList{"A@09:00:00"} << QStringList{"X@09:00:01"} << false;
    // Without a start mark the journal is not used, even though its readings are missing from the
    // empty files.
    QTest::newRow("a journal from before marks is never replayed")
        << QStringList{} << QStringList{} << QStringList{"A@09:00:00", "B@09:00:01"}
        << QStringList{} << QStringList{} << false;
    // A is dropped because it comes before the reset mark. Only B, read after the reset, returns.
    QTest::newRow("an emptying is never crossed")
        << QStringList{} << QStringList{}
        << QStringList{"#start", "A@09:00:00", "#emptied reset", "B@09:00:05"}
        << QStringList{"B@09:00:05"} << QStringList{} << true;
    // The reset mark follows the last save, but the files still hold A and B. Take-up finishes the
    // reset: arrivals go and the stray X stays.
    QTest::newRow("a Reset Timing cut short is completed")
        << QStringList{"A@09:00:00", "B@09:00:01"} << QStringList{"X@09:00:02"}
        << QStringList{"#start",     "A@09:00:00", "B@09:00:01",
                       "X@09:00:02", "#saved 2 1", "#emptied reset"}
        << QStringList{} << QStringList{"X@09:00:02"} << true;
    // The training mark empties both lists. Y, read afterwards, is not in the basket, so it
    // returns as a stray.
    QTest::newRow("a new training flight cut short empties the strays too")
        << QStringList{"A@09:00:00"} << QStringList{"X@09:00:01"}
        << QStringList{"#start",     "A@09:00:00",        "X@09:00:01",
                       "#saved 1 1", "#emptied training", "Y@09:10:00"}
        << QStringList{} << QStringList{"Y@09:10:00"} << true;
    // C is dropped because it comes before the basketing mark. A, still in the file, stays, and B
    // after the mark is added to it.
    QTest::newRow("basketing keeps the arrivals left in the folder")
        << QStringList{"A@08:00:00"} << QStringList{}
        << QStringList{"#start", "C@07:00:00", "#emptied basketing", "B@09:00:00"}
        << QStringList{"A@08:00:00", "B@09:00:00"} << QStringList{} << true;
    // The files hold one arrival while the last save counted two arrivals and one stray. The save
    // cannot be trusted as a base, so replay restarts at the reset: A, X, B and E, without C.
    QTest::newRow("files short of the last save: replayed from the last emptying")
        << QStringList{"A@09:00:00"} << QStringList{}
        << QStringList{"#start",     "C@08:00:00", "#emptied reset", "A@09:00:00",
                       "X@09:00:01", "B@09:00:02", "#saved 2 1",     "E@09:00:03"}
        << QStringList{"A@09:00:00", "B@09:00:02", "E@09:00:03"} << QStringList{"X@09:00:01"}
        << true;
    // The reading with hour 99 and the raw text line are both skipped. Only B survives.
    QTest::newRow("line noise and unreadable lines are left out")
        << QStringList{} << QStringList{}
        << QStringList{"#start", "A@99:00:00", "12:00:00.000 FF", "B@09:00:01"}
        << QStringList{"B@09:00:01"} << QStringList{} << true;
}

void tst_Recovery::replayAtTakeUp()
{
    QFETCH(QStringList, fileArrivals);
    QFETCH(QStringList, fileStrays);
    QFETCH(QStringList, journal);
    QFETCH(QStringList, arrivals);
    QFETCH(QStringList, strays);
    QFETCH(bool, recovered);

    Race race;
    // make() and start() return an empty string on success and an error text otherwise.
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    // The crashed files overwrite what basketing wrote.
    const QByteArray log = leaveCrashedRelease(race, fileArrivals, fileStrays, journal);
    QVERIFY(!log.isEmpty());

    // The monitor starts again and takes the release up.
    QVERIFY2(race.start().isEmpty(), "restart");
    const zpv::Result taken = race.state->takeUpReleaseFile("BASKET.LOS");
    QVERIFY2(taken.ok, qPrintable(taken.error));
    QCOMPARE(described(race.state->ArrivalList()), arrivals);
    QCOMPARE(described(race.state->StrayList()), strays);
    // Every pigeon of the basket is marked exactly when it has an arrival.
    int marked = 0;
    for (qsizetype i = 1; i < race.state->PigeonList().size(); ++i)
        marked += race.state->PigeonList()[i].Arrived ? 1 : 0;
    // One Arrived flag per listed arrival, so a replay that sets flags twice or misses one fails
    // here.
    QCOMPARE(marked, int(arrivals.size()));

    // What was recovered is in the files, and the journal says they hold it.
    const QByteArray after = race.bytes("BASKET.LOG");
    // Take-up may only append to the journal. Anything it wrote must come after the original
    // bytes.
    QVERIFY(after.startsWith(log));
    const QByteArray added = after.mid(log.size());
    if (recovered) {
        QVERIFY2(added.startsWith("# saved "), added.constData());
        QVERIFY(taken.warnings.join('\n').contains("race journal"));
    } else {
        // Without a recovery, the only thing that may be added is a fresh start mark.
        QVERIFY2(added.isEmpty() || added.startsWith("# start "), added.constData());
    }
    QCOMPARE(described(zpv::readPigeonFile(race.folder(), "BASKET.AAN").list), arrivals);
    QCOMPARE(described(zpv::readStrayFile(race.folder(), "BASKET.VRE").list), strays);
    // The saved basket, with its Arrived flags, must equal the one in memory.
    const zpv::PigeonList basket = zpv::readPigeonFile(race.folder(), "BASKET.BIN").list;
    QCOMPARE(basket, race.state->PigeonList());

    // A second take-up finds nothing more to replay and changes nothing.
    const auto files = race.folderFiles();
    QVERIFY(race.state->takeUpReleaseFile("BASKET.LOS").ok);
    QCOMPARE(race.folderFiles(), files);
    QCOMPARE(described(race.state->ArrivalList()), arrivals);
}

void tst_Recovery::emptiedListsStayEmptyAfterRestart_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("straysAfter"); // Reset Timing keeps the strays
    // After Reset Timing both strays, X and Y, remain. The other two operations empty the strays
    // as well.
    QTest::newRow("Reset Timing") << "reset" << 2;
    QTest::newRow("new training flight") << "training" << 0;
    QTest::newRow("Erase race") << "erase" << 0;
}

void tst_Recovery::emptiedListsStayEmptyAfterRestart()
{
    QFETCH(QString, operation);
    QFETCH(int, straysAfter);

    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->selectTraining(Made).ok);
    // A burst saved, then readings journaled that no save reached yet.
    journalAndProcess(*race.state, reading("A@09:00:00"));
    journalAndProcess(*race.state, reading("X@09:00:01"));
    // A and X are saved. B and Y exist only in the journal when the list is emptied.
    QVERIFY(race.state->saveLists().ok);
    journalAndProcess(*race.state, reading("B@09:00:02"));
    journalAndProcess(*race.state, reading("Y@09:00:03"));
    // The placeholder plus A and B make 3.
    QCOMPARE(race.state->ArrivalList().size(), 3);

    zpv::Result result;
    if (operation == "reset")
        result = race.state->resetTiming();
    else if (operation == "training")
        result = race.state->selectTraining(Made.addSecs(3600));
    else
        result = race.state->eraseRace();
    QVERIFY2(result.ok, qPrintable(result.error));
    // Only the placeholder remains.
    QCOMPARE(race.state->ArrivalList().size(), 1);

    // Restarted on the training release, nothing of the old flight returns.
    QVERIFY2(race.start().isEmpty(), "restart");
    // The emptying mark stops replay, so B and Y, journaled before it, do not come back.
    QVERIFY(race.state->takeUpReleaseFile("training.LOS").ok);
    QCOMPARE(race.state->ArrivalList().size(), 1);
    for (qsizetype i = 1; i < race.state->PigeonList().size(); ++i)
        QVERIFY(!race.state->PigeonList()[i].Arrived);
    QCOMPARE(race.state->StrayCount(), straysAfter);
    QVERIFY(described(zpv::readPigeonFile(race.folder(), "training.AAN").list).isEmpty());
    // The journal still holds every reading.
    const QByteArray journal = race.bytes("training.LOG");
    // Each hex-spaced byte string must still appear in the journal text. Emptying a list never
    // removes or rewrites journal lines.
    for (const char *code : {"41 41 41 41 30 30 30 32", "42 42 42 42 30 30 30 33"})
        QVERIFY(journal.contains(code));
}

void tst_Recovery::damagedBasketIsKeptAndNoRaceIsMade()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    journalAndProcess(*race.state, reading("A@09:00:00"));
    QVERIFY(race.state->saveLists().ok);
    // The placeholder is not a participant.
    const int participants = int(race.state->PigeonList().size()) - 1;
    // At least three records are needed for the cut to land inside the third one.
    QVERIFY(participants >= 3);

    // The basket file cut in its third record.
    QByteArray cut = race.bytes("BASKET.BIN");
    cut.truncate(4 + 2 * zpv::PigeonRecordSize + 50);
    QVERIFY(race.write("BASKET.BIN", cut));
    QVERIFY2(race.start().isEmpty(), "restart");
    zpv::Result taken = race.state->takeUpReleaseFile("BASKET.LOS");
    QVERIFY(taken.ok);
    // Two whole records plus the placeholder give 3. The partial third record is dropped.
    QCOMPARE(race.state->PigeonList().size(), 3);
    // The damaged file is kept aside byte for byte.
    QCOMPARE(race.bytes("BASKET.BIN.damaged"), cut);
    QVERIFY2(taken.warnings.join('\n').contains("BASKET.BIN.damaged"),
             qPrintable(taken.warnings.join('\n')));

    // A save replaces the file with the whole records; the kept copy stays,
    // every take-up still says so, and no race is made of it.
    QVERIFY(race.state->saveLists().ok);
    // The rewritten file stores just the two whole records.
    QCOMPARE(zpv::readPigeonFile(race.folder(), "BASKET.BIN").storedCount, 2);
    QVERIFY2(race.start().isEmpty(), "restart");
    taken = race.state->takeUpReleaseFile("BASKET.LOS");
    QVERIFY(taken.warnings.join('\n').contains("BASKET.BIN.damaged"));
    // The damaged copy still exists, so making a race is refused with an error that names it.
    const zpv::RaceResult refused = race.state->MakeRace("BASKET.AAN");
    QVERIFY(!refused.ok);
    QVERIFY2(refused.error.contains("BASKET.BIN.damaged") &&
                 refused.error.contains("No race was made"),
             qPrintable(refused.error));
    QSqlQuery query(race.state->database());
    QVERIFY(query.exec("SELECT COUNT(*) FROM Wedstrijd") && query.next());
    // The refusal leaves no row in the Wedstrijd table.
    QCOMPARE(query.value(0).toInt(), 0);

    // Basketing again lifts it; the copy stays on disk under another name.
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    // The damaged copy is renamed with a "superseded-" suffix rather than deleted. Its old name is
    // gone, so it no longer blocks making a race.
    QVERIFY(!race.exists("BASKET.BIN.damaged"));
    bool superseded = false;
    for (const QString &name : race.folderFiles().keys())
        superseded |= name.startsWith("BASKET.BIN.damaged.superseded-");
    QVERIFY(superseded);
    const zpv::RaceResult made = race.state->MakeRace("BASKET.AAN");
    QVERIFY2(made.ok, qPrintable(made.error));
    // The new basket holds every pigeon again, and the count is checked against the full set of
    // participants.
    QCOMPARE(made.participants, participants);
}

void tst_Recovery::damagedTrainingReleaseIsReplaced()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->selectTraining(Made).ok);
    QByteArray cut = race.bytes("training.LOS");
    // Dropping the last 5 bytes makes the training release unreadable.
    cut.chop(5);
    QVERIFY(race.write("training.LOS", cut));

    // Taking up training a day later replaces the damaged file, after keeping the cut bytes aside.
    const zpv::Result taken = race.state->takeUpTraining(Made.addDays(1));
    QVERIFY2(taken.ok, qPrintable(taken.error));
    QCOMPARE(race.bytes("training.LOS.damaged"), cut);
    QCOMPARE(race.state->CurrentRelease().PlaceName, QString("TRAINING"));
    // The file written in its place reads back as the release now in memory.
    QCOMPARE(zpv::ReadRelease(race.folder(), "training.LOS").release, race.state->CurrentRelease());
    QVERIFY(taken.warnings.join('\n').contains("training.LOS.damaged"));
}

void tst_Recovery::missingReleaseFileIsWrittenAgain()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    const QByteArray release = race.bytes("BASKET.LOS");
    // The release file is gone while the basket and journal remain.
    QVERIFY(QFile::remove(race.path("BASKET.LOS")));
    journalAndProcess(*race.state, reading("A@09:00:00"));
    QVERIFY(race.state->saveReadings().ok);
    // Saving readings writes the release file again with exactly its former bytes.
    QCOMPARE(race.bytes("BASKET.LOS"), release);
}

void tst_Recovery::readOnlyTakeUpWritesNothing()
{
    QFETCH(QStringList, fileArrivals);
    QFETCH(QStringList, fileStrays);
    QFETCH(QStringList, journal);
    QFETCH(QStringList, arrivals);
    QFETCH(QStringList, strays);
    QFETCH(bool, recovered);

    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    const zpv::PigeonList basket = race.state->PigeonList();
    QVERIFY(!leaveCrashedRelease(race, fileArrivals, fileStrays, journal).isEmpty());
    // The monitor was on the training flight when it stopped.
    QVERIFY(race.state->selectTraining(Made).ok);
    const QMap<QString, QByteArray> files = race.folderFiles();
    QCOMPARE(zpv::rememberedReleaseFile(), QString("training.LOS"));

    // Started read-only, then the basket release taken up: the lists are
    // those of a take-up that writes, and not a byte of the folder changed.
    QVERIFY2(race.start(zpv::ReleaseAccess::ReadOnly).isEmpty(), "read-only start");
    const zpv::Result taken = race.state->takeUpReleaseFile("BASKET.LOS");
    QVERIFY2(taken.ok, qPrintable(taken.error));
    QCOMPARE(described(race.state->ArrivalList()), arrivals);
    QCOMPARE(described(race.state->StrayList()), strays);
    // Readings recovered in read-only mode stay unsaved in memory. Where nothing was recovered,
    // nothing is unsaved.
    QCOMPARE(race.state->hasUnsavedReadings(), recovered);
    // What a race made from the files would miss.
    QCOMPARE(race.state->journalAhead().arrivalsDiffer(), arrivals != fileArrivals);
    if (recovered)
        QVERIFY(taken.warnings.join('\n').contains("race journal"));
    QCOMPARE(race.folderFiles(), files);
    // The remembered release still points at training, even after the basket release was taken up.
    QCOMPARE(zpv::rememberedReleaseFile(), QString("training.LOS"));
    // Nothing gets written later either.
    QVERIFY(!race.state->saveLists().ok);
    QCOMPARE(race.folderFiles(), files);
}

void tst_Recovery::readOnlyStateRefusesEveryWrite()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    journalAndProcess(*race.state, reading("A@09:00:00"));
    journalAndProcess(*race.state, reading("X@09:00:01"));
    // A and X are saved to the files. B and Y follow only in the journal.
    QVERIFY(race.state->saveLists().ok);
    // Journaled, never saved; then the stray file cut in its only record.
    journalAndProcess(*race.state, reading("B@09:00:02"));
    journalAndProcess(*race.state, reading("Y@09:00:03"));
    QVERIFY(race.state->selectTraining(Made).ok);
    QByteArray cut = race.bytes("BASKET.VRE");
    // Cutting 10 bytes damages the stray file's only record.
    cut.chop(10);
    QVERIFY(race.write("BASKET.VRE", cut));
    const QMap<QString, QByteArray> files = race.folderFiles();
    // This records which pigeons carry the Inkorven flag, so the check at the end can show that
    // the refused operations changed none of them.
    const QSet<int> basketed = race.flagged("Inkorven");

    QVERIFY2(race.start(zpv::ReleaseAccess::ReadOnly).isEmpty(), "read-only start");
    QVERIFY(race.state->isReadOnly());
    const zpv::Result taken = race.state->takeUpReleaseFile("BASKET.LOS");
    QVERIFY2(taken.ok, qPrintable(taken.error));
    // Damage and recovery are said; the lists hold what the journal holds.
    const QString said = taken.warnings.join('\n');
    QVERIFY2(said.contains("BASKET.VRE is damaged") && said.contains("race journal"),
             qPrintable(said));
    // With the stray file damaged, both strays come from the journal.
    QCOMPARE(described(race.state->ArrivalList()), (QStringList{"A@09:00:00", "B@09:00:02"}));
    QCOMPARE(described(race.state->StrayList()), (QStringList{"X@09:00:01", "Y@09:00:03"}));
    // One arrival (B) and two strays (X, which the damaged file lost, and Y) are held beyond the
    // files.
    QCOMPARE(race.state->journalAhead().arrivals, 1);
    QCOMPARE(race.state->journalAhead().strays, 2);

    // Every operation that would write a file of the release is refused
    // and changes nothing, in memory or on disk.
    const zpv::ReleaseParameters parameters{"10/05/2026", "08:00", 1, "Noyon", 3.0f, 49.5f};
    // Each write path is a named closure returning its success, so one loop can call every one and
    // check after each.
    const QList<std::pair<const char *, std::function<bool()>>> writes{
        {"saveLists", [&] { return race.state->saveLists().ok; }},
        {"saveReadings", [&] { return race.state->saveReadings().ok; }},
        {"resetTiming", [&] { return race.state->resetTiming().ok; }},
        {"updateParameters", [&] { return race.state->updateParameters(parameters).ok; }},
        {"LoadActivePigeons", [&] { return race.state->LoadActivePigeons(Made).ok; }},
        {"basket", [&] { return race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok; }},
        {"eraseRace", [&] { return race.state->eraseRace().ok; }},
        {"selectTraining", [&] { return race.state->selectTraining(Made).ok; }},
        {"openJournal", [&] { return race.state->openJournal().ok; }},
        {"journalFrame",
         [&] { return race.state->journalFrame(fixture::frameOf(reading("E@09:00:04"))); }},
    };
    // After each refusal, the basket release is still current, the placeholder plus A and B
    // remain, and no file byte has changed.
    for (const auto &[name, write] : writes) {
        QVERIFY2(!write(), name);
        QCOMPARE(race.state->CurrentRelease().BasketFile, QString("BASKET.BIN"));
        QCOMPARE(race.state->ArrivalList().size(), 3);
        QCOMPARE(race.folderFiles(), files);
    }
    QVERIFY(race.state->saveLists().error.contains("read-only"));
    QCOMPARE(race.flagged("Inkorven"), basketed);
    // Taking up another release writes nothing either.
    QVERIFY(race.state->takeUpTraining(Made).ok);
    QCOMPARE(race.folderFiles(), files);
    QCOMPARE(zpv::rememberedReleaseFile(), QString("training.LOS"));
}

// Runs the tests with a non-GUI Qt application object.
QTEST_GUILESS_MAIN(tst_Recovery)
#include "tst_recovery.moc"
