// The release file (.LOS) read from any bytes: a release is read whole or
// not at all, what is read encodes back to exactly the bytes it came from,
// and the file names it carries never lead the readers out of the release
// folder.

#include "fuzzcheck.h"

#include "releasefiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

using namespace zpv;
using namespace zpv::fuzz;

namespace {

// <tmp>/LOSSING is an empty release folder; <tmp>/OUTSIDE.BIN is a basket
// beside it that no stored name may reach.
struct Folders
{
    QTemporaryDir top;
    QString releaseFolder;

    Folders()
    {
        FUZZ_CHECK(top.isValid());
        releaseFolder = top.filePath(QStringLiteral("LOSSING"));
        FUZZ_CHECK(QDir().mkpath(releaseFolder));
        QFile outside(top.filePath(QStringLiteral("OUTSIDE.BIN")));
        FUZZ_CHECK(outside.open(QIODevice::WriteOnly));
        PigeonList one{PigeonEntry{}, PigeonEntry{}};
        outside.write(encodePigeonList(one));
    }
};

void checkStaysInside(const Folders &folders, const QString &storedName)
{
    const ListReadResult<PigeonList> read = readPigeonFile(folders.releaseFolder, storedName);
    FUZZ_CHECK(!read.existed);
    FUZZ_CHECK(!read.status);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const Folders folders;
    const QByteArray bytes = inputBytes(data, size);
    const ValueResult<ReleaseInfo> decoded = decodeRelease(bytes);
    if (!decoded) {
        FUZZ_CHECK(!decoded.error.isEmpty());
        return 0;
    }
    const ReleaseInfo &release = decoded.value;

    // Whole: the release is a prefix of the bytes, byte for byte (floats by
    // their bits, so NaNs count too), and one byte less is too few.
    const QByteArray again = encodeRelease(release);
    FUZZ_CHECK(again.size() <= bytes.size());
    FUZZ_CHECK(std::memcmp(again.constData(), bytes.constData(), again.size()) == 0);
    FUZZ_CHECK(!decodeRelease(again.chopped(1)));
    const ValueResult<ReleaseInfo> reread = decodeRelease(again);
    FUZZ_CHECK(reread && encodeRelease(reread.value) == again);

    // The names made from the basket file keep its stem.
    for (const QString &name : {releaseFileName(release), strayFileName(release)}) {
        if (release.BasketFile.size() < 3) {
            FUZZ_CHECK(name.isEmpty());
        } else {
            FUZZ_CHECK(name.size() == release.BasketFile.size());
            FUZZ_CHECK(name.chopped(3) == release.BasketFile.chopped(3));
        }
    }

    // The release folder is empty: nothing a release names can be found,
    // least of all a file outside it.
    checkStaysInside(folders, release.BasketFile);
    checkStaysInside(folders, release.ArrivalFile);
    checkStaysInside(folders, strayFileName(release));
    return 0;
}
