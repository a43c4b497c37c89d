#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The race clock's side of the upload: answers ESC ENQ, the count and each
// pigeon's frame with "J" and CR (or "N" and CR when it refuses), checks
// each frame's check bytes and hands on the band codes it received.

namespace clocksim {

// A step of the upload: 1 (ESC ENQ), 2 (the count) or 3 (pigeon `frame`).
struct Step
{
    int step = 0; // 0: none
    int frame = 1;
    bool matches(int s, int f) const { return step == s && (s != 3 || frame == f); }
};
// "1", "2", "3" (the first pigeon) or "3:N" (pigeon N).
std::optional<Step> parseStep(const QString &text);

struct ClockOptions
{
    Step refuse;                 // answer "N" at this step
    Step oneCharacter;           // answer only one character at this step
    bool refuseBadCheck = false; // answer "N" to a frame whose check bytes are wrong
};

class RaceClock
{
public:
    explicit RaceClock(ClockOptions options) : m_options(options) {}

    // One byte from the line; gives the answer to send (often nothing).
    QByteArray take(char byte);
    // The line was closed: wait for ESC ENQ again.
    void reset();

    // Lines worth printing since the last call ("count 0120", "done 120 frames").
    QStringList takeEvents();

    std::function<void()> onUploadStarted; // ESC ENQ received
    std::function<void(const QByteArray &code)> onCode;

    int badCheckPairs() const { return m_badChecks; }

private:
    enum class State
    {
        Idle,
        Escape, // ESC received, ENQ expected
        Count,  // the count's digits until CR
        Frames,
    };

    QByteArray answer(int step, int frame, bool accepted) const;
    QByteArray takeCountByte(char byte);
    QByteArray takeFrameByte(char byte);

    ClockOptions m_options;
    State m_state = State::Idle;
    QByteArray m_pending;
    int m_count = 0;
    int m_frame = 0; // frames received in this upload
    int m_badChecks = 0;
    QStringList m_events;
};

} // namespace clocksim
