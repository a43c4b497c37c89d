/*
 * Checks two parsers. One reads a serial line setting written as "speed,parity,data bits,stop
 * bits" into a SerialLineSettings; the other turns a port setting into a device name for the
 * platform. Each test is data-driven: a row gives the input and either the expected value or the
 * text a failure's error must contain. Success is judged field by field on the value and an empty
 * error; failure is judged on the error text only.
 */
#include "seriallinesettings.h"

#include <QtTest>

using zpv::SerialLineSettings;

// Lets SerialLineSettings be stored as a QTest data column.
Q_DECLARE_METATYPE(SerialLineSettings)

class tst_SerialLineSettings : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void portName_data();
    void portName();
};

void tst_SerialLineSettings::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<SerialLineSettings>("expected");
    QTest::addColumn<QString>("errorNames"); // the field a failure must name

    const auto settings = [](qint32 baud, QSerialPort::Parity parity, int bits,
                             QSerialPort::StopBits stop) {
        // The helper casts a plain bit count to the DataBits enum so rows stay short. The order of
        // the braced fields is baud rate, parity, data bits, stop bits.
        return SerialLineSettings{baud, parity, static_cast<QSerialPort::DataBits>(bits), stop};
    };
    QTest::newRow("default") << "9600,N,8,1" << true
                             << settings(9600, QSerialPort::NoParity, 8, QSerialPort::OneStop)
                             << "";
    QTest::newRow("even 7 2") << "19200,E,7,2" << true
                              << settings(19200, QSerialPort::EvenParity, 7, QSerialPort::TwoStop)
                              << "";
    // Blanks around fields and a lower-case parity letter are accepted.
    QTest::newRow("odd lower case, blanks")
        << " 115200 , o , 8 , 1 " << true
        << settings(115200, QSerialPort::OddParity, 8, QSerialPort::OneStop) << "";
    // The text "1.5" must map to OneAndHalfStop.
    QTest::newRow("mark 1.5") << "4800,M,5,1.5" << true
                              << settings(4800, QSerialPort::MarkParity, 5,
                                          QSerialPort::OneAndHalfStop)
                              << "";
    QTest::newRow("space") << "1200,S,6,1" << true
                           << settings(1200, QSerialPort::SpaceParity, 6, QSerialPort::OneStop)
                           << "";
    // In failure rows the expected settings are a default value that is never compared.
    QTest::newRow("speed not a number") << "fast,N,8,1" << false << SerialLineSettings{} << "speed";
    QTest::newRow("speed zero") << "0,N,8,1" << false << SerialLineSettings{} << "speed";
    QTest::newRow("speed negative") << "-9600,N,8,1" << false << SerialLineSettings{} << "speed";
    QTest::newRow("parity unknown") << "9600,X,8,1" << false << SerialLineSettings{} << "parity";
    QTest::newRow("parity two letters")
        << "9600,NE,8,1" << false << SerialLineSettings{} << "parity";
    QTest::newRow("data bits 9") << "9600,N,9,1" << false << SerialLineSettings{} << "data bits";
    QTest::newRow("data bits 4") << "9600,N,4,1" << false << SerialLineSettings{} << "data bits";
    QTest::newRow("stop bits 3") << "9600,N,8,3" << false << SerialLineSettings{} << "stop bits";
    // Too few fields must name all four fields. Because the check is a substring match, the error
    // must list them in this order, separated by commas with no blanks.
    QTest::newRow("three fields") << "9600,N,8" << false << SerialLineSettings{}
                                  << "speed,parity,data bits,stop bits";
    QTest::newRow("empty") << "" << false << SerialLineSettings{}
                           << "speed,parity,data bits,stop bits";
}

void tst_SerialLineSettings::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(SerialLineSettings, expected);
    QFETCH(QString, errorNames);

    const auto result = zpv::parseSerialLineSettings(text);
    QCOMPARE(result.ok, ok);
    // Compared member by member, so SerialLineSettings needs no equality operator.
    if (ok) {
        QVERIFY(result.error.isEmpty());
        QCOMPARE(result.value.baudRate, expected.baudRate);
        QCOMPARE(result.value.parity, expected.parity);
        QCOMPARE(result.value.dataBits, expected.dataBits);
        QCOMPARE(result.value.stopBits, expected.stopBits);
    } else {
        QVERIFY2(result.error.contains(errorNames), qPrintable(result.error));
    }
}

void tst_SerialLineSettings::portName_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("expected"); // empty: an error

#ifdef Q_OS_WIN
    // On Windows a number N becomes COMN, and a name that is already a COM name is kept as given.
    QTest::newRow("1") << "1"
                       << "COM1";
    QTest::newRow("12") << "12"
                        << "COM12";
    QTest::newRow("COM3 as it stands") << "COM3"
                                       << "COM3";
#else
    // Elsewhere a number N becomes /dev/ttyS(N-1), so 4 gives /dev/ttyS3. Absolute paths are kept
    // and a bare relative name is refused.
    QTest::newRow("1") << "1"
                       << "/dev/ttyS0";
    QTest::newRow("4") << "4"
                       << "/dev/ttyS3";
    QTest::newRow("blanks around") << " 2 "
                                   << "/dev/ttyS1";
    QTest::newRow("usb adapter") << "/dev/ttyUSB0"
                                 << "/dev/ttyUSB0";
    QTest::newRow("pseudo-terminal") << "/dev/pts/3"
                                     << "/dev/pts/3";
    QTest::newRow("relative name") << "ttyUSB0"
                                   << "";
#endif
    // These four are errors on every platform: 0, a negative number, a number too large for 16
    // bits, and an empty setting.
    QTest::newRow("0") << "0"
                       << "";
    QTest::newRow("negative") << "-1"
                              << "";
    QTest::newRow("beyond 16 bits") << "40000"
                                    << "";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_SerialLineSettings::portName()
{
    QFETCH(QString, setting);
    QFETCH(QString, expected);

    const auto result = zpv::serialPortName(setting);
    // The value is checked in every row, so a failure must also leave the name empty.
    QCOMPARE(result.value, expected);
    // The error is empty exactly when a name is expected.
    QCOMPARE(result.error.isEmpty(), !expected.isEmpty());
}

QTEST_GUILESS_MAIN(tst_SerialLineSettings)
#include "tst_seriallinesettings.moc"
