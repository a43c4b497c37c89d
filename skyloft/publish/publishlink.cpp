/*
 * Runs a PublishWorker on a thread of its own and forwards each request to it as a queued call, so
 * server work blocks that thread rather than the caller's. The link keeps the Aan flag, the server
 * last asked for and the last connect error on the caller's side, and the worker's signals bring
 * results back.
 */
#include "publishlink.h"

#include "publishsettings.h"

#include <QEventLoop>

namespace zpv::publish {

PublishLink::PublishLink(QObject *parent) : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("publishing"));
    // The worker gets no parent so that it can be moved to the thread; deleteLater removes it once
    // the thread finishes.
    m_worker = new PublishWorker(&m_abort);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &PublishWorker::published, this, &PublishLink::published);
    connect(m_worker, &PublishWorker::publishFailed, this, &PublishLink::publishFailed);
    connect(m_worker, &PublishWorker::connectFinished, this,
            [this](int code, const QString &message) {
                // Stored here, before the signal is re-emitted, so a receiver of connectFinished
                // already sees it through lastError().
                m_lastError = code == 0 ? QString() : message;
                emit connectFinished(code, message);
            });
    m_thread.start();
}

PublishLink::~PublishLink()
{
    // A transfer in progress stops at once; the worker goes with its thread.
    m_abort = true;
    m_thread.quit();
    m_thread.wait();
}

void PublishLink::configure(const PublishSettings &settings)
{
    m_folder = settings.folder;
    m_caFile = settings.caFile;
}

ServerLogin PublishLink::loginFor(const QString &server, const QString &user,
                                  const QString &password) const
{
    return ServerLogin{server, m_folder, user, password, m_caFile};
}

void PublishLink::connectAsync(const QString &server, const QString &user, const QString &password)
{
    m_server = server;
    const ServerLogin login = loginFor(server, user, password);
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, login] { worker->connectTo(login); }, Qt::QueuedConnection);
}

qint16 PublishLink::Connect(const QString &server, const QString &user, const QString &password)
{
    QEventLoop loop;
    int result = -1;
    // Connected before the request goes out so the answer cannot be missed; it is disconnected
    // afterwards so that later answers leave this finished loop alone.
    const QMetaObject::Connection answered =
        connect(this, &PublishLink::connectFinished, &loop, [&](int code) {
            result = code;
            loop.quit();
        });
    connectAsync(server, user, password);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(answered);
    return qint16(result);
}

qint16 PublishLink::Disconnect()
{
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->disconnectFrom(); }, Qt::QueuedConnection);
    return 0;
}

void PublishLink::setAan(bool on)
{
    m_aan = on;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, on] { worker->setActive(on); }, Qt::QueuedConnection);
}

QString PublishLink::location() const
{
    FtpSession shown;
    shown.setLogin(loginFor(m_server, {}, {}));
    return shown.displayLocation();
}

void PublishLink::publish(const FileBuilder &build)
{
    if (!m_aan)
        return;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, build] { worker->request(build); }, Qt::QueuedConnection);
}

} // namespace zpv::publish
