#pragma once

#include "detection.h"
#include "result.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>

#include <optional>

// The race journal <stem>.LOG of a release: every frame taken, appended at
// once as one line (the computer's date and time to the millisecond, then
// the 15 bytes in hex), so a race can be audited and its arrivals rebuilt
// after any failure. The file is only ever appended to.
//
// The journal is the record of a release; its basket, arrival and stray
// files are checkpoints of it. Lines starting with '#' are marks the
// monitor writes between the frames:
//
//   # start 2026-05-09 14:03:07.042                 the record starts here
//   # emptied 2026-05-09 14:03:07.042 reset         the lists were emptied
//   # saved 2026-05-09 14:03:07.042 arrivals=12 strays=3
//                                                   the files hold every frame above
//
// "emptied" names what emptied the lists: reset (Reset Timing), training
// (a new training flight), basketing, erase (Erase race). Taking a release
// up replays the frames after the last mark; replay never goes back across
// a start or emptied mark.

namespace zpv {

struct JournalMark
{
    enum Kind
    {
        Start,
        Emptied,
        Saved,
    };
    enum Emptying
    {
        NotEmptied,
        ResetTiming, // the arrivals went; the basket and strays stayed
        NewTraining, // a new training flight: new basket, no arrivals, no strays
        Basketing,   // a new basket; arrivals left in the folder stay
        EraseRace,   // arrivals and strays erased (and the basket file)
    };

    Kind kind = Start;
    Emptying emptying = NotEmptied;
    int arrivals = 0; // Saved: records in the arrival file
    int strays = 0;   // Saved: records in the stray file

    // Replay never starts before a barrier.
    bool isBarrier() const { return kind != Saved; }

    static JournalMark start() { return {}; }
    static JournalMark emptied(Emptying what) { return {Emptied, what, 0, 0}; }
    static JournalMark saved(int arrivals, int strays)
    {
        return {Saved, NotEmptied, arrivals, strays};
    }
};

// The mark as a journal line (without the line end), and back. A '#' line
// that is not one of the marks above is a comment: nothing.
QString markLine(const JournalMark &mark, const QDateTime &when);
std::optional<JournalMark> parseMarkLine(QStringView line);

class RaceJournal
{
public:
    // "<stem of the basket file>.LOG" ("BASKET.BIN" -> "BASKET.LOG"); empty
    // when there is no basket file name.
    static QString fileNameFor(const QString &basketFile);
    // The journal path in `releaseFolder`, an existing file matched in any case.
    static QString pathFor(const QString &releaseFolder, const QString &basketFile);
    // One frame line, without the line end.
    static QString lineFor(const RawFrame &frame, const QDateTime &when);

    // Opens `path` for appending. A new or empty journal starts with a start
    // mark; a last line left without its end (a write cut short) gets one,
    // so the next line stands on its own.
    Result open(const QString &path);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    QString errorString() const { return m_file.errorString(); }

    // Appends and flushes one line. False when the write failed.
    bool append(const RawFrame &frame, const QDateTime &when = QDateTime::currentDateTime());
    bool appendMark(const JournalMark &mark, const QDateTime &when = QDateTime::currentDateTime());
    // Makes what was appended reach the disk (fdatasync). False on failure.
    bool sync();

    // Appends `mark` to the existing journal at `path` and syncs it; a
    // journal that does not exist is left so (it starts with its own mark).
    static Result markFile(const QString &path, const JournalMark &mark);

private:
    bool writeLine(const QByteArray &line);

    QFile m_file;
};

// The end of a journal that taking a release up replays.
struct JournalTail
{
    bool exists = false;
    bool marked = false; // a mark was found (a journal written before marks has none)
    // The mark the frames follow (the last mark, or the last barrier).
    std::optional<JournalMark> from;
    // The frames after it, in the order journaled.
    QList<RawFrame> frames;
    int unreadableLines = 0; // lines that are neither a frame nor a mark
};

enum class TailFrom
{
    LastMark,
    LastBarrier,
};

// Reads the journal at `path` from its end back to the last mark (or the
// last barrier). Only as much of the file is read as that takes.
ValueResult<JournalTail> readJournalTail(const QString &path, TailFrom from);

} // namespace zpv
