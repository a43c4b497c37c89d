/*
 * Reads, checks, stores and test-opens the monitor's port and line settings with the same parsers
 * that openAntennaPort uses. It also lists the system's serial ports, each with the value to store
 * for it. Saving and trying both check first, so a pair that fails the check is neither stored nor
 * opened.
 */
#include "portsettings.h"

#include "antennaport.h"
#include "seriallinesettings.h"
#include "settingsstore.h"

#include <QSerialPort>
#include <QSerialPortInfo>

namespace zpv {

MonitorPortSettings storedMonitorPortSettings()
{
    return {monitorPortSetting(), monitorLineSetting()};
}

Result checkMonitorPortSettings(const MonitorPortSettings &settings)
{
    Result result;
    QStringList faults;
    // Both checks run even when the first fails, and the faults are joined with line breaks.
    if (const ValueResult<QString> name = serialPortName(settings.port); !name)
        faults << name.error;
    // The line is trimmed before parsing, matching how it is stored and opened.
    if (const ValueResult<SerialLineSettings> line =
            parseSerialLineSettings(settings.line.trimmed());
        !line)
        faults << line.error;
    if (!faults.isEmpty())
        return Result::failure(faults.join(QLatin1Char('\n')));
    return result;
}

Result saveMonitorPortSettings(const MonitorPortSettings &settings)
{
    if (Result checked = checkMonitorPortSettings(settings); !checked)
        return checked;
    const QString section = QString::fromLatin1(settings::MonitorSection);
    // Values are stored trimmed, in the same form tryMonitorPort opens them with.
    Result saved =
        writeSetting(section, QString::fromLatin1(settings::PortKey), settings.port.trimmed());
    saved.absorb(
        writeSetting(section, QString::fromLatin1(settings::LineKey), settings.line.trimmed()));
    return saved;
}

ValueResult<QString> tryMonitorPort(const MonitorPortSettings &settings)
{
    if (Result checked = checkMonitorPortSettings(settings); !checked)
        return checked;
    // A local port object, separate from the one monitoring reads.
    QSerialPort port;
    const Result opened = openAntennaPort(port, settings.port.trimmed(), settings.line.trimmed());
    if (!opened.ok)
        return Result::failure(opened.error);
    port.close();
    return QStringLiteral("%1 opened with %2 and closed again: the port can be used.")
        .arg(serialPortName(settings.port).value, settings.line.trimmed());
}

QList<FoundSerialPort> availableSerialPorts()
{
    QList<FoundSerialPort> found;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
#ifdef Q_OS_WIN
        const QString setting = info.portName();
#else
        const QString setting = info.systemLocation();
#endif
        found << FoundSerialPort{info.portName(), setting, info.description(), info.manufacturer()};
    }
    return found;
}

} // namespace zpv
