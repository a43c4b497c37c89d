/*
 * Reads and writes per-user settings as text through QSettings in the platform's native format,
 * addressing each value by a "section/key" path. Each call opens its own QSettings object with the
 * same organisation and application name, so no store object is shared between calls. A write is
 * synced before it returns, so another process that reads afterwards sees the new value.
 */
#include "settingsstore.h"

#include <QSettings>
#include <QStringList>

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
    // A missing key gives an invalid variant; both that and a null variant fall back to the
    // caller's default.
    if (!value.isValid() || value.isNull())
        return defaultValue;
    // A hand-edited line such as Settings=9600,N,8,1 reads back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

Result writeSetting(const QString &section, const QString &key, const QString &value)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, storeName(), storeName());
    store.setValue(pathOf(section, key), value);
    // sync() forces the write now, so the status checked next reflects this write.
    store.sync();
    if (store.status() != QSettings::NoError)
        return Result::failure(QStringLiteral("The setting %1 could not be stored in %2.")
                                   .arg(pathOf(section, key), store.fileName()));
    return {};
}

} // namespace zpv
