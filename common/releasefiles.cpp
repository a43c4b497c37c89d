/*
 * Reads and writes the release, pigeon-list and stray-list files: little-endian numbers, 16-bit
 * Booleans as 0 or -1, and texts either fixed-width or counted. Writing builds the whole file in
 * memory and saves it through a temporary file; reading loads the whole file and decodes it with
 * FieldReader, which tells a missing file, an unreadable one and a damaged one apart.
 * LoadReleaseLists reads the basket list, sorts it by band code, and sets the arrival marks again
 * from the arrival list, found by binary search. Lists keep element 0 empty, so encoding,
 * decoding, sorting and searching all count from 1.
 */
#include "releasefiles.h"

#include "rootfolder.h"
#include "text8bit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <bit>
#include <optional>

namespace zpv {

namespace {

// Place name of the blank release, shown when no release data is present.
const QString BlankPlaceName = QStringLiteral("Geen lossingsdata aanwezig !");
// IDLocation written into every training release.
constexpr int TrainingLocationId = 127;

// --- writing --------------------------------------------------------------

void putI16(QByteArray &out, qint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void putI32(QByteArray &out, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putF32(QByteArray &out, float value)
{
    // The float's raw bits are stored as a 32-bit integer, so it reads back bit for bit.
    putI32(out, std::bit_cast<qint32>(value));
}

void putBool(QByteArray &out, bool value)
{
    putI16(out, value ? qint16(-1) : qint16(0));
}

void appendPigeon(QByteArray &out, const PigeonEntry &p)
{
    // Field order and sizes give PigeonRecordSize: 2 + 4 + 4 + 8 + 30 + 2 + 2 + 10 + 10 + 4 × 2 +
    // 50 + 4 = 134 bytes.
    putBool(out, p.Arrived);
    putI32(out, p.IDDuif);
    putI32(out, p.IDHok);
    appendFixed1252(out, p.ELCode, ELCodeWidth);
    appendFixed1252(out, p.Ringcompleet, RingcompleetWidth);
    putI16(out, p.AntennaNo);
    putI16(out, p.UnitNo);
    appendFixed1252(out, p.ListDate, ListDateWidth);
    appendFixed1252(out, p.ListTime, ListTimeWidth);
    putI16(out, p.Hour);
    putI16(out, p.Minute);
    putI16(out, p.Second);
    putI16(out, p.Hundredths);
    appendFixed1252(out, p.OwnerName, OwnerNameWidth);
    putI32(out, p.IDStatus);
}

void appendStray(QByteArray &out, const StrayEntry &s)
{
    // The counted code makes each stray record a different length, so a stray list can only be
    // read record by record.
    appendCounted1252(out, s.ELCode);
    putI16(out, s.UnitNo);
    putI16(out, s.AntennaNo);
    putI16(out, s.Hour);
    putI16(out, s.Minute);
    putI16(out, s.Second);
    putI16(out, s.Hundredths);
}

// Count of a list that keeps element 0 empty.
qint32 entryCount(qsizetype size)
{
    // A list holding just element 0 (or nothing) counts 0; a list of size 5 counts 4.
    return size > 1 ? static_cast<qint32>(size - 1) : 0;
}

// --- reading --------------------------------------------------------------

// Reads fields in order from a byte block; once a field runs past the end,
// `ok` stays false and every later read gives zero.
class FieldReader
{
public:
    explicit FieldReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool ok() const { return m_ok; }
    qsizetype offset() const { return m_offset; }
    qsizetype remaining() const { return m_bytes.size() - m_offset; }

    // take() moves the offset first, so the value is read from the bytes just passed.
    qint16 i16() { return take(2) ? qFromLittleEndian<qint16>(m_bytes.data() + m_offset - 2) : 0; }
    qint32 i32() { return take(4) ? qFromLittleEndian<qint32>(m_bytes.data() + m_offset - 4) : 0; }
    float f32() { return std::bit_cast<float>(i32()); }
    bool boolean() { return i16() != 0; }

    QString fixed(int width)
    {
        // After an overrun a fixed field still comes back at its full width of blanks.
        if (!take(width))
            return padField({}, width);
        return decode1252(m_bytes.sliced(m_offset - width, width));
    }

    QString counted()
    {
        QString text;
        // Nothing more is read once an earlier field has failed; the text stays empty.
        if (m_ok && !readCounted1252(m_bytes, m_offset, text))
            m_ok = false;
        return text;
    }

private:
    bool take(qsizetype n)
    {
        // A failed take leaves the offset where it was, and every later take fails too.
        if (!m_ok || remaining() < n) {
            m_ok = false;
            return false;
        }
        m_offset += n;
        return true;
    }

    QByteArrayView m_bytes;
    qsizetype m_offset = 0;
    bool m_ok = true;
};

PigeonEntry readPigeon(FieldReader &r)
{
    PigeonEntry p;
    p.Arrived = r.boolean();
    p.IDDuif = r.i32();
    p.IDHok = r.i32();
    p.ELCode = r.fixed(ELCodeWidth);
    p.Ringcompleet = r.fixed(RingcompleetWidth);
    p.AntennaNo = r.i16();
    p.UnitNo = r.i16();
    p.ListDate = r.fixed(ListDateWidth);
    p.ListTime = r.fixed(ListTimeWidth);
    p.Hour = r.i16();
    p.Minute = r.i16();
    p.Second = r.i16();
    p.Hundredths = r.i16();
    p.OwnerName = r.fixed(OwnerNameWidth);
    p.IDStatus = r.i32();
    return p;
}

StrayEntry readStray(FieldReader &r)
{
    StrayEntry s;
    s.ELCode = r.counted();
    s.UnitNo = r.i16();
    s.AntennaNo = r.i16();
    s.Hour = r.i16();
    s.Minute = r.i16();
    s.Second = r.i16();
    s.Hundredths = r.i16();
    return s;
}

// --- files ----------------------------------------------------------------

// A stored name must stay inside the release folder.
bool isPlainFileName(const QString &name)
{
    // Refusing separators and "." or ".." keeps resolvePath inside the folder: "../x.BIN" is
    // refused.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

Result refuseName(const QString &name)
{
    return Result::failure(
        QStringLiteral("\"%1\" is not a file name of the release folder").arg(name));
}

// Writes `bytes` over `fileName` of `folder` (in whatever case it exists)
// through a temporary file, so the old file stays whole until the new one is.
Result saveAtomically(const QString &folder, const QString &fileName, const QByteArray &bytes)
{
    if (!isPlainFileName(fileName))
        return refuseName(fileName);
    // A missing release folder is made first.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return Result::failure(
            QStringLiteral("Cannot make the folder %1 for %2").arg(folder, fileName));
    return saveFileAtomically(resolvePath(folder, fileName), bytes);
}

// Reads the whole of `fileName` of `folder`; `existed` tells a missing file
// from one that cannot be read.
Result readWholeFile(const QString &folder, const QString &fileName, QByteArray &bytes,
                     bool &existed)
{
    existed = false;
    if (!isPlainFileName(fileName))
        return refuseName(fileName);
    const QString path = resolvePath(folder, fileName);
    const QFileInfo info(path);
    // Only a missing path leaves `existed` false; a folder of that name counts as existing but
    // unreadable.
    if (!info.exists())
        return Result::failure(
            QStringLiteral("%1 does not exist").arg(QDir::toNativeSeparators(path)));
    existed = true;
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        return Result::failure(
            QStringLiteral("Cannot read %1: %2")
                .arg(QDir::toNativeSeparators(path),
                     info.isDir() ? QStringLiteral("it is a folder") : file.errorString()));
    bytes = file.readAll();
    // readAll gives no error of its own, so the device is asked after it.
    if (file.error() != QFileDevice::NoError)
        return Result::failure(QStringLiteral("Cannot read %1: %2")
                                   .arg(QDir::toNativeSeparators(path), file.errorString()));
    return {};
}

template <typename ListRead>
ListRead readListFile(const QString &folder, const QString &fileName,
                      ListRead (*decode)(const QByteArray &))
{
    QByteArray bytes;
    bool existed = false;
    const Result read = readWholeFile(folder, fileName, bytes, existed);
    if (!read) {
        ListRead result;
        result.existed = existed;
        result.status = read;
        return result;
    }
    // decode sets the damage and count; only `existed` is set here.
    ListRead result = decode(bytes);
    result.existed = true;
    return result;
}

// Starts `result` with an empty element 0 and reads the count that opens a
// list file. A file too short for it, or a negative count, is damaged and
// gives -1: nothing more is read.
template <typename List> qint32 readListCount(FieldReader &r, ListReadResult<List> &result)
{
    // Element 0 is in place even when the count cannot be read.
    result.list = List{typename List::value_type{}};
    const qint32 count = r.i32();
    // storedCount is kept even for a negative count, so the message can quote what the file
    // claimed.
    if (r.ok())
        result.storedCount = count;
    if (!r.ok() || count < 0) {
        result.damaged = true;
        return -1;
    }
    return count;
}

bool isBlankCode(QStringView code)
{
    for (QChar c : code)
        if (c != QLatin1Char(' ') && c != QChar(0))
            return false;
    return true;
}

// Band codes compare as 8-character texts.
QString codeKey(const QString &code)
{
    // "NL12" becomes "NL12    "; a code longer than 8 is cut to 8.
    return code.size() == ELCodeWidth ? code : padField(code, ELCodeWidth);
}

} // namespace

// --- any file -------------------------------------------------------------

Result saveFileAtomically(const QString &path, const QByteArray &bytes)
{
    auto cannotSave = [&path](const QString &why) {
        return Result::failure(
            QStringLiteral("Cannot save %1: %2").arg(QDir::toNativeSeparators(path), why));
    };
    if (QFileInfo(path).isDir())
        return cannotSave(QStringLiteral("a folder of that name is in the way"));
    // QSaveFile writes a temporary file and renames it over the target only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return cannotSave(file.errorString());
    // A short write (full disk) can go unreported by the write and the
    // commit alike, so the size on disk is checked before the rename.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.size() != bytes.size()) {
        const QString why = file.error() != QFileDevice::NoError
                                ? file.errorString()
                                : QStringLiteral("the disk took only part of the file");
        // Cancelling drops the temporary file and leaves any old file as it was.
        file.cancelWriting();
        return cannotSave(why);
    }
    if (!file.commit())
        return cannotSave(file.errorString());
    return {};
}

// --- release ----------------------------------------------------------------

ReleaseInfo blankRelease()
{
    ReleaseInfo release;
    release.PlaceName = BlankPlaceName;
    return release;
}

ReleaseInfo releaseNamedAfter(const QString &fileName)
{
    ReleaseInfo release = blankRelease();
    // "training.LOS" gives "training.BIN" and "training.AAN".
    release.BasketFile = replaceLastThree(fileName, QStringLiteral("BIN"));
    release.ArrivalFile = replaceLastThree(fileName, QStringLiteral("AAN"));
    return release;
}

QString damagedReleaseNote(const QString &fileName)
{
    return QStringLiteral("The arrivals of %1 are still timed into %2 and its journal; enter its "
                          "release data again (Racedata [F3]).")
        .arg(fileName, replaceLastThree(fileName, QStringLiteral("AAN")));
}

QString replaceLastThree(const QString &name, const QString &with)
{
    // A name shorter than three characters gives empty text, which makes WriteRelease and
    // SaveStrayList write nothing.
    if (name.size() < 3)
        return {};
    return name.left(name.size() - 3) + with;
}

QString releaseFileName(const ReleaseInfo &release)
{
    // "BASKET.BIN" gives "BASKET.LOS"; the release file always follows the basket file's name.
    return replaceLastThree(release.BasketFile, QStringLiteral("LOS"));
}

QString strayFileName(const ReleaseInfo &release)
{
    return replaceLastThree(release.BasketFile, QStringLiteral("VRE"));
}

// Field order here must match decodeRelease exactly.
QByteArray encodeRelease(const ReleaseInfo &release)
{
    QByteArray out;
    appendCounted1252(out, release.Datum);
    putI32(out, release.IDLocation);
    appendCounted1252(out, release.PlaceName);
    appendCounted1252(out, release.LosTijd);
    putF32(out, release.X);
    putF32(out, release.Y);
    appendCounted1252(out, release.SpareText);
    appendCounted1252(out, release.BasketFile);
    appendCounted1252(out, release.ArrivalFile);
    return out;
}

ValueResult<ReleaseInfo> decodeRelease(QByteArrayView bytes)
{
    FieldReader r(bytes);
    ReleaseInfo release;
    release.Datum = r.counted();
    release.IDLocation = r.i32();
    release.PlaceName = r.counted();
    release.LosTijd = r.counted();
    release.X = r.f32();
    release.Y = r.f32();
    release.SpareText = r.counted();
    release.BasketFile = r.counted();
    release.ArrivalFile = r.counted();
    // Bytes left after ArrivalFile are ignored; only a file ending too early is damaged.
    if (!r.ok())
        return ValueResult<ReleaseInfo>::failure(QStringLiteral("it ends before the release does"));
    return release;
}

ReleaseReadResult ReadRelease(const QString &releaseFolder, const QString &fileName)
{
    ReleaseReadResult result;
    result.release = blankRelease();
    QByteArray bytes;
    bool existed = false;
    const Result read = readWholeFile(releaseFolder, fileName, bytes, existed);
    result.existed = existed;
    // With no file the blank release stays in place and `status` is left untouched.
    if (!existed) {
        // A missing release is no fault; a refused name is.
        if (!isPlainFileName(fileName))
            result.status = read;
        return result;
    }
    if (!read) {
        result.status = read;
        return result;
    }
    const ValueResult<ReleaseInfo> decoded = decodeRelease(bytes);
    if (!decoded) {
        result.status =
            Result::failure(QStringLiteral("The release file %1 is damaged: %2")
                                .arg(QDir::toNativeSeparators(resolvePath(releaseFolder, fileName)),
                                     decoded.error));
        return result;
    }
    result.release = decoded.value;
    return result;
}

Result WriteRelease(const QString &releaseFolder, const ReleaseInfo &release)
{
    const QString name = releaseFileName(release);
    // A basket name shorter than three characters gives no release name and nothing is written,
    // with success returned.
    if (name.isEmpty())
        return {};
    return saveAtomically(releaseFolder, name, encodeRelease(release));
}

ReleaseInfo makeTrainingRelease(const ReleaseInfo &previous, const QDateTime &now)
{
    ReleaseInfo release;
    release.Datum = formatListDate(now.date());
    release.IDLocation = TrainingLocationId;
    release.PlaceName = QStringLiteral("TRAINING");
    release.LosTijd = formatListTime(now.time());
    release.X = 0;
    release.Y = 0;
    // Only SpareText is carried over from the previous release; everything else is new.
    release.SpareText = previous.SpareText;
    release.BasketFile = QStringLiteral("training.BIN");
    release.ArrivalFile = QStringLiteral("training.AAN");
    return release;
}

ReleaseInfo makeTrainingRelease(const ReleaseInfo &previous)
{
    return makeTrainingRelease(previous, QDateTime::currentDateTime());
}

Result NewTrainingRelease(const QString &releaseFolder, ReleaseInfo &current)
{
    // `current` is replaced even when the write then fails.
    current = makeTrainingRelease(current);
    return WriteRelease(releaseFolder, current);
}

// --- pigeon and stray lists -------------------------------------------------

QByteArray encodePigeonList(const PigeonList &list)
{
    const qint32 n = entryCount(list.size());
    QByteArray out;
    // 4 bytes of count and 134 per pigeon: 10 pigeons take 1344 bytes.
    out.reserve(4 + qsizetype(n) * PigeonRecordSize);
    putI32(out, n);
    for (qint32 i = 1; i <= n; ++i)
        appendPigeon(out, list.at(i));
    return out;
}

QByteArray encodeStrayList(const StrayList &list)
{
    const qint32 n = entryCount(list.size());
    QByteArray out;
    putI32(out, n);
    for (qint32 i = 1; i <= n; ++i)
        appendStray(out, list.at(i));
    return out;
}

ListReadResult<PigeonList> decodePigeonList(const QByteArray &bytes)
{
    ListReadResult<PigeonList> result;
    FieldReader r(bytes);
    const qint32 count = readListCount(r, result);
    if (count < 0)
        return result;
    // Never trust the count further than the bytes go.
    const qsizetype whole = r.remaining() / PigeonRecordSize;
    const qsizetype n = qMin<qsizetype>(count, whole);
    result.damaged = n < count;
    result.list.reserve(n + 1);
    for (qsizetype i = 0; i < n; ++i)
        result.list.append(readPigeon(r));
    return result;
}

ListReadResult<StrayList> decodeStrayList(const QByteArray &bytes)
{
    ListReadResult<StrayList> result;
    FieldReader r(bytes);
    const qint32 count = readListCount(r, result);
    // A count of -1 from readListCount skips the loop. A record that runs past the end is dropped
    // whole and the list marked damaged.
    for (qint32 i = 0; i < count; ++i) {
        const StrayEntry entry = readStray(r);
        if (!r.ok()) {
            result.damaged = true;
            break;
        }
        result.list.append(entry);
    }
    return result;
}

Result SavePigeonList(const QString &releaseFolder, const QString &fileName, const PigeonList &list)
{
    // No file name means nothing to save, and success is returned.
    if (fileName.isEmpty())
        return {};
    return saveAtomically(releaseFolder, fileName, encodePigeonList(list));
}

Result SaveStrayList(const QString &releaseFolder, const ReleaseInfo &release,
                     const StrayList &list)
{
    const QString name = strayFileName(release);
    if (name.isEmpty())
        return {};
    return saveAtomically(releaseFolder, name, encodeStrayList(list));
}

ListReadResult<PigeonList> readPigeonFile(const QString &releaseFolder, const QString &fileName)
{
    return readListFile(releaseFolder, fileName, &decodePigeonList);
}

ListReadResult<StrayList> readStrayFile(const QString &releaseFolder, const QString &fileName)
{
    return readListFile(releaseFolder, fileName, &decodeStrayList);
}

ReleaseLists LoadReleaseLists(const QString &releaseFolder, const ReleaseInfo &release)
{
    ReleaseLists lists;
    // Without a basket file, empty lists are returned with no warning.
    if (release.BasketFile.isEmpty())
        return lists;

    // Nothing for a missing file or one that cannot be read (reported); a
    // damaged file is reported and read as far as whole records go.
    auto readList = [&](const QString &fileName, bool &damaged) -> std::optional<PigeonList> {
        ListReadResult<PigeonList> read = readPigeonFile(releaseFolder, fileName);
        // A missing file gives nothing and no warning; an unreadable one gives nothing and a
        // warning.
        if (!read.existed)
            return std::nullopt;
        if (!read.status) {
            lists.warnings << read.status.error;
            return std::nullopt;
        }
        damaged = read.damaged;
        if (read.damaged)
            lists.warnings
                << QStringLiteral("%1 is damaged: it should hold %2 pigeons, %3 could be read")
                       .arg(QDir::toNativeSeparators(resolvePath(releaseFolder, fileName)))
                       .arg(read.storedCount)
                       .arg(read.list.size() - 1);
        return std::move(read.list);
    };

    std::optional<PigeonList> basket = readList(release.BasketFile, lists.basketDamaged);
    if (!basket)
        return lists;
    lists.pigeons = std::move(*basket);
    // FindPigeon below searches by halving and needs this order; the arrival list itself stays
    // unsorted.
    SortPigeonList(lists.pigeons);

    // Only the arrival records say who arrived: the marks of the basket file
    // are cleared first and set again from them.
    const PigeonList asRead = lists.pigeons;
    for (qsizetype i = 1; i < lists.pigeons.size(); ++i) {
        PigeonEntry &pigeon = lists.pigeons[i];
        if (!pigeon.Arrived)
            continue;
        pigeon.Arrived = false;
        pigeon.Hour = pigeon.Minute = pigeon.Second = pigeon.Hundredths = 0;
    }
    // Counts pigeons whose mark differs from the basket file, or whose time differs when marked
    // arrived. Without arrival records, every pigeon marked in the basket file counts.
    const auto countChanged = [&lists, &asRead] {
        for (qsizetype i = 1; i < lists.pigeons.size(); ++i) {
            const PigeonEntry &now = lists.pigeons.at(i);
            const PigeonEntry &before = asRead.at(i);
            if (now.Arrived != before.Arrived ||
                (now.Arrived &&
                 (now.Hour != before.Hour || now.Minute != before.Minute ||
                  now.Second != before.Second || now.Hundredths != before.Hundredths)))
                ++lists.marksChanged;
        }
    };
    std::optional<PigeonList> arrivals;
    if (!release.ArrivalFile.isEmpty())
        arrivals = readList(release.ArrivalFile, lists.arrivalsDamaged);
    if (!arrivals) {
        countChanged();
        return lists;
    }
    lists.arrivals = std::move(*arrivals);
    for (qsizetype a = 1; a < lists.arrivals.size(); ++a) {
        const PigeonEntry &arrival = lists.arrivals.at(a);
        const int i = FindPigeon(lists.pigeons, arrival.ELCode);
        // Arrivals with no matching band in the basket list are skipped; when a band arrives
        // twice, the later record's time wins.
        if (i <= 0)
            continue;
        PigeonEntry &pigeon = lists.pigeons[i];
        pigeon.Arrived = true;
        pigeon.Hour = arrival.Hour;
        pigeon.Minute = arrival.Minute;
        pigeon.Second = arrival.Second;
        pigeon.Hundredths = arrival.Hundredths;
    }
    countChanged();
    return lists;
}

// --- sort and search ------------------------------------------------------

void SortPigeonList(PigeonList &list)
{
    // n counts entries from element 1, so fewer than two entries leave nothing to sort.
    const qsizetype n = list.size() - 1;
    if (n < 2)
        return;
    // Pad once up front: compare 8-character texts without padding on every step.
    for (qsizetype i = 1; i <= n; ++i)
        if (list.at(i).ELCode.size() != ELCodeWidth)
            list[i].ELCode = codeKey(list.at(i).ELCode);

    // Shell sort over elements 1 to n with gaps 1, 4, 13, 40, ...: for 20 entries the gap grows to
    // 40, then the passes use 13, 4 and finally 1. Entries with equal codes may change their
    // order.
    PigeonEntry *a = list.data();
    qsizetype h = 1;
    while (h < n)
        h = 3 * h + 1;
    do {
        h = (h - 1) / 3;
        for (qsizetype i = h + 1; i <= n; ++i) {
            // Already in place: leave it without moving it out and back.
            if (QStringView(a[i - h].ELCode).compare(QStringView(a[i].ELCode)) <= 0)
                continue;
            PigeonEntry v = std::move(a[i]);
            qsizetype j = i;
            // j > h keeps j - h at 1 or more, so element 0 is never moved.
            while (j > h && QStringView(a[j - h].ELCode).compare(QStringView(v.ELCode)) > 0) {
                a[j] = std::move(a[j - h]);
                j -= h;
            }
            a[j] = std::move(v);
        }
    } while (h > 1);
}

int FindPigeon(const PigeonList &list, const QString &code)
{
    const QString key = codeKey(code);
    // A blank band is no band: it must never clock a pigeon without one.
    if (isBlankCode(key))
        return -1;
    qsizetype low = 1;
    // An empty list gives high -1 and the loop does not run.
    qsizetype high = list.size() - 1;
    while (low <= high) {
        const qsizetype mid = (low + high) / 2;
        const QString &midCode = list.at(mid).ELCode;
        // Codes not yet 8 characters long are padded for this comparison only.
        const int cmp = midCode.size() == ELCodeWidth
                            ? QStringView(key).compare(QStringView(midCode))
                            : QStringView(key).compare(QStringView(codeKey(midCode)));
        if (cmp == 0)
            return static_cast<int>(mid);
        if (cmp < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return -1;
}

} // namespace zpv
