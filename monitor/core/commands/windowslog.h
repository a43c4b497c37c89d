#pragma once

#include <QLoggingCategory>

// The windows' log: questions asked and how they were answered, the
// commands run, and the failures shown to the operator.
Q_DECLARE_LOGGING_CATEGORY(zpvWindows)
