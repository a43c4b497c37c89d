#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <optional>

namespace zpv {

// One frame taken from an antenna unit: which unit and antenna read which
// band, at the unit's own time of day.
struct Detection
{
    qint16 UnitNo = -1;
    qint16 AntennaNo = -1;
    QByteArray ELCode; // the 8 band bytes as received
    qint16 Hour = 0;
    qint16 Minute = 0;
    qint16 Second = 0;
    qint16 Hundredths = 0;

    friend bool operator==(const Detection &, const Detection &) = default;
};

// One frame of an antenna unit as it came over the line: 255, unit,
// antenna, hour, minute, second, hundredths, 8 band characters.
inline constexpr int FrameLength = 15;
inline constexpr quint8 FrameStart = 255;
using RawFrame = std::array<quint8, FrameLength>;

Detection detectionFromFrame(const RawFrame &frame);

// A time of day a unit can send: hour 0-23, minute and second 0-59,
// hundredths 0-99. Anything else is line noise.
bool hasPlausibleTime(const Detection &detection);
bool hasPlausibleTime(const RawFrame &frame);

// "FF 01 02 0C ..." : the 15 bytes in upper-case hexadecimal.
QString frameHex(const RawFrame &frame);
// The frame written by frameHex() (either case of hex digits); nothing for
// any other text.
std::optional<RawFrame> frameFromHex(QStringView text);
std::optional<RawFrame> frameFromHex(QByteArrayView text);

} // namespace zpv
