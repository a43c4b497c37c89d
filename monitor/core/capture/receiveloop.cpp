#include "receiveloop.h"

#include "capturelog.h"
#include "racestate.h"
#include "seriallinesettings.h"
#include "teststop.h"

#include <QElapsedTimer>
#include <QTime>

#include <cmath>

namespace zpv {

ReceiveLoop::ReceiveLoop(RaceState &state, QObject *parent)
    : QObject(parent), m_state(state), m_antenna([this] { return portSettings(); })
{
    connect(&m_antenna, &AntennaPort::failed, this, [this](const QString &reason) {
        if (m_device == &m_antenna.device())
            deviceFailed(reason);
    });
    connect(&m_antenna, &AntennaPort::reopened, this, &ReceiveLoop::onPortReopened);
    m_turnTimer.setSingleShot(true);
    m_turnTimer.setInterval(0);
    connect(&m_turnTimer, &QTimer::timeout, this, &ReceiveLoop::turn);
}

ReceiveLoop::~ReceiveLoop() = default;

void ReceiveLoop::setPortOverride(const QString &port)
{
    m_portOverride = port;
}

QString ReceiveLoop::configurationMessage()
{
    return QStringLiteral("There is a problem with the Monitor Configuration !") +
           QStringLiteral("\r\r") +
           QStringLiteral("Please check the settings from the main menu ...");
}

QString ReceiveLoop::queuePositionText() const
{
    return QString::number(m_queue.readIndex()) + QLatin1Char('/') +
           QString::number(m_queue.writeIndex());
}

bool ReceiveLoop::start()
{
    m_running = false;
    m_antenna.cancelReopening();
    m_portPath = m_antenna.portName();
    const Result opened = m_antenna.open();
    if (!opened.ok) {
        m_failureDetail = opened.error;
        return false;
    }
    return startReading(m_antenna.device());
}

bool ReceiveLoop::start(QIODevice &device, const QString &name)
{
    m_running = false;
    m_antenna.cancelReopening();
    m_antenna.close(); // left open by an earlier run on the antenna port
    m_portPath = name;
    if (!device.isOpen() || !device.isReadable()) {
        m_failureDetail = QStringLiteral("%1 is not open for reading").arg(name);
        qCWarning(lcCapture).noquote() << "Cannot monitor:" << m_failureDetail;
        return false;
    }
    return startReading(device);
}

bool ReceiveLoop::startReading(QIODevice &device)
{
    // A new run always begins with an empty queue and frame.
    m_turnTimer.stop();
    m_stopRequested = false;
    m_finder.reset();
    m_queue.clear();
    m_portFailure.clear();
    m_failureDetail.clear();
    m_framesTaken = 0;
    m_detectionsProcessed = 0;
    m_framesRejected = 0;
    m_lastStatusSecond = -1;
    m_journalFault = false;
    m_bytesWaiting = -1;

    disconnect(m_readyRead);
    m_device = &device;
    m_readyRead = connect(&device, &QIODevice::readyRead, this, &ReceiveLoop::turn);

    if (const Result journal = m_state.openJournal(); !journal) {
        qCWarning(lcCapture).noquote() << "Journal:" << journal.error;
        emit journalFailed(journal.error);
    }

    m_running = true;
    qCInfo(lcCapture).noquote() << "Monitoring started on" << m_portPath << "into"
                                << m_state.journalPath();
    reportBytesWaiting(0);
    reportQueuePosition();
    // Characters may already wait from before the start.
    scheduleTurn();
    return true;
}

void ReceiveLoop::stop()
{
    if (!m_running)
        return;
    m_stopRequested = true;
    if (m_inTurn) {
        // The turn in progress ends first; the next one ends the run.
        m_turnWanted = true;
        return;
    }
    m_inTurn = true;
    finish();
    m_inTurn = false;
}

QString ReceiveLoop::journalPath() const
{
    return m_state.journalPath();
}

void ReceiveLoop::scheduleTurn()
{
    if (!m_turnTimer.isActive())
        m_turnTimer.start();
}

void ReceiveLoop::turn()
{
    if (!m_running)
        return;
    if (m_inTurn) {
        // A window answering one of our signals runs an event loop of its
        // own (a message box): the turn in progress must end first.
        m_turnWanted = true;
        return;
    }
    m_inTurn = true;
    runTurn();
    m_inTurn = false;
    if (m_turnWanted && m_running) {
        m_turnWanted = false;
        scheduleTurn();
    }
}

void ReceiveLoop::runTurn()
{
    if (m_stopRequested) {
        finish();
        return;
    }

    const qint64 waiting = isPortOpen() ? m_device->bytesAvailable() : 0;
    reportBytesWaiting(waiting);

    if (waiting > 0 || m_finder.frameWaiting()) {
        m_lastAntenna = -1;
        if (waiting > 0) {
            // Every waiting character in one turn: the same frames, in the
            // same order, as one character per turn.
            // readAll, not read(waiting): only a read that asks for more
            // than the buffer holds lets the port refill a buffer that was
            // full.
            const qint64 before = m_framesTaken + m_framesRejected;
            feed(m_device->readAll());
            if (m_framesTaken + m_framesRejected > before)
                testStopPoint("frames-journaled");
        } else {
            acceptFrame(m_finder.take());
        }
        if (m_lastAntenna >= 0)
            emit frameTaken(m_lastAntenna);
        reportQueuePosition();
    } else if (!m_queue.isEmpty()) {
        // Detections one after the other while no character waits, for a
        // slice of time: a window repaint per detection would cost far more
        // than the detection itself.
        QElapsedTimer slice;
        slice.start();
        for (;;) {
            processOldest();
            if (m_queue.isEmpty()) {
                burstEnd();
                break;
            }
            if (m_stopRequested || slice.elapsed() >= TurnSliceMs || charactersWaiting())
                break;
        }
        reportQueuePosition();
    }

    if (m_running && (m_finder.frameWaiting() || !m_queue.isEmpty()))
        scheduleTurn();
    else if (m_running)
        reportBytesWaiting(0); // everything read: the loop sleeps until more comes
}

void ReceiveLoop::feed(const QByteArray &bytes)
{
    RawFrame frame;
    // Every character read is used, even after a Stop given meanwhile: Stop
    // records what was already received.
    for (const char c : bytes) {
        if (m_finder.putChar(static_cast<quint8>(c), frame))
            acceptFrame(frame);
    }
}

void ReceiveLoop::acceptFrame(const RawFrame &frame)
{
    // The status refresh of even seconds, at most once per second: a
    // refresh per frame would cost more than the frames themselves.
    const double seconds = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    const auto wholeSecond = static_cast<qint64>(std::nearbyint(seconds));
    if (wholeSecond % 2 == 0 && wholeSecond != m_lastStatusSecond) {
        m_lastStatusSecond = wholeSecond;
        emit statusRefreshDue();
    }

    // Journaled before anything else happens to it, noise included.
    if (!m_state.journalFrame(frame) && !m_journalFault) {
        m_journalFault = true;
        const QString message = QStringLiteral("Cannot write the race journal %1: %2")
                                    .arg(m_state.journalPath(), m_state.journalError());
        qCWarning(lcCapture).noquote() << message;
        emit journalFailed(message);
    }

    const Detection detection = detectionFromFrame(frame);
    if (!hasPlausibleTime(detection)) {
        // Line noise: it must never become a pigeon's arrival.
        ++m_framesRejected;
        return;
    }

    // A full ring never overwrites: the oldest detection goes first.
    if (m_queue.isFull())
        processOldest();
    m_queue.push(detection);
    ++m_framesTaken;
    m_lastAntenna = detection.AntennaNo;
}

bool ReceiveLoop::charactersWaiting()
{
    if (!isPortOpen())
        return false;
    if (m_device->bytesAvailable() > 0)
        return true;
    // Characters that reached the system since the event loop last looked.
    return m_device->waitForReadyRead(0) || (isPortOpen() && m_device->bytesAvailable() > 0);
}

void ReceiveLoop::processOldest()
{
    const Detection detection = m_queue.front();
    m_queue.pop();
    ++m_detectionsProcessed;
    m_state.ProcessDetection(detection);
    testStopPoint("detection-processed");
}

void ReceiveLoop::burstEnd()
{
    if (!m_state.ArrivalsChanged() && !m_savePending && !m_state.hasUnsavedReadings())
        return;
    if (m_state.ArrivalsChanged()) {
        m_state.setArrivalsChanged(false);
        emit burstEnded();
    }
    // The journal reaches the disk, then the files; a stray or a repeat
    // changes no grid but is saved (or marked) all the same.
    const Result saved = m_state.saveReadings();
    // Said once per fault, not at every burst end, and when it is over.
    if (!saved.ok && saved.error != m_loggedSaveFault)
        qCWarning(lcCapture).noquote() << "Save failed:" << saved.error;
    else if (saved.ok && !m_loggedSaveFault.isEmpty())
        qCInfo(lcCapture) << "The lists are saved again.";
    m_loggedSaveFault = saved.ok ? QString() : saved.error;
    m_savePending = !saved.ok;
    if (saved)
        emit listsSaved();
    else
        emit saveFailed(saved.error);
    // The screen refresh cleared the error label: show the lost port again.
    if (!m_portFailure.isEmpty())
        emit portFailed(m_portFailure);
}

void ReceiveLoop::finish()
{
    m_turnTimer.stop();
    m_antenna.cancelReopening();
    // What already reached the computer is recorded before the run ends.
    if (isPortOpen()) {
        m_device->waitForReadyRead(0);
        feed(m_device->readAll());
    }
    if (m_finder.frameWaiting())
        acceptFrame(m_finder.take());
    while (!m_queue.isEmpty())
        processOldest();
    burstEnd();
    reportQueuePosition();
    m_running = false;
    m_stopRequested = false;
    m_queue.clear();
    m_finder.reset();
    qCInfo(lcCapture).noquote() << "Monitoring stopped on" << m_portPath << "after" << m_framesTaken
                                << "frames," << m_framesRejected << "rejected";
    emit stopped();
}

void ReceiveLoop::deviceFailed(const QString &reason)
{
    if (!isPortOpen())
        return;
    // Closed here, as a device in error keeps raising it while open; but
    // whatever had already been received is kept.
    const QByteArray rest = m_device->readAll();
    m_device->close();
    if (!m_running)
        return;
    feed(rest);
    const bool reopening = m_device == &m_antenna.device();
    m_portFailure = reopening ? QStringLiteral("lost, reopening every %1 s: %2 (%3)")
                                    .arg(PortReopener::RetryIntervalMs / 1000)
                                    .arg(m_portPath, reason)
                              : QStringLiteral("lost: %1 (%2)").arg(m_portPath, reason);
    reportBytesWaiting(0);
    qCWarning(lcCapture).noquote() << "Port" << m_portFailure;
    emit portFailed(m_portFailure);
    // Back by itself once the adapter is there again: no key press, and
    // the queue, the frame begun and the journal carry on.
    if (reopening)
        m_antenna.beginReopening();
    scheduleTurn();
}

void ReceiveLoop::onPortReopened(const QString &portName)
{
    if (!m_running) {
        m_antenna.close();
        return;
    }
    m_portPath = portName;
    m_portFailure.clear();
    qCInfo(lcCapture).noquote() << "Port" << m_portPath << "reopened";
    emit portReopened(m_portPath);
    scheduleTurn();
}

std::pair<QString, QString> ReceiveLoop::portSettings() const
{
    return {m_portOverride.isEmpty() ? monitorPortSetting() : m_portOverride, monitorLineSetting()};
}

void ReceiveLoop::reportBytesWaiting(qint64 count)
{
    if (count == m_bytesWaiting)
        return;
    m_bytesWaiting = count;
    emit bytesWaitingChanged(count);
}

void ReceiveLoop::reportQueuePosition()
{
    emit queuePositionChanged(queuePositionText());
}

} // namespace zpv
