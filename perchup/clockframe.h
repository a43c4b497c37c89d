#pragma once

#include <QByteArray>

// What the race clock is sent: the greeting, the count and one frame per
// pigeon.

namespace zpv {

inline constexpr char Esc = 27;
inline constexpr char Enq = 5;
inline constexpr char Cr = 13;

// The clock holds at most this many pigeons; a larger basket is cut.
inline constexpr int MaxClockPigeons = 4800;
// Bytes of a band code in a frame.
inline constexpr int ClockCodeSize = 8;
// One frame: 8 code bytes, CR, and the two check bytes.
inline constexpr int ClockFrameSize = 11;

// The two check bytes of a frame: of S, the sum of the 8 code bytes and the
// CR modulo 256, the high byte is 1 when bit 7 of S is set (else 0) and the
// low byte is S AND 127.
struct CheckBytes
{
    quint8 high = 0;
    quint8 low = 0;
    friend bool operator==(const CheckBytes &, const CheckBytes &) = default;
};
// `code` is used as 8 bytes: cut when longer, padded with blanks when shorter.
CheckBytes clockCheckBytes(const QByteArray &code);

// The 11 bytes sent for one pigeon (see clockCheckBytes for `code`).
QByteArray ClockFrame(const QByteArray &code);

// The count as four digits with leading zeros and CR ("0120\r").
QByteArray clockCountText(int count);

} // namespace zpv
