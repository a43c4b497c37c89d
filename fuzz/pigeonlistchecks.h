#pragma once

// Invariants of a basket or arrival file (.BIN, .AAN) read from any bytes,
// shared by the fuzz targets that read them.

#include "fuzzcheck.h"

#include "releasefiles.h"

#include <algorithm>
#include <vector>

namespace zpv::fuzz {

inline bool hasFieldWidths(const PigeonEntry &p)
{
    return p.ELCode.size() == ELCodeWidth && p.Ringcompleet.size() == RingcompleetWidth &&
           p.ListDate.size() == ListDateWidth && p.ListTime.size() == ListTimeWidth &&
           p.OwnerName.size() == OwnerNameWidth;
}

// `read` is what decodePigeonList (or the file reader) made of `bytes`.
// Checks the count against the bytes, and that the whole records read
// encode back to exactly the stored bytes; only the Arrived flag is
// normalised (any non-zero value reads as arrived and is written as -1).
inline void checkPigeonListRead(const QByteArray &bytes, const ListReadResult<PigeonList> &read)
{
    FUZZ_CHECK(!read.list.isEmpty());
    FUZZ_CHECK(read.list.first() == PigeonEntry{});
    const qsizetype n = read.list.size() - 1;

    if (bytes.size() < 4) {
        FUZZ_CHECK(read.damaged && n == 0 && read.storedCount == 0);
        return;
    }
    const qint32 count = littleEndian32(bytes, 0);
    FUZZ_CHECK(read.storedCount == count);
    if (count < 0) {
        FUZZ_CHECK(read.damaged && n == 0);
        return;
    }
    // Whole records never more than the bytes hold, nor more than the count.
    const qsizetype whole = (bytes.size() - 4) / PigeonRecordSize;
    FUZZ_CHECK(n == std::min<qsizetype>(count, whole));
    FUZZ_CHECK(read.damaged == (n < count));

    for (qsizetype i = 1; i <= n; ++i)
        FUZZ_CHECK(hasFieldWidths(read.list.at(i)));

    const QByteArray again = encodePigeonList(read.list);
    FUZZ_CHECK(again.size() == 4 + n * PigeonRecordSize);
    FUZZ_CHECK(littleEndian32(again, 0) == n);
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype at = 4 + i * PigeonRecordSize;
        const bool storedArrived = bytes[at] != 0 || bytes[at + 1] != 0;
        FUZZ_CHECK(read.list.at(i + 1).Arrived == storedArrived);
        const char flag = storedArrived ? char(0xFF) : char(0);
        FUZZ_CHECK(again[at] == flag && again[at + 1] == flag);
        FUZZ_CHECK(again.sliced(at + 2, PigeonRecordSize - 2) ==
                   bytes.sliced(at + 2, PigeonRecordSize - 2));
    }
}

// The records of elements 1..n, each as its stored bytes, in sorted order:
// two lists hold the same pigeons when these are equal.
inline std::vector<QByteArray> recordSet(const PigeonList &list)
{
    std::vector<QByteArray> records;
    for (qsizetype i = 1; i < list.size(); ++i)
        records.push_back(encodePigeonList(PigeonList{PigeonEntry{}, list.at(i)}).sliced(4));
    std::sort(records.begin(), records.end());
    return records;
}

inline bool isBlankCode(const QString &code)
{
    return std::all_of(code.begin(), code.end(),
                       [](QChar c) { return c == QLatin1Char(' ') || c == QChar(0); });
}

// A list sorted by SortPigeonList: ascending band codes, and FindPigeon finds
// every band that is there (and only bands that are there).
inline void checkSortedAndSearchable(const PigeonList &sorted)
{
    for (qsizetype i = 2; i < sorted.size(); ++i)
        FUZZ_CHECK(QStringView(sorted.at(i - 1).ELCode).compare(sorted.at(i).ELCode) <= 0);
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        const QString &code = sorted.at(i).ELCode;
        const int found = FindPigeon(sorted, code);
        if (isBlankCode(code)) {
            FUZZ_CHECK(found == -1);
        } else {
            FUZZ_CHECK(found >= 1 && found < sorted.size());
            FUZZ_CHECK(sorted.at(found).ELCode == code);
        }
    }
}

} // namespace zpv::fuzz
