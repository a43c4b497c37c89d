#include "framefinder.h"

namespace zpv {

bool FrameFinder::putChar(quint8 character, RawFrame &taken)
{
    m_frameBuffer[m_framePos] = character;
    if (m_frameBuffer[0] != FrameStart) {
        // Still looking for a start character: drop it.
        m_framePos = 0;
        return false;
    }
    bool took = false;
    if (m_framePos == FrameLength) {
        taken = take();
        took = true;
    }
    if (m_frameBuffer[m_framePos] == FrameStart) {
        m_framePos = 1;
        m_frameBuffer[0] = FrameStart;
    } else {
        ++m_framePos;
    }
    return took;
}

RawFrame FrameFinder::take()
{
    const RawFrame frame = current();
    m_framePos = 0;
    return frame;
}

void FrameFinder::reset()
{
    m_frameBuffer.fill(0);
    m_framePos = 0;
}

RawFrame FrameFinder::current() const
{
    RawFrame frame;
    std::copy_n(m_frameBuffer.begin(), FrameLength, frame.begin());
    return frame;
}

Detection detectionFromFrame(const RawFrame &frame)
{
    Detection detection;
    detection.UnitNo = frame[1];
    detection.AntennaNo = frame[2];
    detection.Hour = frame[3];
    detection.Minute = frame[4];
    detection.Second = frame[5];
    detection.Hundredths = frame[6];
    detection.ELCode = QByteArray(reinterpret_cast<const char *>(frame.data()) + 7, 8);
    return detection;
}

bool hasPlausibleTime(const Detection &detection)
{
    return detection.Hour >= 0 && detection.Hour <= 23 && detection.Minute >= 0 &&
           detection.Minute <= 59 && detection.Second >= 0 && detection.Second <= 59 &&
           detection.Hundredths >= 0 && detection.Hundredths <= 99;
}

QString frameHex(const RawFrame &frame)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(FrameLength * 3);
    for (int i = 0; i < FrameLength; ++i) {
        if (i > 0)
            text += QLatin1Char(' ');
        text += QLatin1Char(digits[frame[i] >> 4]);
        text += QLatin1Char(digits[frame[i] & 0x0F]);
    }
    return text;
}

} // namespace zpv
