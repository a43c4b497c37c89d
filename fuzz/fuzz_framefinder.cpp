// The frame finder against the stream of an antenna unit's line: any bytes,
// in bursts of any length. Every frame it gives must be the one a plain
// model of the framing rules gives, at the same character, and the
// detection and journal text made of a frame must carry its bytes unchanged.
//
// Input: byte 0 is the burst length (0: the whole stream is one burst); the
// rest is the stream. After each burst no character waits, so a complete
// frame is taken, as the receive loop does.

#include "fuzzcheck.h"

#include "framefinder.h"

#include <QStringList>

#include <optional>
#include <vector>

using namespace zpv;

namespace {

// The framing rules written out plainly: a 255 starts a frame (also in the
// middle of one); a frame of 15 characters is complete; the character that
// arrives while a frame is complete is dropped, the frame is given, and the
// next frame has its 255 already.
class FramingModel
{
public:
    std::optional<RawFrame> put(quint8 c)
    {
        if (m_frame.size() == FrameLength) {
            const RawFrame done = toFrame();
            m_frame.assign(1, FrameStart);
            return done;
        }
        if (c == FrameStart)
            m_frame.assign(1, FrameStart);
        else if (!m_frame.empty())
            m_frame.push_back(c);
        return std::nullopt;
    }

    std::optional<RawFrame> burstEnd()
    {
        if (m_frame.size() != FrameLength)
            return std::nullopt;
        const RawFrame done = toFrame();
        m_frame.clear();
        return done;
    }

    int position() const { return static_cast<int>(m_frame.size()); }

private:
    RawFrame toFrame() const
    {
        RawFrame f;
        std::copy(m_frame.begin(), m_frame.end(), f.begin());
        return f;
    }

    std::vector<quint8> m_frame;
};

void checkFrame(const RawFrame &frame)
{
    FUZZ_CHECK(frame[0] == FrameStart);
    for (int i = 1; i < FrameLength; ++i)
        FUZZ_CHECK(frame[i] != FrameStart);

    const Detection d = detectionFromFrame(frame);
    FUZZ_CHECK(d.UnitNo == frame[1] && d.AntennaNo == frame[2]);
    FUZZ_CHECK(d.Hour == frame[3] && d.Minute == frame[4] && d.Second == frame[5] &&
               d.Hundredths == frame[6]);
    FUZZ_CHECK(d.ELCode.size() == 8);
    for (int i = 0; i < 8; ++i)
        FUZZ_CHECK(static_cast<quint8>(d.ELCode[i]) == frame[7 + i]);
    const bool plausible = frame[3] <= 23 && frame[4] <= 59 && frame[5] <= 59 && frame[6] <= 99;
    FUZZ_CHECK(hasPlausibleTime(d) == plausible);

    // The journal's hex text reads back to the same 15 bytes.
    const QString hex = frameHex(frame);
    FUZZ_CHECK(hex.size() == FrameLength * 3 - 1);
    const QStringList pairs = hex.split(QLatin1Char(' '));
    FUZZ_CHECK(pairs.size() == FrameLength);
    for (int i = 0; i < FrameLength; ++i) {
        bool ok = false;
        FUZZ_CHECK(pairs[i].size() == 2 && pairs[i] == pairs[i].toUpper());
        FUZZ_CHECK(pairs[i].toUInt(&ok, 16) == frame[i] && ok);
    }
}

void expectSame(const std::optional<RawFrame> &expected, bool took, const RawFrame &taken)
{
    FUZZ_CHECK(took == expected.has_value());
    if (took) {
        FUZZ_CHECK(taken == *expected);
        checkFrame(taken);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t burst = data[0] == 0 ? size : data[0];
    FrameFinder finder;
    FramingModel model;
    size_t inBurst = 0;
    for (size_t i = 1; i < size; ++i) {
        RawFrame taken{};
        const bool took = finder.putChar(data[i], taken);
        expectSame(model.put(data[i]), took, taken);
        FUZZ_CHECK(finder.framePos() == model.position());
        FUZZ_CHECK(finder.frameWaiting() == (model.position() == FrameLength));

        if (++inBurst == burst || i + 1 == size) {
            inBurst = 0;
            const std::optional<RawFrame> expected = model.burstEnd();
            const bool waiting = finder.frameWaiting();
            expectSame(expected, waiting, waiting ? finder.take() : RawFrame{});
            FUZZ_CHECK(finder.framePos() == model.position());
        }
    }
    return 0;
}
