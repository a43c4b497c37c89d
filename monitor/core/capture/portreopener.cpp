/*
 * Retries opening a shared serial port on a repeating QTimer, fetching the settings before each
 * try. It counts the tries and keeps the last error. A successful try stops the timer, clears the
 * error and emits reopened().
 */
#include "portreopener.h"

#include "antennaport.h"

namespace zpv {

PortReopener::PortReopener(QSerialPort &port, SettingsSource settings, QObject *parent)
    : QObject(parent), m_port(port), m_settings(std::move(settings))
{
    m_timer.setInterval(RetryIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &PortReopener::attempt);
}

void PortReopener::begin()
{
    // Reset on each begin(), so attempts() counts only the current loss.
    m_attempts = 0;
    m_lastFailure.clear();
    m_timer.start();
}

void PortReopener::cancel()
{
    m_timer.stop();
}

void PortReopener::attempt()
{
    ++m_attempts;
    const auto [port, line] = m_settings();
    const Result opened = openAntennaPort(m_port, port, line);
    if (!opened.ok) {
        m_lastFailure = opened.error;
        return;
    }
    m_timer.stop();
    m_lastFailure.clear();
    emit reopened();
}

} // namespace zpv
