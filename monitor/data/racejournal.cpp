/*
 * Reads and writes the per-release journal. Frame lines and '#' marks are turned to text here;
 * RaceJournal appends them one flushed line at a time, and readJournalTail scans back from the end
 * of the file for the mark that replay starts after. open must come before append and appendMark,
 * which return false on a closed file. sync adds a platform disk sync after the flush, and
 * markFile opens, marks and syncs an existing journal in one call. Reading looks only at the last
 * part of the file and widens it until a wanted mark is found or the whole file is in.
 */
#include "racejournal.h"

#include "rootfolder.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace zpv {

namespace {

constexpr auto TimeFormat = "yyyy-MM-dd HH:mm:ss.zzz";
// The length of a frame's text that readJournalTail accepts: three characters per byte less one,
// which is 44 for 15 bytes.
constexpr int HexLength = FrameLength * 3 - 1;

struct EmptyingName
{
    JournalMark::Emptying what;
    const char *name;
};
// The word each emptying kind is written as and parsed back from; NotEmptied has no word, so
// markLine writes none for it.
constexpr EmptyingName EmptyingNames[] = {
    {JournalMark::ResetTiming, "reset"},
    {JournalMark::NewTraining, "training"},
    {JournalMark::Basketing, "basketing"},
    {JournalMark::EraseRace, "erase"},
};

QString timeText(const QDateTime &when)
{
    return when.toString(QString::fromLatin1(TimeFormat));
}

// "name=123" -> 123; -1 when the word is not that.
int namedCount(QStringView word, QLatin1StringView name)
{
    // The character after the name must be '=': "arrivals=12" gives 12, while "arrivals",
    // "arrivalsx=1", a negative value or a non-number give -1.
    if (!word.startsWith(name) || word.size() <= name.size() || word[name.size()] != u'=')
        return -1;
    bool ok = false;
    const int value = word.mid(name.size() + 1).toInt(&ok);
    return ok && value >= 0 ? value : -1;
}

bool syncHandle(int handle)
{
    // QFile::handle() is -1 when no descriptor is open. Otherwise the call is _commit on Windows,
    // fsync on Darwin and fdatasync elsewhere, each of which returns 0 on success.
    if (handle < 0)
        return false;
#ifdef Q_OS_WIN
    return ::_commit(handle) == 0;
#elif defined(Q_OS_DARWIN)
    return ::fsync(handle) == 0;
#else
    return ::fdatasync(handle) == 0;
#endif
}

} // namespace

// ------------------------------------------------------------------- marks

QString markLine(const JournalMark &mark, const QDateTime &when)
{
    switch (mark.kind) {
    case JournalMark::Start:
        return QStringLiteral("# start ") + timeText(when);
    case JournalMark::Emptied:
        for (const EmptyingName &e : EmptyingNames) {
            if (e.what == mark.emptying)
                return QStringLiteral("# emptied %1 %2").arg(timeText(when), QLatin1String(e.name));
        }
        // An emptying with no known word, such as NotEmptied, is written without one;
        // parseMarkLine then sees the time as the last word and reads it back as NotEmptied.
        return QStringLiteral("# emptied ") + timeText(when);
    case JournalMark::Saved:
        return QStringLiteral("# saved %1 arrivals=%2 strays=%3")
            .arg(timeText(when))
            .arg(mark.arrivals)
            .arg(mark.strays);
    }
    // Reached only for a kind outside the enum; the empty text becomes a blank line, which
    // readJournalTail skips.
    return {};
}

std::optional<JournalMark> parseMarkLine(QStringView line)
{
    if (!line.startsWith(u'#'))
        return std::nullopt;
    // The text after '#' is split on spaces and the first word picks the mark, so "#start" and "#
    // start" both parse.
    const QList<QStringView> words = line.mid(1).split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    const QStringView keyword = words.first();
    if (keyword == QLatin1String("start"))
        return JournalMark::start();
    if (keyword == QLatin1String("emptied")) {
        for (const EmptyingName &e : EmptyingNames) {
            // Only the last word is compared, so the time between the keyword and the name is not
            // checked.
            if (words.last() == QLatin1String(e.name))
                return JournalMark::emptied(e.what);
        }
        // An emptying of a kind this program does not know still empties.
        return JournalMark::emptied(JournalMark::NotEmptied);
    }
    if (keyword == QLatin1String("saved")) {
        int arrivals = -1, strays = -1;
        // Every word is tried against both names and the larger value wins, so word order does not
        // matter and a repeated field keeps its highest value. A missing or unreadable field stays
        // at -1, and the line is then not a mark.
        for (const QStringView word : words) {
            arrivals = std::max(arrivals, namedCount(word, QLatin1StringView("arrivals")));
            strays = std::max(strays, namedCount(word, QLatin1StringView("strays")));
        }
        if (arrivals < 0 || strays < 0)
            return std::nullopt;
        return JournalMark::saved(arrivals, strays);
    }
    // Any other '#' line is a comment.
    return std::nullopt;
}

// ----------------------------------------------------------------- writing

QString RaceJournal::fileNameFor(const QString &basketFile)
{
    // The name is trimmed, then completeBaseName drops only the last suffix: " basket.bin " gives
    // "basket.LOG" and "A.B.BIN" gives "A.B.LOG".
    const QString stem = QFileInfo(basketFile.trimmed()).completeBaseName();
    if (stem.isEmpty())
        return {};
    return stem + QStringLiteral(".LOG");
}

QString RaceJournal::pathFor(const QString &releaseFolder, const QString &basketFile)
{
    const QString name = fileNameFor(basketFile);
    if (name.isEmpty())
        return {};
    return resolvePath(releaseFolder, name);
}

QString RaceJournal::lineFor(const RawFrame &frame, const QDateTime &when)
{
    return timeText(when) + QLatin1Char(' ') + frameHex(frame);
}

Result RaceJournal::open(const QString &path)
{
    // Reopening first closes any file already held, so one object holds at most one journal.
    close();
    // Whether the journal ends within a line: a write cut short by a crash.
    bool unended = false;
    {
        // The last byte is read through a separate read-only handle before the append handle
        // opens; a missing or empty file leaves unended false.
        QFile existing(path);
        if (existing.size() > 0 && existing.open(QIODevice::ReadOnly) &&
            existing.seek(existing.size() - 1)) {
            char last = 0;
            unended = existing.getChar(&last) && last != '\n';
        }
    }
    m_file.setFileName(path);
    // In text mode on Windows each "\n" is written as CRLF, and readJournalTail strips the '\r'
    // again.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return Result::failure(QStringLiteral("Cannot open the race journal %1: %2")
                                   .arg(QDir::toNativeSeparators(path), m_file.errorString()));
    bool written = true;
    if (unended)
        written = m_file.write("\n") == 1 && m_file.flush();
    // The size is checked after the line-end repair, so only a truly empty file receives the start
    // mark.
    if (written && m_file.size() == 0)
        written = appendMark(JournalMark::start());
    if (!written)
        return Result::failure(QStringLiteral("Cannot write the race journal %1: %2")
                                   .arg(QDir::toNativeSeparators(path), m_file.errorString()));
    return {};
}

void RaceJournal::close()
{
    if (m_file.isOpen())
        m_file.close();
}

bool RaceJournal::writeLine(const QByteArray &line)
{
    if (!m_file.isOpen())
        return false;
    // A short write or a failed flush counts as failure even though part of the line may be in the
    // file; open repairs such an unended last line on the next opening.
    return m_file.write(line) == line.size() && m_file.flush();
}

bool RaceJournal::append(const RawFrame &frame, const QDateTime &when)
{
    // Frame lines hold only the time and hex digits, all of which fit Latin-1.
    return writeLine(lineFor(frame, when).toLatin1() + '\n');
}

bool RaceJournal::appendMark(const JournalMark &mark, const QDateTime &when)
{
    return writeLine(markLine(mark, when).toLatin1() + '\n');
}

bool RaceJournal::sync()
{
    // flush moves Qt's buffer to the operating system, then syncHandle asks it to put the data on
    // disk.
    return m_file.isOpen() && m_file.flush() && syncHandle(m_file.handle());
}

Result RaceJournal::markFile(const QString &path, const JournalMark &mark)
{
    // A missing journal is not created here; the next open of it writes its own start mark.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    RaceJournal journal;
    Result opened = journal.open(path);
    if (!opened)
        return opened;
    if (!journal.appendMark(mark) || !journal.sync())
        return Result::failure(QStringLiteral("Cannot write the race journal %1: %2")
                                   .arg(QDir::toNativeSeparators(path), journal.errorString()));
    return {};
}

// ----------------------------------------------------------------- reading

ValueResult<JournalTail> readJournalTail(const QString &path, TailFrom from)
{
    JournalTail tail;
    QFile file(path);
    // With no path or no file the result is an empty tail with exists false, not a failure.
    if (path.isEmpty() || !file.exists())
        return tail;
    tail.exists = true;
    const auto cannotRead = [&] {
        return Result::failure(QStringLiteral("Cannot read the race journal %1: %2")
                                   .arg(QDir::toNativeSeparators(path), file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly))
        return cannotRead();
    const qint64 size = file.size();

    // The last part of the file, larger each time until the mark is in it.
    for (qint64 want = 256 * 1024;; want *= 4) {
        const qint64 start = std::max<qint64>(0, size - want);
        if (!file.seek(start))
            return cannotRead();
        const QByteArray bytes = file.read(size - start);
        if (bytes.size() != size - start)
            return cannotRead();

        // Line starts; a first line cut by the start of the part is left out.
        qsizetype first = 0;
        if (start > 0) {
            // The part usually begins mid-line, so the bytes up to the first '\n' are skipped; a
            // part with no '\n' at all holds no whole line.
            first = bytes.indexOf('\n') + 1;
            if (first == 0)
                first = bytes.size();
        }
        // The mark replay starts after: the last one, or the last barrier.
        qsizetype after = -1;
        std::optional<JournalMark> mark;
        for (qsizetype at = first; at < bytes.size();) {
            qsizetype end = bytes.indexOf('\n', at);
            if (end < 0)
                end = bytes.size();
            // Only lines starting with '#' are parsed here; a mark line is trimmed at both ends,
            // while frame lines are later trimmed only at their end.
            if (bytes[at] == '#') {
                const QString line =
                    QString::fromLatin1(bytes.constData() + at, end - at).trimmed();
                if (const std::optional<JournalMark> m = parseMarkLine(line)) {
                    tail.marked = true;
                    // LastMark keeps the latest mark of any kind, while LastBarrier keeps only
                    // start and emptied marks and passes over later saved marks; marked is set
                    // either way.
                    if (from == TailFrom::LastMark || m->isBarrier()) {
                        mark = m;
                        after = end + 1;
                    }
                }
            }
            at = end + 1;
        }
        // When this part holds no wanted mark and earlier bytes remain, a larger part is read and
        // its lines are scanned again from the start.
        if (!mark && start > 0)
            continue;
        // The whole file was read without finding a wanted mark, so from stays empty and no frames
        // are returned.
        if (!mark)
            return tail; // no mark: nothing of it is replayed
        tail.from = mark;
        // The frames run from the chosen mark to the end of the file; any later marks, such as
        // saved marks when reading from the last barrier, are skipped.
        for (qsizetype at = after; at < bytes.size();) {
            qsizetype end = bytes.indexOf('\n', at);
            if (end < 0)
                end = bytes.size();
            QByteArrayView line(bytes.constData() + at, end - at);
            // The '\r' of a CRLF line end and any trailing spaces are dropped before the length
            // check.
            while (!line.isEmpty() && (line.back() == '\r' || line.back() == ' '))
                line.chop(1);
            at = end + 1;
            if (line.isEmpty() || line.front() == '#')
                continue;
            std::optional<RawFrame> frame;
            // The frame is the last HexLength characters: either the whole line, or the part after
            // the space that separates it from the time.
            if (line.size() == HexLength ||
                (line.size() > HexLength && line[line.size() - HexLength - 1] == ' '))
                frame = frameFromHex(line.last(HexLength));
            if (frame)
                tail.frames.append(*frame);
            else
                ++tail.unreadableLines;
        }
        return tail;
    }
}

} // namespace zpv
