#pragma once

#include "ftpsession.h"
#include "publishworker.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

// The publishing connection of the online window: Connect, Disconnect and
// the on/off state Aan. While Aan is on, publish() sends files to the
// remote folder. All server work runs on a thread of its own, so no upload
// ever holds up the thread that calls it (the one reading the antenna
// line); a failed upload is reported and tried again after 2 s, doubling to
// at most 30 s, until it goes through or Aan is switched off.

namespace zpv::publish {

struct PublishSettings;

class PublishLink : public QObject
{
    Q_OBJECT
public:
    explicit PublishLink(QObject *parent = nullptr);
    ~PublishLink() override;

    // The remote folder and certificate authority of the settings; used
    // from the next Connect on.
    void configure(const PublishSettings &settings);

    // Logs in to `server` and checks the remote folder. Returns 0, or the
    // error code (lastError() says what it means). Waits for the answer
    // with the caller's events still running, user input aside.
    qint16 Connect(const QString &server, const QString &user, const QString &password);
    // The same without waiting: connectFinished() brings the answer.
    void connectAsync(const QString &server, const QString &user, const QString &password);
    // Ends the connection and drops any publication still waiting.
    qint16 Disconnect();

    bool Aan() const { return m_aan; }
    void setAan(bool on);

    // The message of the last Connect that failed; empty after success.
    QString lastError() const { return m_lastError; }
    // The server and remote folder, for display (no user or password).
    QString location() const;

    // While Aan: sends what `build` makes (built on the publishing thread
    // when the upload starts), replacing any publication still waiting.
    // At most one upload per 2 s; files the server already holds unchanged
    // are not sent again. Ignored while Aan is off.
    void publish(const FileBuilder &build);

signals:
    void connectFinished(int code, const QString &message);
    void published(const QDateTime &at, const QStringList &names);
    void publishFailed(const QString &message, int retrySeconds);

private:
    ServerLogin loginFor(const QString &server, const QString &user, const QString &password) const;

    QThread m_thread;
    PublishWorker *m_worker = nullptr; // lives on m_thread, deleted when it ends
    std::atomic_bool m_abort{false};
    bool m_aan = false;
    QString m_folder;
    QString m_caFile;
    QString m_server;
    QString m_lastError;
};

} // namespace zpv::publish
