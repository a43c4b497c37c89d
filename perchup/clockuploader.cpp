#include "clockuploader.h"

#include "clockframe.h"
#include "clocksettings.h"
#include "seriallinesettings.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcPerchup, "zpv.perchup")

namespace zpv {

namespace {

// Each wait goes on until the port holds this many received characters.
constexpr qint64 AnswerSize = 2;

QString message(const char *text)
{
    return QString::fromLatin1(text);
}

// The clock's answer as the operator can read it: "N<CR>".
QString shownAnswer(const QByteArray &answer)
{
    QString text;
    for (const char c : answer) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 13)
            text += QStringLiteral("<CR>");
        else if (byte == 10)
            text += QStringLiteral("<LF>");
        else if (byte < 32 || byte > 126)
            text += QStringLiteral("<%1>").arg(byte, 2, 16, QLatin1Char('0'));
        else
            text += QLatin1Char(c);
    }
    return text;
}

} // namespace

ClockUploader::ClockUploader(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<zpv::ClockUploader::Report>();
    connect(&m_port, &QSerialPort::readyRead, this, &ClockUploader::checkAnswer);
    connect(&m_port, &QSerialPort::errorOccurred, this, &ClockUploader::onPortError);
}

ClockUploader::~ClockUploader()
{
    // Nobody listens any more: just let go of the port and the file.
    m_step = Step::Idle;
    m_basket.close();
    m_port.close();
}

bool ClockUploader::UploadToClock(const Setup &setup)
{
    if (isRunning())
        return false;
    ++m_run;
    m_cancelled = false;
    m_count = 0;
    m_pigeon = 0;
    m_sent = 0;
    m_inBasket = 0;
    // A port left open by anyone before is closed first.
    if (m_port.isOpen())
        m_port.close();
    m_basket.close();
    // Running from here, so that finish() reports each way this can end.
    m_step = Step::Starting;
    openPortAndBasket(setup);
    if (!isRunning())
        return true;

    // ESC and ENQ, as two writes.
    if (!send(QByteArray(1, Esc)) || !send(QByteArray(1, Enq)))
        return true;
    waitForAnswer(Step::Greeting);
    return true;
}

void ClockUploader::openPortAndBasket(const Setup &setup)
{
    const ValueResult<QString> name = clockPortName(setup.port);
    if (!name) {
        finish(End::Failed, message(clockmessages::Settings), name.error);
        return;
    }
    m_port.setPortName(name.value);
    const ValueResult<SerialLineSettings> line = parseSerialLineSettings(setup.line);
    if (!line) {
        finish(End::Failed, message(clockmessages::Settings), line.error);
        return;
    }
    if (!applySerialLineSettings(m_port, line.value)) {
        finish(End::Failed, message(clockmessages::Settings),
               QStringLiteral("%1 refused the line settings \"%2\": %3")
                   .arg(name.value, setup.line, m_port.errorString()));
        return;
    }
    if (!m_port.open(QIODevice::ReadWrite)) {
        finish(End::Failed, message(clockmessages::Settings),
               QStringLiteral("Cannot open %1: %2").arg(name.value, m_port.errorString()));
        return;
    }
    qCInfo(lcPerchup).noquote() << "Port" << name.value << "opened," << setup.line << "- loading"
                                << setup.basketPath;
    // Whatever the clock sent before is no answer to this upload.
    m_port.clear(QSerialPort::Input);
    m_port.readAll();

    const Result opened = m_basket.open(setup.basketPath);
    if (!opened) {
        finish(End::Failed, opened.error);
        return;
    }
    m_inBasket = m_basket.storedCount();
    m_count = qMin(m_inBasket, qint32(MaxClockPigeons));
}

bool ClockUploader::send(const QByteArray &bytes)
{
    const quint64 run = m_run;
    const bool written = m_port.write(bytes) == bytes.size();
    // Hand the bytes to the system now, so each write is its own.
    if (written)
        m_port.flush();
    if (run != m_run || !isRunning())
        return false; // a port error ended the upload meanwhile
    if (!written) {
        finish(End::Failed, message(clockmessages::LineLost),
               QStringLiteral("Writing to %1 failed: %2")
                   .arg(m_port.portName(), m_port.errorString()));
        return false;
    }
    return true;
}

void ClockUploader::waitForAnswer(Step step)
{
    m_step = step;
    // Characters already waiting count: the next readyRead may never come.
    if (m_port.bytesAvailable() >= AnswerSize) {
        const quint64 run = m_run;
        QTimer::singleShot(0, this, [this, run] {
            if (run == m_run)
                checkAnswer();
        });
    }
}

void ClockUploader::checkAnswer()
{
    if (!isRunning() || m_port.bytesAvailable() < AnswerSize)
        return;
    takeAnswer();
}

void ClockUploader::takeAnswer()
{
    switch (m_step) {
    case Step::Idle:
    case Step::Starting:
    case Step::Between:
        return;
    case Step::Greeting: {
        const QByteArray answer = m_port.readAll();
        if (!answer.startsWith('J')) {
            finish(End::Failed, message(clockmessages::NoAnswer1),
                   QStringLiteral("The clock answered \"%1\".").arg(shownAnswer(answer)));
            return;
        }
        if (send(clockCountText(m_count)))
            waitForAnswer(Step::Count);
        return;
    }
    case Step::Count: {
        const QByteArray answer = m_port.readAll();
        if (!answer.startsWith('J')) {
            finish(End::Failed, message(clockmessages::NoAnswer2),
                   QStringLiteral("The clock answered \"%1\" to the count %2.")
                       .arg(shownAnswer(answer))
                       .arg(m_count));
            return;
        }
        if (m_count == 0) {
            finish(End::Completed);
            return;
        }
        sendNextPigeon();
        return;
    }
    case Step::Frame: {
        if (m_pigeon == m_count) {
            // The last pigeon's answer is read but not checked.
            m_port.read(1);
            finish(End::Completed);
            return;
        }
        const QByteArray answer = m_port.readAll();
        if (!answer.startsWith('J')) {
            finish(End::Failed, message(clockmessages::NoAnswer3),
                   QStringLiteral("The clock answered \"%1\" to pigeon %2 of %3.")
                       .arg(shownAnswer(answer))
                       .arg(m_pigeon)
                       .arg(m_count));
            return;
        }
        // Give the event loop its turn (a Cancel click) before the next one.
        m_step = Step::Between;
        const quint64 run = m_run;
        QTimer::singleShot(0, this, [this, run] {
            if (run == m_run && isRunning())
                sendNextPigeon();
        });
        return;
    }
    }
}

void ClockUploader::sendNextPigeon()
{
    const ValueResult<QByteArray> code = m_basket.nextCode();
    if (!code) {
        finish(End::Failed, code.error);
        return;
    }
    ++m_pigeon;
    emit progress(m_pigeon, m_count);
    if (!isRunning())
        return; // cancelled from the progress signal
    // One byte per write.
    const QByteArray frame = ClockFrame(code.value);
    for (const char byte : frame) {
        if (!send(QByteArray(1, byte)))
            return;
    }
    ++m_sent;
    waitForAnswer(Step::Frame);
}

void ClockUploader::cancel()
{
    m_cancelled = true;
    if (isRunning())
        finish(End::Cancelled);
}

void ClockUploader::onPortError(QSerialPort::SerialPortError error)
{
    if (!isRunning() || !m_port.isOpen())
        return;
    switch (error) {
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
        // An unplugged adapter or a clock that went away: the port would
        // otherwise report the same error over and over.
        finish(End::Failed, message(clockmessages::LineLost),
               QStringLiteral("%1: %2").arg(m_port.portName(), m_port.errorString()));
        return;
    default:
        return;
    }
}

void ClockUploader::finish(End end, const QString &text, const QString &detail)
{
    if (!isRunning())
        return;
    m_step = Step::Idle;
    ++m_run;
    m_basket.close();
    if (m_port.isOpen())
        m_port.close();

    Report report;
    report.end = end;
    report.detail = detail;
    report.count = m_count;
    report.inBasket = m_inBasket;
    report.sent = m_sent;
    if (end == End::Failed)
        report.result = Result::failure(text);
    if (end == End::Completed && m_inBasket > m_count)
        report.result.warnings << QStringLiteral(
                                      "%1 of %2 pigeons sent: the clock holds at most %3")
                                      .arg(m_count)
                                      .arg(m_inBasket)
                                      .arg(MaxClockPigeons);
    // At info level: the window or the command line shows the outcome, and
    // a warning would say it twice on standard error.
    switch (end) {
    case End::Completed:
        qCInfo(lcPerchup).noquote()
            << "Upload completed:" << m_sent << "of" << m_count << "pigeons sent";
        break;
    case End::Cancelled:
        qCInfo(lcPerchup).noquote()
            << "Upload cancelled after" << m_sent << "of" << m_count << "pigeons";
        break;
    case End::Failed:
        qCInfo(lcPerchup).noquote()
            << "Upload failed:" << text
            << (detail.isEmpty() ? QString() : QStringLiteral("(%1)").arg(detail));
        break;
    }
    for (const QString &warning : report.result.warnings)
        qCInfo(lcPerchup).noquote() << "Warning:" << warning;
    emit finished(report);
}

} // namespace zpv
