/*
 * Parses the operator's line-settings text "speed,parity,data bits,stop bits" into a
 * SerialLineSettings and applies it to a QSerialPort. It also turns a port setting, a number or a
 * device name, into the platform's port name. Each field is checked in turn, and the first bad one
 * is named in the failure text. Both parsers return a ValueResult, so the caller gets either the
 * value or an error to show.
 */
#include "seriallinesettings.h"

#include <QStringList>

#include <limits>
#include <optional>

namespace zpv {

namespace {

std::optional<QSerialPort::Parity> parityFromText(const QString &text)
{
    // Exactly one letter is accepted, in either case: "e" gives EvenParity, while "NO" fails.
    if (text.size() != 1)
        return std::nullopt;
    switch (text.at(0).toUpper().unicode()) {
    case 'N':
        return QSerialPort::NoParity;
    case 'E':
        return QSerialPort::EvenParity;
    case 'O':
        return QSerialPort::OddParity;
    case 'M':
        return QSerialPort::MarkParity;
    case 'S':
        return QSerialPort::SpaceParity;
    default:
        return std::nullopt;
    }
}

ValueResult<SerialLineSettings> failure(const QString &message)
{
    return ValueResult<SerialLineSettings>::failure(message);
}

} // namespace

ValueResult<SerialLineSettings> parseSerialLineSettings(const QString &text)
{
    // Empty parts are kept, so "9600,N,8" (3 fields) and "9600,N,8,1," (5 fields) both fail.
    // Fields are trimmed afterwards, so "9600, n, 8, 1" passes.
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() != 4)
        return failure(QStringLiteral("Line settings \"%1\": expected speed,parity,data bits,stop "
                                      "bits (e.g. 9600,N,8,1)")
                           .arg(text));

    SerialLineSettings settings;

    bool ok = false;
    const QString speed = fields.at(0).trimmed();
    // The speed is read as 64 bits so that a value such as 3000000000 is refused by the range
    // check instead of wrapping into a 32-bit int.
    const qint64 baud = speed.toLongLong(&ok);
    if (!ok || baud <= 0 || baud > std::numeric_limits<qint32>::max())
        return failure(QStringLiteral("Line settings \"%1\": bad speed \"%2\"").arg(text, speed));
    settings.baudRate = static_cast<qint32>(baud);

    const QString parity = fields.at(1).trimmed();
    const auto parsedParity = parityFromText(parity);
    if (!parsedParity)
        return failure(QStringLiteral("Line settings \"%1\": bad parity \"%2\" (N, E, O, M or S)")
                           .arg(text, parity));
    settings.parity = *parsedParity;

    const QString dataBits = fields.at(2).trimmed();
    const int bits = dataBits.toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return failure(QStringLiteral("Line settings \"%1\": bad data bits \"%2\" (5 to 8)")
                           .arg(text, dataBits));
    // The cast holds because QSerialPort::Data5..Data8 have the values 5..8.
    settings.dataBits = static_cast<QSerialPort::DataBits>(bits);

    const QString stopBits = fields.at(3).trimmed();
    // Stop bits are compared as exact text, so "1.0" or "2.0" is refused.
    if (stopBits == QLatin1String("1"))
        settings.stopBits = QSerialPort::OneStop;
    else if (stopBits == QLatin1String("1.5"))
        settings.stopBits = QSerialPort::OneAndHalfStop;
    else if (stopBits == QLatin1String("2"))
        settings.stopBits = QSerialPort::TwoStop;
    else
        return failure(QStringLiteral("Line settings \"%1\": bad stop bits \"%2\" (1, 1.5 or 2)")
                           .arg(text, stopBits));

    return settings;
}

bool applySerialLineSettings(QSerialPort &port, const SerialLineSettings &settings)
{
    // Every setter is tried, so one refusal does not hide the others.
    bool ok = port.setBaudRate(settings.baudRate);
    // Each setter is called before `&& ok`, so every one runs, and the result is false if any of
    // them refused.
    ok = port.setParity(settings.parity) && ok;
    ok = port.setDataBits(settings.dataBits) && ok;
    ok = port.setStopBits(settings.stopBits) && ok;
    return ok;
}

ValueResult<QString> serialPortName(const QString &portSetting)
{
    const QString value = portSetting.trimmed();
    if (value.isEmpty())
        return ValueResult<QString>::failure(QStringLiteral("No serial port given"));

    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    // A number counts from 1: "3" gives "COM3" on Windows and "/dev/ttyS2" elsewhere.
    if (isNumber) {
        if (number < 1 || number > 32767)
            return ValueResult<QString>::failure(
                QStringLiteral("Bad port number %1 (1 or more)").arg(value));
#ifdef Q_OS_WIN
        return ValueResult<QString>(QStringLiteral("COM%1").arg(number));
#else
        return ValueResult<QString>(QStringLiteral("/dev/ttyS%1").arg(number - 1));
#endif
    }

#ifdef Q_OS_WIN
    // Any other text is passed on unchanged only when it looks like a port name (a COM name or a
    // "\\.\" device path on Windows, an absolute path elsewhere). So "ttyUSB0" fails.
    if (value.startsWith(QLatin1String("COM"), Qt::CaseInsensitive) ||
        value.startsWith(QLatin1String("\\\\.\\")))
        return ValueResult<QString>(value);
#else
    if (value.startsWith(QLatin1Char('/')))
        return ValueResult<QString>(value);
#endif
    return ValueResult<QString>::failure(
        QStringLiteral("Bad port \"%1\" (a number or a device path)").arg(value));
}

} // namespace zpv
