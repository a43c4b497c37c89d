#pragma once

#include "result.h"

#include <QString>
#include <QVariant>

// Per-user settings of application "ZPV", by section and key, every read with
// its default.

namespace zpv {

namespace settings {
inline constexpr auto Application = "ZPV";
inline constexpr auto MonitorSection = "Monitor";
inline constexpr auto ClockSection = "Altrez";
inline constexpr auto PortKey = "Poort";
inline constexpr auto LineKey = "Settings";
inline constexpr auto DefaultLine = "9600,N,8,1";
// Defaults of "Poort": the monitor's port number, and the clock loader's
// value to which 1 is added.
inline constexpr auto DefaultMonitorPort = "1";
inline constexpr auto DefaultClockPort = "0";
} // namespace settings

// The stored text of `key` in `section`, or `defaultValue` when it is not there.
QString readSetting(const QString &section, const QString &key, const QString &defaultValue);
// Stores `value` at once (synced), so another program sees it. Fails, naming
// the store, when the store cannot be written.
Result writeSetting(const QString &section, const QString &key, const QString &value);

} // namespace zpv
