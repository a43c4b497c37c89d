// Pictures of the main window (a basket loaded, a few arrivals and a stray)
// on an older laptop's 1024x768 screen and on 1366x768, with a long port
// error, online with an upload that failed, and of every dialog, written as
// PNG to $ZPV_SCREENSHOT_DIR for review.

#include "frmextended.h"
#include "frminkorven.h"
#include "frmjanee.h"
#include "frmkieslossing.h"
#include "frmmenu.h"
#include "frmmessage.h"
#include "frmonline.h"
#include "frmparameters.h"
#include "frmportsettings.h"
#include "ftpserverfixture.h"
#include "gridmodels.h"
#include "mdiback.h"
#include "onlinepublisher.h"
#include "publishsettings.h"
#include "receiveloop.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace zpv;

// Renders the main window and every dialog to PNG files for review, using demo roots with a loaded
// basket. mainWindow shows mdiBack at each screen size from its data, after feeding five readings,
// with a lost serial port or a failed online upload to a local FTP fixture as extra rows. dialogs
// builds each dialog on its own over one demo state and saves it. Every picture goes through save,
// which fails the test when a grab came out blank.
class tst_Screenshots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mainWindow_data();
    void mainWindow();
    void dialogs();

private:
    bool save(QWidget *widget, const QString &name);
    // Set once in initTestCase; every picture is written into this folder.
    QString m_folder;
};

void tst_Screenshots::initTestCase()
{
    m_folder = qEnvironmentVariable("ZPV_SCREENSHOT_DIR");
    if (m_folder.isEmpty())
        m_folder = QDir::current().filePath("screenshots");
    QVERIFY(QDir().mkpath(m_folder));
}

// Pending events are processed first, so the grab holds what the widget last painted.
bool tst_Screenshots::save(QWidget *widget, const QString &name)
{
    QCoreApplication::processEvents();
    const QImage image = widget->grab().toImage();
    if (image.isNull()) {
        qWarning("%s: nothing drawn", qPrintable(name));
        return false;
    }
    // A window that drew its controls shows more than a couple of colours.
    QSet<QRgb> colours;
    // Every third pixel in both directions is sampled; at 1024x768 that is 342 x 256 = 87552
    // samples.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    // Fewer than three distinct colours means nothing but a background, or a frame around it, was
    // drawn.
    if (colours.size() < 3) {
        qWarning("%s: only %d colours", qPrintable(name), int(colours.size()));
        return false;
    }
    const QString path = QDir(m_folder).filePath(name + ".png");
    if (!image.save(path, "PNG")) {
        qWarning("%s: cannot write", qPrintable(path));
        return false;
    }
    return true;
}

// Builds one reading of the given band at a unit, an antenna and a clock time, with hundredths
// always 0.
static Detection reading(const QString &code, int unit, int antenna, int h, int m, int s)
{
    Detection d;
    d.UnitNo = qint16(unit);
    d.AntennaNo = qint16(antenna);
    d.ELCode = code.toLatin1();
    d.Hour = qint16(h);
    d.Minute = qint16(m);
    d.Second = qint16(s);
    d.Hundredths = 0;
    return d;
}

void tst_Screenshots::mainWindow_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("portLost");
    QTest::addColumn<bool>("uploadFailed");
    QTest::newRow("1366x768") << QSize(1366, 768) << false << false;
    QTest::newRow("1024x768") << QSize(1024, 768) << false << false;
    QTest::newRow("1024x768 port lost") << QSize(1024, 768) << true << false;
    QTest::newRow("1024x768 online, upload failed") << QSize(1024, 768) << false << true;
}

void tst_Screenshots::mainWindow()
{
    QFETCH(QSize, screen);
    QFETCH(bool, portLost);
    QFETCH(bool, uploadFailed);
    fixture::DemoRoot demo(120);
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    auto state = demo.startState();
    DialogState dialogState;
    QVERIFY(state);
    QVERIFY(state->basket(BasketOption::AllPigeons));
    ReleaseParameters parameters;
    // Today's date with a 07:30 release gives the header real values to show.
    parameters.Datum = QDate::currentDate().toString("dd/MM/yyyy");
    parameters.LosTijd = "07:30";
    parameters.IDLocation = 1;
    parameters.PlaceName = "Noyon";
    QVERIFY(state->updateParameters(parameters));
    const PigeonList pigeons = state->PigeonList();
    // Four pigeons arrive on units 1 and 2 between 10:41:12 and 10:44:55, and ZZ000042, which is
    // not in the basket, is the stray.
    state->ProcessDetection(reading(pigeons[7].ELCode, 1, 1, 10, 41, 12));
    state->ProcessDetection(reading(pigeons[3].ELCode, 1, 2, 10, 41, 40));
    state->ProcessDetection(reading(pigeons[12].ELCode, 2, 1, 10, 43, 3));
    state->ProcessDetection(reading(pigeons[20].ELCode, 1, 1, 10, 44, 55));
    state->ProcessDetection(reading("ZZ000042", 1, 3, 10, 45, 1));

    mdiBack frame(*state, dialogState);
    // Names come out as monitor-main-1366x768 and similar, with a suffix added below for the
    // special rows.
    QString name = QStringLiteral("monitor-main-%1x%2").arg(screen.width()).arg(screen.height());
    QTemporaryDir served;
    // The server serves the temporary folder and uses the certificate path inside it.
    fixture::FtpServer ftp(served.path(), served.filePath("cert.crt"));
    if (uploadFailed) {
        // Online, then the club's server goes away and the next page fails.
        const QString started = ftp.start();
        QVERIFY2(started.isEmpty(), qPrintable(started));
        publish::PublishSettings settings;
        settings.server = ftp.url();
        QVERIFY(publish::writePublishSettings(settings));
        OnlinePublisher *online = fixture::child<OnlinePublisher>(*frame.menu(), "onlinePublisher");
        // Counting published pages lets the test wait until the first upload has succeeded before
        // stopping the server.
        QSignalSpy published(&online->link(), &publish::PublishLink::published);
        online->switchOn();
        QTRY_VERIFY_WITH_TIMEOUT(online->isOn(), 10000);
        // The frame only shows the online state when OnlineMode is set in the dialog state.
        dialogState.OnlineMode = true;
        QTRY_COMPARE_WITH_TIMEOUT(published.size(), 1, 5000);
        // With the server gone, the arrival saved next can only be uploaded by a failing attempt,
        // which puts the publisher into its error state.
        ftp.stop();
        state->ProcessDetection(reading(pigeons[30].ELCode, 1, 1, 10, 46, 9));
        QVERIFY(state->saveLists());
        online->releaseSaved();
        QTRY_VERIFY_WITH_TIMEOUT(online->statusIsError(), 10000);
        name += "-upload-failed";
    }
    // The size is set before showing so the first paint is already at the screen size.
    frame.setGeometry(QRect(QPoint(0, 0), screen));
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // The grids are filled before the picture, so the five readings show.
    frame.menu()->RefreshGrids(false);
    if (portLost) {
        // A pulled USB adapter: the long reason is cut in its label.
        emit fixture::child<ReceiveLoop>(*frame.menu(), "receiveLoop")
            ->portFailed(
                "lost, reopening every 2 s: "
                "/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0 "
                "(Input/output error)");
        name += "-port-lost";
    }
    QVERIFY(save(&frame, name));
}

void tst_Screenshots::dialogs()
{
    fixture::DemoRoot demo(60);
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    auto state = demo.startState();
    DialogState dialogState;
    QVERIFY(state);
    QVERIFY(state->basket(BasketOption::AllPigeons));

    frmJaNee question("Exit Vidirivavi Rezeva Divivov ?", 1, 0xFF0000, 0xFFFFFF, true);
    question.show();
    QVERIFY(save(&question, "dialog-frmJaNee"));

    dialogState.MessageText = "There is a problem with the Monitor Configuration !\r\r"
                              "Please check the settings from the main menu ...";
    frmMessage message(dialogState, "Port /dev/ttyS0: permission denied");
    message.setAction("Port settings");
    message.show();
    QVERIFY(save(&message, "dialog-frmMessage"));

    frmExtended extended("Port /dev/ttyS0: permission denied");
    extended.show();
    QVERIFY(save(&extended, "dialog-frmExtended"));

    OnlinePublisher publisher(*state);
    frmOnline online(dialogState, publisher);
    online.show();
    QVERIFY(save(&online, "dialog-frmOnline"));

    // The chooser is set to list the training choice too, before it is built.
    dialogState.NoTrainingChoice = false;
    frmKiesLossing chooser(*state, dialogState);
    chooser.show();
    // Selecting the first row makes the picture show a chosen release.
    fixture::child<QListWidget>(chooser, "lstLossing")->setCurrentRow(0);
    QVERIFY(save(&chooser, "dialog-frmKiesLossing"));

    frmParameters parameters(*state, dialogState);
    parameters.show();
    QVERIFY(save(&parameters, "dialog-frmParameters"));

    frmInkorven basketing(*state, dialogState);
    basketing.show();
    QVERIFY(save(&basketing, "dialog-frmInkorven"));

    frmPortSettings port(dialogState);
    // The port and settings are filled in by hand so the picture shows edited values.
    fixture::child<QLineEdit>(port, "txtPoort")->setText("/dev/ttyUSB7");
    fixture::child<QComboBox>(port, "cboSettings")->setEditText("9600,X,8,1");
    port.show();
    QVERIFY(save(&port, "dialog-frmPortSettings"));
}

QTEST_MAIN(tst_Screenshots)
#include "tst_screenshots.moc"
