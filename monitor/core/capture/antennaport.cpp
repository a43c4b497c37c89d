/*
 * Opens the antenna serial port from a port setting and a line setting, collecting every failing
 * step into one error. AntennaPort wraps that port: it opens it on request with settings asked of
 * its source at that moment, logs the outcome, and on a read or resource error emits failed() and
 * then closes the port. A PortReopener shares the same port and settings source, retries
 * openAntennaPort on a timer, and its reopened() is passed on with the port name. open() cancels
 * any pending retry before it opens the port itself.
 */
#include "antennaport.h"

#include "capturelog.h"
#include "seriallinesettings.h"
#include "settingsstore.h"

#include <QStringList>

namespace zpv {

Result openAntennaPort(QSerialPort &port, const QString &portSetting, const QString &lineSetting)
{
    // Faults from every step are gathered so that one message, joined by "; ", names them all.
    QStringList faults;

    if (port.isOpen())
        port.close();

    port.setReadBufferSize(AntennaReadBufferSize);

    const ValueResult<QString> name = serialPortName(portSetting);
    if (!name)
        faults << name.error;
    else
        port.setPortName(name.value);

    // The line setting is checked even when the port name failed, so both faults are reported
    // together.
    const ValueResult<SerialLineSettings> line = parseSerialLineSettings(lineSetting);
    if (!line)
        faults << line.error;
    else if (!applySerialLineSettings(port, line.value))
        faults << QStringLiteral("Line settings \"%1\" refused: %2")
                      .arg(lineSetting, port.errorString());

    // Opening with a known fault would only hold the port for nothing.
    if (faults.isEmpty() && !port.open(QIODevice::ReadOnly))
        faults << QStringLiteral("Cannot open %1: %2").arg(name.value, port.errorString());

    // Example: a bad port and a bad line give "<port fault>; <line fault>", and the port stays
    // closed.
    if (!faults.isEmpty())
        return Result::failure(faults.join(QStringLiteral("; ")));
    return {};
}

QString monitorPortSetting()
{
    // When no port is stored, "1" is used.
    return readSetting(QString::fromLatin1(settings::MonitorSection),
                       QString::fromLatin1(settings::PortKey), QStringLiteral("1"));
}

QString monitorLineSetting()
{
    return readSetting(QString::fromLatin1(settings::MonitorSection),
                       QString::fromLatin1(settings::LineKey),
                       QString::fromLatin1(settings::DefaultLine));
}

AntennaPort::AntennaPort(SettingsSource settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_reopener(m_port, m_settings)
{
    // onError filters these errors down to the ones that mean the port is lost.
    connect(&m_port, &QSerialPort::errorOccurred, this, &AntennaPort::onError);
    connect(&m_reopener, &PortReopener::reopened, this, [this] { emit reopened(portName()); });
}

Result AntennaPort::open()
{
    m_reopener.cancel();
    // The settings are fetched now, not at construction, so a changed setting takes effect at the
    // next open.
    const auto [portSetting, lineSetting] = m_settings();
    Result opened = openAntennaPort(m_port, portSetting, lineSetting);
    const QString name = serialPortName(portSetting).value;
    // An unresolvable setting leaves the name empty, so the raw setting is logged in its place.
    const QString shown = name.isEmpty() ? portSetting : name;
    if (opened.ok)
        qCInfo(lcCapture).noquote() << "Port" << shown << "opened," << lineSetting;
    else
        qCWarning(lcCapture).noquote() << "Port" << shown << "cannot be opened:" << opened.error;
    return opened;
}

QString AntennaPort::portName() const
{
    // Resolved again from the current settings on each call. The result may be empty when the
    // setting does not resolve, as open() allows for.
    return serialPortName(m_settings().first).value;
}

void AntennaPort::onError(QSerialPort::SerialPortError error)
{
    // Only read and resource errors count as losing the port. Any other error is ignored here.
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    // Once the port is closed, repeated errors fall through here, so failed() is emitted once per
    // loss.
    if (!m_port.isOpen())
        return;
    emit failed(m_port.errorString());
    // Qt keeps raising the error while the port stays open.
    m_port.close();
}

} // namespace zpv
