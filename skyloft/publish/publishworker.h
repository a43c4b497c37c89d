#pragma once

#include "ftpsession.h"
#include "result.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class QTimer;

namespace zpv::publish {

struct RemoteFile
{
    QString name; // a plain name in the remote folder
    QByteArray bytes;
};
using RemoteFiles = QList<RemoteFile>;
// Makes the files to publish at the moment they are sent, on the
// publishing thread, so a try always sends the newest state.
using FileBuilder = std::function<ValueResult<RemoteFiles>()>;

namespace timing {
inline constexpr int MinimumIntervalMs = 2000; // at most one upload per 2 s
inline constexpr int FirstRetryMs = 2000;      // then doubling ...
inline constexpr int LongestRetryMs = 30000;   // ... to at most 30 s
} // namespace timing

// The wait before the next try after `failures` failed tries in a row.
int retryDelayMs(int failures);

// Lives on the publishing thread: holds the server session, the newest
// publication asked for, and the timing of tries. Reached only through
// queued calls from PublishLink.
class PublishWorker : public QObject
{
    Q_OBJECT
public:
    explicit PublishWorker(const std::atomic_bool *abort);

    void connectTo(const ServerLogin &login);
    void disconnectFrom();
    void setActive(bool on);
    // Replaces any publication still waiting with `build`.
    void request(const FileBuilder &build);

signals:
    void connectFinished(int code, const QString &message);
    void published(const QDateTime &at, const QStringList &names);
    void publishFailed(const QString &message, int retrySeconds);

private:
    void schedule();
    void attempt();
    void failed(const QString &message);
    void forgetPending();

    const std::atomic_bool *m_abort;
    FtpSession m_session;
    FileBuilder m_pending;
    quint64 m_generation = 0;
    bool m_active = false;
    int m_failures = 0;
    QElapsedTimer m_sinceLastUpload;
    QTimer *m_timer = nullptr;
    // What the server holds of each name, as far as we sent it.
    QHash<QString, QByteArray> m_sent;
};

} // namespace zpv::publish
