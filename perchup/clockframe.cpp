/*
 * Builds the bytes sent to the clock. A code is cut or blank-padded to 8 bytes and summed together
 * with CR into two check bytes. A frame is the code, CR and those two bytes. The count is sent as
 * text.
 */
#include "clockframe.h"

namespace zpv {

namespace {

QByteArray eightBytes(const QByteArray &code)
{
    return code.leftJustified(ClockCodeSize, ' ', true);
}

CheckBytes checkBytesOfEight(const QByteArray &code8)
{
    // The sum starts at CR (13), so CR counts in it. For eight blanks the sum is 13 + 8 * 32 =
    // 269; modulo 256 that is 13, so high is 0 and low is 13.
    unsigned sum = static_cast<quint8>(Cr);
    for (const char c : code8)
        sum += static_cast<quint8>(c);
    const auto s = static_cast<quint8>(sum % 256);
    return {static_cast<quint8>((s & 0x80) ? 1 : 0), static_cast<quint8>(s & 0x7F)};
}

} // namespace

CheckBytes clockCheckBytes(const QByteArray &code)
{
    return checkBytesOfEight(eightBytes(code));
}

QByteArray ClockFrame(const QByteArray &code)
{
    QByteArray frame = eightBytes(code);
    const CheckBytes check = checkBytesOfEight(frame);
    frame.reserve(ClockFrameSize);
    frame.append(Cr);
    frame.append(static_cast<char>(check.high));
    frame.append(static_cast<char>(check.low));
    return frame;
}

QByteArray clockCountText(int count)
{
    // A count above 9999 keeps all its digits. MaxClockPigeons keeps uploads within four.
    return QByteArray::number(count).rightJustified(4, '0') + Cr;
}

} // namespace zpv
