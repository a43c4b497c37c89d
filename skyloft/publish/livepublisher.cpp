/*
 * Turns a release's arrival file into two remote files, a clocking page and a compact JSON list of
 * arrivals, and hands the building of them to a PublishLink. liveReleaseOf derives the arrival
 * path and the remote stem, and rejects names that are not plain remote names. buildLiveFiles
 * reads the arrival file and makes both files. LivePublisher either publishes one release once
 * through publishRelease() or follows a chosen one with a file watcher, publishing at follow() and
 * on each change.
 */
#include "livepublisher.h"

#include "pagetext.h"
#include "publishlink.h"
#include "rootfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zpv::publish {

namespace {

// Strips only the last extension, and only when the dot is not the first character: "race.aan"
// gives "race", "a.b.los" gives "a.b", while ".aan" and "race" stay whole.
QString stemOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

ValueResult<LiveRelease> checked(LiveRelease release)
{
    if (!FtpSession::isPlainRemoteName(release.pageName()) ||
        !FtpSession::isPlainRemoteName(release.jsonName()))
        return Result::failure(
            QStringLiteral("\"%1\" cannot be published: the name would leave the remote folder.")
                .arg(release.stem));
    return release;
}

QString hundredthsTime(const PigeonEntry &entry)
{
    using pages::twoDigits;
    return twoDigits(entry.Hour) + QLatin1Char(':') + twoDigits(entry.Minute) + QLatin1Char(':') +
           twoDigits(entry.Second) + QLatin1Char('.') + twoDigits(entry.Hundredths);
}

} // namespace

ValueResult<LiveRelease> liveReleaseOf(const QString &chosenFile)
{
    const QFileInfo chosen(chosenFile);
    if (chosen.fileName().isEmpty())
        return Result::failure(QStringLiteral("No release was chosen."));
    LiveRelease release;
    // The arrival file sits in the chosen file's folder with "aan" as its extension, so choosing a
    // .los follows the .aan beside it; the stem comes from the chosen name.
    release.arrivalFile =
        QDir(chosen.absolutePath())
            .filePath(pages::replaceExtension(chosen.fileName(), QStringLiteral("aan")));
    release.stem = stemOf(chosen.fileName());
    return checked(release);
}

ValueResult<LiveRelease> liveReleaseOf(const QString &releaseFolder, const ReleaseInfo &release)
{
    // The trimmed name is the one checked and used, while the failure message quotes the stored
    // value as it is.
    const QString name = release.ArrivalFile.trimmed();
    if (!FtpSession::isPlainRemoteName(name))
        return Result::failure(
            QStringLiteral("The arrival file \"%1\" of the release is not a plain file name of "
                           "the release folder: nothing is published.")
                .arg(release.ArrivalFile));
    return liveReleaseOf(QDir(releaseFolder).filePath(name));
}

QByteArray releaseJson(const pages::ReleasePageInput &input)
{
    QJsonArray arrivals;
    // Entry 0 is not listed; entry i gets place i, so the first listed arrival is index 1 with
    // place 1.
    for (qsizetype i = 1; i < input.entries.size(); ++i) {
        const PigeonEntry &entry = input.entries.at(i);
        arrivals.append(QJsonObject{
            {QStringLiteral("place"), qint64(i)},
            {QStringLiteral("band"), entry.ELCode.trimmed()},
            {QStringLiteral("ring"), entry.Ringcompleet.trimmed()},
            {QStringLiteral("fancier"), entry.OwnerName.trimmed()},
            {QStringLiteral("time"), hundredthsTime(entry)},
        });
    }
    const QJsonObject release{
        {QStringLiteral("point"), input.PlaceName},
        {QStringLiteral("date"), input.Datum},
        {QStringLiteral("time"), input.LosTijd},
    };
    return QJsonDocument(QJsonObject{{QStringLiteral("release"), release},
                                     {QStringLiteral("arrivals"), arrivals}})
        .toJson(QJsonDocument::Compact);
}

ValueResult<RemoteFiles> buildLiveFiles(const LiveRelease &release, int refreshSeconds,
                                        const QDate &made)
{
    const ValueResult<pages::ReleasePageInput> input =
        pages::readReleasePageInput(release.arrivalFile, pages::PageKind::Clocking, true);
    // A failed read returns no files; the worker treats it like a failed upload and tries again
    // later.
    if (!input)
        return Result(input);
    ValueResult<RemoteFiles> files;
    files.warnings = input.warnings;
    files.value = {
        {release.pageName(),
         pages::releasePage(pages::PageKind::Clocking, input.value, made, refreshSeconds)},
        {release.jsonName(), releaseJson(input.value)},
    };
    return files;
}

LivePublisher::LivePublisher(PublishLink &link, QObject *parent)
    : QObject(parent), m_link(link), m_watcher(new QFileSystemWatcher(this))
{
    // A save replaces the file (a new file renamed over the old one), which
    // the folder reports; a file written in place reports itself.
    const auto changed = [this] {
        if (m_followed.arrivalFile.isEmpty())
            return;
        // Watching is renewed before each publication because a file replaced by a rename drops
        // out of the watcher's list.
        watchFiles();
        publish(m_followed);
    };
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
}

void LivePublisher::watchFiles()
{
    const QFileInfo arrival(m_followed.arrivalFile);
    const QString folder = arrival.absolutePath();
    if (!m_watcher->directories().contains(folder))
        m_watcher->addPath(folder);
    // The file in whatever case it exists now.
    const QString actual = resolvePath(folder, arrival.fileName());
    // Only an existing file is added; until the arrival file exists, the folder alone is watched,
    // and its change brings the file in on the next call.
    if (QFileInfo::exists(actual) && !m_watcher->files().contains(actual))
        m_watcher->addPath(actual);
}

Result LivePublisher::follow(const QString &chosenFile)
{
    // Stopping first means a failed follow leaves nothing followed, rather than the previous
    // release.
    stopFollowing();
    const ValueResult<LiveRelease> release = liveReleaseOf(chosenFile);
    if (!release)
        return Result(release);
    m_followed = release.value;
    watchFiles();
    publish(m_followed);
    return Result::success();
}

void LivePublisher::stopFollowing()
{
    m_followed = {};
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
}

Result LivePublisher::publishRelease(const QString &releaseFolder, const ReleaseInfo &release)
{
    const ValueResult<LiveRelease> live = liveReleaseOf(releaseFolder, release);
    if (!live)
        return Result(live);
    publish(live.value);
    return Result::success();
}

void LivePublisher::publish(const LiveRelease &release)
{
    // The refresh value and a copy of the release are captured now, so a later setRefreshSeconds()
    // or follow() does not alter a publication already asked for; the date is taken when the
    // builder runs.
    const int refresh = m_refreshSeconds;
    m_link.publish(
        [release, refresh] { return buildLiveFiles(release, refresh, QDate::currentDate()); });
}

} // namespace zpv::publish
