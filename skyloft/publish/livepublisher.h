#pragma once

#include "listpages.h"
#include "publishworker.h"
#include "racetypes.h"
#include "result.h"

#include <QDate>
#include <QObject>
#include <QString>

class QFileSystemWatcher;

// Live results: the clocking page of a release and a JSON file of its
// arrivals, published through a PublishLink whenever the arrival file
// changes. Skyloft follows the release chosen in its online window with a
// file watcher; a program that knows when it saved (the monitor, after each
// burst) calls publishRelease() instead.

namespace zpv::publish {

class PublishLink;

// The release whose arrival file is `arrivalFile` (a path; the release
// file beside it is found by the extension rule), published under
// "<stem>.htm" and "<stem>.json" where stem is the arrival file's name
// without its extension.
struct LiveRelease
{
    QString arrivalFile;
    QString stem;

    QString pageName() const { return stem + QStringLiteral(".htm"); }
    QString jsonName() const { return stem + QStringLiteral(".json"); }
};

// The live release of `chosenFile` (a .los or .aan of a release). Fails for
// a name that cannot be a remote file name.
ValueResult<LiveRelease> liveReleaseOf(const QString &chosenFile);
// The live release of `release` in `releaseFolder`. Fails when its arrival
// file is not a plain name of that folder (a "../" or a slash in it).
ValueResult<LiveRelease> liveReleaseOf(const QString &releaseFolder, const ReleaseInfo &release);

// The JSON file of a release: release point, date and time, and per
// arrival its place, band code, ring number, fancier and arrival time
// ("HH:MM:SS.hh"), as UTF-8.
QByteArray releaseJson(const pages::ReleasePageInput &input);

// The page (with a refresh tag when `refreshSeconds` > 0) and the JSON file
// of `release` as they are on disk now. No arrival file yet gives the
// heading alone and no arrivals.
ValueResult<RemoteFiles> buildLiveFiles(const LiveRelease &release, int refreshSeconds,
                                        const QDate &made);

class LivePublisher : public QObject
{
    Q_OBJECT
public:
    explicit LivePublisher(PublishLink &link, QObject *parent = nullptr);

    // Seconds after which a browser reloads the published page (0 = never).
    void setRefreshSeconds(int seconds) { m_refreshSeconds = seconds; }

    // Publishes the release of `chosenFile` now and whenever its arrival or
    // release file changes, until stopFollowing() or another follow().
    Result follow(const QString &chosenFile);
    void stopFollowing();
    // The arrival file followed; empty when none.
    QString followedFile() const { return m_followed.arrivalFile; }

    // Publishes `release` once, as it is on disk now: the call to make after
    // each save of its arrival file. Returns at once; the link sends it
    // (at most one upload per 2 s, retried on failure) while Aan is on.
    Result publishRelease(const QString &releaseFolder, const ReleaseInfo &release);

private:
    void publish(const LiveRelease &release);
    void watchFiles();

    PublishLink &m_link;
    QFileSystemWatcher *m_watcher = nullptr;
    LiveRelease m_followed;
    int m_refreshSeconds = 30;
};

} // namespace zpv::publish
