#pragma once

#include "basketreader.h"
#include "result.h"

#include <QObject>
#include <QSerialPort>
#include <QString>

// Sends the band codes of a basket file to the electronic race clock over a
// serial line, one pigeon at a time, each step acknowledged by the clock:
// ESC and ENQ, the count as four digits and CR, then one 11-byte frame per
// pigeon. The clock answers every step with (at least) two characters, the
// first "J" when it took the step.
//
// The upload runs on the event loop: every wait for an answer returns to it
// and goes on when the port has received two characters, so the window
// stays usable and Cancel ends the upload at once. However the upload ends,
// the port and the basket file are closed.

namespace zpv {

namespace clockmessages {
inline constexpr auto Title = "Altrez";
inline constexpr auto Settings = "Something is wrong with the settings";
inline constexpr auto NoAnswer1 = "No communication #1";
inline constexpr auto NoAnswer2 = "No communication #2";
inline constexpr auto NoAnswer3 = "No communication #3";
inline constexpr auto LineLost = "The connection to the clock was lost";
} // namespace clockmessages

class ClockUploader : public QObject
{
    Q_OBJECT
public:
    struct Setup
    {
        QString port;       // the "Poort" value (index from 0) or a device name
        QString line;       // line settings, "9600,N,8,1"
        QString basketPath; // the basket file
    };

    enum class End
    {
        Completed, // every pigeon was sent (an empty basket sends the count 0)
        Cancelled, // UploadCancelled ended it; nothing is shown
        Failed     // result.error is the operator's message
    };

    struct Report
    {
        End end = End::Completed;
        Result result;       // warnings: the clock's limit left pigeons out
        QString detail;      // why, for the operator who asks (port and system error)
        int sent = 0;        // frames sent whole
        int count = 0;       // the count the clock was told
        qint32 inBasket = 0; // the count stored in the basket file
    };

    // Bytes of the port's output buffer (the operating system's own buffer
    // holds them on this platform).
    static constexpr qint64 OutputBufferSize = 6144;

    explicit ClockUploader(QObject *parent = nullptr);
    ~ClockUploader() override;

    // Starts an upload. False (and nothing happens) while one runs. When it
    // cannot start, finished() is emitted before this returns.
    bool UploadToClock(const Setup &setup);
    // Sets UploadCancelled: a running upload ends at once, closing the port
    // and the file, and reports End::Cancelled.
    void cancel();

    bool isRunning() const { return m_step != Step::Idle; }
    bool UploadCancelled() const { return m_cancelled; }
    bool isPortOpen() const { return m_port.isOpen(); }
    bool isBasketOpen() const { return m_basket.isOpen(); }
    // The device of the last upload.
    QString portName() const { return m_port.portName(); }

signals:
    // Before pigeon `pigeon` (1 to count) is sent.
    void progress(int pigeon, int count);
    void finished(const zpv::ClockUploader::Report &report);

private:
    enum class Step
    {
        Idle,
        Starting, // opening the port and the file
        Greeting, // ESC ENQ sent
        Count,    // the count sent
        Frame,    // a pigeon's frame sent
        Between   // a pigeon taken, the event loop's turn before the next
    };

    void openPortAndBasket(const Setup &setup);
    void waitForAnswer(Step step);
    void checkAnswer();
    void takeAnswer();
    void sendNextPigeon();
    bool send(const QByteArray &bytes);
    void onPortError(QSerialPort::SerialPortError error);
    void finish(End end, const QString &message = {}, const QString &detail = {});

    QSerialPort m_port;
    BasketReader m_basket;
    Step m_step = Step::Idle;
    bool m_cancelled = false;
    quint64 m_run = 0; // tells a queued turn of an earlier upload to do nothing
    int m_count = 0;
    int m_pigeon = 0; // the pigeon being sent, from 1
    int m_sent = 0;   // frames written whole
    qint32 m_inBasket = 0;
};

} // namespace zpv

Q_DECLARE_METATYPE(zpv::ClockUploader::Report)
