#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>

namespace zpv {

// Opens a lost antenna port again: every RetryIntervalMs it tries to open
// the port as monitoring does, with the settings of that moment, until the
// port is back (a USB adapter plugged in again, the unit switched on).
// Nothing is read here; the owner goes on reading once it is reopened.
class PortReopener : public QObject
{
    Q_OBJECT

public:
    static constexpr int RetryIntervalMs = 2000;

    // The port setting (a number or a device path) and the line settings
    // to open with, asked again before each try.
    using SettingsSource = std::function<std::pair<QString, QString>()>;

    PortReopener(QSerialPort &port, SettingsSource settings, QObject *parent = nullptr);

    // Starts trying; the first try comes after one interval.
    void begin();
    // Stops trying (Stop, or a new start).
    void cancel();
    bool isActive() const { return m_timer.isActive(); }
    // Tries since begin().
    int attempts() const { return m_attempts; }
    // Why the last try failed.
    QString lastFailure() const { return m_lastFailure; }

signals:
    // The port is open again.
    void reopened();

private:
    void attempt();

    QSerialPort &m_port;
    SettingsSource m_settings;
    QTimer m_timer;
    int m_attempts = 0;
    QString m_lastFailure;
};

} // namespace zpv
