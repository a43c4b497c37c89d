/*
 * Does the publishing work on the link's thread. It holds one FtpSession, one pending builder that
 * each request replaces, a single-shot timer that both spaces uploads and times retries, and the
 * bytes last sent for each remote name. A try builds the files, uploads only those that changed,
 * and clears the builder unless a newer one arrived. A failure keeps the builder and restarts the
 * timer with a longer delay.
 */
#include "publishworker.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcPublish, "zpv.publish")

namespace zpv::publish {

int retryDelayMs(int failures)
{
    // With a first delay of 2 s and a cap of 30 s, failures 1 to 5 give 2, 4, 8, 16 and 30 s;
    // doubling stops at the cap, so a long run of failures cannot overflow.
    if (failures <= 1)
        return timing::FirstRetryMs;
    qint64 delay = timing::FirstRetryMs;
    for (int i = 1; i < failures && delay < timing::LongestRetryMs; ++i)
        delay *= 2;
    return int(qMin<qint64>(delay, timing::LongestRetryMs));
}

PublishWorker::PublishWorker(const std::atomic_bool *abort)
    : m_abort(abort), m_timer(new QTimer(this))
{
    m_session.setAbortFlag(abort);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &PublishWorker::attempt);
}

void PublishWorker::connectTo(const ServerLogin &login)
{
    m_session.setLogin(login);
    // A new login starts afresh: everything is sent again.
    m_sent.clear();
    m_failures = 0;
    const int code = m_session.check();
    if (code == 0)
        qCInfo(lcPublish) << "logged in to" << m_session.displayLocation();
    else
        qCWarning(lcPublish).noquote() << m_session.lastError();
    emit connectFinished(code, m_session.lastError());
}

void PublishWorker::disconnectFrom()
{
    forgetPending();
    m_session.close();
    m_sent.clear();
}

void PublishWorker::setActive(bool on)
{
    m_active = on;
    if (on)
        schedule();
    else
        forgetPending();
}

void PublishWorker::forgetPending()
{
    m_pending = {};
    // Bumping the generation tells an attempt that its builder was replaced or dropped after it
    // began.
    ++m_generation;
    m_timer->stop();
    m_failures = 0;
}

void PublishWorker::request(const FileBuilder &build)
{
    m_pending = build;
    ++m_generation;
    schedule();
}

void PublishWorker::schedule()
{
    // A waiting try (rate limit or retry) will take the newest request.
    if (!m_active || !m_pending || m_timer->isActive())
        return;
    qint64 wait = 0;
    if (m_sinceLastUpload.isValid())
        wait = qMax<qint64>(0, timing::MinimumIntervalMs - m_sinceLastUpload.elapsed());
    m_timer->start(int(wait));
}

void PublishWorker::attempt()
{
    if (!m_active || !m_pending)
        return;
    const quint64 generation = m_generation;
    const ValueResult<RemoteFiles> built = m_pending();
    if (!built) {
        // The builder stays pending, so the retry builds the files again.
        failed(built.error);
        return;
    }
    // Only what changed since it was last sent goes out.
    RemoteFiles changed;
    for (const RemoteFile &file : built.value)
        if (!m_sent.contains(file.name) || m_sent.value(file.name) != file.bytes)
            changed.append(file);
    if (!changed.isEmpty()) {
        m_sinceLastUpload.start();
        QStringList names;
        for (const RemoteFile &file : changed) {
            if (m_session.upload(file.name, file.bytes) != 0) {
                failed(m_session.lastError());
                return;
            }
            // Recorded per file, so after a failure partway through, only the files not yet sent
            // count as changed on the next try.
            m_sent.insert(file.name, file.bytes);
            names << file.name;
        }
        m_failures = 0;
        qCInfo(lcPublish).noquote() << "published" << names.join(QLatin1String(", ")) << "to"
                                    << m_session.displayLocation();
        emit published(QDateTime::currentDateTime(), names);
    }
    if (generation == m_generation)
        m_pending = {};
    else
        schedule(); // asked again while this try ran
}

void PublishWorker::failed(const QString &message)
{
    // A transfer stopped because the program ends is no failure to report.
    if (m_abort && m_abort->load())
        return;
    ++m_failures;
    const int delay = retryDelayMs(m_failures);
    qCWarning(lcPublish).noquote() << message << "- next try in" << delay / 1000 << "s";
    emit publishFailed(message, delay / 1000);
    // While this timer runs, schedule() does nothing, so a new request waits for the retry instead
    // of cutting it short.
    m_timer->start(delay);
}

} // namespace zpv::publish
