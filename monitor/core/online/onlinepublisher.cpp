#include "onlinepublisher.h"

#include "diagnosticlog.h"
#include "publishsettings.h"
#include "racestate.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOnline, "zpv.publish")

namespace zpv {

namespace {

QString clockOf(const QDateTime &at)
{
    return at.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

OnlinePublisher::OnlinePublisher(RaceState &state, QObject *parent)
    : QObject(parent), m_state(state)
{
    connect(&m_link, &publish::PublishLink::connectFinished, this,
            &OnlinePublisher::connectAnswered);
    connect(&m_link, &publish::PublishLink::published, this,
            [this](const QDateTime &at, const QStringList &) {
                if (m_mode != Mode::On)
                    return;
                m_lastPublished = at;
                m_lastError.clear();
                m_lastLoggedError.clear();
                emit statusChanged();
            });
    connect(&m_link, &publish::PublishLink::publishFailed, this,
            [this](const QString &message, int retrySeconds) {
                // The link logs each failed try itself.
                if (m_mode == Mode::On)
                    setError(message, retrySeconds);
            });
    // Whatever replaces the lists of the current release or changes the
    // release (another release taken up, Reset Timing, basketing, new
    // release parameters) changes its page.
    connect(&state, &RaceState::listsReplaced, this, &OnlinePublisher::releaseSaved);
    connect(&state, &RaceState::releaseChanged, this, &OnlinePublisher::releaseSaved);
}

OnlinePublisher::~OnlinePublisher() = default;

QStringList OnlinePublisher::switchOn()
{
    const ValueResult<publish::PublishSettings> settings = publish::readPublishSettings();
    // Only the link ever gets the password; should any message carry it,
    // the log masks it (a very short one would mask half of every line).
    if (settings.value.password.size() >= 4)
        DiagnosticLog::addSecret(settings.value.password);
    m_link.configure(settings.value);
    m_live.setRefreshSeconds(settings.value.refreshSeconds);
    if (m_mode != Mode::Connecting)
        m_modeBeforeSwitch = m_mode;
    m_mode = Mode::Connecting;
    m_answersAwaited.append(true);
    m_link.connectAsync(settings.value.server, settings.value.user, settings.value.password);
    const QString where = m_link.location();
    qCInfo(lcOnline).noquote() << "Monitor On: logging in to"
                               << (where.isEmpty() ? QStringLiteral("(no server set)") : where);
    emit statusChanged();
    return settings.warnings;
}

void OnlinePublisher::abandonSwitchOn()
{
    if (m_mode != Mode::Connecting)
        return;
    for (bool &awaited : m_answersAwaited)
        awaited = false;
    m_mode = m_modeBeforeSwitch;
    qCInfo(lcOnline) << "Monitor On cancelled before the server answered";
    // Saves made while waiting were not sent.
    releaseSaved();
    emit statusChanged();
}

void OnlinePublisher::switchOff()
{
    for (bool &awaited : m_answersAwaited)
        awaited = false;
    const bool wasOn = m_mode != Mode::Off;
    m_mode = Mode::Off;
    m_link.setAan(false);
    m_link.Disconnect();
    m_lastError.clear();
    m_lastLoggedError.clear();
    m_lastPublished = {};
    if (wasOn)
        qCInfo(lcOnline) << "Monitor Out: online publishing switched off";
    emit statusChanged();
}

void OnlinePublisher::connectAnswered(int code, const QString &message)
{
    const bool heeded = !m_answersAwaited.isEmpty() && m_answersAwaited.takeFirst();
    if (!heeded) {
        // Nobody waits for this login any more: an idle one is closed,
        // unless online mode is on or another login is under way.
        if (code == 0 && m_mode == Mode::Off && m_answersAwaited.isEmpty())
            m_link.Disconnect();
        return;
    }
    if (code != 0) {
        m_mode = Mode::Off;
        m_link.setAan(false);
        m_link.Disconnect();
        qCWarning(lcOnline).noquote()
            << QStringLiteral(
                   "Monitor On failed, online mode stays off: No connection err. :%1 - %2")
                   .arg(code)
                   .arg(message);
        emit statusChanged();
        emit switchedOn(false, code, message);
        return;
    }
    m_mode = Mode::On;
    m_lastError.clear();
    m_lastLoggedError.clear();
    m_link.setAan(true);
    qCInfo(lcOnline).noquote() << "online mode on: the clocking page of the current release goes to"
                               << m_link.location();
    // The page as it stands goes out at once.
    releaseSaved();
    emit statusChanged();
    emit switchedOn(true, 0, QString());
}

void OnlinePublisher::releaseSaved()
{
    if (m_mode != Mode::On || m_publishQueued)
        return;
    // Several saves of one operation make one request.
    m_publishQueued = true;
    QMetaObject::invokeMethod(this, &OnlinePublisher::publishNow, Qt::QueuedConnection);
}

void OnlinePublisher::publishNow()
{
    m_publishQueued = false;
    if (m_mode != Mode::On)
        return;
    // Returns at once: the page is built and sent on the link's thread.
    const Result asked = m_live.publishRelease(m_state.releaseFolder(), m_state.CurrentRelease());
    if (!asked) {
        // Refused before any upload (a release whose files cannot be
        // published): logged once, shown until a page goes out.
        if (asked.error != m_lastLoggedError) {
            m_lastLoggedError = asked.error;
            qCWarning(lcOnline).noquote() << asked.error;
        }
        setError(asked.error);
    }
}

void OnlinePublisher::setError(const QString &message, int retrySeconds)
{
    m_lastError = message;
    m_lastErrorAt = QDateTime::currentDateTime();
    m_retrySeconds = retrySeconds;
    emit statusChanged();
}

QString OnlinePublisher::statusText() const
{
    switch (m_mode) {
    case Mode::Off:
        return {};
    case Mode::Connecting:
        return QStringLiteral("Connecting ...");
    case Mode::On:
        break;
    }
    if (!m_lastError.isEmpty())
        return QStringLiteral("Upload failed at %1").arg(clockOf(m_lastErrorAt));
    if (m_lastPublished.isValid())
        return QStringLiteral("Last page published at %1").arg(clockOf(m_lastPublished));
    return QStringLiteral("Connected");
}

QString OnlinePublisher::statusReason() const
{
    if (m_mode == Mode::Off)
        return {};
    if (m_mode == Mode::On && !m_lastError.isEmpty()) {
        // The reason alone ("Sending X to Y failed: reason"): the step and
        // the server are in statusDetail().
        const QLatin1String failed(" failed: ");
        const qsizetype at = m_lastError.indexOf(failed);
        return at >= 0 ? m_lastError.mid(at + failed.size()) : m_lastError;
    }
    return m_link.location();
}

QString OnlinePublisher::statusDetail() const
{
    if (m_mode == Mode::Off)
        return {};
    if (m_mode == Mode::Connecting)
        return QStringLiteral("Connecting to %1 ...").arg(m_link.location());
    if (!m_lastError.isEmpty()) {
        QString detail =
            QStringLiteral("Upload failed at %1: %2").arg(clockOf(m_lastErrorAt), m_lastError);
        if (m_retrySeconds >= 0)
            detail += QStringLiteral("\nNext try in %1 s.").arg(m_retrySeconds);
        if (m_lastPublished.isValid())
            detail += QStringLiteral("\nLast page published at %1.").arg(clockOf(m_lastPublished));
        return detail;
    }
    if (m_lastPublished.isValid())
        return QStringLiteral("Last page published at %1 to %2")
            .arg(clockOf(m_lastPublished), m_link.location());
    return QStringLiteral("Connected to %1").arg(m_link.location());
}

} // namespace zpv
