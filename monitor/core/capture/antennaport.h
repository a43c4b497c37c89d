#pragma once

#include "result.h"

#include <QSerialPort>
#include <QString>

namespace zpv {

// Receive buffer of the antenna port, in characters.
inline constexpr qint64 AntennaReadBufferSize = 6144;

// Opens `port` for the antenna units: closes it when open, sets the
// receive buffer, the port (`portSetting`: a number or a device path) and
// the line settings (`lineSetting`, "9600,N,8,1"), then opens it for
// reading. Every step is tried; the port is opened only when all the
// others succeeded. The error names every step that failed.
Result openAntennaPort(QSerialPort &port, const QString &portSetting, const QString &lineSetting);

// The port and line settings of section "Monitor" ("Poort", "Settings").
QString monitorPortSetting();
QString monitorLineSetting();

} // namespace zpv
