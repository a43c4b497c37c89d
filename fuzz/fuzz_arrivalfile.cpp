// The arrival file (.AAN) read from any bytes, as a release is taken up:
// LoadReleaseLists reads the basket and the arrival file of a release from
// the release folder and marks each arrival on its pigeon. The arrivals are
// read exactly as stored, never more than whole records allow; every pigeon
// marked arrived has an arrival (or came marked), with that arrival's time;
// a damaged file is reported, a whole one is not.
//
// Input: two bytes give the length of the basket file (little-endian, cut
// to what there is); the basket's bytes follow, and the rest is the arrival
// file.

#include "pigeonlistchecks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zpv;
using namespace zpv::fuzz;

namespace {

const QString BasketName = QStringLiteral("FUZZ.BIN");
const QString ArrivalName = QStringLiteral("FUZZ.AAN");

struct ReleaseFolder
{
    QTemporaryDir top;
    QString path;

    ReleaseFolder()
    {
        FUZZ_CHECK(top.isValid());
        path = top.filePath(QStringLiteral("LOSSING"));
        FUZZ_CHECK(QDir().mkpath(path));
    }

    // A new file each time: a file truncated and written again is flushed to
    // the disk on close (ext4), which would slow the run a hundredfold.
    void put(const QString &name, const QByteArray &bytes) const
    {
        QFile file(QDir(path).filePath(name));
        FUZZ_CHECK(!file.exists() || file.remove());
        FUZZ_CHECK(file.open(QIODevice::NewOnly));
        FUZZ_CHECK(file.write(bytes) == bytes.size());
    }
};

bool sameTime(const PigeonEntry &a, const PigeonEntry &b)
{
    return a.Hour == b.Hour && a.Minute == b.Minute && a.Second == b.Second &&
           a.Hundredths == b.Hundredths;
}

// The pigeon without what the arrivals may change on it.
PigeonEntry withoutArrival(PigeonEntry p)
{
    p.Arrived = false;
    p.Hour = p.Minute = p.Second = p.Hundredths = 0;
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const ReleaseFolder folder;
    const QByteArray input = inputBytes(data, size);
    const qsizetype basketLength =
        size < 2 ? 0 : qMin<qsizetype>(input.size() - 2, quint8(input[0]) | quint8(input[1]) << 8);
    const QByteArray basketBytes = input.mid(2, basketLength);
    const QByteArray arrivalBytes = input.mid(2 + basketLength);
    folder.put(BasketName, basketBytes);
    folder.put(ArrivalName, arrivalBytes);

    ReleaseInfo release;
    release.BasketFile = BasketName;
    release.ArrivalFile = ArrivalName;
    const ReleaseLists lists = LoadReleaseLists(folder.path, release);

    const ListReadResult<PigeonList> basket = decodePigeonList(basketBytes);
    const ListReadResult<PigeonList> arrivals = decodePigeonList(arrivalBytes);
    checkPigeonListRead(arrivalBytes, arrivals);

    // The arrivals exactly as stored, in their order.
    FUZZ_CHECK(lists.arrivals == arrivals.list);

    // The basket: the same pigeons, sorted, found by band.
    FUZZ_CHECK(lists.pigeons.size() == basket.list.size());
    FUZZ_CHECK(lists.pigeons.first() == PigeonEntry{});
    checkSortedAndSearchable(lists.pigeons);
    PigeonList stored = basket.list;
    PigeonList loaded = lists.pigeons;
    for (qsizetype i = 1; i < stored.size(); ++i) {
        stored[i] = withoutArrival(stored.at(i));
        loaded[i] = withoutArrival(loaded.at(i));
    }
    FUZZ_CHECK(recordSet(loaded) == recordSet(stored));

    // An arrived pigeon has an arrival of its band with its time, or came
    // marked arrived in the basket file; a pigeon with an arrival of its band
    // is marked arrived (of pigeons sharing a band, at least one).
    auto arrivalOf = [&](const PigeonEntry &p) {
        for (qsizetype a = 1; a < lists.arrivals.size(); ++a)
            if (lists.arrivals.at(a).ELCode == p.ELCode && sameTime(lists.arrivals.at(a), p))
                return true;
        return false;
    };
    auto cameMarked = [&](const PigeonEntry &p) {
        for (qsizetype i = 1; i < basket.list.size(); ++i)
            if (basket.list.at(i).Arrived && basket.list.at(i) == p)
                return true;
        return false;
    };
    for (qsizetype i = 1; i < lists.pigeons.size(); ++i) {
        const PigeonEntry &p = lists.pigeons.at(i);
        if (p.Arrived)
            FUZZ_CHECK(arrivalOf(p) || cameMarked(p));
    }
    for (qsizetype a = 1; a < lists.arrivals.size(); ++a) {
        const QString &code = lists.arrivals.at(a).ELCode;
        if (isBlankCode(code))
            continue;
        bool inBasket = false;
        bool marked = false;
        for (qsizetype i = 1; i < lists.pigeons.size(); ++i) {
            if (lists.pigeons.at(i).ELCode == code) {
                inBasket = true;
                marked = marked || lists.pigeons.at(i).Arrived;
            }
        }
        FUZZ_CHECK(!inBasket || marked);
    }

    // Damage is reported, file by file; whole files are not.
    auto namesFile = [&](const QString &name) {
        for (const QString &w : lists.warnings)
            if (w.contains(name))
                return true;
        return false;
    };
    FUZZ_CHECK(namesFile(BasketName) == basket.damaged);
    FUZZ_CHECK(namesFile(ArrivalName) == arrivals.damaged);
    return 0;
}
