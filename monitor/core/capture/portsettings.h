#pragma once

#include "result.h"

#include <QList>
#include <QString>

// The antenna port the monitor listens on, as the operator sets it: the
// port ("Poort": a number or a device path) and the line settings
// ("Settings": "9600,N,8,1") of section "Monitor", checked by the same
// rules as the port opening reads them with.

namespace zpv {

struct MonitorPortSettings
{
    QString port; // a number or a device path
    QString line; // speed,parity,data bits,stop bits

    friend bool operator==(const MonitorPortSettings &, const MonitorPortSettings &) = default;
};

// What the settings store holds (with its defaults).
MonitorPortSettings storedMonitorPortSettings();

// Each fault of `settings`, as the port opening would find it.
Result checkMonitorPortSettings(const MonitorPortSettings &settings);

// Checks and stores `settings`; nothing is stored when either is wrong.
Result saveMonitorPortSettings(const MonitorPortSettings &settings);

// Opens the port with `settings` as monitoring would, and closes it again.
// The value (or the error) says how it went, naming the device.
ValueResult<QString> tryMonitorPort(const MonitorPortSettings &settings);

// A serial port the system knows of. (Pseudo-terminals are not listed:
// such a port is typed by its path.)
struct FoundSerialPort
{
    QString name;         // "ttyUSB0", "COM3"
    QString setting;      // what to store as "Poort": the device path, or COMn
    QString description;  // "USB-Serial Controller"
    QString manufacturer; // "Prolific"
};
QList<FoundSerialPort> availableSerialPorts();

} // namespace zpv
