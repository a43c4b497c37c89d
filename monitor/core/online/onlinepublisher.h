#pragma once

#include "livepublisher.h"
#include "publishlink.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace zpv {

class RaceState;

// The monitor's online mode. While it is on, the clocking page and the JSON
// file of the current release go to the publishing server after each save
// of its lists (every burst's end, and whatever else changes its arrivals:
// Reset Timing, another release taken up), through one publishing link kept
// for the program's lifetime.
//
// Nothing here waits on the network: the link uploads on a thread of its
// own and builds the page there from the files on disk, so the thread that
// reads the antenna line only posts a request. Uploads keep to the link's
// rules: at most one every 2 s, files the server already holds unchanged
// are not sent again, and a failed one is retried with a growing delay.
class OnlinePublisher : public QObject
{
    Q_OBJECT
public:
    enum class Mode
    {
        Off,
        Connecting, // a switchOn() waits for the server's answer
        On,
    };

    explicit OnlinePublisher(RaceState &state, QObject *parent = nullptr);
    ~OnlinePublisher() override;

    // Monitor On: reads the publishing settings (application "ZPV", section
    // "Online") and logs in without waiting; switchedOn() brings the
    // answer. Publishing is on once the login succeeded; a failed login
    // leaves it off. Returns the warnings of reading the settings.
    QStringList switchOn();
    // Leaves the answer of a switchOn() still under way unheeded (the
    // operator cancelled): online mode stays as it was before.
    void abandonSwitchOn();
    // Monitor Out: logs out; nothing more is sent.
    void switchOff();

    Mode mode() const { return m_mode; }
    bool isOn() const { return m_mode == Mode::On; }
    // The server and remote folder of the last switchOn(), for display
    // (never the user or the password).
    QString location() const { return m_link.location(); }

    // The last upload's outcome: when the last page went out, and the error
    // of the last try when it failed (empty once a try succeeds again).
    QDateTime lastPublished() const { return m_lastPublished; }
    QString lastError() const { return m_lastError; }
    // Two short lines for the main window, empty while off: when the last
    // page went out or the last upload failed, and then the reason of the
    // failure or else where the pages go.
    QString statusText() const;
    QString statusReason() const;
    // The same in full (the failed step, the server, the time), for the
    // online window.
    QString statusDetail() const;
    bool statusIsError() const { return m_mode == Mode::On && !m_lastError.isEmpty(); }

    // The link itself, for tests that need to see its signals.
    publish::PublishLink &link() { return m_link; }

public slots:
    // The lists of the current release were saved (or replaced): its page
    // is published once control is back in the event loop, when whatever
    // operation replaced them has written its files. Nothing while off.
    void releaseSaved();

signals:
    // The answer of switchOn(): `code` 0 and `ok` when publishing is on,
    // else libcurl's code and what went wrong.
    void switchedOn(bool ok, int code, const QString &message);
    // statusText() changed.
    void statusChanged();

private:
    void connectAnswered(int code, const QString &message);
    void publishNow();
    void setError(const QString &message, int retrySeconds = -1);

    RaceState &m_state;
    publish::PublishLink m_link;
    publish::LivePublisher m_live{m_link};
    Mode m_mode = Mode::Off;
    // Answers still to come from the link, oldest first; false for one a
    // cancelled switchOn() no longer waits for.
    QList<bool> m_answersAwaited;
    Mode m_modeBeforeSwitch = Mode::Off;
    bool m_publishQueued = false;
    QDateTime m_lastPublished;
    QString m_lastError;
    QDateTime m_lastErrorAt;
    int m_retrySeconds = -1; // when the link tries again; -1: it does not
    QString m_lastLoggedError;
};

} // namespace zpv
