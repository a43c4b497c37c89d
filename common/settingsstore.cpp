#include "settingsstore.h"

#include <QSettings>

namespace zpv {

namespace {

// Organisation and application are both "ZPV": one store for every program.
QString storeName()
{
    return QString::fromLatin1(settings::Application);
}

QString pathOf(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}

} // namespace

QString readSetting(const QString &section, const QString &key, const QString &defaultValue)
{
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, storeName(), storeName());
    const QVariant value = store.value(pathOf(section, key));
    if (!value.isValid() || value.isNull())
        return defaultValue;
    return value.toString();
}

void writeSetting(const QString &section, const QString &key, const QString &value)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, storeName(), storeName());
    store.setValue(pathOf(section, key), value);
    store.sync();
}

} // namespace zpv
