#pragma once

#include "antennaport.h"
#include "detectionqueue.h"
#include "framefinder.h"

#include <QIODevice>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

namespace zpv {

class RaceState;

// The receive loop of the monitor: reads the antenna units' frames from an
// opened device (the antenna port, or any QIODevice in tests and tools),
// queues them as detections and hands them to the race state in order,
// reading always before processing: a detection is processed only when no
// character waits.
//
// It never polls: a turn runs when the device reports data, or from a
// zero-time timer while a frame or detections wait; otherwise the program
// sleeps in the event loop. Nothing here shows a window: the main window
// listens to the signals. The loop knows nothing of serial ports: the
// antenna port (AntennaPort) opens and reopens the line and tells the loop
// of a failure through deviceFailed().
class ReceiveLoop : public QObject
{
    Q_OBJECT

public:
    // Longest stretch of detections processed before the window gets its
    // turn, in milliseconds.
    static constexpr int TurnSliceMs = 15;

    explicit ReceiveLoop(RaceState &state, QObject *parent = nullptr);
    ~ReceiveLoop() override;

    // Port to use instead of the setting "Poort" (the --port option): a
    // number or a device path. Empty: use the setting.
    void setPortOverride(const QString &port);
    QString portOverride() const { return m_portOverride; }

    // Opens the port with the settings "Poort" and "Settings" of section
    // "Monitor" and starts receiving with an empty queue. False when any
    // step of opening failed: configurationMessage() is then the text to
    // show, failureDetail() says which step; the loop is not running and
    // the caller stays in its monitoring state until Stop.
    bool start();
    // Starts receiving from `device`, already open for reading, with an
    // empty queue; `name` names it in messages and the log. The device
    // must outlive the run. Nothing reopens it after deviceFailed().
    bool start(QIODevice &device, const QString &name);

    // Ends the run. What was already received is recorded first: the
    // characters waiting at the port, a frame waiting to be taken and every
    // queued detection (they carry their unit's times, so places and times
    // stay right); then the lists are saved. Within a turn (a window
    // answering one of the signals) the run ends right after that turn.
    // The port is left open, as the next start() closes and reopens it.
    void stop();

    // True from a successful start() until the loop has ended (stopped()).
    bool isRunning() const { return m_running; }
    // False after the port failed during the run (arrivals already queued
    // are still processed and saved), until it is reopened.
    bool isPortOpen() const { return m_device && m_device->isOpen(); }
    // A lost port is being reopened.
    bool isReopening() const { return m_antenna.isReopening(); }

    // The device of the run ("/dev/ttyUSB0", "COM3").
    QString portPath() const { return m_portPath; }

    static QString configurationMessage();
    QString failureDetail() const { return m_failureDetail; }

    // Values of the status panel.
    qint64 bytesWaiting() const { return m_bytesWaiting; }
    int readIndex() const { return m_queue.readIndex(); }
    int writeIndex() const { return m_queue.writeIndex(); }
    QString queuePositionText() const; // "ReadIndex/WriteIndex"

    // The journal of the current release (<release folder>/<basket stem>.LOG).
    QString journalPath() const;

    // Counters of the current run, for tests and benchmarks.
    qint64 framesTaken() const { return m_framesTaken; }
    qint64 detectionsProcessed() const { return m_detectionsProcessed; }
    qint64 framesRejected() const { return m_framesRejected; }

public slots:
    // The device failed (a pulled adapter, a hung-up line): what it still
    // holds is read, it is closed and portFailed() said; every arrival is
    // kept. The antenna port is then reopened until it is back.
    void deviceFailed(const QString &reason);

signals:
    // Characters waiting at the port (the status panel).
    void bytesWaitingChanged(qint64 count);
    // The antenna number of the last frame taken in a turn.
    void frameTaken(int antennaNo);
    // "ReadIndex/WriteIndex", once per turn that moved them.
    void queuePositionChanged(const QString &text);
    // The status panel is due a refresh (RefreshStatus) while frames come
    // in, during even seconds and at most once per second.
    void statusRefreshDue();
    // The queue has run empty after new arrivals: the window refreshes its
    // grids and status (RefreshGrids without reloading, then RefreshStatus). The journal is
    // synced and the files saved by the loop right after this signal.
    void burstEnded();
    // The lists were saved (or, after repeats only, the journal marked) at
    // the end of a burst.
    void listsSaved();
    // A save of the arrival, basket or stray file failed; it is tried again
    // at the next burst end.
    void saveFailed(const QString &message);
    // The port failed during the run and was closed; every arrival is kept.
    // It is opened again every 2 s until it is back (portReopened), or
    // until Stop.
    void portFailed(const QString &message);
    // The lost port is open again and reading goes on.
    void portReopened(const QString &portName);
    // The race journal could not be opened or written; receiving goes on.
    void journalFailed(const QString &message);
    // The loop has ended after stop().
    void stopped();

private:
    void scheduleTurn();
    void turn();
    void runTurn();
    void feed(const QByteArray &bytes);
    void acceptFrame(const RawFrame &frame);
    void processOldest();
    bool charactersWaiting();
    void burstEnd();
    void finish();
    bool startReading(QIODevice &device);
    void onPortReopened(const QString &portName);
    std::pair<QString, QString> portSettings() const;
    void reportBytesWaiting(qint64 count);
    void reportQueuePosition();

    RaceState &m_state;
    AntennaPort m_antenna;
    QPointer<QIODevice> m_device; // what the run reads from
    QMetaObject::Connection m_readyRead;
    QTimer m_turnTimer;
    FrameFinder m_finder;
    DetectionQueue m_queue;
    QString m_portOverride;
    QString m_portPath;
    QString m_failureDetail;
    QString m_portFailure;
    bool m_running = false;
    bool m_stopRequested = false;
    QString m_loggedSaveFault; // the save fault last logged, empty when saved
    bool m_savePending = false;
    bool m_journalFault = false;
    bool m_inTurn = false;
    int m_lastAntenna = -1;
    bool m_turnWanted = false;
    qint64 m_bytesWaiting = -1;
    qint64 m_framesTaken = 0;
    qint64 m_detectionsProcessed = 0;
    qint64 m_framesRejected = 0;
    qint64 m_lastStatusSecond = -1;
};

} // namespace zpv
