#pragma once

#include "result.h"

#include <QString>

// The clock port's settings: "Poort" and "Settings" of section "Altrez".

namespace zpv {

struct ClockPortSettings
{
    QString port; // "Poort": the port index from 0, or a device path
    QString line; // "Settings": "9600,N,8,1"
};

// The stored settings, each with its default ("0" and "9600,N,8,1").
ClockPortSettings readClockSettings();

// The device of a "Poort" value. A number n counts the ports from 0, so the
// port used is number n + 1 and 0 (or an empty value) is the first port; a
// device name such as /dev/ttyUSB0 or COM3 is used as it stands.
ValueResult<QString> clockPortName(const QString &poort);

// The basket file the clock is loaded from: basket.bin in the root's
// release folder, in whatever case it exists.
QString clockBasketPath(const QString &root);

} // namespace zpv
