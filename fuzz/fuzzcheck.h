#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A broken invariant ends the fuzz run the way a crash does: libFuzzer
// keeps the input that broke it and the run fails.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace zpv::fuzz {

// The fuzz input as bytes. A deep copy: the decoders must never rely on the
// caller's buffer outliving them.
inline QByteArray inputBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

inline qint32 littleEndian32(const QByteArray &bytes, qsizetype at)
{
    const auto b = [&](qsizetype i) {
        return static_cast<quint32>(static_cast<uchar>(bytes[at + i]));
    };
    return static_cast<qint32>(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
}

} // namespace zpv::fuzz
