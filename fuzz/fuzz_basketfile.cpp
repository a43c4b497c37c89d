// The basket file (.BIN) read from any bytes: the count never trusted
// further than whole records go, the records read encode back to the stored
// bytes, and the basket sorted by band code holds the same pigeons and finds
// each of them, as the monitor uses it.

#include "pigeonlistchecks.h"

#include "text8bit.h"

using namespace zpv;
using namespace zpv::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    const ListReadResult<PigeonList> read = decodePigeonList(bytes);
    checkPigeonListRead(bytes, read);

    PigeonList basket = read.list;
    SortPigeonList(basket);
    FUZZ_CHECK(basket.first() == PigeonEntry{});
    FUZZ_CHECK(recordSet(basket) == recordSet(read.list));
    checkSortedAndSearchable(basket);

    // A band that may or may not be there: the last 8 bytes of the input.
    const QString key = decode1252(bytes.right(ELCodeWidth));
    const int found = FindPigeon(basket, key);
    const QString padded = padField(key, ELCodeWidth);
    if (found > 0) {
        FUZZ_CHECK(basket.at(found).ELCode == padded);
    } else {
        FUZZ_CHECK(found == -1);
        if (!isBlankCode(padded))
            for (qsizetype i = 1; i < basket.size(); ++i)
                FUZZ_CHECK(basket.at(i).ELCode != padded);
    }
    return 0;
}
