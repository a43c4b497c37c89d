/*
 * Turns a position in the pigeon list into a whole percentage and remembers the last one, so
 * callers redraw only when it changes.
 */
#include "progress.h"

#include <QtGlobal>

namespace zpv {

ProgressStep PercentTracker::step(int value, int maximum)
{
    ProgressStep s;
    s.value = value;
    s.maximum = maximum;
    if (maximum > 0) {
        // Nearest computes (value*200+maximum)/(2*maximum): with 1 of 8 that is 208/16 = 13, where
        // Down gives 100/8 = 12.
        s.percent = m_rounding == Nearest
                        ? int((qint64(value) * 200 + maximum) / (qint64(maximum) * 2))
                        : int(qint64(value) * 100 / maximum);
        s.percentChanged = s.percent != m_last;
        m_last = s.percent;
    }
    return s;
}

} // namespace zpv
