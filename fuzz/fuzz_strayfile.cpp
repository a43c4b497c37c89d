// The stray file (.VRE) read from any bytes: entries are read while whole
// ones remain and never more than the count says; the entries read encode
// back to exactly the stored bytes, and a file cut anywhere inside an entry
// loses just that entry and says it is damaged.

#include "fuzzcheck.h"

#include "releasefiles.h"

using namespace zpv;
using namespace zpv::fuzz;

namespace {

// The smallest stored stray: an empty band code (its 2-byte count) and six
// 16-bit numbers.
constexpr qsizetype SmallestStray = 2 + 6 * 2;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    const ListReadResult<StrayList> read = decodeStrayList(bytes);
    FUZZ_CHECK(!read.list.isEmpty());
    FUZZ_CHECK(read.list.first() == StrayEntry{});
    const qsizetype n = read.list.size() - 1;

    if (bytes.size() < 4) {
        FUZZ_CHECK(read.damaged && n == 0 && read.storedCount == 0);
        return 0;
    }
    const qint32 count = littleEndian32(bytes, 0);
    FUZZ_CHECK(read.storedCount == count);
    if (count < 0) {
        FUZZ_CHECK(read.damaged && n == 0);
        return 0;
    }
    FUZZ_CHECK(n <= count);
    FUZZ_CHECK(n <= (bytes.size() - 4) / SmallestStray);
    FUZZ_CHECK(read.damaged == (n < count));

    // The entries read are the stored bytes, byte for byte.
    const QByteArray again = encodeStrayList(read.list);
    FUZZ_CHECK(littleEndian32(again, 0) == n);
    FUZZ_CHECK(again.size() <= bytes.size());
    FUZZ_CHECK(again.sliced(4) == bytes.sliced(4, again.size() - 4));

    // Read again, they are the same; cut by one byte, the last entry is lost.
    const ListReadResult<StrayList> reread = decodeStrayList(again);
    FUZZ_CHECK(!reread.damaged && reread.list == read.list);
    if (n > 0) {
        const ListReadResult<StrayList> cut = decodeStrayList(again.chopped(1));
        FUZZ_CHECK(cut.damaged && cut.storedCount == n);
        FUZZ_CHECK(cut.list == read.list.first(n));
    }
    return 0;
}
