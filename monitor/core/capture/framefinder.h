#pragma once

#include "detection.h"

#include <QString>

#include <array>

namespace zpv {

// Finds the frames in the stream of received characters, one character at
// a time. A 255 anywhere starts a new frame; a frame is complete when
// positions 0 to 14 are filled and is taken either when no character waits
// (take()) or when the next character arrives: that character lands at
// position 15 and is dropped, and the new frame continues at position 1.
class FrameFinder
{
public:
    // Puts one received character in. True when the character completed the
    // taking of a waiting frame, which is then copied to `taken`.
    bool putChar(quint8 character, RawFrame &taken);

    // A complete frame waits to be taken.
    bool frameWaiting() const { return m_framePos == FrameLength; }
    // Takes the waiting frame (frameWaiting() must be true).
    RawFrame take();

    int framePos() const { return m_framePos; }
    void reset();

private:
    RawFrame current() const;

    std::array<quint8, 18> m_frameBuffer{};
    int m_framePos = 0;
};

} // namespace zpv
