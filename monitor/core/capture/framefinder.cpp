/*
 * Assembles frames one character at a time in an 18-byte buffer, with position 0 holding the start
 * character. A frame is ready when the position reaches FrameLength, and it leaves through take()
 * or when the next character arrives.
 */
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
    // After a take the position is 0 and position 0 still holds the start character, so this
    // branch always continues at 1. In the middle of a frame, a start character at position 7
    // discards positions 1 to 6 and begins again.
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
    // Only the first FrameLength bytes are copied, so the character stored at that position never
    // belongs to the frame.
    std::copy_n(m_frameBuffer.begin(), FrameLength, frame.begin());
    return frame;
}

} // namespace zpv
