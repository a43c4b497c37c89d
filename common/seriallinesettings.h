#pragma once

#include "result.h"

#include <QSerialPort>
#include <QString>

// The line settings text of a serial port ("9600,N,8,1": speed, parity,
// data bits, stop bits) and the port setting (a number or a device path).

namespace zpv {

struct SerialLineSettings
{
    qint32 baudRate = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;

    friend bool operator==(const SerialLineSettings &, const SerialLineSettings &) = default;
};

// Parses "speed,parity,data bits,stop bits": parity N, E, O, M or S (any
// case), data bits 5 to 8, stop bits 1, 1.5 or 2. Blanks around fields are
// ignored. A failure names the bad field.
ValueResult<SerialLineSettings> parseSerialLineSettings(const QString &text);

// Applies `settings` to `port`. False when the port refuses one of them.
bool applySerialLineSettings(QSerialPort &port, const SerialLineSettings &settings);

// The device of a port setting: a number n (1 to 32767) is COMn on Windows
// and /dev/ttyS<n-1> elsewhere; a device path is used as it stands. On
// failure the value is empty.
ValueResult<QString> serialPortName(const QString &portSetting);

} // namespace zpv
