#pragma once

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
}  // namespace settings

QString readSetting(const QString &section, const QString &key, const QString &defaultValue);
void writeSetting(const QString &section, const QString &key, const QString &value);

}  // namespace zpv
