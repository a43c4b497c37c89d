#include "racerecovery.h"

#include "datalog.h"
#include "racejournal.h"
#include "releasefiles.h"
#include "rootfolder.h"
#include "text8bit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace zpv {

namespace {

// The unit, antenna and time of a reading, into a pigeon or a stray.
template <typename Entry> void takeReading(Entry &e, const Detection &d)
{
    e.UnitNo = d.UnitNo;
    e.AntennaNo = d.AntennaNo;
    e.Hour = d.Hour;
    e.Minute = d.Minute;
    e.Second = d.Second;
    e.Hundredths = d.Hundredths;
}

// Removes what the emptying `what` removed from the lists; true when that
// changed them.
bool applyEmptying(ReleaseListSet &lists, JournalMark::Emptying what)
{
    // ResetTiming clears arrivals only, while NewTraining and EraseRace clear arrivals and strays;
    // Basketing and NotEmptied change nothing.
    const bool arrivals = what == JournalMark::ResetTiming || what == JournalMark::NewTraining ||
                          what == JournalMark::EraseRace;
    const bool strays = what == JournalMark::NewTraining || what == JournalMark::EraseRace;
    bool changed = false;
    if (arrivals) {
        // Index 0 is a placeholder and is skipped. Arrived pigeons go back to not arrived with a
        // zero time, while their unit and antenna are left as they were.
        for (qsizetype i = 1; i < lists.pigeons.size(); ++i) {
            PigeonEntry &e = lists.pigeons[i];
            if (!e.Arrived)
                continue;
            e.Arrived = false;
            e.Hour = e.Minute = e.Second = e.Hundredths = 0;
            changed = true;
        }
        if (lists.arrivals.size() > 1) {
            // Back to a list that holds only its index-0 entry.
            lists.arrivals = PigeonList{PigeonEntry{}};
            changed = true;
        }
    }
    if (strays && lists.strays.size() > 1) {
        lists.strays = StrayList{StrayEntry{}};
        changed = true;
    }
    return changed;
}

QString nativePath(const QString &folder, const QString &name)
{
    return QDir::toNativeSeparators(resolvePath(folder, name));
}

} // namespace

// ---------------------------------------------------------------- readings

void StrayIndex::rebuild(const StrayList &strays)
{
    // Each band maps to the lowest index that holds it, so a band that appears twice in the file
    // resolves to its first stray; index 0 is never mapped.
    m_index.clear();
    m_index.reserve(strays.size());
    for (int i = 1; i < strays.size(); ++i) {
        if (!m_index.contains(strays[i].ELCode))
            m_index.insert(strays[i].ELCode, i);
    }
}

Reading recordStray(ReleaseListSet &lists, StrayIndex &strayIndex, const Detection &detection)
{
    const QString code = decode1252(detection.ELCode);
    // A band already in the index is a repeat and leaves the list unchanged.
    if (const int known = strayIndex.find(code); known >= 1)
        return {Reading::RepeatStray, known};
    StrayEntry s;
    s.ELCode = code;
    takeReading(s, detection);
    lists.strays.append(s);
    // The new stray enters the index at once, so a second reading of it in the same replay is a
    // repeat.
    const int index = int(lists.strays.size()) - 1;
    strayIndex.add(code, index);
    return {Reading::NewStray, index};
}

Reading recordReading(ReleaseListSet &lists, StrayIndex &strayIndex, const Detection &detection)
{
    // FindPigeon never matches a blank band: such a reading is a stray.
    const int i = FindPigeon(lists.pigeons, decode1252(detection.ELCode));
    // A FindPigeon result below 1 means no pigeon matched, because index 0 is the placeholder, so
    // the reading becomes a stray.
    if (i < 1)
        return recordStray(lists, strayIndex, detection);
    PigeonEntry &e = lists.pigeons[i];
    // A second reading of an arrived pigeon changes nothing: the first time stands.
    if (e.Arrived)
        return {Reading::Repeat, i};
    e.Arrived = true;
    takeReading(e, detection);
    // The arrival list gets the entry after its time was set, so the entry carries this reading.
    lists.arrivals.append(e);
    return {Reading::Arrival, i};
}

// ----------------------------------------------------------------- take-up

TakenUpLists takeUpLists(const QString &releaseFolder, const ReleaseInfo &release,
                         ReleaseAccess access)
{
    const bool writes = access == ReleaseAccess::ReadWrite;
    TakenUpLists out;
    ReleaseLists files = LoadReleaseLists(releaseFolder, release);
    out.lists.pigeons = std::move(files.pigeons);
    out.lists.arrivals = std::move(files.arrivals);
    out.warnings = std::move(files.warnings);
    out.basketDamaged = files.basketDamaged;
    // marksChanged is only passed on, as basketBehind.
    out.basketBehind = files.marksChanged > 0;

    const QString strayName = strayFileName(release);
    bool straysDamaged = false;
    // A release with no stray file name has no strays read.
    if (!strayName.isEmpty()) {
        ListReadResult<StrayList> read = readStrayFile(releaseFolder, strayName);
        // An unreadable stray file adds a warning and leaves the strays as loaded; a damaged one
        // is used for what could be read and is flagged for a kept copy.
        if (read.existed && !read.status) {
            out.warnings << read.status.error;
        } else if (read.existed) {
            out.lists.strays = std::move(read.list);
            straysDamaged = read.damaged;
            if (read.damaged)
                out.warnings << QStringLiteral("%1 is damaged: it should hold %2 strays, %3 could "
                                               "be read")
                                    .arg(nativePath(releaseFolder, strayName))
                                    .arg(read.storedCount)
                                    .arg(out.lists.strays.size() - 1);
        }
    }

    // A damaged original is kept before any save can replace it.
    const QList<std::pair<QString, bool>> damage{{release.BasketFile, files.basketDamaged},
                                                 {release.ArrivalFile, files.arrivalsDamaged},
                                                 {strayName, straysDamaged}};
    // Copies are kept only with write access; a damaged file whose copy fails is still used, with
    // a warning.
    for (const auto &[name, damaged] : damage) {
        if (!damaged || !writes)
            continue;
        const ValueResult<QString> kept = keepDamagedCopy(releaseFolder, name);
        if (!kept) {
            out.warnings << kept.error;
            qCWarning(zpvData).noquote()
                << name << "is damaged and no copy could be kept:" << kept.error;
        } else {
            qCWarning(zpvData).noquote()
                << name << "is damaged; the damaged original is set aside as" << kept.value;
        }
    }

    // What the journal holds beyond the files.
    const QString journal = RaceJournal::pathFor(releaseFolder, release.BasketFile);
    // The journal is read from the last mark first; the wider read from the last barrier happens
    // only when the files fall short of that mark.
    ValueResult<JournalTail> tail = readJournalTail(journal, TailFrom::LastMark);
    if (!tail) {
        out.warnings << tail.error;
    } else if (tail.value.exists && !tail.value.marked) {
        // Written before marks existed: it may hold earlier flights, so the
        // record starts at its end as found (marked by the first take-up
        // that may write; nothing is replayed either way).
        if (writes) {
            if (const Result marked = RaceJournal::markFile(journal, JournalMark::start()); !marked)
                out.warnings << marked.error;
        }
    } else if (tail.value.from) {
        const JournalMark last = *tail.value.from;
        // The files fall short when the last mark is a saved mark with more arrivals or strays
        // than the files now yield, or when the arrival or stray file is damaged. For example,
        // with saved arrivals=12 and a file that yields 10, replaying only after that mark would
        // lose 2 arrivals, so the journal is reread from the last barrier.
        const bool filesShort =
            last.kind == JournalMark::Saved &&
            (out.lists.arrivals.size() - 1 < last.arrivals ||
             out.lists.strays.size() - 1 < last.strays || files.arrivalsDamaged || straysDamaged);
        if (filesShort) {
            ValueResult<JournalTail> fromBarrier = readJournalTail(journal, TailFrom::LastBarrier);
            // If the barrier read fails or finds no barrier, the tail read from the last mark is
            // kept.
            if (fromBarrier && fromBarrier.value.from)
                tail = std::move(fromBarrier);
        }
        const JournalTail &use = tail.value;
        const int arrivalsOfFiles = int(out.lists.arrivals.size()) - 1;
        // The emptying is applied only when replay starts at an emptied mark, and always before
        // any frame. emptiedArrivals counts what it took from the file's list: with files holding
        // 5 arrivals and a reset mark, it is 5.
        if (use.from->kind == JournalMark::Emptied &&
            applyEmptying(out.lists, use.from->emptying)) {
            out.filesBehind = true;
            out.ahead.emptiedArrivals = arrivalsOfFiles - (int(out.lists.arrivals.size()) - 1);
            // Replayed from the last mark, that is an emptying cut short by
            // a crash, completed now.
            if (!filesShort)
                out.warnings << QStringLiteral("The race journal %1 says the lists were emptied "
                                               "after the files were last saved; %2")
                                    .arg(QDir::toNativeSeparators(journal),
                                         writes ? QStringLiteral("the files now follow it.")
                                                : QStringLiteral("the lists follow it, the files "
                                                                 "were left as they are."));
        }
        StrayIndex strayIndex;
        // The index is built after the emptying, so cleared strays are not taken for repeats.
        strayIndex.rebuild(out.lists.strays);
        int replayed = 0;
        for (const RawFrame &frame : use.frames) {
            const Detection detection = detectionFromFrame(frame);
            // Line noise was journaled, never queued: the same here.
            if (!hasPlausibleTime(detection))
                continue;
            // Only frames with a plausible time count as replayed.
            ++replayed;
            const Reading reading = recordReading(out.lists, strayIndex, detection);
            // Repeated arrivals and repeated strays add nothing to the counts.
            out.ahead.arrivals += reading.kind == Reading::Arrival ? 1 : 0;
            out.ahead.strays += reading.kind == Reading::NewStray ? 1 : 0;
        }
        if (replayed > 0 || out.ahead.emptiedArrivals > 0)
            qCInfo(zpvData).noquote()
                << QStringLiteral("Recovered %1 from the race journal %2: %3 frame(s) replayed, "
                                  "%4 arrival(s) and %5 stray band(s) the files did not hold, "
                                  "%6 arrival(s) of the files removed by an emptying%7")
                       .arg(release.BasketFile, QDir::toNativeSeparators(journal))
                       .arg(replayed)
                       .arg(out.ahead.arrivals)
                       .arg(out.ahead.strays)
                       .arg(out.ahead.emptiedArrivals)
                       .arg(writes ? QString()
                                   : QStringLiteral(" (read-only, into the lists only)"));
        // Any arrival or stray beyond what the files hold sets filesBehind; the warning's wording
        // depends on whether the files may be written.
        if (out.ahead.arrivals + out.ahead.strays > 0) {
            out.filesBehind = true;
            if (writes)
                out.warnings << QStringLiteral("%1 arrival(s) and %2 stray band(s) that the files "
                                               "did not hold yet were taken from the race journal "
                                               "%3.")
                                    .arg(out.ahead.arrivals)
                                    .arg(out.ahead.strays)
                                    .arg(QDir::toNativeSeparators(journal));
            else
                out.warnings << QStringLiteral("%1 arrival(s) and %2 stray band(s) that the files "
                                               "do not hold yet were taken from the race journal "
                                               "%3 into the lists only; the files were left as "
                                               "they are.")
                                    .arg(out.ahead.arrivals)
                                    .arg(out.ahead.strays)
                                    .arg(QDir::toNativeSeparators(journal));
        }
        if (use.unreadableLines > 0)
            out.warnings << QStringLiteral("%1 line(s) of the race journal %2 are neither a frame "
                                           "nor a mark and were left out.")
                                .arg(use.unreadableLines)
                                .arg(QDir::toNativeSeparators(journal));
    }

    // While a kept copy is there, every take-up says so.
    for (const auto &[name, damaged] : damage) {
        // Skips entries with no file name, such as a release without a stray file name.
        if (name.isEmpty())
            continue;
        const QStringList copies = keptCopies(releaseFolder, name);
        if (copies.isEmpty())
            continue;
        QString text = QStringLiteral("%1 was found damaged; the damaged original is kept as %2.")
                           .arg(name, copies.join(QStringLiteral(", ")));
        // The basket file gets its own advice; arrival and stray copies get the note about the
        // rebuild.
        if (name == release.BasketFile)
            text += QStringLiteral(" Official flights will not make this race until the pigeons "
                                   "are basketed again or the kept copy is removed.");
        else
            text += QStringLiteral(" Its records were rebuilt from the race journal as far as it "
                                   "holds them; remove the kept copy once the list is checked.");
        out.warnings << text;
    }
    return out;
}

// ----------------------------------------------------------- damaged files

ValueResult<QString> keepDamagedCopy(const QString &releaseFolder, const QString &name)
{
    const QString source = resolvePath(releaseFolder, name);
    QFile original(source);
    // The whole original is read into memory so it can be compared with existing copies byte for
    // byte.
    if (!original.open(QIODevice::ReadOnly))
        return ValueResult<QString>::failure(
            QStringLiteral("The damaged file %1 could not be kept aside: %2")
                .arg(QDir::toNativeSeparators(source), original.errorString()));
    const QByteArray bytes = original.readAll();
    original.close();
    // The names tried are name.damaged, then name.damaged.2 up to name.damaged.999.
    for (int n = 1; n < 1000; ++n) {
        const QString copyName =
            name + QStringLiteral(".damaged") + (n == 1 ? QString() : QStringLiteral(".%1").arg(n));
        const QString path = resolvePath(releaseFolder, copyName);
        QFile existing(path);
        if (existing.exists()) {
            // The same damage kept before.
            if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
                return copyName;
            // A copy with other content, or one that cannot be read, moves on to the next number.
            continue;
        }
        // Whole or not at all, like every file the monitor writes.
        QSaveFile copy(path);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.commit())
            return ValueResult<QString>::failure(
                QStringLiteral("The damaged file %1 could not be kept as %2: %3")
                    .arg(QDir::toNativeSeparators(source), copyName, copy.errorString()));
        return copyName;
    }
    // All 999 names are taken by copies with other content.
    return ValueResult<QString>::failure(
        QStringLiteral("The damaged file %1 could not be kept aside: too many kept copies")
            .arg(QDir::toNativeSeparators(source)));
}

QStringList keptCopies(const QString &releaseFolder, const QString &name)
{
    if (name.isEmpty())
        return {};
    // The match ignores case, and the escaped name makes its dots literal: "BASKET.BIN.damaged.3"
    // matches, but "BASKET.BIN.damaged.old" does not.
    const QRegularExpression pattern(
        QStringLiteral("^%1\\.damaged(\\.\\d+)?$").arg(QRegularExpression::escape(name)),
        QRegularExpression::CaseInsensitiveOption);
    QStringList copies;
    // The wildcard pre-filter lists name.* sorted by name, and the pattern then keeps only the
    // kept copies.
    const QStringList entries =
        QDir(releaseFolder).entryList({name + QStringLiteral(".*")}, QDir::Files, QDir::Name);
    for (const QString &entry : entries) {
        if (pattern.match(entry).hasMatch())
            copies << entry;
    }
    return copies;
}

Result retireKeptCopies(const QString &releaseFolder, const QString &name)
{
    Result result;
    // One stamp serves every copy renamed in this call.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (const QString &copy : keptCopies(releaseFolder, name)) {
        const QString from = QDir(releaseFolder).filePath(copy);
        // The new name no longer ends in .damaged or .damaged.N, so keptCopies stops reporting the
        // copy.
        const QString to = from + QStringLiteral(".superseded-") + stamp;
        // A failed rename is collected, and the remaining copies are still tried.
        if (!QFile::rename(from, to))
            result.absorb(Result::failure(
                QStringLiteral("%1 could not be renamed to %2.")
                    .arg(QDir::toNativeSeparators(from), QFileInfo(to).fileName())));
    }
    return result;
}

} // namespace zpv
