#pragma once

#include <QLoggingCategory>

// The data layer's category of the diagnostic log ("zpv.data"): saves that
// failed, recoveries from the race journal, lists erased or reset, races
// made. The programs install the log (DiagnosticLog); until then the
// messages go to standard error as usual.

Q_DECLARE_LOGGING_CATEGORY(zpvData)
