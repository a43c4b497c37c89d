// The monitor's online switch publishing for real: Update Internet [F11]
// and its window against a local FTP server, arrivals coming in on a
// pseudo-terminal through the receive loop, and the clocking page and JSON
// file on the server checked against what Skyloft's page writer makes from
// the saved files.

#include "frmjanee.h"
#include "frmkieslossing.h"
#include "frmmenu.h"
#include "frmmessage.h"
#include "frmonline.h"
#include "ftpserverfixture.h"
#include "gridmodels.h"
#include "listpages.h"
#include "livepublisher.h"
#include "onlinepublisher.h"
#include "pseudoterminal.h"
#include "publishsettings.h"
#include "receiveloop.h"
#include "windowfixture.h"

#include <cmdmm.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMutex>
#include <QSignalSpy>
#include <QTableView>
#include <QTcpServer>

using namespace zpv;
using fixture::FtpServer;
using fixture::ModalScript;

namespace {

// The publish password, compared against every logged message when the test case ends.
const QString Password = QString::fromLatin1(publish::settings::DefaultPassword);
const QString RemoteFolder = QStringLiteral("live");

// Every message logged while the tests run, to prove the password is never among them.
QMutex logLock;
QStringList logged;
QtMessageHandler previousHandler = nullptr;
// Keeps each message under logLock and then passes it on to the handler that was there before, so
// output still appears. The lock covers only the append.
void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&logLock);
        logged << message;
    }
    previousHandler(type, context, message);
}

// Builds one receiver frame: 0xFF, unit 1, antenna 1, hour, minute, second, cs, then an 8-byte
// code. For example, frame("AB",10,41,14,37) is FF 01 01 0A 29 0E 25 followed by "AB" and six
// spaces.
QByteArray frame(const QByteArray &code, int h, int m, int s, int cs)
{
    QByteArray f;
    f.append(char(0xFF));
    f.append(char(1)); // unit
    f.append(char(1)); // antenna
    f.append(char(h));
    f.append(char(m));
    f.append(char(s));
    f.append(char(cs));
    // With truncate set, codes shorter than 8 bytes are padded with spaces and longer codes are
    // cut to 8.
    f.append(code.leftJustified(8, ' ', true));
    return f;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array, so comparing with a file not yet
    // uploaded simply fails and QTRY keeps polling.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void pressOk(QDialog *d)
{
    // Emits the OK button's Click signal directly, which is how frmMessage is closed here.
    emit fixture::button(*static_cast<frmMessage *>(d), "cmdOK")->Click();
}

// A server that takes connections and never says a word: an upload to it
// hangs until it goes.
class SilentServer
{
public:
    // Listens on localhost only. It never reads or writes, so a client's login or upload waits on
    // it.
    bool listen(int port) { return m_server.listen(QHostAddress::LocalHost, quint16(port)); }
    // Stops listening. The tests count on the hung login or upload then failing.
    void close() { m_server.close(); }

private:
    QTcpServer m_server;
};

} // namespace

// For each test function, init() builds a new FTP folder, demo root, race state, pseudo-terminal
// and menu window, and cleanup() takes them down again.
class tst_OnlinePublishing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void publishesAfterEachBurst();
    void serverAwayNeverHoldsUpTiming();
    void idleOnlinePublishesOnlyChangedLists();
    void switchingOffStopsUploads();
    void failedLoginLeavesOnlineOff_data();
    void failedLoginLeavesOnlineOff();
    void cancelWhileTheServerIsSilent();

private:
    // Port 0 unless a test needs the earlier address back after stopping the server.
    void startServer(int port = 0);
    void writeSettings(const QString &server, const QString &password = Password);
    // F11, then `key` in the online window; `message` collects what a
    // message box said, when one comes.
    void pressInOnlineWindow(Qt::Key key, QString *message = nullptr);
    void startMonitoring();
    void arrive(int pigeonIndex, int second);
    QString arrivalFile() const;
    QString served(const QString &name) const;
    QString pageName() const;
    QString jsonName() const;
    // The clocking page Skyloft's Clocking list button makes from the saved
    // arrival file.
    QByteArray clockingPage() const;
    QByteArray releaseJson() const;

    // Temporary folder the FTP server serves from. Uploads land in its RemoteFolder subfolder.
    std::unique_ptr<QTemporaryDir> m_served;
    std::unique_ptr<FtpServer> m_ftp;
    std::unique_ptr<fixture::DemoRoot> m_demo;
    std::unique_ptr<RaceState> m_state;
    // Dialog state shared with the menu. Tests read OnlineMode and DialogCancelled from it.
    DialogState m_dialog;
    std::unique_ptr<frmMenu> m_menu;
    // Its slave path is the menu's port override, so frames written through it reach the receive
    // loop.
    std::unique_ptr<PseudoTerminal> m_pty;
};

void tst_OnlinePublishing::initTestCase()
{
    // The handler that was there before is kept, so keepMessage can forward to it and
    // cleanupTestCase can put it back.
    previousHandler = qInstallMessageHandler(keepMessage);
}

// Puts the old handler back, then checks every kept message. None may contain the password, and at
// least one must contain "Monitor Out".
void tst_OnlinePublishing::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
    QMutexLocker lock(&logLock);
    bool switchLogged = false;
    for (const QString &message : std::as_const(logged)) {
        QVERIFY2(!message.contains(Password), qPrintable(message));
        switchLogged = switchLogged || message.contains("Monitor Out");
    }
    QVERIFY(switchLogged);
}

void tst_OnlinePublishing::init()
{
    m_served = std::make_unique<QTemporaryDir>();
    QVERIFY(m_served->isValid());
    QVERIFY(QDir().mkpath(m_served->filePath(RemoteFolder)));
    // The FTP server is rooted at the temporary folder, with its certificate path inside that
    // folder.
    m_ftp = std::make_unique<FtpServer>(m_served->path(), m_served->filePath("cert.crt"));

    m_demo = std::make_unique<fixture::DemoRoot>(40);
    QVERIFY2(m_demo->ok(), qPrintable(m_demo->error));
    // The shared dialog state is reset, so OnlineMode or DialogCancelled from one test can't carry
    // into the next.
    m_dialog = {};
    m_state = m_demo->startState();
    QVERIFY2(m_state, qPrintable(m_demo->error));
    // Race day: a basket of every pigeon, released at Noyon.
    QVERIFY(m_state->basket(BasketOption::AllPigeons));
    // Today's date in dd/MM/yyyy, released at 07:30 from location 1, Noyon. The JSON release point
    // is later checked against this name.
    ReleaseParameters parameters;
    parameters.Datum = QDate::currentDate().toString("dd/MM/yyyy");
    parameters.LosTijd = "07:30";
    parameters.IDLocation = 1;
    parameters.PlaceName = "Noyon";
    QVERIFY(m_state->updateParameters(parameters));

    m_pty = std::make_unique<PseudoTerminal>();
    QVERIFY(m_pty->isValid());
    m_menu = std::make_unique<frmMenu>(*m_state, m_dialog);
    m_menu->setPortOverride(m_pty->slavePath());
    m_menu->resize(1024, 768);
    m_menu->show();
    // The window must be exposed before any key is sent to its grids.
    QVERIFY(QTest::qWaitForWindowExposed(m_menu.get()));
    QCoreApplication::processEvents();
}

void tst_OnlinePublishing::cleanup()
{
    // The menu is built on the state and dialog state, so it goes first. The FTP server stops
    // before the folder it serves is removed.
    m_menu.reset();
    m_pty.reset();
    m_state.reset();
    m_demo.reset();
    m_ftp.reset();
    m_served.reset();
}

void tst_OnlinePublishing::startServer(int port)
{
    FtpServer::Options options;
    options.port = port;
    // start() returns an error text, which is empty on success.
    const QString started = m_ftp->start(options);
    QVERIFY2(started.isEmpty(), qPrintable(started));
}

void tst_OnlinePublishing::writeSettings(const QString &server, const QString &password)
{
    publish::PublishSettings settings;
    settings.server = server;
    settings.folder = RemoteFolder;
    settings.password = password;
    // No browser refresh line: the page is then the Clocking list button's, byte for byte.
    settings.refreshSeconds = 0;
    QVERIFY(publish::writePublishSettings(settings));
}

// The expectations are set before F11, because the online window and any message box are modal and
// open while the key press is being handled.
void tst_OnlinePublishing::pressInOnlineWindow(Qt::Key key, QString *message)
{
    ModalScript script;
    script.expect("frmOnline", [key](QDialog *d) { fixture::typeKey(d, key); });
    if (message)
        script.expect("frmMessage", [message](QDialog *d) {
            *message = d->findChild<QLabel *>("lblMessage")->text();
            pressOk(d);
        });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F11);
    // Fails, listing the dialogs seen, if an expected dialog never came. Any dialog that was not
    // expected also fails.
    QVERIFY2(script.done(), qPrintable(script.seen().join(',')));
    QCOMPARE(script.unexpected(), QStringList());
}

// F2 starts monitoring. The receive loop must be running and the Update Internet button enabled
// before online mode can be used.
void tst_OnlinePublishing::startMonitoring()
{
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F2);
    QVERIFY(m_menu->Monitoring());
    QVERIFY(fixture::child<ReceiveLoop>(*m_menu, "receiveLoop")->isRunning());
    QVERIFY(fixture::cmdKeuze(*m_menu, frmMenu::UpdateInternet)->isEnabled());
}

void tst_OnlinePublishing::arrive(int pigeonIndex, int second)
{
    const PigeonEntry &pigeon = m_state->PigeonList().at(pigeonIndex);
    // The arrival time is 10:41:<second>.37. For example, arrive(6, 14) gives 10:41:14.37.
    QVERIFY(m_pty->write(frame(pigeon.ELCode.toLatin1(), 10, 41, second, 37)));
}

QString tst_OnlinePublishing::arrivalFile() const
{
    // Path of the current release's arrival file inside the demo root. It follows whichever
    // release the state currently holds.
    return m_demo->file(m_state->CurrentRelease().ArrivalFile);
}

QString tst_OnlinePublishing::pageName() const
{
    // The remote page name is worked out from the demo folder and the current release. It changes
    // when another release is taken up, for example to training.htm.
    return publish::liveReleaseOf(m_demo->folder(), m_state->CurrentRelease()).value.pageName();
}

QString tst_OnlinePublishing::jsonName() const
{
    return publish::liveReleaseOf(m_demo->folder(), m_state->CurrentRelease()).value.jsonName();
}

// Local path, under the FTP folder, of a file uploaded into RemoteFolder.
QString tst_OnlinePublishing::served(const QString &name) const
{
    return m_served->filePath(RemoteFolder + "/" + name);
}

// Built from the arrival file as saved on disk, not from the in-memory lists. The server copy must
// match what was saved.
QByteArray tst_OnlinePublishing::clockingPage() const
{
    pages::PageRequest request;
    request.kind = pages::PageKind::Clocking;
    request.input = arrivalFile();
    return pages::buildPage(request).value.bytes;
}

QByteArray tst_OnlinePublishing::releaseJson() const
{
    const auto input = pages::readReleasePageInput(arrivalFile(), pages::PageKind::Clocking, true);
    // An empty array when the arrival file can't be read as page input.
    return input ? publish::releaseJson(input.value) : QByteArray();
}

// Switches online mode on, then checks that the release page goes out at once and that each of two
// arrival bursts reaches the server as page and JSON within 5 s.
void tst_OnlinePublishing::publishesAfterEachBurst()
{
    startServer();
    writeSettings(m_ftp->url());
    startMonitoring();
    const QRect pigeonGrid = fixture::grid(*m_menu, "grdDuiven")->geometry();
    const QRect arrivalGrid = fixture::grid(*m_menu, "grdAankomst")->geometry();

    QSignalSpy published(&fixture::child<OnlinePublisher>(*m_menu, "onlinePublisher")->link(),
                         &publish::PublishLink::published);
    // F1 in the online window switches publishing on. The status label must read UPDATING in pure
    // green.
    pressInOnlineWindow(Qt::Key_F1);
    QVERIFY(m_dialog.OnlineMode);
    QVERIFY(fixture::child<OnlinePublisher>(*m_menu, "onlinePublisher")->isOn());
    QCOMPARE(fixture::label(*m_menu, "lblStatusOnline")->text(), QStringLiteral("UPDATING"));
    QCOMPARE(fixture::label(*m_menu, "lblStatusOnline")->palette().color(QPalette::WindowText),
             QColor(0, 255, 0));
    // The page of the release goes out at once, before any arrival.
    QTRY_COMPARE_WITH_TIMEOUT(published.size(), 1, 5000);
    QVERIFY(QFile::exists(served(pageName())));
    QVERIFY2(
        fixture::label(*m_menu, "lblOnlineOutcome")->text().startsWith("Last page published at "),
        qPrintable(fixture::label(*m_menu, "lblOnlineOutcome")->text()));

    // Two bursts: each save reaches the server within 5 s, as the page
    // Skyloft's Clocking list button makes from the saved file.
    QSignalSpy saved(fixture::child<ReceiveLoop>(*m_menu, "receiveLoop"), &ReceiveLoop::listsSaved);
    for (int burst = 1; burst <= 2; ++burst) {
        // The first right after the page of the switch (held to 2 s between
        // uploads), the second after a pause.
        if (burst == 2)
            QTest::qWait(2100);
        saved.clear();
        // Burst 1 sends pigeon 3 at second 7. Burst 2 sends pigeon 6 at second 14.
        arrive(burst * 3, burst * 7);
        // The latency timer starts only after the lists are saved, so it measures save-to-server
        // time.
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 5000);
        QElapsedTimer latency;
        latency.start();
        QCOMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->rowCount(), burst);
        const QByteArray page = clockingPage();
        // The page must carry the ring of the arrival-list entry at index burst. Its spaces are
        // written as "&nbsp".
        QVERIFY(page.contains(m_state->ArrivalList()
                                  .at(burst)
                                  .Ringcompleet.trimmed()
                                  .replace(' ', "&nbsp")
                                  .toLatin1()));
        // The served page and JSON must become byte-equal to what is built locally from the saved
        // file.
        QTRY_COMPARE_WITH_TIMEOUT(readAll(served(pageName())), page, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(readAll(served(jsonName())), releaseJson(), 5000);
        qInfo("burst %d: saved to page and JSON on the server in %lld ms", burst,
              latency.elapsed());
        QVERIFY(latency.elapsed() < 5000);
    }
    const QJsonObject json = QJsonDocument::fromJson(readAll(served(jsonName()))).object();
    QCOMPARE(json["release"].toObject()["point"].toString(), QStringLiteral("Noyon"));
    QCOMPARE(json["arrivals"].toArray().size(), 2);
    // The second arrival's time comes from arrive(6, 14), and 37 is its hundredths: 10:41:14.37.
    QCOMPARE(json["arrivals"].toArray().at(1).toObject()["time"].toString(),
             QStringLiteral("10:41:14.37"));

    // The status says when the last page went out; the grids stay put.
    QTRY_VERIFY(
        fixture::label(*m_menu, "lblOnlineOutcome")->text().startsWith("Last page published at "));
    // Once a page has gone out, the outcome label is dark green and the reason label shows the
    // server URL with the remote folder.
    QCOMPARE(fixture::label(*m_menu, "lblOnlineOutcome")->palette().color(QPalette::WindowText),
             QColor(0, 0x80, 0));
    QCOMPARE(fixture::label(*m_menu, "lblOnlineReason")->text(),
             m_ftp->url() + "/" + RemoteFolder + "/");
    QCOMPARE(fixture::grid(*m_menu, "grdDuiven")->geometry(), pigeonGrid);
    QCOMPARE(fixture::grid(*m_menu, "grdAankomst")->geometry(), arrivalGrid);
    // No "*.part" file may be left in the served folder after the uploads.
    QCOMPARE(QDir(m_served->filePath(RemoteFolder)).entryList({"*.part"}, QDir::Files),
             QStringList());
}

// Swaps the FTP server for a silent one on the same port while online. Arrivals must still be
// shown and saved without delay, the failure must show later in red, and the page must catch up
// once the server is back.
void tst_OnlinePublishing::serverAwayNeverHoldsUpTiming()
{
    startServer();
    writeSettings(m_ftp->url());
    startMonitoring();
    const QRect pigeonGrid = fixture::grid(*m_menu, "grdDuiven")->geometry();
    QSignalSpy published(&fixture::child<OnlinePublisher>(*m_menu, "onlinePublisher")->link(),
                         &publish::PublishLink::published);
    pressInOnlineWindow(Qt::Key_F1);
    QTRY_COMPARE_WITH_TIMEOUT(published.size(), 1, 5000);

    // The server goes, and something takes its address that never answers:
    // an upload hangs there. Arrivals are taken, shown and saved all the same.
    const int port = m_ftp->port();
    m_ftp->stop();
    SilentServer silent;
    // Taking the same port makes reconnects hang instead of being refused at once.
    QVERIFY(silent.listen(port));
    QSignalSpy saved(fixture::child<ReceiveLoop>(*m_menu, "receiveLoop"), &ReceiveLoop::listsSaved);
    QSignalSpy failed(&fixture::child<OnlinePublisher>(*m_menu, "onlinePublisher")->link(),
                      &publish::PublishLink::publishFailed);
    arrive(5, 3);
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 2000);
    // Past the 2 s between uploads: the upload now waits on the silent server.
    QTest::qWait(2500);
    // One publish and no failure: the upload started after the arrival is still hanging.
    QCOMPARE(published.size(), 1);
    QCOMPARE(failed.size(), 0);
    QElapsedTimer taken;
    taken.start();
    arrive(6, 4);
    QTRY_COMPARE_WITH_TIMEOUT(
        fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->rowCount(), 2, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 2, 2000);
    qInfo("an arrival shown and saved in %lld ms while an upload hangs", taken.elapsed());
    QCOMPARE(failed.size(), 0); // still hanging
    // After two arrivals the arrival file holds three records, which shows the save went through
    // while the upload hung.
    QCOMPARE(m_demo->pigeonFile(m_state->CurrentRelease().ArrivalFile).size(), 3);
    QVERIFY(readAll(served(pageName())) != clockingPage()); // nothing got through

    // It goes too: the failure shows under the online label, in red, cut to
    // fit, and the grids stay where they were.
    silent.close();
    // Closing the silent server must turn the hung upload into an error within 30 s.
    QTRY_VERIFY_WITH_TIMEOUT(
        fixture::child<OnlinePublisher>(*m_menu, "onlinePublisher")->statusIsError(), 30000);
    QVERIFY2(fixture::label(*m_menu, "lblOnlineOutcome")->text().startsWith("Upload failed at "),
             qPrintable(fixture::label(*m_menu, "lblOnlineOutcome")->text()));
    // The reason itself, what libcurl says (the step and the server are in the online window).
    const QString reason = fixture::label(*m_menu, "lblOnlineReason")->text();
    // The reason label holds only the failure reason, never the "Sending" step text.
    QVERIFY2(!reason.isEmpty() && !reason.contains("Sending"), qPrintable(reason));
    QCOMPARE(fixture::label(*m_menu, "lblOnlineReason")->palette().color(QPalette::WindowText),
             QColor(255, 0, 0));
    QCOMPARE(fixture::label(*m_menu, "lblOnlineOutcome")->palette().color(QPalette::WindowText),
             QColor(255, 0, 0));
    // Online mode stays on through the failure, so the status still reads UPDATING.
    QCOMPARE(fixture::label(*m_menu, "lblStatusOnline")->text(), QStringLiteral("UPDATING"));
    QCOMPARE(fixture::grid(*m_menu, "grdDuiven")->geometry(), pigeonGrid);
    // The online window tells it in full.
    QString detail;
    ModalScript look;
    // The online window's last-upload label must give the failure with the page name and server
    // URL, and still show the last success. Escape closes it.
    look.expect("frmOnline", [&](QDialog *d) {
        detail = fixture::label(*static_cast<frmOnline *>(d), "lblLastUpload")->text();
        fixture::typeKey(d, Qt::Key_Escape);
    });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F11);
    QVERIFY(look.done());
    QVERIFY2(detail.startsWith("Upload failed at ") && detail.contains(pageName()) &&
                 detail.contains(m_ftp->url()) && detail.contains("Last page published at "),
             qPrintable(detail));
    QVERIFY(m_dialog.OnlineMode);

    // The server comes back on its address: the page catches up by itself.
    startServer(port);
    // With no new arrival, the page must reach the restarted server within 20 s, and the error
    // state must clear.
    QTRY_COMPARE_WITH_TIMEOUT(readAll(served(pageName())), clockingPage(), 20000);
    QTRY_VERIFY(!fixture::child<OnlinePublisher>(*m_menu, "onlinePublisher")->statusIsError());
    QVERIFY(
        fixture::label(*m_menu, "lblOnlineOutcome")->text().startsWith("Last page published at "));
}

// While online but stopped, saves that change nothing must send nothing. A reset and a change of
// release must each publish.
void tst_OnlinePublishing::idleOnlinePublishesOnlyChangedLists()
{
    startServer();
    writeSettings(m_ftp->url());
    startMonitoring();
    QSignalSpy published(&fixture::child<OnlinePublisher>(*m_menu, "onlinePublisher")->link(),
                         &publish::PublishLink::published);
    pressInOnlineWindow(Qt::Key_F1);
    QTRY_COMPARE_WITH_TIMEOUT(published.size(), 1, 5000);
    QSignalSpy saved(fixture::child<ReceiveLoop>(*m_menu, "receiveLoop"), &ReceiveLoop::listsSaved);
    // One arrival, pigeon 2 at second 9, brings the second publish.
    arrive(2, 9);
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(published.size(), 2, 5000);
    QCOMPARE(readAll(served(pageName())), clockingPage());

    // Stopped, still online: saves that change nothing send nothing.
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F9);
    QVERIFY(!m_menu->Monitoring());
    QVERIFY(fixture::child<OnlinePublisher>(*m_menu, "onlinePublisher")->isOn());
    emit fixture::button(*m_menu, "cmdBinnen")->Click(); // a grid filter saves the lists
    emit fixture::button(*m_menu, "cmdAlle")->Click();
    // 2.5 s is longer than the 2 s between uploads, so any upload from the filter saves would have
    // shown by then.
    const qsizetype uploads = published.size();
    QTest::qWait(2500);
    QCOMPARE(published.size(), uploads);

    // Reset Timing empties the arrivals: the page follows.
    ModalScript reset;
    // F7 resets timing once the frmJaNee question is answered 'y'.
    reset.expect("frmJaNee", [](QDialog *d) { fixture::typeChar(d, 'y'); });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F7);
    QVERIFY(reset.done());
    QTRY_COMPARE_WITH_TIMEOUT(
        QJsonDocument::fromJson(readAll(served(jsonName()))).object()["arrivals"].toArray().size(),
        0, 5000);
    // After the reset, the served page must no longer carry pigeon 2's ring.
    QVERIFY(!readAll(served(pageName()))
                 .contains(m_state->PigeonList()
                               .at(2)
                               .Ringcompleet.trimmed()
                               .replace(' ', "&nbsp")
                               .toLatin1()));

    // Taking up another release publishes that release's page.
    ModalScript select;
    select.expect("frmKiesLossing", [](QDialog *d) {
        auto *chooser = static_cast<frmKiesLossing *>(d);
        // MatchFixedString without MatchCaseSensitive compares case-insensitively.
        const auto found = fixture::child<QListWidget>(*chooser, "lstLossing")
                               ->findItems("training.LOS", Qt::MatchFixedString);
        QVERIFY(!found.isEmpty());
        fixture::child<QListWidget>(*chooser, "lstLossing")->setCurrentItem(found.first());
        emit fixture::button(*chooser, "cmdOk")->Click();
    });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F6);
    QVERIFY(select.done());
    // Taking up training.LOS with F6 switches the page name, and its page and JSON must appear on
    // the server.
    QCOMPARE(pageName(), QStringLiteral("training.htm"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(served("training.htm")), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(readAll(served("training.json")), releaseJson(), 5000);
}

// F5 in the online window switches publishing off. After that, an arrival must not change the
// served page.
void tst_OnlinePublishing::switchingOffStopsUploads()
{
    startServer();
    writeSettings(m_ftp->url());
    startMonitoring();
    QSignalSpy published(&fixture::child<OnlinePublisher>(*m_menu, "onlinePublisher")->link(),
                         &publish::PublishLink::published);
    pressInOnlineWindow(Qt::Key_F1);
    QTRY_COMPARE_WITH_TIMEOUT(published.size(), 1, 5000);
    const QByteArray before = readAll(served(pageName()));

    pressInOnlineWindow(Qt::Key_F5);
    QVERIFY(!m_dialog.OnlineMode);
    QVERIFY(!fixture::child<OnlinePublisher>(*m_menu, "onlinePublisher")->isOn());
    // When off, the status reads OFF and the outcome label is emptied.
    QCOMPARE(fixture::label(*m_menu, "lblStatusOnline")->text(), QStringLiteral("OFF"));
    QCOMPARE(fixture::label(*m_menu, "lblOnlineOutcome")->text(), QString());

    QSignalSpy saved(fixture::child<ReceiveLoop>(*m_menu, "receiveLoop"), &ReceiveLoop::listsSaved);
    arrive(4, 1);
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 5000);
    // Waits 3 s, longer than the 2 s between uploads, before checking that no publish followed the
    // save.
    QTest::qWait(3000);
    QCOMPARE(published.size(), 1);
    QCOMPARE(readAll(served(pageName())), before);
}

// Each row gives whether the server stays up, the password written to the settings, and the
// opening text of the message that must be shown.
void tst_OnlinePublishing::failedLoginLeavesOnlineOff_data()
{
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");

    QTest::newRow("wrong password") << true << "Wr0ng-pa55word"
                                    << "No connection err. :67";
    QTest::newRow("nothing listening") << false << Password << "No connection err. :7";
}

void tst_OnlinePublishing::failedLoginLeavesOnlineOff()
{
    QFETCH(bool, serverUp);
    QFETCH(QString, password);
    QFETCH(QString, message);

    startServer();
    writeSettings(m_ftp->url(), password);
    // With serverUp false, the settings name a port where nothing listens any more.
    if (!serverUp)
        m_ftp->stop();
    startMonitoring();
    QString shown;
    pressInOnlineWindow(Qt::Key_F1, &shown);
    // The message starts with the row's text and a blank line, says online mode stays off, and
    // must not contain the password.
    QVERIFY2(shown.startsWith(message + "\n\n"), qPrintable(shown));
    QVERIFY2(shown.contains("Online mode stays off"), qPrintable(shown));
    QVERIFY(!shown.contains(password));
    QVERIFY(!m_dialog.OnlineMode);
    QVERIFY(!fixture::child<OnlinePublisher>(*m_menu, "onlinePublisher")->isOn());
    QCOMPARE(fixture::label(*m_menu, "lblStatusOnline")->text(), QStringLiteral("OFF"));
    QCOMPARE(fixture::label(*m_menu, "lblOnlineOutcome")->text(), QString());
    // A failed login leaves monitoring running.
    QVERIFY(m_menu->Monitoring());

    // Arrivals are timed as ever; nothing goes to the server.
    QSignalSpy saved(fixture::child<ReceiveLoop>(*m_menu, "receiveLoop"), &ReceiveLoop::listsSaved);
    arrive(3, 2);
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 5000);
    QTest::qWait(500);
    // An arrival is saved, and 500 ms later no page has appeared on the server.
    QVERIFY(!QFile::exists(served(pageName())));
}

void tst_OnlinePublishing::cancelWhileTheServerIsSilent()
{
    // A server that takes the connection and never answers: the online
    // window waits with ESC still working, and the late answer changes nothing.
    SilentServer silent;
    // A free localhost port is found by binding a throwaway server, closing it, and then having
    // the silent server listen there.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();
    QVERIFY(silent.listen(port));
    writeSettings(QStringLiteral("ftp://127.0.0.1:%1").arg(port));
    startMonitoring();

    QString connecting;
    QString outcome;
    QElapsedTimer waited;
    ModalScript script;
    // F1 starts connecting. Half a second later the window's text and the outcome label are read,
    // and Escape is pressed.
    script.expect("frmOnline", [&](QDialog *d) {
        fixture::typeKey(d, Qt::Key_F1);
        QTimer::singleShot(500, d, [&, d] {
            connecting = fixture::label(*static_cast<frmOnline *>(d), "lblLastUpload")->text();
            outcome = fixture::label(*m_menu, "lblOnlineOutcome")->text();
            waited.start();
            fixture::typeKey(d, Qt::Key_Escape);
        });
    });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F11);
    QVERIFY(script.done());
    // The window must close within a second of Escape while the login is still hanging.
    QVERIFY(waited.isValid() && waited.elapsed() < 1000);
    QVERIFY2(connecting.startsWith("Connecting to ftp://127.0.0.1:"), qPrintable(connecting));
    QCOMPARE(outcome, QStringLiteral("Connecting ..."));
    // Cancelling sets DialogCancelled and leaves OnlineMode and the status OFF.
    QVERIFY(m_dialog.DialogCancelled);
    QVERIFY(!m_dialog.OnlineMode);
    QCOMPARE(fixture::label(*m_menu, "lblStatusOnline")->text(), QStringLiteral("OFF"));

    // The login fails once the silent server goes; nobody is told, and
    // online mode stays off.
    QSignalSpy answered(&fixture::child<OnlinePublisher>(*m_menu, "onlinePublisher")->link(),
                        &publish::PublishLink::connectFinished);
    silent.close();
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 30000);
    // A short wait gives any late reaction to the failed login time to show up.
    QTest::qWait(100);
    QCOMPARE(script.unexpected(), QStringList());
    QVERIFY(!fixture::child<OnlinePublisher>(*m_menu, "onlinePublisher")->isOn());
    // The late failure changes nothing: no dialog comes up, publishing stays off, and the outcome
    // label stays empty.
    QCOMPARE(fixture::label(*m_menu, "lblOnlineOutcome")->text(), QString());
}

QTEST_MAIN(tst_OnlinePublishing)
#include "tst_onlinepublishing.moc"
