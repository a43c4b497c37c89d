#pragma once

#include "result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

// What the antenna-unit simulator sends, worked out before anything is
// sent: a list of steps, each a moment (seconds after the first) and the
// bytes that go on the line then.

namespace antennasim {

struct Antenna
{
    int unitNo = 1;
    int antennaNo = 1;
};

struct Step
{
    double at = 0; // seconds after the first step
    QByteArray bytes;
};

struct Plan
{
    QList<Step> steps;
    // What a listener should make of it.
    int framesCounted = 0;    // frames with a possible time that reach the queue
    int arrivals = 0;         // distinct basket bands read
    int secondReadings = 0;   // bands read again by another antenna
    int unknownBands = 0;     // bands not in the basket
    int brokenFrames = 0;     // frames cut by a 255 (never taken)
    int impossibleFrames = 0; // taken but impossible times (never queued)
    qint64 byteCount() const;
};

// Counts the frames of `plan` as a receiver finds them (framesCounted,
// brokenFrames, impossibleFrames).
void countFrames(Plan &plan);

// One 15-character frame: 255, unit, antenna, hour, minute, second,
// hundredths, the 8 band characters (cut or padded with blanks).
QByteArray makeFrame(int unitNo, int antennaNo, const QTime &time, const QByteArray &code);

struct RaceOptions
{
    int arrivals = 40;
    double span = 120; // seconds between the first and the last arrival
    int burstSize = 5; // pigeons arriving together: 1 to this many
    int secondReadings = 3;
    int unknownBands = 2;
    QTime start; // the unit's time of the first arrival
    quint32 seed = 2026;
    // Random bytes (any value, 255 too) between the bursts, in short runs
    // spread over the span, as a noisy line brings them.
    int lineNoiseBytes = 0;
};

// A race: `arrivals` bands of `codes` (chosen at random) arrive over the
// span in groups sent back to back; some are read again a second later by
// another antenna; some unknown bands come in between; line noise, when
// asked for, between them (never inside a frame).
Plan planRace(const QList<QByteArray> &codes, const QList<Antenna> &antennas,
              const RaceOptions &options);

// Raw frames from text: one frame (or any bytes) per line in hexadecimal,
// blanks ignored, '#' starts a comment; a race journal line (date and time
// then the hex bytes) is read as its bytes. Lines are `interval` apart.
zpv::ValueResult<Plan> planRawFrames(const QByteArray &text, double interval);

// Line noise: `frames` good frames with stray bytes between them, every
// fourth preceded by a frame cut short by a 255, every seventh followed by
// one with an impossible time.
Plan planNoise(int frames, const QList<QByteArray> &codes, const QList<Antenna> &antennas,
               const QTime &start, quint32 seed);

} // namespace antennasim
