/*
 * Reads the clock port settings from the Altrez section and turns the Poort value and the root
 * folder into a device name and a basket path.
 */
#include "clocksettings.h"

#include "rootfolder.h"
#include "seriallinesettings.h"
#include "settingsstore.h"

namespace zpv {

ClockPortSettings readClockSettings()
{
    const QString section = QString::fromLatin1(settings::ClockSection);
    return {readSetting(section, QString::fromLatin1(settings::PortKey),
                        QString::fromLatin1(settings::DefaultClockPort)),
            readSetting(section, QString::fromLatin1(settings::LineKey),
                        QString::fromLatin1(settings::DefaultLine))};
}

ValueResult<QString> clockPortName(const QString &poort)
{
    const QString value = poort.trimmed();
    // An empty value counts as the number 0. A value that toInt cannot parse, such as "COM3", is
    // used as a device name.
    bool isNumber = value.isEmpty();
    const int index = isNumber ? 0 : value.toInt(&isNumber);
    if (isNumber && index < 0)
        return ValueResult<QString>::failure(
            QStringLiteral("Bad clock port %1: the ports count from 0").arg(value));
    const ValueResult<QString> name =
        serialPortName(isNumber ? QString::number(qint64(index) + 1) : value);
    if (!name)
        return ValueResult<QString>::failure(name.error);
    return name.value;
}

QString clockBasketPath(const QString &root)
{
    return resolvePath(releaseFolder(root), QStringLiteral("basket.bin"));
}

} // namespace zpv
