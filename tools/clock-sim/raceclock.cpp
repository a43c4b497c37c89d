/*
 * Plays the race clock's side of an upload as a state machine fed one byte at a time. take() moves
 * from Idle through Escape on ESC ENQ, then to Count for the four-digit count ended by CR, then to
 * Frames for eleven-byte pigeon frames. It drops back to Idle on a refusal, after a bad count or
 * after the last frame. Every answer comes from answer(), which applies the refuse and
 * one-character options for that step. Events collect in m_events until takeEvents() hands them
 * over, and reset() returns to Idle when the line closes.
 */
#include "raceclock.h"

namespace clocksim {

namespace {

constexpr char Esc = 27;
constexpr char Enq = 5;
constexpr char Cr = 13;
constexpr int FrameSize = 11;
constexpr int MaxPigeons = 4800;

QString hexOf(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

// The code as text when it is printable, else in hexadecimal.
QString shown(const QByteArray &code)
{
    for (const char c : code) {
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
            return hexOf(code);
    }
    return QString::fromLatin1(code);
}

} // namespace

// Accepts "1", "2", "3" or "3:N" with N at least 1. Inputs such as "0", "4", "2:5" or "3:1:2" give
// nullopt, and a plain "3" keeps the default frame 1.
std::optional<Step> parseStep(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    bool ok = false;
    Step step;
    step.step = parts.value(0).toInt(&ok);
    if (!ok || step.step < 1 || step.step > 3 || parts.size() > 2)
        return std::nullopt;
    if (parts.size() == 2) {
        step.frame = parts.at(1).toInt(&ok);
        if (!ok || step.step != 3 || step.frame < 1)
            return std::nullopt;
    }
    return step;
}

QByteArray RaceClock::answer(int step, int frame, bool accepted) const
{
    // The refuse option can only turn a "J" into an "N", never the reverse.
    QByteArray reply(1, (accepted && !m_options.refuse.matches(step, frame)) ? 'J' : 'N');
    if (!m_options.oneCharacter.matches(step, frame))
        reply.append(Cr);
    return reply;
}

QByteArray RaceClock::take(char byte)
{
    switch (m_state) {
    case State::Idle:
        if (byte == Esc)
            m_state = State::Escape;
        return {};
    case State::Escape:
        // A repeated ESC keeps waiting for ENQ, so ESC ESC ENQ still starts an upload.
        if (byte == Esc)
            return {};
        if (byte != Enq) {
            m_state = State::Idle;
            return {};
        }
        // The per-upload counters restart here; m_badChecks is not reset and counts over the whole
        // run.
        m_pending.clear();
        m_frame = 0;
        m_count = 0;
        if (onUploadStarted)
            onUploadStarted();
        {
            const QByteArray reply = answer(1, 0, true);
            // A refused hello leaves the clock Idle, so the loader has to send ESC ENQ again.
            m_state = reply.startsWith('J') ? State::Count : State::Idle;
            m_events << QStringLiteral("hello: answered %1").arg(hexOf(reply));
            return reply;
        }
    case State::Count:
        return takeCountByte(byte);
    case State::Frames:
        return takeFrameByte(byte);
    }
    return {};
}

QByteArray RaceClock::takeCountByte(char byte)
{
    if (byte != Cr) {
        m_pending.append(byte);
        return {};
    }
    const QByteArray digits = m_pending;
    m_pending.clear();
    // The count must be exactly four digits: "0120" gives 120. Inputs such as "120" or "01a0" give
    // m_count -1 and an "N", and so does a value above MaxPigeons.
    bool ok = digits.size() == 4;
    for (const char c : digits)
        ok = ok && c >= '0' && c <= '9';
    m_count = ok ? digits.toInt() : -1;
    ok = ok && m_count <= MaxPigeons;
    const QByteArray reply = answer(2, 0, ok);
    m_events << QStringLiteral("count %1: answered %2")
                    .arg(ok ? QString::fromLatin1(digits) : hexOf(digits), hexOf(reply));
    if (!reply.startsWith('J')) {
        m_state = State::Idle;
    } else if (m_count == 0) {
        m_events << QStringLiteral("done 0 frames");
        m_state = State::Idle;
    } else {
        m_state = State::Frames;
    }
    return reply;
}

QByteArray RaceClock::takeFrameByte(char byte)
{
    m_pending.append(byte);
    if (m_pending.size() < FrameSize)
        return {};
    const QByteArray frame = m_pending;
    m_pending.clear();
    ++m_frame;

    const QByteArray code = frame.left(8);
    unsigned sum = 0;
    // The check pair covers the eight code bytes and the CR. For example, a sum of 0x1A5 gives s =
    // 0xA5, so the expected pair is 1 and 0x25 (37).
    for (int i = 0; i < 9; ++i)
        sum += static_cast<unsigned char>(frame.at(i));
    const unsigned s = sum % 256;
    const auto high = static_cast<unsigned char>(frame.at(9));
    const auto low = static_cast<unsigned char>(frame.at(10));
    const bool good = frame.at(8) == Cr && high == ((s & 0x80) ? 1U : 0U) && low == (s & 0x7F);
    if (!good) {
        ++m_badChecks;
        m_events << QStringLiteral(
                        "bad check pair in frame %1 (%2): %3 %4 after %5, expected %6 %7")
                        .arg(m_frame)
                        .arg(shown(code))
                        .arg(high)
                        .arg(low)
                        .arg(hexOf(frame.mid(8, 1)))
                        .arg((s & 0x80) ? 1 : 0)
                        .arg(s & 0x7F);
    }
    // The code is passed on even when its check pair is wrong or the frame is refused.
    if (onCode)
        onCode(code);

    const QByteArray reply = answer(3, m_frame, good || !m_options.refuseBadCheck);
    if (!reply.startsWith('J')) {
        m_events << QStringLiteral("refused frame %1 (%2)").arg(m_frame).arg(shown(code));
        m_state = State::Idle;
    } else if (m_frame == m_count) {
        m_events << QStringLiteral("done %1 frames").arg(m_frame);
        m_state = State::Idle;
    }
    return reply;
}

void RaceClock::reset()
{
    m_state = State::Idle;
    m_pending.clear();
}

QStringList RaceClock::takeEvents()
{
    QStringList events;
    // The swap hands over the lines and leaves m_events empty in one step.
    events.swap(m_events);
    return events;
}

} // namespace clocksim
