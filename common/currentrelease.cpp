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

std::optional<ReleaseInfo> rememberedRelease(const QString &root, QString *warning)
{
    const QString name = rememberedReleaseFile();
    if (name.isEmpty())
        return std::nullopt;
    // The setting can be edited by hand: it names a file of the release
    // folder and nothing outside it.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String("..")) {
        if (warning)
            *warning = QStringLiteral("The remembered release \"%1\" is not a file of the "
                                      "release folder; the training flight is taken up.")
                           .arg(name);
        return std::nullopt;
    }
    const QString folder = releaseFolder(root);
    if (!QFileInfo(resolvePath(folder, name)).isFile())
        return std::nullopt;
    ReleaseReadResult read = ReadRelease(folder, name);
    if (!read.status) {
        if (warning)
            *warning = read.status.error;
        // A damaged release is still the one being timed: falling back to
        // another would send its arrivals elsewhere.
        if (!read.existed)
            return std::nullopt;
        if (warning)
            *warning += QLatin1Char('\n') + damagedReleaseNote(name);
        return releaseNamedAfter(name);
    }
    return std::move(read.release);
}

} // namespace zpv
