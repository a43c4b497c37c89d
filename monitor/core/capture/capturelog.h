#pragma once

#include <QLoggingCategory>

// The capture layer's category of the diagnostic log: start and stop of
// monitoring, the antenna port opened, lost and reopened, journal and save
// faults of the receive loop.
Q_DECLARE_LOGGING_CATEGORY(lcCapture)
