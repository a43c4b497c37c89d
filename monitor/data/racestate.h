#pragma once

#include "basketing.h"
#include "detection.h"
#include "progress.h"
#include "racedatabase.h"
#include "racejournal.h"
#include "racerecovery.h"
#include "raceresult.h"
#include "racetypes.h"
#include "result.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>

// The monitor's race state: the release being worked on, its pigeon and
// arrival lists, the stray bands, the status list, the antenna table and the
// dialog state, with the operations that change them (detections, saving,
// recovery from the journal). One object, given to the windows; it links no
// widget code. Basketing (basketing.h), the race result (raceresult.h) and
// the club database's queries (clubqueries.h) have rooms of their own; the
// operations here that use them keep the lists and files in step.
//
// The lists always belong to CurrentRelease: every operation that makes
// another release current takes them up at once (from its files, and from
// its race journal what the files do not hold yet), and operations that
// fail leave release, lists and files as they were.
//
// The race journal is the record: every frame goes into it before it is
// processed, it reaches the disk before the files are saved, and marks in
// it say where the files were saved and where the lists were emptied.
//
// A state made read-only (ReleaseAccess::ReadOnly, for commands that only
// look at a release) takes releases up the same way, the journal replayed
// into the lists, but writes no file of the release folder and no setting:
// what was recovered stays in memory, and every operation that would write
// is refused with an error and changes nothing. Its database operations
// (MakeRace, UpdateArrivedStatus) work as usual.

namespace zpv {

// What one detection did.
struct DetectionOutcome
{
    enum Kind
    {
        Arrival,     // first reading of a pigeon of the release
        Repeat,      // the pigeon had already arrived: nothing changed
        NewStray,    // a band not in the release, seen for the first time
        RepeatStray, // a stray band seen before: nothing changed
    };
    Kind kind = Repeat;
    int pigeonIndex = -1; // Arrival, Repeat: index in PigeonList
    int place = 0;        // Arrival: index in ArrivalList (1 = first)
    int strayIndex = -1;  // NewStray, RepeatStray: index in StrayList
};

struct StrayOutcome
{
    bool added = false; // false when the band was already recorded
    int index = -1;     // its index in StrayList
};

// The counts that RefreshGrids shows.
struct GridCounts
{
    std::array<int, AntennaTableSize> AntennaCounts{}; // clocked per antenna entry
    int PigeonCount = 0;  // highest index of PigeonList (element 0 is empty)
    int ArrivedCount = 0; // entries 1..n with Arrived set
};

// Counts of RefreshGrids over `pigeons`: entries with IDDuif 0 are skipped
// for the antenna counts; each arrival counts for the first matching entry.
GridCounts computeGridCounts(const PigeonList &pigeons, const AntennaTable &antennas);

// Release parameters edited in the parameters dialog.
struct ReleaseParameters
{
    QString Datum;
    QString LosTijd;
    qint32 IDLocation = 0;
    QString PlaceName;
    float X = 0;
    float Y = 0;
};

class RaceState : public QObject
{
    Q_OBJECT

public:
    explicit RaceState(StartupData data, ReleaseAccess access = ReleaseAccess::ReadWrite,
                       QObject *parent = nullptr);
    ~RaceState() override;

    // --- The state (read-only; changed through the operations below) ---
    const QString &RootPath() const { return m_rootPath; }
    QString releaseFolder() const; // <root>/LOSSING in whatever case it exists
    const ReleaseInfo &CurrentRelease() const { return m_release; }
    const zpv::PigeonList &PigeonList() const { return m_lists.pigeons; }
    const zpv::PigeonList &ArrivalList() const { return m_lists.arrivals; }
    const zpv::StrayList &StrayList() const { return m_lists.strays; }
    const QList<StatusEntry> &StatusList() const { return m_statuses; }
    const zpv::AntennaTable &AntennaTable() const { return m_antennas; }
    int DecimalSeparator() const { return m_decimalSeparator; }
    // Stray bands of the release (the stray grid's rows).
    int StrayCount() const { return int(m_lists.strays.size()) - 1; }
    QSqlDatabase database() const { return m_db; }
    // Warnings of taking up the start-up release (damaged files, kept
    // copies, readings recovered from the journal, a failed save).
    const QStringList &startupWarnings() const { return m_startupWarnings; }
    bool isReadOnly() const { return m_access == ReleaseAccess::ReadOnly; }
    // What the journal of CurrentRelease held beyond its files when it was
    // taken up. A state that writes saved it then; a read-only one holds it
    // in its lists only.
    const zpv::JournalAhead &journalAhead() const { return m_journalAhead; }

    // Set by arrivals and Select Race; the loop that refreshes the screen and
    // saves the lists clears it.
    bool ArrivalsChanged() const { return m_arrivalsChanged; }
    void setArrivalsChanged(bool changed) { m_arrivalsChanged = changed; }
    // Returns the flag and clears it.
    bool takeArrivalsChanged();

    // --- Screen computations ---
    GridCounts gridCounts() const;
    int arrivedCount() const; // ArrivedCount alone (RefreshStatus)
    // The release line above the grids: place name, date and release time,
    // separated by blanks.
    QString releaseLabel() const;

    // --- Releases ---
    // Makes `release` current and takes its lists up: its files, and the
    // journaled readings they do not hold yet (then saved once, unless the
    // state is read-only). Warnings name damaged files, their kept copies
    // and recovered readings.
    Result takeUpRelease(const ReleaseInfo &release);
    // Reads `fileName` of the release folder and takes it up. A file that is
    // present but unreadable changes nothing.
    Result takeUpReleaseFile(const QString &fileName);
    // Reloads the lists of CurrentRelease from its files.
    Result reloadReleaseLists();
    // The chooser's Training: takes up training.LOS. One that is damaged is
    // kept aside as training.LOS.damaged and a new training release is
    // written in its place, so it never blocks the training flight.
    Result takeUpTraining(const QDateTime &now = QDateTime::currentDateTime());
    // Select Race, training flight: deletes training.bin/.aan/.los, makes a
    // new training release, empties both lists and loads the active pigeons
    // listed at `now`. Sets ArrivalsChanged.
    Result selectTraining(const QDateTime &now = QDateTime::currentDateTime());
    // Writes the edited parameters into CurrentRelease and its release file.
    Result updateParameters(const ReleaseParameters &parameters);

    // --- Pigeon list operations ---
    // Reset Timing: no pigeon arrived, the arrival file deleted (never the
    // journal), ArrivalList emptied; the strays stay.
    Result resetTiming();
    // Saves the lists of CurrentRelease: the journal reaches the disk first,
    // then the arrival file, the basket file and the stray file (when it
    // changed), and the journal gets a "saved" mark when every journaled
    // frame has been processed. A missing release file is written again.
    Result saveLists();
    // The end of a burst: saves the lists when they changed, else only
    // syncs the journal and marks it saved (repeats change no file).
    Result saveReadings();
    // Readings were journaled or lists changed since the last save.
    bool hasUnsavedReadings() const { return m_listsDirty || m_framesSinceMark > 0; }
    // Appends the active pigeons not yet in PigeonList, listed at `made`;
    // sorts and saves. On a database error nothing changes.
    Result LoadActivePigeons(const QDateTime &made);
    // Writes the arrivals of PigeonList to Duiven.Aangekomen in one
    // transaction; rolled back entirely on any error.
    Result UpdateArrivedStatus(const ProgressCallback &progress = {});
    // Result processing: takes the lists up from the files again and writes
    // the arrivals. A release without a basket file changes nothing.
    Result processPigeonList(const ProgressCallback &progress = {});
    // Records a band not in the release, once per code; the stray file is
    // saved with the other lists at the end of the burst.
    StrayOutcome AddStray(const Detection &detection);
    // One detection from the receive loop.
    DetectionOutcome ProcessDetection(const Detection &detection);

    // --- Race journal of CurrentRelease ---
    QString journalPath() const;
    // Opens the journal for the frames to come (a new one starts with a mark).
    Result openJournal();
    // Journals one frame before anything else happens to it.
    bool journalFrame(const RawFrame &frame);
    QString journalError() const;

    // --- Basketing ---
    // Marks the chosen pigeons Inkorven, makes the basket release current
    // with the marked pigeons that have a band, and writes BASKET.LOS and
    // BASKET.BIN. `statusId` is used with PigeonsWithStatus.
    BasketResult basket(BasketOption option, qint32 statusId = 0,
                        const QDateTime &now = QDateTime::currentDateTime());
    // Deletes basket.bin/.aan/.vre and training.bin/.aan/.vre when present;
    // release files and journals stay. The lists of the current release are
    // emptied when they were among them.
    Result eraseRace();

    // --- Race result ---
    // Makes the race of CurrentRelease from `arrivalFileName` and the basket
    // file of the same name ending in "BIN": one Wedstrijd row and one
    // WedstrijdDetail row per arrival in file order, in one transaction.
    // A missing or damaged file, a basket file found damaged before (its kept
    // copy is there), or arrivals without participants, writes nothing.
    // Every run adds a new race.
    RaceResult MakeRace(const QString &arrivalFileName, const ProgressCallback &progress = {});

signals:
    // PigeonList, ArrivalList and StrayList are about to be / have been
    // replaced as a whole (another release, Reset Timing, basketing, erasing).
    void listsAboutToBeReplaced();
    void listsReplaced();
    // The arrival of `place` was appended to ArrivalList.
    void arrivalAdded(int place);
    // StrayList gained the entry `index`.
    void strayAdded(int index);
    // CurrentRelease changed (the release line above the grids).
    void releaseChanged();

private:
    // The refusal of every write of a read-only state.
    Result refusedReadOnly() const;
    void replaceLists(ReleaseListSet lists);
    void setRelease(const ReleaseInfo &release);
    // Takes `release` up without announcing anything: the lists, warnings
    // and the save of what was recovered.
    Result takeUp(const ReleaseInfo &release);
    // Marks that the lists of the release of `basketFile` are emptied, in
    // its journal (when it has one), synced before the files change.
    Result markEmptied(const QString &basketFile, JournalMark::Emptying what);
    // Writes a "saved" mark with the counts of the lists.
    Result markSaved();
    // Saves the stray file when it is behind the stray list.
    Result saveStraysIfChanged();

    ReleaseAccess m_access = ReleaseAccess::ReadWrite;
    QString m_rootPath;
    QSqlDatabase m_db;
    ReleaseInfo m_release;
    ReleaseListSet m_lists;
    JournalAhead m_journalAhead;
    StrayIndex m_strayIndex;
    RaceJournal m_journal;
    QList<StatusEntry> m_statuses;
    zpv::AntennaTable m_antennas{};
    int m_decimalSeparator = '.';
    int m_arrivedCount = 0;
    bool m_arrivalsChanged = false;
    bool m_listsDirty = false;    // the lists hold what the files do not
    bool m_straysDirty = false;   // the stray file is behind the stray list
    bool m_filesErased = false;   // "Erase race" took the current files: never write them back
    qint64 m_framesSinceMark = 0; // frame lines journaled since the last mark
    qint64 m_framesUnsynced = 0;  // frame lines not yet synced to the disk
    qint64 m_framesAwaiting = 0;  // journaled frames not processed yet
    QStringList m_startupWarnings;
};

} // namespace zpv
