#pragma once

#include <QSerialPort>
#include <QString>

#include <optional>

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

struct SerialLineParseResult
{
    std::optional<SerialLineSettings> settings;
    QString error; // names the bad field when settings is empty
};

// Parses "speed,parity,data bits,stop bits": parity N, E, O, M or S (any
// case), data bits 5 to 8, stop bits 1, 1.5 or 2. Blanks around fields are
// ignored.
SerialLineParseResult parseSerialLineSettings(const QString &text);

// Applies `settings` to `port`. False when the port refuses one of them.
bool applySerialLineSettings(QSerialPort &port, const SerialLineSettings &settings);

struct SerialPortNameResult
{
    QString portName; // empty on error
    QString error;
};

// The device of a port setting: a number n (1 to 32767) is COMn on Windows
// and /dev/ttyS<n-1> elsewhere; a device path is used as it stands.
SerialPortNameResult serialPortName(const QString &portSetting);

} // namespace zpv
