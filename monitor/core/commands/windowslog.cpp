/*
 * Defines the zpvWindows logging category, named "zpv.windows".
 */
#include "windowslog.h"

Q_LOGGING_CATEGORY(zpvWindows, "zpv.windows")
