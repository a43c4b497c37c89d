#include "racestate.h"

#include "clubqueries.h"
#include "currentrelease.h"
#include "datalog.h"
#include "general.h"
#include "lossquestions.h"
#include "releasefiles.h"
#include "releaseinput.h"
#include "rootfolder.h"
#include "teststop.h"
#include "text8bit.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace zpv {

namespace {

// Unlike Result::absorb() every error is kept, one per line: the steps of a
// save or an erase go on after one fails, and each fault is worth showing.
void joinInto(Result &into, const Result &from)
{
    if (!from.ok) {
        into.ok = false;
        into.error =
            into.error.isEmpty() ? from.error : into.error + QLatin1Char('\n') + from.error;
    }
    into.warnings += from.warnings;
}

const QString TrainingBasket = QStringLiteral("training.BIN");
const QString RaceBasket = QStringLiteral("BASKET.BIN");

const QStringList &EraseRaceFiles = eraseRaceFileNames();

// A save that failed stays in the diagnostic log after the status label
// that showed it has moved on.
void logSaveFailure(const ReleaseInfo &release, const Result &saved)
{
    if (!saved)
        qCWarning(zpvData).noquote()
            << QStringLiteral("Saving the lists of %1 %2 (%3) failed: %4")
                   .arg(release.PlaceName, release.Datum, release.BasketFile, saved.error);
}

} // namespace

// ------------------------------------------------------------------ counts

GridCounts computeGridCounts(const PigeonList &pigeons, const AntennaTable &antennas)
{
    GridCounts c;
    c.PigeonCount = int(pigeons.size()) - 1;
    for (int i = 0; i < pigeons.size(); ++i) {
        const PigeonEntry &e = pigeons[i];
        if (i >= 1 && e.Arrived)
            ++c.ArrivedCount;
        if (e.IDDuif == 0 || !e.Arrived)
            continue;
        for (int a = 0; a < AntennaTableSize; ++a) {
            if (antennas[a].UnitNo == e.UnitNo && antennas[a].AntennaNo == e.AntennaNo) {
                ++c.AntennaCounts[a];
                break;
            }
        }
    }
    return c;
}

// --------------------------------------------------------------- RaceState

RaceState::RaceState(StartupData data, ReleaseAccess access, QObject *parent)
    : QObject(parent), m_access(access), m_rootPath(std::move(data.rootPath)), m_db(data.db),
      m_release(std::move(data.currentRelease)), m_statuses(std::move(data.statusList)),
      m_antennas(data.antennaTable), m_decimalSeparator(data.decimalSeparator)
{
    // The lists belong to the current release from the start, with what its
    // journal holds beyond its files.
    const Result taken = takeUpRelease(m_release);
    m_startupWarnings = data.warnings + taken.warnings;
    if (!taken)
        m_startupWarnings << taken.error;
}

RaceState::~RaceState() = default;

QString RaceState::releaseFolder() const
{
    return zpv::releaseFolder(m_rootPath);
}

Result RaceState::refusedReadOnly() const
{
    return Result::failure(QStringLiteral("The release %1 %2 was taken up read-only, so "
                                          "nothing was written.")
                               .arg(m_release.PlaceName, m_release.Datum));
}

QString RaceState::journalError() const
{
    return isReadOnly() ? refusedReadOnly().error : m_journal.errorString();
}

bool RaceState::takeArrivalsChanged()
{
    const bool changed = m_arrivalsChanged;
    m_arrivalsChanged = false;
    return changed;
}

GridCounts RaceState::gridCounts() const
{
    return computeGridCounts(m_lists.pigeons, m_antennas);
}

int RaceState::arrivedCount() const
{
    return m_arrivedCount;
}

QString RaceState::releaseLabel() const
{
    return m_release.PlaceName + QLatin1Char(' ') + m_release.Datum + QLatin1Char(' ') +
           m_release.LosTijd;
}

void RaceState::replaceLists(ReleaseListSet lists)
{
    if (lists.pigeons.isEmpty())
        lists.pigeons.append(PigeonEntry{});
    if (lists.arrivals.isEmpty())
        lists.arrivals.append(PigeonEntry{});
    if (lists.strays.isEmpty())
        lists.strays.append(StrayEntry{});
    emit listsAboutToBeReplaced();
    m_lists = std::move(lists);
    m_strayIndex.rebuild(m_lists.strays);
    m_arrivedCount = 0;
    for (qsizetype i = 1; i < m_lists.pigeons.size(); ++i)
        m_arrivedCount += m_lists.pigeons[i].Arrived ? 1 : 0;
    emit listsReplaced();
}

void RaceState::setRelease(const ReleaseInfo &release)
{
    if (RaceJournal::pathFor(releaseFolder(), release.BasketFile) != m_journal.path() ||
        !m_journal.isOpen()) {
        // The journal follows the release.
        m_journal.close();
        m_framesSinceMark = m_framesUnsynced = m_framesAwaiting = 0;
    }
    m_release = release;
    m_filesErased = false;
    m_journalAhead = {};
    // A restart takes this release up again instead of the training flight.
    if (!isReadOnly())
        rememberReleaseFile(releaseFileName(release));
    emit releaseChanged();
}

// ---------------------------------------------------------------- releases

Result RaceState::takeUpRelease(const ReleaseInfo &release)
{
    TakenUpLists taken = takeUpLists(releaseFolder(), release, m_access);
    setRelease(release);
    replaceLists(std::move(taken.lists));
    m_listsDirty = m_straysDirty = taken.filesBehind;
    m_journalAhead = taken.ahead;
    Result result;
    result.warnings = taken.warnings;
    // Read-only, what was recovered stays in the lists and the files as they are.
    if (isReadOnly())
        return result;
    if (taken.filesBehind) {
        // What was recovered is saved once, and the journal says so.
        joinInto(result, saveLists());
        if (result)
            joinInto(result, markSaved());
    } else if (taken.basketBehind) {
        // The basket file follows the arrival file.
        const Result saved = SavePigeonList(releaseFolder(), m_release.BasketFile, m_lists.pigeons);
        logSaveFailure(m_release, saved);
        joinInto(result, saved);
    }
    return result;
}

Result RaceState::takeUpReleaseFile(const QString &fileName)
{
    const ReleaseReadResult read = ReadRelease(releaseFolder(), fileName);
    if (!read.status)
        return Result::failure(read.status.error);
    return takeUpRelease(read.release);
}

Result RaceState::reloadReleaseLists()
{
    return takeUpRelease(m_release);
}

Result RaceState::takeUpTraining(const QDateTime &now)
{
    const QString folder = releaseFolder();
    const QString name = QStringLiteral("training.LOS");
    const ReleaseReadResult read = ReadRelease(folder, name);
    if (read.status)
        return takeUpRelease(read.release);
    if (isReadOnly())
        return Result::failure(read.status.error + QLatin1Char('\n') + refusedReadOnly().error);
    // A damaged training release would only be replaced by the training
    // flight: it is kept aside and a new one stands in its place.
    const ValueResult<QString> kept = keepDamagedCopy(folder, name);
    if (!kept)
        return Result::failure(read.status.error + QLatin1Char('\n') + kept.error);
    const ReleaseInfo fresh = makeTrainingRelease(blankRelease(), now);
    if (const Result written = WriteRelease(folder, fresh); !written) {
        logSaveFailure(fresh, written);
        return Result::failure(read.status.error + QLatin1Char('\n') + written.error);
    }
    Result result = takeUpRelease(fresh);
    result.warnings.prepend(QStringLiteral("%1\nIt was kept as %2 and a new training release was "
                                           "written in its place.")
                                .arg(read.status.error, kept.value));
    return result;
}

Result RaceState::selectTraining(const QDateTime &now)
{
    if (isReadOnly())
        return refusedReadOnly();
    // The active pigeons are read first, so a database error changes nothing.
    ValueResult<zpv::PigeonList> active =
        queryActivePigeons(m_db, zpv::PigeonList{PigeonEntry{}}, now);
    if (!active)
        return active;
    SortPigeonList(active.value);

    const QString folder = releaseFolder();
    // The chooser's Training takes up training.LOS; its SpareText is kept.
    // A damaged one is kept aside before it is replaced.
    const ReleaseReadResult previous = ReadRelease(folder, QStringLiteral("training.LOS"));
    Result result;
    if (previous.existed && !previous.status) {
        const ValueResult<QString> kept = keepDamagedCopy(folder, QStringLiteral("training.LOS"));
        if (!kept)
            return Result::failure(kept.error);
    }

    // The journal says the training lists were emptied before any file goes.
    joinInto(result, markEmptied(TrainingBasket, JournalMark::NewTraining));
    // The strays go with the flight they were read in.
    for (const char *name : {"training.bin", "training.aan", "training.los", "training.vre"}) {
        const QString file = QString::fromLatin1(name);
        if (!removeFileAnyCase(folder, file))
            joinInto(result, Result::failure(QStringLiteral("%1 could not be deleted.").arg(file)));
        else if (!file.endsWith(QLatin1String(".los")))
            joinInto(result, retireKeptCopies(folder, file));
    }
    if (!result)
        return result;

    const ReleaseInfo training = makeTrainingRelease(previous.release, now);
    setRelease(training);
    replaceLists(ReleaseListSet{std::move(active.value), {}, {}});
    joinInto(result, WriteRelease(folder, m_release));
    joinInto(result, SavePigeonList(folder, m_release.BasketFile, m_lists.pigeons));
    joinInto(result, SaveArrivalList(folder, m_release.ArrivalFile, m_lists.arrivals));
    logSaveFailure(m_release, result);
    m_listsDirty = m_straysDirty = false;
    if (result)
        joinInto(result, markSaved());
    m_arrivalsChanged = true;
    qCInfo(zpvData).noquote() << QStringLiteral("New training flight: the training lists emptied, "
                                                "%1 active pigeon(s) listed%2")
                                     .arg(m_lists.pigeons.size() - 1)
                                     .arg(result ? QString() : QStringLiteral("; ") + result.error);
    return result;
}

Result RaceState::updateParameters(const ReleaseParameters &parameters)
{
    if (isReadOnly())
        return refusedReadOnly();
    // Other programs read these texts in their one fixed form.
    if (const Result date = checkReleaseDate(parameters.Datum); !date)
        return Result::failure(date.error);
    if (const Result time = checkReleaseTime(parameters.LosTijd); !time)
        return Result::failure(time.error);
    ReleaseInfo release = m_release;
    release.LosTijd = parameters.LosTijd;
    release.Datum = parameters.Datum;
    release.IDLocation = parameters.IDLocation;
    release.PlaceName = parameters.PlaceName;
    release.X = parameters.X;
    release.Y = parameters.Y;
    const Result written = WriteRelease(releaseFolder(), release);
    if (!written) {
        logSaveFailure(release, written);
        return written;
    }
    m_release = release;
    emit releaseChanged();
    return {};
}

// ------------------------------------------------------ pigeon list operations

Result RaceState::resetTiming()
{
    if (isReadOnly())
        return refusedReadOnly();
    zpv::PigeonList pigeons = m_lists.pigeons;
    for (int i = 1; i < pigeons.size(); ++i) {
        PigeonEntry &e = pigeons[i];
        e.Arrived = false;
        e.Hour = e.Minute = e.Second = e.Hundredths = 0;
    }
    const QString folder = releaseFolder();
    // The journal says the arrivals were emptied before any file changes,
    // so a restart never brings them back.
    const int cleared = m_arrivedCount;
    Result result = markEmptied(m_release.BasketFile, JournalMark::ResetTiming);
    if (!m_filesErased) {
        const Result saved = SavePigeonList(folder, m_release.BasketFile, pigeons);
        if (!saved) {
            logSaveFailure(m_release, saved);
            return saved;
        }
    }
    // Only the arrival file goes: the journal stays so the race can be rebuilt.
    if (!m_release.ArrivalFile.isEmpty()) {
        if (!removeFileAnyCase(folder, m_release.ArrivalFile))
            joinInto(result,
                     Result::failure(
                         QStringLiteral("%1 could not be deleted.").arg(m_release.ArrivalFile)));
        else
            joinInto(result, retireKeptCopies(folder, m_release.ArrivalFile));
    }
    replaceLists(ReleaseListSet{std::move(pigeons), {}, m_lists.strays});
    // The strays stay: the file holds them before the journal says so.
    joinInto(result, saveStraysIfChanged());
    if (result)
        joinInto(result, markSaved());
    qCInfo(zpvData).noquote() << QStringLiteral(
                                     "Reset Timing on %1 %2 (%3): %4 arrival(s) cleared%5")
                                     .arg(m_release.PlaceName, m_release.Datum,
                                          m_release.BasketFile)
                                     .arg(cleared)
                                     .arg(result ? QString() : QStringLiteral("; ") + result.error);
    return result;
}

Result RaceState::saveLists()
{
    if (isReadOnly())
        return refusedReadOnly();
    Result result;
    const QString folder = releaseFolder();
    const bool journaled = m_framesSinceMark > 0;
    // The journal reaches the disk before any file is saved: a power cut
    // then loses at most the burst in flight, never a saved arrival.
    if (m_framesUnsynced > 0 && m_journal.isOpen()) {
        if (m_journal.sync())
            m_framesUnsynced = 0;
        else
            joinInto(result, Result::failure(QStringLiteral("Cannot sync the race journal %1: %2")
                                                 .arg(m_journal.path(), m_journal.errorString())));
    }
    // A release file deleted while the release is worked on is written again.
    const QString releaseName = releaseFileName(m_release);
    if (!releaseName.isEmpty() && !QFileInfo::exists(resolvePath(folder, releaseName)))
        joinInto(result, WriteRelease(folder, m_release));
    if (!m_filesErased) {
        // The arrival file first: it says who arrived, so a save cut between
        // the two files never leaves a pigeon marked without its arrival.
        joinInto(result, SaveArrivalList(folder, m_release.ArrivalFile, m_lists.arrivals));
        if (journaled)
            testStopPoint("between-replacements");
        // An empty basket whose file does not exist is already on disk as it
        // is: writing it would make a basket out of nothing, and Result
        // processing would then clear every pigeon's arrival flag.
        if (m_lists.pigeons.size() > 1 ||
            QFileInfo::exists(resolvePath(folder, m_release.BasketFile)))
            joinInto(result, SavePigeonList(folder, m_release.BasketFile, m_lists.pigeons));
    }
    joinInto(result, saveStraysIfChanged());
    if (!result) {
        logSaveFailure(m_release, result);
        return result;
    }
    m_listsDirty = false;
    // Every frame journaled so far is in the files once none awaits processing.
    if (journaled && m_framesAwaiting == 0) {
        joinInto(result, markSaved());
        testStopPoint("lists-saved");
    }
    return result;
}

Result RaceState::saveStraysIfChanged()
{
    if (isReadOnly())
        return refusedReadOnly();
    const QString folder = releaseFolder();
    if (!m_straysDirty && (m_lists.strays.size() <= 1 ||
                           QFileInfo::exists(resolvePath(folder, strayFileName(m_release)))))
        return {};
    const Result saved = SaveStrayList(folder, m_release, m_lists.strays);
    if (saved)
        m_straysDirty = false;
    return saved;
}

Result RaceState::saveReadings()
{
    if (isReadOnly())
        return refusedReadOnly();
    if (m_listsDirty || m_straysDirty)
        return saveLists();
    // Only repeats: the files hold everything already.
    Result result;
    if (m_framesUnsynced > 0 && m_journal.isOpen()) {
        if (!m_journal.sync()) {
            const Result failed =
                Result::failure(QStringLiteral("Cannot sync the race journal %1: %2")
                                    .arg(m_journal.path(), m_journal.errorString()));
            logSaveFailure(m_release, failed);
            return failed;
        }
        m_framesUnsynced = 0;
    }
    if (m_framesSinceMark > 0 && m_framesAwaiting == 0)
        joinInto(result, markSaved());
    return result;
}

QString RaceState::journalPath() const
{
    return RaceJournal::pathFor(releaseFolder(), m_release.BasketFile);
}

Result RaceState::openJournal()
{
    if (isReadOnly())
        return refusedReadOnly();
    if (m_journal.isOpen())
        return {};
    const QString path = journalPath();
    if (path.isEmpty())
        return Result::failure(QStringLiteral("No race journal: the release has no basket file"));
    return m_journal.open(path);
}

bool RaceState::journalFrame(const RawFrame &frame)
{
    if (isReadOnly())
        return false;
    // Counted whether or not it could be journaled: no "saved" mark may be
    // written while a journaled frame waits.
    if (hasPlausibleTime(frame))
        ++m_framesAwaiting;
    if (!m_journal.isOpen() && !openJournal())
        return false;
    if (!m_journal.append(frame))
        return false;
    ++m_framesSinceMark;
    ++m_framesUnsynced;
    return true;
}

Result RaceState::markSaved()
{
    if (isReadOnly())
        return refusedReadOnly();
    if (!m_journal.isOpen()) {
        // A release without a journal gets none for a mark alone.
        if (!QFileInfo::exists(journalPath()))
            return {};
        if (const Result opened = openJournal(); !opened)
            return opened;
    }
    const int arrivals = m_filesErased ? 0 : int(m_lists.arrivals.size()) - 1;
    if (!m_journal.appendMark(JournalMark::saved(arrivals, StrayCount())))
        return Result::failure(QStringLiteral("Cannot write the race journal %1: %2")
                                   .arg(m_journal.path(), m_journal.errorString()));
    m_framesSinceMark = 0;
    return {};
}

Result RaceState::markEmptied(const QString &basketFile, JournalMark::Emptying what)
{
    if (isReadOnly())
        return refusedReadOnly();
    const QString path = RaceJournal::pathFor(releaseFolder(), basketFile);
    const JournalMark mark = JournalMark::emptied(what);
    if (m_journal.isOpen() && path == m_journal.path()) {
        if (!m_journal.appendMark(mark) || !m_journal.sync())
            return Result::failure(QStringLiteral("Cannot write the race journal %1: %2")
                                       .arg(path, m_journal.errorString()));
        m_framesSinceMark = m_framesUnsynced = 0;
        return {};
    }
    return RaceJournal::markFile(path, mark);
}

Result RaceState::LoadActivePigeons(const QDateTime &made)
{
    if (isReadOnly())
        return refusedReadOnly();
    ValueResult<zpv::PigeonList> list = queryActivePigeons(m_db, m_lists.pigeons, made);
    if (!list)
        return list;
    SortPigeonList(list.value);
    replaceLists(ReleaseListSet{std::move(list.value), m_lists.arrivals, m_lists.strays});
    m_filesErased = false;
    m_listsDirty = true;
    return saveLists();
}

Result RaceState::UpdateArrivedStatus(const ProgressCallback &progress)
{
    return writeArrivedStatus(m_db, m_lists.pigeons, progress);
}

Result RaceState::processPigeonList(const ProgressCallback &progress)
{
    const QString basket = m_release.BasketFile;
    if (basket.isEmpty() || !QFileInfo::exists(resolvePath(releaseFolder(), basket))) {
        return Result::failure(
            QStringLiteral("The release %1 %2 has no basket file, so nothing was changed.")
                .arg(m_release.PlaceName, m_release.Datum));
    }
    Result result = reloadReleaseLists();
    joinInto(result, UpdateArrivedStatus(progress));
    return result;
}

StrayOutcome RaceState::AddStray(const Detection &detection)
{
    const Reading reading = recordStray(m_lists, m_strayIndex, detection);
    StrayOutcome out;
    out.added = reading.kind == Reading::NewStray;
    out.index = reading.index;
    if (out.added) {
        // Saved with the other lists at the end of the burst; the journal
        // holds it until then.
        m_straysDirty = m_listsDirty = true;
        emit strayAdded(out.index);
    }
    return out;
}

DetectionOutcome RaceState::ProcessDetection(const Detection &detection)
{
    if (m_framesAwaiting > 0)
        --m_framesAwaiting;
    DetectionOutcome out;
    const Reading reading = recordReading(m_lists, m_strayIndex, detection);
    switch (reading.kind) {
    case Reading::NewStray:
    case Reading::RepeatStray:
        out.kind = reading.kind == Reading::NewStray ? DetectionOutcome::NewStray
                                                     : DetectionOutcome::RepeatStray;
        out.strayIndex = reading.index;
        if (reading.kind == Reading::NewStray) {
            m_straysDirty = m_listsDirty = true;
            emit strayAdded(reading.index);
        }
        return out;
    case Reading::Repeat:
        out.kind = DetectionOutcome::Repeat;
        out.pigeonIndex = reading.index;
        return out;
    case Reading::Arrival:
        break;
    }
    out.kind = DetectionOutcome::Arrival;
    out.pigeonIndex = reading.index;
    out.place = int(m_lists.arrivals.size()) - 1;
    ++m_arrivedCount;
    m_arrivalsChanged = true;
    m_listsDirty = true;
    emit arrivalAdded(out.place);
    return out;
}

// --------------------------------------------------------------- basketing

BasketResult RaceState::basket(BasketOption option, qint32 statusId, const QDateTime &now)
{
    BasketResult result;
    auto fail = [&result](const QString &message) {
        result.ok = false;
        result.error = message;
        return result;
    };
    // Before the database marks change.
    if (isReadOnly())
        return fail(refusedReadOnly().error);

    // Built apart: the current release and lists stay until the marks are committed.
    ValueResult<BasketMarks> marks = markBasket(m_db, option, statusId, now);
    if (!marks)
        return fail(marks.error);
    zpv::PigeonList &list = marks.value.list;
    result.markedWithoutBand = marks.value.markedWithoutBand;
    const ReleaseInfo release = basketRelease(now);

    SortPigeonList(list);
    const QString folder = releaseFolder();
    const QString filesFailed =
        QStringLiteral("The pigeons were marked in the database, but the basket files could not "
                       "be written: %1");
    // Readings of an earlier basket are never replayed into this one.
    const Result marked = markEmptied(RaceBasket, JournalMark::Basketing);
    if (const Result w = WriteRelease(folder, release); !w) {
        logSaveFailure(release, w);
        return fail(filesFailed.arg(w.error));
    }
    if (const Result w = SavePigeonList(folder, release.BasketFile, list); !w) {
        logSaveFailure(release, w);
        return fail(filesFailed.arg(w.error));
    }
    // A kept copy of a damaged basket no longer stands for this one.
    const Result retired = retireKeptCopies(folder, release.BasketFile);

    // The lists follow the basket release: the basket just written and the
    // arrivals and strays its folder may still hold.
    const Result taken = takeUpRelease(release);
    result.warnings = marked.warnings + taken.warnings;
    for (const Result &fault : {marked, taken, retired}) {
        if (!fault)
            result.warnings << fault.error;
    }
    if (taken) {
        if (const Result saved = markSaved(); !saved)
            result.warnings << saved.error;
    }
    result.basketed = int(list.size()) - 1;
    // The operator was asked before basketing over them (basketingQuestion).
    result.arrivalsRemain = m_lists.arrivals.size() > 1;
    qCInfo(zpvData).noquote() << QStringLiteral("Basketed %1 pigeon(s) into %2; %3 marked without "
                                                "a band left out")
                                     .arg(result.basketed)
                                     .arg(release.BasketFile)
                                     .arg(result.markedWithoutBand);
    return result;
}

Result RaceState::eraseRace()
{
    if (isReadOnly())
        return refusedReadOnly();
    const QString folder = releaseFolder();
    Result result;
    // The journals say the lists were erased before the files go, so no
    // restart brings them back.
    for (const QString &basket : {RaceBasket, TrainingBasket})
        joinInto(result, markEmptied(basket, JournalMark::EraseRace));
    for (const QString &name : EraseRaceFiles) {
        if (!removeFileAnyCase(folder, name))
            joinInto(result, Result::failure(QStringLiteral("%1 could not be deleted.").arg(name)));
        else
            joinInto(result, retireKeptCopies(folder, name));
    }
    const bool current = EraseRaceFiles.contains(m_release.BasketFile, Qt::CaseInsensitive) ||
                         EraseRaceFiles.contains(m_release.ArrivalFile, Qt::CaseInsensitive);
    if (current) {
        // Nothing may write the erased files back from memory: the strays
        // of the release go with its other lists.
        replaceLists({});
        m_filesErased = true;
        m_listsDirty = m_straysDirty = false;
    }
    for (const QString &basket : {RaceBasket, TrainingBasket}) {
        if (RaceJournal::pathFor(folder, basket) == journalPath())
            joinInto(result, markSaved());
        else
            joinInto(result, RaceJournal::markFile(RaceJournal::pathFor(folder, basket),
                                                   JournalMark::saved(0, 0)));
    }
    qCInfo(zpvData).noquote() << QStringLiteral("Erase race: %1 deleted%2%3")
                                     .arg(EraseRaceFiles.join(QStringLiteral(", ")),
                                          current ? QStringLiteral("; the lists of %1 %2 emptied")
                                                        .arg(m_release.PlaceName, m_release.Datum)
                                                  : QString(),
                                          result ? QString() : QStringLiteral("; ") + result.error);
    return result;
}

// ------------------------------------------------------------- race result

RaceResult RaceState::MakeRace(const QString &arrivalFileName, const ProgressCallback &progress)
{
    return makeRace(m_db, releaseFolder(), m_release, arrivalFileName, progress);
}

} // namespace zpv
