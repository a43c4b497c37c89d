#include "antennaport.h"

#include "seriallinesettings.h"
#include "settingsstore.h"

#include <QStringList>

namespace zpv {

Result openAntennaPort(QSerialPort &port, const QString &portSetting, const QString &lineSetting)
{
    QStringList faults;

    if (port.isOpen())
        port.close();

    port.setReadBufferSize(AntennaReadBufferSize);

    const SerialPortNameResult name = serialPortName(portSetting);
    if (name.portName.isEmpty())
        faults << name.error;
    else
        port.setPortName(name.portName);

    const SerialLineParseResult line = parseSerialLineSettings(lineSetting);
    if (!line.settings)
        faults << line.error;
    else if (!applySerialLineSettings(port, *line.settings))
        faults << QStringLiteral("Line settings \"%1\" refused: %2")
                      .arg(lineSetting, port.errorString());

    // Opening with a known fault would only hold the port for nothing.
    if (faults.isEmpty() && !port.open(QIODevice::ReadOnly))
        faults << QStringLiteral("Cannot open %1: %2").arg(name.portName, port.errorString());

    if (!faults.isEmpty())
        return Result::failure(faults.join(QStringLiteral("; ")));
    return {};
}

QString monitorPortSetting()
{
    return readSetting(QString::fromLatin1(settings::MonitorSection),
                       QString::fromLatin1(settings::PortKey), QStringLiteral("1"));
}

QString monitorLineSetting()
{
    return readSetting(QString::fromLatin1(settings::MonitorSection),
                       QString::fromLatin1(settings::LineKey),
                       QString::fromLatin1(settings::DefaultLine));
}

} // namespace zpv
