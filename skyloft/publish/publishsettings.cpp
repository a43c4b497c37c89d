/*
 * Reads and writes the publishing settings in the per-user native QSettings store, section Online,
 * and keeps the store's file, where there is one, readable by its owner only. Reading protects the
 * file whenever a password key is present. Writing protects it before the password is written and
 * again after all keys are written.
 */
#include "publishsettings.h"

#include "settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace zpv::publish {

namespace {

QString section()
{
    return QString::fromLatin1(settings::OnlineSection);
}

QString read(const char *key, const QString &defaultValue)
{
    return readSetting(section(), QString::fromLatin1(key), defaultValue);
}

// Only whether the key exists counts, so even an empty stored password leads to protection.
bool storeHoldsPassword()
{
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                          QString::fromLatin1(zpv::settings::Application),
                          QString::fromLatin1(zpv::settings::Application));
    return store.contains(section() + QLatin1Char('/') +
                          QString::fromLatin1(settings::PasswordKey));
}

} // namespace

QString settingsFilePath()
{
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                          QString::fromLatin1(zpv::settings::Application),
                          QString::fromLatin1(zpv::settings::Application));
    const QString path = store.fileName();
    // On Windows the native store is the registry, not a file.
    return QFileInfo(path).isAbsolute() ? path : QString();
}

Result protectSettingsFile()
{
    const QString path = settingsFilePath();
    // Having no file to protect, as with the registry or before the first write, counts as
    // success.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return Result::success();
    constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // A file that already has exactly owner read and write is left alone; otherwise setPermissions
    // is tried, and its failure is reported.
    if (QFile::permissions(path) == OwnerOnly || QFile::setPermissions(path, OwnerOnly))
        return Result::success();
    return Result::failure(QStringLiteral("Cannot make %1 readable by its owner only.")
                               .arg(QDir::toNativeSeparators(path)));
}

ValueResult<PublishSettings> readPublishSettings()
{
    ValueResult<PublishSettings> result;
    PublishSettings &s = result.value;
    // Server, folder and certificate file are trimmed, while user and password are kept exactly as
    // stored.
    s.server = read(settings::ServerKey, {}).trimmed();
    s.folder = read(settings::FolderKey, {}).trimmed();
    s.user = read(settings::UserKey, s.user);
    s.password = read(settings::PasswordKey, s.password);
    s.caFile = read(settings::CaFileKey, {}).trimmed();
    bool ok = false;
    const int refresh =
        read(settings::RefreshKey, QString::number(s.refreshSeconds)).trimmed().toInt(&ok);
    // A value that is not a number, or is negative, keeps the default: "abc" or "-5" give 30, and
    // " 10 " gives 10.
    if (ok && refresh >= 0)
        s.refreshSeconds = refresh;
    // A password typed into the file by hand is hidden from other users at
    // the first read.
    if (storeHoldsPassword()) {
        const Result protect = protectSettingsFile();
        if (!protect)
            result.warnings << protect.error;
    }
    return result;
}

Result writePublishSettings(const PublishSettings &s)
{
    // The file is closed to others before the password goes in.
    writeSetting(section(), QString::fromLatin1(settings::ServerKey), s.server);
    Result protect = protectSettingsFile();
    writeSetting(section(), QString::fromLatin1(settings::FolderKey), s.folder);
    writeSetting(section(), QString::fromLatin1(settings::UserKey), s.user);
    writeSetting(section(), QString::fromLatin1(settings::PasswordKey), s.password);
    writeSetting(section(), QString::fromLatin1(settings::CaFileKey), s.caFile);
    writeSetting(section(), QString::fromLatin1(settings::RefreshKey),
                 QString::number(s.refreshSeconds));
    // The second protection covers a file that did not yet exist at the first one; its outcome is
    // absorbed into the first result.
    return protect.absorb(protectSettingsFile());
}

} // namespace zpv::publish
