#pragma once

#include "detection.h"

#include <QString>

#include <array>

namespace zpv {

// One frame of an antenna unit as it came over the line: 255, unit,
// antenna, hour, minute, second, hundredths, 8 band characters.
inline constexpr int FrameLength = 15;
inline constexpr quint8 FrameStart = 255;
using RawFrame = std::array<quint8, FrameLength>;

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

Detection detectionFromFrame(const RawFrame &frame);

// A time of day a unit can send: hour 0-23, minute and second 0-59,
// hundredths 0-99. Anything else is line noise.
bool hasPlausibleTime(const Detection &detection);

// "FF 01 02 0C ..." : the 15 bytes in upper-case hexadecimal.
QString frameHex(const RawFrame &frame);

} // namespace zpv
