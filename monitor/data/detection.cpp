/*
 * Converts the 15-byte frames of an antenna unit into Detection values, checks their time of day,
 * and writes and reads frames as spaced hexadecimal text. Byte 0, the start mark, is not read
 * here. Bytes 1 to 6 hold the unit, the antenna and the time fields, and bytes 7 to 14 hold the
 * band. Both frameFromHex overloads share one parser, so text written by frameHex reads back to
 * the same 15 bytes.
 */
#include "detection.h"

namespace zpv {

Detection detectionFromFrame(const RawFrame &frame)
{
    Detection detection;
    detection.UnitNo = frame[1];
    detection.AntennaNo = frame[2];
    detection.Hour = frame[3];
    detection.Minute = frame[4];
    detection.Second = frame[5];
    detection.Hundredths = frame[6];
    // The 8 band bytes are copied raw, without decoding. A zero byte stays inside the QByteArray.
    detection.ELCode = QByteArray(reinterpret_cast<const char *>(frame.data()) + 7, 8);
    return detection;
}

bool hasPlausibleTime(const Detection &detection)
{
    return detection.Hour >= 0 && detection.Hour <= 23 && detection.Minute >= 0 &&
           detection.Minute <= 59 && detection.Second >= 0 && detection.Second <= 59 &&
           detection.Hundredths >= 0 && detection.Hundredths <= 99;
}

bool hasPlausibleTime(const RawFrame &frame)
{
    // The frame's bytes are unsigned, so only the upper bounds need checking. The Detection
    // overload also checks for negatives because its fields are signed.
    return frame[3] <= 23 && frame[4] <= 59 && frame[5] <= 59 && frame[6] <= 99;
}

QString frameHex(const RawFrame &frame)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(FrameLength * 3);
    for (int i = 0; i < FrameLength; ++i) {
        if (i > 0)
            text += QLatin1Char(' ');
        // High nibble, then low nibble: the byte 12 gives "0C".
        text += QLatin1Char(digits[frame[i] >> 4]);
        text += QLatin1Char(digits[frame[i] & 0x0F]);
    }
    return text;
}

namespace {

int hexDigit(char16_t u)
{
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

template <typename Text> std::optional<RawFrame> parseFrameHex(const Text &text)
{
    // Exactly 44 characters: 15 digit pairs and 14 separating spaces.
    if (text.size() != FrameLength * 3 - 1)
        return std::nullopt;
    // The uchar cast keeps a byte above 0x7F from turning negative when it is widened.
    const auto at = [&text](qsizetype i) { return char16_t(uchar(text[i])); };
    RawFrame frame;
    for (int i = 0; i < FrameLength; ++i) {
        const qsizetype p = i * 3;
        // Pair i starts at 3*i, and the character before it must be a space. For example, pair 1
        // sits at 3 and 4 with the space at 2.
        if (i > 0 && at(p - 1) != u' ')
            return std::nullopt;
        const int high = hexDigit(at(p));
        const int low = hexDigit(at(p + 1));
        if (high < 0 || low < 0)
            return std::nullopt;
        frame[i] = quint8(high * 16 + low);
    }
    return frame;
}

} // namespace

std::optional<RawFrame> frameFromHex(QStringView text)
{
    QByteArray latin;
    for (const QChar c : text) {
        // A character above ASCII is refused before it is narrowed, so a wide character cannot
        // pass as a hex digit after the char cast.
        if (c.unicode() > 0x7F)
            return std::nullopt;
        latin.append(char(c.unicode()));
    }
    return parseFrameHex(latin);
}

std::optional<RawFrame> frameFromHex(QByteArrayView text)
{
    return parseFrameHex(text);
}

} // namespace zpv
