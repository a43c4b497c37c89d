#pragma once

#include "portreopener.h"
#include "result.h"

#include <QObject>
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

// The serial port of the antenna units as a source of characters for the
// receive loop: opened with the settings of the moment, watched for
// failure, and reopened after a loss until it is back. The loop itself
// reads any opened QIODevice and learns of a failure through failed().
class AntennaPort : public QObject
{
    Q_OBJECT

public:
    using SettingsSource = PortReopener::SettingsSource;

    explicit AntennaPort(SettingsSource settings, QObject *parent = nullptr);

    // Opens (or opens again) the port with the settings asked of the
    // source now; logs the port opened or why it was not.
    Result open();
    void close() { m_port.close(); }
    bool isOpen() const { return m_port.isOpen(); }
    QIODevice &device() { return m_port; }
    // The device the port setting names ("/dev/ttyUSB0", "COM3").
    QString portName() const;

    // After failed(): tries to open the port every RetryIntervalMs.
    void beginReopening() { m_reopener.begin(); }
    void cancelReopening() { m_reopener.cancel(); }
    bool isReopening() const { return m_reopener.isActive(); }

signals:
    // A read or resource error while the port was open (the adapter
    // pulled, the line hung up). Emitted while the port is still open, so
    // a receiver can take what had already arrived; closed right after.
    void failed(const QString &reason);
    // The lost port is open again.
    void reopened(const QString &portName);

private:
    void onError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    SettingsSource m_settings;
    PortReopener m_reopener;
};

} // namespace zpv
