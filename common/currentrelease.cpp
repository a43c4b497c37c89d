#include "currentrelease.h"

#include "releasefiles.h"
#include "rootfolder.h"
#include "settingsstore.h"

#include <QFileInfo>

namespace zpv {

void rememberReleaseFile(const QString &fileName)
{
    if (fileName.isEmpty() || fileName == rememberedReleaseFile())
        return;
    // Not fatal: the release is taken up all the same; only a restart
    // would then go back to the release remembered before.
    (void)writeSetting(QString::fromLatin1(settings::MonitorSection),
                       QString::fromLatin1(CurrentReleaseKey), fileName);
}

QString rememberedReleaseFile()
{
    return readSetting(QString::fromLatin1(settings::MonitorSection),
                       QString::fromLatin1(CurrentReleaseKey), {});
}

ValueResult<std::optional<ReleaseInfo>> rememberedRelease(const QString &root)
{
    using Remembered = ValueResult<std::optional<ReleaseInfo>>;
    const QString name = rememberedReleaseFile();
    if (name.isEmpty())
        return Remembered(std::nullopt);
    // The setting can be edited by hand: it names a file of the release
    // folder and nothing outside it.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String("..")) {
        return Remembered::failure(QStringLiteral("The remembered release \"%1\" is not a file of "
                                                  "the release folder; the training flight is "
                                                  "taken up.")
                                       .arg(name));
    }
    const QString folder = releaseFolder(root);
    if (!QFileInfo(resolvePath(folder, name)).isFile())
        return Remembered(std::nullopt);
    ReleaseReadResult read = ReadRelease(folder, name);
    if (!read.status) {
        // Gone between the look and the read: as if it had never been there.
        if (!read.existed)
            return Remembered::failure(read.status.error);
        // A damaged release is still the one being timed: falling back to
        // another would send its arrivals elsewhere.
        Remembered named(releaseNamedAfter(name));
        named.warnings << read.status.error + QLatin1Char('\n') + damagedReleaseNote(name);
        return named;
    }
    return Remembered(std::move(read.release));
}

} // namespace zpv
