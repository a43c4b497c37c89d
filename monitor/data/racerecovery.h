#pragma once

#include "detection.h"
#include "racetypes.h"
#include "result.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Taking a release up: its basket, arrival and stray files read into the
// lists, and the readings of its race journal that the files do not hold
// yet replayed into them, so nothing journaled is lost by a crash. Also the
// one rule that turns a reading into an arrival or a stray (the receive
// loop and the replay use the same), and the copies kept of damaged files.

namespace zpv {

// Where each stray band is in a StrayList, so a burst of thousands of
// unknown bands costs no search through all of them.
class StrayIndex
{
public:
    void rebuild(const StrayList &strays);
    int find(const QString &code) const { return m_index.value(code, -1); }
    void add(const QString &code, int index) { m_index.insert(code, index); }

private:
    QHash<QString, int> m_index;
};

// The lists of one release.
struct ReleaseListSet
{
    PigeonList pigeons{PigeonEntry{}};
    PigeonList arrivals{PigeonEntry{}};
    StrayList strays{StrayEntry{}};
};

// What one reading did.
struct Reading
{
    enum Kind
    {
        Arrival,     // first reading of a pigeon of the release
        Repeat,      // the pigeon had already arrived: nothing changed
        NewStray,    // a band not in the release, seen for the first time
        RepeatStray, // a stray band seen before: nothing changed
    };
    Kind kind = Repeat;
    int index = -1; // Arrival, Repeat: in the pigeon list; strays: in the stray list
};

// The first reading of a pigeon's band is its arrival, appended to the
// arrival list with the reading's unit, antenna and time; later readings
// change nothing. A band not in the release (or a blank one) is recorded
// once as a stray with its first reading.
Reading recordReading(ReleaseListSet &lists, StrayIndex &strayIndex, const Detection &detection);
// The stray part alone: a band recorded once with its first reading.
Reading recordStray(ReleaseListSet &lists, StrayIndex &strayIndex, const Detection &detection);

// Whether taking a release up may write to its folder and the settings.
// Read-only, the journal is replayed into the lists all the same, but
// nothing is saved, no journal mark or kept copy is written and the release
// is not remembered: for commands that only look at a release.
enum class ReleaseAccess
{
    ReadWrite,
    ReadOnly,
};

// What a release's journal held beyond its files when it was taken up.
struct JournalAhead
{
    int arrivals = 0; // arrivals recovered from the journal
    int strays = 0;   // stray bands recovered from the journal
    // Arrivals of the arrival file that an emptying the journal records
    // (cut short by a crash before the files changed) removed.
    int emptiedArrivals = 0;
    // The arrival list differs from the arrival file.
    bool arrivalsDiffer() const { return arrivals > 0 || emptiedArrivals > 0; }
};

// A release's lists taken up from its files and its journal.
struct TakenUpLists
{
    ReleaseListSet lists;
    QStringList warnings;
    // The lists hold what the files do not (readings recovered from the
    // journal, an emptying completed): they are to be saved.
    bool filesBehind = false;
    // The arrival file changed basket marks (the basket file is behind it):
    // the basket file is to be saved.
    bool basketBehind = false;
    JournalAhead ahead;
    bool basketDamaged = false; // the basket file was read damaged
};

// Reads the basket, arrival and stray files of `release` and replays what
// its journal holds beyond them: the frames after the last mark, or after
// the last barrier when the files hold fewer records than the last "saved"
// mark says (a damaged or older file). From a mark that emptied the lists,
// what that emptying removed is removed first. A journal without marks (from
// before they existed) is never replayed: a start mark is written at its end.
// Damaged files are kept beside the original as <name>.damaged. Read-only,
// the start mark and the kept copies are left out (the warnings stay).
TakenUpLists takeUpLists(const QString &releaseFolder, const ReleaseInfo &release,
                         ReleaseAccess access = ReleaseAccess::ReadWrite);

// --- Damaged files -------------------------------------------------------

// Keeps a copy of the damaged file `name` of `releaseFolder` beside it as
// <name>.damaged (<name>.damaged.2 and so on when an earlier, different
// copy is there). The kept copy is never deleted by the programs.
ValueResult<QString> keepDamagedCopy(const QString &releaseFolder, const QString &name);
// The kept copies of `name` (file names, in name order); empty when none.
QStringList keptCopies(const QString &releaseFolder, const QString &name);
// `name` was made anew (basketing, a new training flight, Erase race):
// its kept copies are renamed <copy>.superseded-<yyyyMMdd-HHmmss> so they
// no longer stand for the file, and stay on disk.
Result retireKeptCopies(const QString &releaseFolder, const QString &name);

} // namespace zpv
