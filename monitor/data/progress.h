#pragma once

#include <functional>

// Progress of a long operation over the pigeon list (result processing,
// making the race), reported step by step to the progress panel.

namespace zpv {

// One step of a long operation over the pigeon list, for the progress panel.
struct ProgressStep
{
    int value = 0;               // element being processed, 0..maximum
    int maximum = 0;             // highest index of the list
    int percent = 0;             // whole percentage value * 100 / maximum
    bool percentChanged = false; // redraw the percentage only when true
};
using ProgressCallback = std::function<void(const ProgressStep &)>;

// Tracks the whole percentage so it is redrawn only when it changes. With a
// maximum of 0 no percentage is ever shown.
class PercentTracker
{
public:
    enum Rounding
    {
        Down,    // value * 100 / maximum, the fraction dropped
        Nearest, // to the nearest whole number, halves up
    };
    explicit PercentTracker(Rounding rounding = Down) : m_rounding(rounding) {}
    ProgressStep step(int value, int maximum);

private:
    Rounding m_rounding;
    int m_last = -1;
};

// Captions of the progress panel for the two long operations.
inline constexpr auto UpdateStatusComment = "Update status for the pigeons in the release ...";
inline constexpr auto MakeRaceComment = "Make race entry for selected release ...";

} // namespace zpv
