/*
 * Defines the "zpv.data" logging category that datalog.h declares.
 */
#include "datalog.h"

Q_LOGGING_CATEGORY(zpvData, "zpv.data")
