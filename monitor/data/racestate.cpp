#include "racestate.h"

#include "currentrelease.h"
#include "general.h"
#include "lossquestions.h"
#include "releasefiles.h"
#include "releaseinput.h"
#include "rootfolder.h"
#include "teststop.h"
#include "text8bit.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <utility>

namespace zpv {

namespace {

QString dateText(const QDateTime &t)
{
    return formatListDate(t.date());
}

QString timeText(const QDateTime &t)
{
    return formatListTime(t.time());
}

QString ownerName(const QVariant &naam, const QVariant &voornaam)
{
    return (Nz(naam, {}) + QLatin1Char(' ') + Nz(voornaam, {})).trimmed();
}

QString sqlError(const QString &what, const QSqlError &error)
{
    return QStringLiteral("%1: %2").arg(what, error.text());
}

// Where a pigeon query (active pigeons, basketing) has its columns, looked
// up once per query; names are matched without regard to case.
struct PigeonColumns
{
    explicit PigeonColumns(const QSqlRecord &rec)
        : ELCode(rec.indexOf(QStringLiteral("ELCode"))),
          IDStatus(rec.indexOf(QStringLiteral("IDStatus"))),
          Ringcompleet(rec.indexOf(QStringLiteral("Ringcompleet"))),
          IDDuif(rec.indexOf(QStringLiteral("IDDuif"))),
          IDHok(rec.indexOf(QStringLiteral("IDHok"))), Naam(rec.indexOf(QStringLiteral("Naam"))),
          Voornaam(rec.indexOf(QStringLiteral("Voornaam")))
    {
    }
    int ELCode, IDStatus, Ringcompleet, IDDuif, IDHok, Naam, Voornaam;
};

// A pigeon of the current row, not arrived, listed at `listDate` `listTime`
// (both padded). The caller sets the time fields.
PigeonEntry pigeonFromRow(const QSqlQuery &query, const PigeonColumns &c, const QString &listDate,
                          const QString &listTime)
{
    PigeonEntry e;
    e.Arrived = false;
    e.IDDuif = query.value(c.IDDuif).toInt();
    e.IDHok = query.value(c.IDHok).toInt();
    e.IDStatus = query.value(c.IDStatus).toInt();
    e.ELCode = padField(Nz(query.value(c.ELCode), {}), ELCodeWidth);
    e.Ringcompleet = padField(Nz(query.value(c.Ringcompleet), {}), RingcompleetWidth);
    e.OwnerName = padField(ownerName(query.value(c.Naam), query.value(c.Voornaam)), OwnerNameWidth);
    e.AntennaNo = -1;
    e.UnitNo = -1;
    e.ListDate = listDate;
    e.ListTime = listTime;
    return e;
}

void joinInto(OpResult &into, const OpResult &from)
{
    if (!from.ok) {
        into.ok = false;
        into.error =
            into.error.isEmpty() ? from.error : into.error + QLatin1Char('\n') + from.error;
    }
    into.warnings += from.warnings;
}

OpResult fromFile(const FileResult &r)
{
    return r.ok ? OpResult{} : OpResult::failure(r.error);
}

OpResult fromResult(const Result &r)
{
    OpResult out = r.ok ? OpResult{} : OpResult::failure(r.error);
    out.warnings = r.warnings;
    return out;
}

const QString TrainingBasket = QStringLiteral("training.BIN");
const QString RaceBasket = QStringLiteral("BASKET.BIN");

// Rolls back an open transaction unless it was committed.
class TransactionGuard
{
public:
    explicit TransactionGuard(const QSqlDatabase &db) : m_db(db) {}
    ~TransactionGuard()
    {
        if (m_open)
            m_db.rollback();
    }
    bool begin()
    {
        m_open = m_db.transaction();
        return m_open;
    }
    bool commit()
    {
        if (!m_db.commit())
            return false;
        m_open = false;
        return true;
    }
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

const QStringList &EraseRaceFiles = eraseRaceFileNames();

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

ProgressStep PercentTracker::step(int value, int maximum)
{
    ProgressStep s;
    s.value = value;
    s.maximum = maximum;
    if (maximum > 0) {
        s.percent = m_rounding == Nearest
                        ? int((qint64(value) * 200 + maximum) / (qint64(maximum) * 2))
                        : int(qint64(value) * 100 / maximum);
        s.percentChanged = s.percent != m_last;
        m_last = s.percent;
    }
    return s;
}

int prizeCount(int participants)
{
    if (participants <= 0)
        return 0;
    return participants / 4 + (participants % 4 == 0 ? 0 : 1);
}

double raceCoefficient(int place, int participants)
{
    if (participants <= 0 || place <= 0)
        return 0;
    // In whole ten-thousandths, so halves round up exactly, with no binary
    // fraction in between.
    const qint64 scaled = qint64(place) * 1000000;
    const qint64 rounded = (2 * scaled + participants) / (2 * qint64(participants));
    return double(rounded) / 10000.0;
}

// --------------------------------------------------------------- RaceState

RaceState::RaceState(StartupData data, ReleaseAccess access, QObject *parent)
    : QObject(parent), m_access(access), m_rootPath(std::move(data.rootPath)),
      m_db(std::move(data.db)), m_release(std::move(data.currentRelease)),
      m_statuses(std::move(data.statusList)), m_antennas(data.antennaTable),
      m_decimalSeparator(data.decimalSeparator)
{
    // The lists belong to the current release from the start, with what its
    // journal holds beyond its files.
    const OpResult taken = takeUpRelease(m_release);
    m_startupWarnings = data.warnings + taken.warnings;
    if (!taken)
        m_startupWarnings << taken.error;
}

RaceState::~RaceState() = default;

QString RaceState::releaseFolder() const
{
    return zpv::releaseFolder(m_rootPath);
}

OpResult RaceState::refusedReadOnly() const
{
    return OpResult::failure(QStringLiteral("The release %1 %2 was taken up read-only, so "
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

OpResult RaceState::takeUpRelease(const ReleaseInfo &release)
{
    TakenUpLists taken = takeUpLists(releaseFolder(), release, m_access);
    setRelease(release);
    replaceLists(std::move(taken.lists));
    m_listsDirty = m_straysDirty = taken.filesBehind;
    m_journalAhead = taken.ahead;
    OpResult result;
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
        joinInto(result,
                 fromFile(SavePigeonList(releaseFolder(), m_release.BasketFile, m_lists.pigeons)));
    }
    return result;
}

OpResult RaceState::takeUpReleaseFile(const QString &fileName)
{
    const ReleaseReadResult read = ReadRelease(releaseFolder(), fileName);
    if (!read.status)
        return OpResult::failure(read.status.error);
    return takeUpRelease(read.release);
}

OpResult RaceState::reloadReleaseLists()
{
    return takeUpRelease(m_release);
}

OpResult RaceState::takeUpTraining(const QDateTime &now)
{
    const QString folder = releaseFolder();
    const QString name = QStringLiteral("training.LOS");
    const ReleaseReadResult read = ReadRelease(folder, name);
    if (read.status)
        return takeUpRelease(read.release);
    if (isReadOnly())
        return OpResult::failure(read.status.error + QLatin1Char('\n') + refusedReadOnly().error);
    // A damaged training release would only be replaced by the training
    // flight: it is kept aside and a new one stands in its place.
    const ValueResult<QString> kept = keepDamagedCopy(folder, name);
    if (!kept)
        return OpResult::failure(read.status.error + QLatin1Char('\n') + kept.error);
    const ReleaseInfo fresh = makeTrainingRelease(blankRelease(), now);
    if (const FileResult written = WriteRelease(folder, fresh); !written)
        return OpResult::failure(read.status.error + QLatin1Char('\n') + written.error);
    OpResult result = takeUpRelease(fresh);
    result.warnings.prepend(QStringLiteral("%1\nIt was kept as %2 and a new training release was "
                                           "written in its place.")
                                .arg(read.status.error, kept.value));
    return result;
}

OpResult RaceState::selectTraining(const QDateTime &now)
{
    if (isReadOnly())
        return refusedReadOnly();
    // The active pigeons are read first, so a database error changes nothing.
    QString error;
    std::optional<zpv::PigeonList> active =
        queryActivePigeons(zpv::PigeonList{PigeonEntry{}}, now, &error);
    if (!active)
        return OpResult::failure(error);
    SortPigeonList(*active);

    const QString folder = releaseFolder();
    // The chooser's Training takes up training.LOS; its SpareText is kept.
    // A damaged one is kept aside before it is replaced.
    const ReleaseReadResult previous = ReadRelease(folder, QStringLiteral("training.LOS"));
    OpResult result;
    if (previous.existed && !previous.status) {
        const ValueResult<QString> kept = keepDamagedCopy(folder, QStringLiteral("training.LOS"));
        if (!kept)
            return OpResult::failure(kept.error);
    }

    // The journal says the training lists were emptied before any file goes.
    joinInto(result, markEmptied(TrainingBasket, JournalMark::NewTraining));
    // The strays go with the flight they were read in.
    for (const char *name : {"training.bin", "training.aan", "training.los", "training.vre"}) {
        const QString file = QString::fromLatin1(name);
        if (!removeFileAnyCase(folder, file))
            joinInto(result,
                     OpResult::failure(QStringLiteral("%1 could not be deleted.").arg(file)));
        else if (!file.endsWith(QLatin1String(".los")))
            joinInto(result, fromResult(retireKeptCopies(folder, file)));
    }
    if (!result)
        return result;

    const ReleaseInfo training = makeTrainingRelease(previous.release, now);
    setRelease(training);
    replaceLists(ReleaseListSet{*active, {}, {}});
    joinInto(result, fromFile(WriteRelease(folder, m_release)));
    joinInto(result, fromFile(SavePigeonList(folder, m_release.BasketFile, m_lists.pigeons)));
    joinInto(result, fromFile(SaveArrivalList(folder, m_release.ArrivalFile, m_lists.arrivals)));
    m_listsDirty = m_straysDirty = false;
    if (result)
        joinInto(result, markSaved());
    m_arrivalsChanged = true;
    return result;
}

OpResult RaceState::updateParameters(const ReleaseParameters &parameters)
{
    if (isReadOnly())
        return refusedReadOnly();
    // Other programs read these texts in their one fixed form.
    if (const Result date = checkReleaseDate(parameters.Datum); !date)
        return OpResult::failure(date.error);
    if (const Result time = checkReleaseTime(parameters.LosTijd); !time)
        return OpResult::failure(time.error);
    ReleaseInfo release = m_release;
    release.LosTijd = parameters.LosTijd;
    release.Datum = parameters.Datum;
    release.IDLocation = parameters.IDLocation;
    release.PlaceName = parameters.PlaceName;
    release.X = parameters.X;
    release.Y = parameters.Y;
    const FileResult written = WriteRelease(releaseFolder(), release);
    if (!written)
        return OpResult::failure(written.error);
    m_release = release;
    emit releaseChanged();
    return {};
}

// ------------------------------------------------------ pigeon list operations

OpResult RaceState::resetTiming()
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
    OpResult result = markEmptied(m_release.BasketFile, JournalMark::ResetTiming);
    if (!m_filesErased) {
        const FileResult saved = SavePigeonList(folder, m_release.BasketFile, pigeons);
        if (!saved)
            return OpResult::failure(saved.error);
    }
    // Only the arrival file goes: the journal stays so the race can be rebuilt.
    if (!m_release.ArrivalFile.isEmpty()) {
        if (!removeFileAnyCase(folder, m_release.ArrivalFile))
            joinInto(result,
                     OpResult::failure(
                         QStringLiteral("%1 could not be deleted.").arg(m_release.ArrivalFile)));
        else
            joinInto(result, fromResult(retireKeptCopies(folder, m_release.ArrivalFile)));
    }
    replaceLists(ReleaseListSet{std::move(pigeons), {}, m_lists.strays});
    // The strays stay: the file holds them before the journal says so.
    joinInto(result, saveStraysIfChanged());
    if (result)
        joinInto(result, markSaved());
    return result;
}

OpResult RaceState::saveLists()
{
    if (isReadOnly())
        return refusedReadOnly();
    OpResult result;
    const QString folder = releaseFolder();
    const bool journaled = m_framesSinceMark > 0;
    // The journal reaches the disk before any file is saved: a power cut
    // then loses at most the burst in flight, never a saved arrival.
    if (m_framesUnsynced > 0 && m_journal.isOpen()) {
        if (m_journal.sync())
            m_framesUnsynced = 0;
        else
            joinInto(result,
                     OpResult::failure(QStringLiteral("Cannot sync the race journal %1: %2")
                                           .arg(m_journal.path(), m_journal.errorString())));
    }
    // A release file deleted while the release is worked on is written again.
    const QString releaseName = releaseFileName(m_release);
    if (!releaseName.isEmpty() && !QFileInfo::exists(resolvePath(folder, releaseName)))
        joinInto(result, fromFile(WriteRelease(folder, m_release)));
    if (!m_filesErased) {
        // The arrival file first: it says who arrived, so a save cut between
        // the two files never leaves a pigeon marked without its arrival.
        joinInto(result,
                 fromFile(SaveArrivalList(folder, m_release.ArrivalFile, m_lists.arrivals)));
        if (journaled)
            testStopPoint("between-replacements");
        // An empty basket whose file does not exist is already on disk as it
        // is: writing it would make a basket out of nothing, and Result
        // processing would then clear every pigeon's arrival flag.
        if (m_lists.pigeons.size() > 1 ||
            QFileInfo::exists(resolvePath(folder, m_release.BasketFile)))
            joinInto(result,
                     fromFile(SavePigeonList(folder, m_release.BasketFile, m_lists.pigeons)));
    }
    joinInto(result, saveStraysIfChanged());
    if (!result)
        return result;
    m_listsDirty = false;
    // Every frame journaled so far is in the files once none awaits processing.
    if (journaled && m_framesAwaiting == 0) {
        joinInto(result, markSaved());
        testStopPoint("lists-saved");
    }
    return result;
}

OpResult RaceState::saveStraysIfChanged()
{
    if (isReadOnly())
        return refusedReadOnly();
    const QString folder = releaseFolder();
    if (!m_straysDirty && (m_lists.strays.size() <= 1 ||
                           QFileInfo::exists(resolvePath(folder, strayFileName(m_release)))))
        return {};
    const FileResult saved = SaveStrayList(folder, m_release, m_lists.strays);
    if (saved)
        m_straysDirty = false;
    return fromFile(saved);
}

OpResult RaceState::saveReadings()
{
    if (isReadOnly())
        return refusedReadOnly();
    if (m_listsDirty || m_straysDirty)
        return saveLists();
    // Only repeats: the files hold everything already.
    OpResult result;
    if (m_framesUnsynced > 0 && m_journal.isOpen()) {
        if (!m_journal.sync())
            return OpResult::failure(QStringLiteral("Cannot sync the race journal %1: %2")
                                         .arg(m_journal.path(), m_journal.errorString()));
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

OpResult RaceState::openJournal()
{
    if (isReadOnly())
        return refusedReadOnly();
    if (m_journal.isOpen())
        return {};
    const QString path = journalPath();
    if (path.isEmpty())
        return OpResult::failure(QStringLiteral("No race journal: the release has no basket file"));
    return fromResult(m_journal.open(path));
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

OpResult RaceState::markSaved()
{
    if (isReadOnly())
        return refusedReadOnly();
    if (!m_journal.isOpen()) {
        // A release without a journal gets none for a mark alone.
        if (!QFileInfo::exists(journalPath()))
            return {};
        if (const OpResult opened = openJournal(); !opened)
            return opened;
    }
    const int arrivals = m_filesErased ? 0 : int(m_lists.arrivals.size()) - 1;
    if (!m_journal.appendMark(JournalMark::saved(arrivals, StrayCount())))
        return OpResult::failure(QStringLiteral("Cannot write the race journal %1: %2")
                                     .arg(m_journal.path(), m_journal.errorString()));
    m_framesSinceMark = 0;
    return {};
}

OpResult RaceState::markEmptied(const QString &basketFile, JournalMark::Emptying what)
{
    if (isReadOnly())
        return refusedReadOnly();
    const QString path = RaceJournal::pathFor(releaseFolder(), basketFile);
    const JournalMark mark = JournalMark::emptied(what);
    if (m_journal.isOpen() && path == m_journal.path()) {
        if (!m_journal.appendMark(mark) || !m_journal.sync())
            return OpResult::failure(QStringLiteral("Cannot write the race journal %1: %2")
                                         .arg(path, m_journal.errorString()));
        m_framesSinceMark = m_framesUnsynced = 0;
        return {};
    }
    return fromResult(RaceJournal::markFile(path, mark));
}

std::optional<zpv::PigeonList>
RaceState::queryActivePigeons(zpv::PigeonList list, const QDateTime &made, QString *error) const
{
    static const QString sql = QStringLiteral(
        "SELECT Duiven.ELCode, Duiven.IDstatus,Duiven.Ringcompleet, Duiven.IDDuif, Hok.IDHok, "
        "Hok.HokNummer, Status.Actief, Klanten.Naam, Klanten.Voornaam FROM Klanten INNER JOIN "
        "((Hok INNER JOIN Duiven ON Hok.IDHok = Duiven.IDHok) INNER JOIN Status ON "
        "Duiven.IDStatus = Status.IDStatus) ON Klanten.IDklant = Duiven.IDEigenaar WHERE "
        "(((Status.Actief) = True))");
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(sql)) {
        if (error)
            *error =
                sqlError(QStringLiteral("The active pigeons could not be read"), query.lastError());
        return std::nullopt;
    }
    const PigeonColumns columns(query.record());

    if (list.isEmpty())
        list.append(PigeonEntry{});
    QSet<qint32> present;
    for (int i = 1; i < list.size(); ++i)
        present.insert(list[i].IDDuif);

    const QString listDate = padField(dateText(made), ListDateWidth);
    const QString listTime = padField(timeText(made), ListTimeWidth);
    while (query.next()) {
        const qint32 id = query.value(columns.IDDuif).toInt();
        if (present.contains(id))
            continue;
        present.insert(id);
        PigeonEntry e = pigeonFromRow(query, columns, listDate, listTime);
        e.Hour = e.Minute = e.Second = e.Hundredths = 0;
        list.append(e);
    }
    if (query.lastError().isValid()) {
        if (error)
            *error =
                sqlError(QStringLiteral("The active pigeons could not be read"), query.lastError());
        return std::nullopt;
    }
    return list;
}

OpResult RaceState::LoadActivePigeons(const QDateTime &made)
{
    if (isReadOnly())
        return refusedReadOnly();
    QString error;
    std::optional<zpv::PigeonList> list = queryActivePigeons(m_lists.pigeons, made, &error);
    if (!list)
        return OpResult::failure(error);
    SortPigeonList(*list);
    replaceLists(ReleaseListSet{std::move(*list), m_lists.arrivals, m_lists.strays});
    m_filesErased = false;
    m_listsDirty = true;
    return saveLists();
}

OpResult RaceState::UpdateArrivedStatus(const ProgressCallback &progress)
{
    static const QString clearAll = QStringLiteral("UPDATE Duiven SET Aangekomen = false");
    static const QString markOne =
        QStringLiteral("UPDATE Duiven SET Aangekomen = True WHERE IDDuif = ?");
    const QString what = QStringLiteral("The arrivals could not be written to the database");

    TransactionGuard transaction(m_db);
    if (!transaction.begin())
        return OpResult::failure(sqlError(what, m_db.lastError()));
    QSqlQuery query(m_db);
    if (!query.exec(clearAll))
        return OpResult::failure(sqlError(what, query.lastError()));
    if (!query.prepare(markOne))
        return OpResult::failure(sqlError(what, query.lastError()));

    const int n = int(m_lists.pigeons.size()) - 1;
    PercentTracker percent;
    for (int i = 0; i <= n; ++i) {
        if (progress)
            progress(percent.step(i, n));
        const PigeonEntry &e = m_lists.pigeons[i];
        if (!e.Arrived)
            continue;
        query.bindValue(0, e.IDDuif);
        if (!query.exec())
            return OpResult::failure(sqlError(what, query.lastError()));
    }
    query.finish();
    if (!transaction.commit())
        return OpResult::failure(sqlError(what, m_db.lastError()));
    return {};
}

OpResult RaceState::processPigeonList(const ProgressCallback &progress)
{
    const QString basket = m_release.BasketFile;
    if (basket.isEmpty() || !QFileInfo::exists(resolvePath(releaseFolder(), basket))) {
        return OpResult::failure(
            QStringLiteral("The release %1 %2 has no basket file, so nothing was changed.")
                .arg(m_release.PlaceName, m_release.Datum));
    }
    OpResult result = reloadReleaseLists();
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
    static const QString clearMarks = QStringLiteral("UPDATE Duiven SET Inkorven = False");
    static const QString markAll = QStringLiteral("Update Duiven SET Inkorven =TRUE");
    static const QString markArrived =
        QStringLiteral("UPDATE Duiven SET Inkorven = TRUE WHERE Aangekomen= True");
    static const QString markStatus =
        QStringLiteral("UPDATE Duiven SET Inkorven = TRUE WHERE IDStatus =");
    static const QString selectMarked = QStringLiteral(
        "SELECT Klanten.Naam, Klanten.Voornaam, Duiven.IDDuif, Duiven.ELCode, Duiven.IDHok, "
        "Duiven.IDStatus, Kleur.Kleur, Duiven.LandCode, Duiven.ReserveDuif, "
        "Duiven.InzetWedstrijd, Duiven.Ringcompleet, Duiven.RingCode, Status.Actief FROM "
        "((Duiven INNER JOIN Status ON Duiven.IDStatus = Status.IDStatus) INNER JOIN Kleur ON "
        "Duiven.IDKleur = Kleur.IDkleur) INNER JOIN Klanten ON Duiven.IDEigenaar = "
        "Klanten.IDklant  WHERE Duiven.Inkorven =True");

    BasketResult result;
    auto fail = [&result](const QString &message) {
        result.ok = false;
        result.error = message;
        return result;
    };
    // Before the database marks change.
    if (isReadOnly())
        return fail(refusedReadOnly().error);
    const QString what = QStringLiteral("The basket could not be made");

    ReleaseInfo release;
    release.BasketFile = QStringLiteral("BASKET.BIN");
    release.ArrivalFile = QStringLiteral("BASKET.AAN");
    release.PlaceName = QStringLiteral("BASKET");
    release.Datum = dateText(now);
    release.IDLocation = 1;
    release.LosTijd = QStringLiteral("06:00");
    release.X = 0;
    release.Y = 0;
    release.SpareText = QString();

    QString marking;
    switch (option) {
    case BasketOption::AllPigeons:
        marking = markAll;
        break;
    case BasketOption::BasketedPigeons:
        marking = markArrived;
        break;
    case BasketOption::PigeonsWithStatus:
        marking = markStatus + QString::number(statusId);
        break;
    case BasketOption::NoOption:
        marking = clearMarks;
        break;
    }

    // Built apart: the current release and lists stay until the marks are committed.
    zpv::PigeonList list{PigeonEntry{}};
    {
        TransactionGuard transaction(m_db);
        if (!transaction.begin())
            return fail(sqlError(what, m_db.lastError()));
        QSqlQuery query(m_db);
        if (!query.exec(clearMarks) || !query.exec(marking))
            return fail(sqlError(what, query.lastError()));
        query.setForwardOnly(true);
        if (!query.exec(selectMarked))
            return fail(sqlError(what, query.lastError()));
        const PigeonColumns columns(query.record());
        const QString listDate = padField(dateText(now), ListDateWidth);
        const QString listTime = padField(timeText(now), ListTimeWidth);
        while (query.next()) {
            if (Nz(query.value(columns.ELCode), {}).trimmed().isEmpty()) {
                ++result.markedWithoutBand;
                continue;
            }
            PigeonEntry e = pigeonFromRow(query, columns, listDate, listTime);
            e.Hour = e.Minute = e.Second = e.Hundredths = -1;
            list.append(e);
        }
        if (query.lastError().isValid())
            return fail(sqlError(what, query.lastError()));
        query.finish();
        if (!transaction.commit())
            return fail(sqlError(what, m_db.lastError()));
    }

    SortPigeonList(list);
    const QString folder = releaseFolder();
    const QString filesFailed =
        QStringLiteral("The pigeons were marked in the database, but the basket files could not "
                       "be written: %1");
    // Readings of an earlier basket are never replayed into this one.
    const OpResult marked = markEmptied(RaceBasket, JournalMark::Basketing);
    if (const FileResult w = WriteRelease(folder, release); !w)
        return fail(filesFailed.arg(w.error));
    if (const FileResult w = SavePigeonList(folder, release.BasketFile, list); !w)
        return fail(filesFailed.arg(w.error));
    // A kept copy of a damaged basket no longer stands for this one.
    const Result retired = retireKeptCopies(folder, release.BasketFile);

    // The lists follow the basket release: the basket just written and the
    // arrivals and strays its folder may still hold.
    const OpResult taken = takeUpRelease(release);
    result.warnings = marked.warnings + taken.warnings;
    for (const OpResult &fault : {marked, taken, fromResult(retired)}) {
        if (!fault)
            result.warnings << fault.error;
    }
    if (taken) {
        if (const OpResult saved = markSaved(); !saved)
            result.warnings << saved.error;
    }
    result.basketed = int(list.size()) - 1;
    // The operator was asked before basketing over them (basketingQuestion).
    result.arrivalsRemain = m_lists.arrivals.size() > 1;
    return result;
}

OpResult RaceState::eraseRace()
{
    if (isReadOnly())
        return refusedReadOnly();
    const QString folder = releaseFolder();
    OpResult result;
    // The journals say the lists were erased before the files go, so no
    // restart brings them back.
    for (const QString &basket : {RaceBasket, TrainingBasket})
        joinInto(result, markEmptied(basket, JournalMark::EraseRace));
    for (const QString &name : EraseRaceFiles) {
        if (!removeFileAnyCase(folder, name))
            joinInto(result,
                     OpResult::failure(QStringLiteral("%1 could not be deleted.").arg(name)));
        else
            joinInto(result, fromResult(retireKeptCopies(folder, name)));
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
            joinInto(result, fromResult(RaceJournal::markFile(RaceJournal::pathFor(folder, basket),
                                                              JournalMark::saved(0, 0))));
    }
    return result;
}

// ------------------------------------------------------------- race result

RaceResult RaceState::MakeRace(const QString &arrivalFileName, const ProgressCallback &progress)
{
    static const QString insertRace = QStringLiteral(
        "INSERT INTO Wedstrijd (IDWedstrijd, IDLocation, deelnemers, training, LosTijd, Datum, "
        "IDKategorie, IDregio, IDFormule) VALUES (?, ?, ?, 0, ?, ?, 1, 1, 0)");
    static const QString insertDetail = QStringLiteral(
        "INSERT INTO WedstrijdDetail (IDWedstrijdDetail, IDWedstrijd, IDDuif, Plaats, ZPVPlaats, "
        "aankomst, Honderdsten, Coefficient, ZPVPunten, Reserve) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

    RaceResult result;
    auto fail = [&result](const QString &message) {
        result.ok = false;
        result.error = message;
        result.raceId = 0;
        result.classified = 0;
        return result;
    };
    const QString nothing = QStringLiteral("No race was made.");
    const QString folder = releaseFolder();
    const QString basketFileName = replaceLastThree(arrivalFileName, QStringLiteral("BIN"));
    if (basketFileName.isEmpty())
        return fail(
            QStringLiteral("The release %1 %2 has no arrival file name, so no race was made.")
                .arg(m_release.PlaceName, m_release.Datum));

    // Both files are read whole first: a fault in either writes nothing.
    auto readFile = [&](const QString &name, const QString &kind,
                        QString *error) -> std::optional<zpv::PigeonList> {
        ListReadResult<zpv::PigeonList> read = readPigeonFile(folder, name);
        if (!read.existed) {
            *error = QStringLiteral("The release %1 %2 has no %3 (%4), so no race was made.")
                         .arg(m_release.PlaceName, m_release.Datum, kind, name);
            return std::nullopt;
        }
        if (!read.status) {
            *error = read.status.error + QLatin1Char(' ') + nothing;
            return std::nullopt;
        }
        if (read.damaged) {
            *error =
                QStringLiteral("%1 is damaged: it should hold %2 pigeons, %3 could be read. %4")
                    .arg(QDir::toNativeSeparators(resolvePath(folder, name)))
                    .arg(read.storedCount)
                    .arg(read.list.size() - 1)
                    .arg(nothing);
            return std::nullopt;
        }
        return std::move(read.list);
    };
    // A basket found damaged once may have lost pigeons: its count is not
    // the number of participants until the pigeons are basketed again.
    if (const QStringList kept = keptCopies(folder, basketFileName); !kept.isEmpty())
        return fail(QStringLiteral("The basket file %1 of the release %2 %3 was found damaged (its "
                                   "damaged original is kept as %4), so its participant count "
                                   "cannot be trusted. Basket the pigeons again, or remove %4 "
                                   "once the basket file is right. %5")
                        .arg(basketFileName, m_release.PlaceName, m_release.Datum,
                             kept.join(QStringLiteral(", ")), nothing));
    QString error;
    const std::optional<zpv::PigeonList> basket =
        readFile(basketFileName, QStringLiteral("basket file"), &error);
    if (!basket)
        return fail(error);
    const std::optional<zpv::PigeonList> arrivals =
        readFile(arrivalFileName, QStringLiteral("arrival file"), &error);
    if (!arrivals)
        return fail(error);

    const int participants = int(basket->size()) - 1;
    const int m = int(arrivals->size()) - 1;
    if (participants == 0 && m > 0)
        return fail(QStringLiteral("The basket file %1 lists no pigeons while %2 pigeons arrived, "
                                   "so no coefficient can be computed. %3")
                        .arg(basketFileName)
                        .arg(m)
                        .arg(nothing));
    result.participants = participants;
    result.prizeCount = prizeCount(participants);

    const QString what =
        QStringLiteral("The race could not be written to the database; nothing was stored");
    TransactionGuard transaction(m_db);
    if (!transaction.begin())
        return fail(sqlError(what, m_db.lastError()));

    const std::optional<qint32> raceId = NextId(m_db, QStringLiteral("Wedstrijd"), &error);
    if (!raceId)
        return fail(QStringLiteral("%1: %2").arg(what, error));
    QSqlQuery query(m_db);
    if (!query.prepare(insertRace))
        return fail(sqlError(what, query.lastError()));
    query.addBindValue(*raceId);
    query.addBindValue(m_release.IDLocation);
    query.addBindValue(participants);
    query.addBindValue(m_release.LosTijd);
    query.addBindValue(m_release.Datum);
    if (!query.exec())
        return fail(sqlError(what, query.lastError()));
    if (!query.prepare(insertDetail))
        return fail(sqlError(what, query.lastError()));

    if (progress)
        progress(ProgressStep{0, m, 0, false});
    PercentTracker percent(PercentTracker::Nearest);
    const auto twoDigits = [](int v) {
        return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
    };
    for (int place = 1; place <= m; ++place) {
        if (progress)
            progress(percent.step(place, m));
        const PigeonEntry &e = arrivals->at(place);
        // Each key is the next one after the rows this transaction wrote.
        const std::optional<qint32> detailId =
            NextId(m_db, QStringLiteral("WedstrijdDetail"), &error);
        if (!detailId)
            return fail(QStringLiteral("%1: %2").arg(what, error));
        const double coefficient = raceCoefficient(place, participants);
        query.addBindValue(*detailId);
        query.addBindValue(*raceId);
        query.addBindValue(e.IDDuif);
        query.addBindValue(place);
        query.addBindValue(place);
        query.addBindValue(twoDigits(e.Hour) + QLatin1Char(':') + twoDigits(e.Minute) +
                           QLatin1Char(':') + twoDigits(e.Second));
        query.addBindValue(int(e.Hundredths));
        query.addBindValue(coefficient);
        query.addBindValue(place > result.prizeCount ? 0.0 : coefficient);
        // Reserve pigeons are classified like the others, marked.
        query.addBindValue(e.IDStatus == 1 ? 0 : 1);
        if (!query.exec())
            return fail(sqlError(what, query.lastError()));
    }
    query.finish();
    if (!transaction.commit())
        return fail(sqlError(what, m_db.lastError()));
    result.raceId = *raceId;
    result.classified = m;
    return result;
}

} // namespace zpv
