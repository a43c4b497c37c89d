// The clock loader's window offscreen: Upload shows "pigeon/count" in
// Label1 with Exit held until it ends, Cancel stops a running upload,
// faults come as warning boxes titled "Altrez", Exit closes the window.
// The clock is the real clock-sim program, paced as a 9600-baud line where
// the test must see the upload run.

#include "clocksimfixture.h"
#include "frmupload.h"
#include "settingsstore.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace zpv;
using fixture::ClockSim;

namespace {

// Answers every message box that opens, noting what it showed.
class MessageBoxWatcher : public QObject
{
public:
    // The constructor starts a 10 ms timer that polls for the active modal widget; each tick that
    // finds a visible QMessageBox records it and accepts it. A box that the window opens modally
    // is therefore answered without blocking the test.
    MessageBoxWatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // activeModalWidget may be no widget at all, or a dialog that is not a QMessageBox;
            // qobject_cast then gives null and that tick does nothing.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Only the next box is saved: the name is cleared after one use. Nothing is written
            // unless ZPV_SCREENSHOT_DIR names a folder that exists or can be made.
            if (!screenshotName.isEmpty()) {
                const QString folder = qEnvironmentVariable("ZPV_SCREENSHOT_DIR");
                if (!folder.isEmpty() && QDir().mkpath(folder))
                    box->grab().save(QDir(folder).filePath(screenshotName + ".png"), "PNG");
                screenshotName.clear();
            }
            // The title, text and icon are appended together, so index i of each list describes
            // the i-th box answered.
            titles << box->windowTitle();
            texts << box->text();
            icons << box->icon();
            // Accepting closes the box, so a later tick does not record it a second time.
            box->accept();
        });
        m_timer.start(10);
    }
    QString screenshotName; // the next box is saved under this name
    QStringList titles;
    QStringList texts;
    QList<QMessageBox::Icon> icons;

private:
    QTimer m_timer;
};

// Keeps the report of the last uploadEnded signal. Each emission overwrites it and wait never
// clears it, so a test that starts a second upload must reset report first or wait returns at
// once.
struct Ended
{
    std::optional<ClockUploader::Report> report;
    explicit Ended(FrmUpload &window)
    {
        QObject::connect(&window, &FrmUpload::uploadEnded,
                         [this](const ClockUploader::Report &r) { report = r; });
    }
    // Polls until a report has arrived; it gives up after timeoutMs, 30 s by default, and then
    // returns false.
    bool wait(int timeoutMs = 30000)
    {
        return fixture::waitUntil([this] { return report.has_value(); }, timeoutMs);
    }
};

} // namespace

// Every test gets a new temporary data root and a freshly shown FrmUpload from init, and cleanup
// tears both down again.
class tst_FrmUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fixture::usePrivateSettings(); }
    void init();
    void cleanup();

    void windowAtLoad();
    void uploadShowsProgress();
    void cancelStopsTheUpload();
    void faultsShowAWarning_data();
    void faultsShowAWarning();
    void closingDuringAnUploadLetsThePortGo();
    void exitClosesTheWindow();

private:
    void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    bool saveScreenshot(const QString &name);

    // Declared before m_window, and cleanup resets the window first, so the window never outlives
    // the folder it was built on.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<FrmUpload> m_window;
};

// Builds the window only after the settings are cleared, so it cannot pick up a port or line
// settings left by an earlier test.
void tst_FrmUpload::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "ZPV", "ZPV").clear();
    m_window = std::make_unique<FrmUpload>(m_root->path());
    m_window->show();
    // Waits until the window is exposed, so clicks and grabs reach a window that is really on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_FrmUpload::cleanup()
{
    // The window goes first, then the temporary folder is removed.
    m_window.reset();
    m_root.reset();
}

// Returns true when ZPV_SCREENSHOT_DIR is unset, so the QVERIFY around it passes when no
// screenshots are wanted. Otherwise it returns whether the PNG was written.
bool tst_FrmUpload::saveScreenshot(const QString &name)
{
    const QString folder = qEnvironmentVariable("ZPV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return true;
    QDir().mkpath(folder);
    return m_window->grab().save(QDir(folder).filePath(name + ".png"), "PNG");
}

void tst_FrmUpload::windowAtLoad()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Upload pigeons One-Loft"));
    QCOMPARE(m_window->Label1()->text(), QString());
    QCOMPARE(m_window->Command1()->text(), QStringLiteral("Upload"));
    QCOMPARE(m_window->Command2()->text(), QStringLiteral("Cancel"));
    QCOMPARE(m_window->Command3()->text(), QStringLiteral("Exit"));
    for (QPushButton *button : {m_window->Command1(), m_window->Command2(), m_window->Command3()})
        QVERIFY(button->isEnabled());
    // A window that has not uploaded yet reports no cancellation.
    QVERIFY(!m_window->uploader().UploadCancelled());
}

void tst_FrmUpload::uploadShowsProgress()
{
    const QList<QByteArray> codes = fixture::pigeonCodes(60);
    QVERIFY(fixture::writeBasket(m_root->path(), codes));
    // Paced at 9600 baud so the 60 pigeons take long enough that the test can watch the upload
    // while it is still running.
    ClockSim sim({"--baud", "9600"});
    QVERIFY2(sim.ok(), qPrintable(sim.error()));
    // The window reads the port from the settings at each upload.
    writeSetting("Altrez", "Poort", sim.path());

    // Gathers Label1's text at each progress signal. The comparison with "1/60" to "60/60" below
    // needs the label to already show the new count when this slot runs.
    QStringList shown;
    QObject::connect(&m_window->uploader(), &ClockUploader::progress, m_window.get(),
                     [&] { shown << m_window->Label1()->text(); });
    MessageBoxWatcher boxes;
    Ended ended(*m_window);
    click(m_window->Command1());
    // Straight after the click the upload is running, Exit is disabled and Cancel stays enabled.
    QVERIFY(m_window->uploader().isRunning());
    QVERIFY(!m_window->Command3()->isEnabled());
    QVERIFY(m_window->Command2()->isEnabled());

    // Waits for at least half of the pigeons, then checks that Exit is still held mid-upload.
    QVERIFY(fixture::waitUntil([&] { return shown.size() >= 30; }));
    QVERIFY(!m_window->Command3()->isEnabled());
    QVERIFY(saveScreenshot("perchup-FrmUpload"));
    QVERIFY(ended.wait());

    QCOMPARE(ended.report->end, ClockUploader::End::Completed);
    QStringList expected;
    // Builds "1/60", "2/60" up to "60/60": one label text for each pigeon, with none skipped or
    // repeated.
    for (int i = 1; i <= 60; ++i)
        expected << QStringLiteral("%1/60").arg(i);
    QCOMPARE(shown, expected);
    QCOMPARE(m_window->Label1()->text(), QStringLiteral("60/60"));
    QVERIFY(m_window->Command3()->isEnabled());
    QVERIFY(m_window->Command1()->isEnabled());
    // A completed upload opens no message box at all.
    QVERIFY(boxes.texts.isEmpty()); // no completion message
    // Once the clock-sim program reports that the port was closed, the codes it received match the
    // basket in order.
    QVERIFY(sim.waitForEvent("closed"));
    QCOMPARE(sim.codes(), codes);
}

void tst_FrmUpload::cancelStopsTheUpload()
{
    // 300 pigeons at 9600 baud, so the upload is still running when the count reaches ten.
    QVERIFY(fixture::writeBasket(m_root->path(), fixture::pigeonCodes(300)));
    ClockSim sim({"--baud", "9600"});
    QVERIFY2(sim.ok(), qPrintable(sim.error()));
    writeSetting("Altrez", "Poort", sim.path());
    MessageBoxWatcher boxes;
    Ended ended(*m_window);
    click(m_window->Command1());
    // section('/', 0, 0) takes the count before the slash: "12/300" gives 12. An empty label gives
    // 0, so polling simply goes on.
    QVERIFY(fixture::waitUntil(
        [&] { return m_window->Label1()->text().section('/', 0, 0).toInt() >= 10; }));

    click(m_window->Command2());
    QVERIFY(ended.wait());
    QCOMPARE(ended.report->end, ClockUploader::End::Cancelled);
    QVERIFY(m_window->uploader().UploadCancelled());
    // After the cancel, neither the port nor the basket is left open, and Exit is enabled again.
    QVERIFY(!m_window->uploader().isPortOpen());
    QVERIFY(!m_window->uploader().isBasketOpen());
    QVERIFY(m_window->Command3()->isEnabled());
    // The label keeps the last pigeon sent.
    const QString last = m_window->Label1()->text();
    // A value such as "57/300" passes. "300/300" would mean the cancel came too late to stop
    // anything.
    QVERIFY2(last.endsWith("/300") && last != "300/300", qPrintable(last));
    QVERIFY(sim.waitForEvent("closed"));
    // The clock-sim program received exactly as many codes as the report says were sent.
    QCOMPARE(sim.codes().size(), ended.report->sent);
    QVERIFY(boxes.texts.isEmpty());

    // A new upload clears UploadCancelled and runs to its end.
    QVERIFY(fixture::writeBasket(m_root->path(), fixture::pigeonCodes(5)));
    // Needed because Ended keeps the earlier Cancelled report, and wait would return at once.
    ended.report.reset();
    click(m_window->Command1());
    // UploadCancelled is already clear right after the click, before the new upload ends.
    QVERIFY(!m_window->uploader().UploadCancelled());
    QVERIFY(ended.wait());
    QCOMPARE(ended.report->end, ClockUploader::End::Completed);
    QCOMPARE(m_window->Label1()->text(), QStringLiteral("5/5"));
}

// Each row gives the clock-sim options, the basket size, the "Settings" value and the single
// warning text expected.
void tst_FrmUpload::faultsShowAWarning_data()
{
    QTest::addColumn<QStringList>("simOptions");
    QTest::addColumn<int>("pigeons");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("#1") << QStringList{"--refuse", "1"} << 10 << "9600,N,8,1"
                        << "No communication #1";
    QTest::newRow("#3") << QStringList{"--refuse", "3:2"} << 10 << "9600,N,8,1"
                        << "No communication #3";
    // A line setting that the window cannot use: the clock-sim options are left empty.
    QTest::newRow("settings") << QStringList() << 10 << "9600,N,9,1"
                              << "Something is wrong with the settings";
    // 4801 pigeons, one more than the count named in the expected message.
    QTest::newRow("4800 cut") << QStringList() << 4801 << "9600,N,8,1"
                              << "4800 of 4801 pigeons sent: the clock holds at most 4800";
}

// Every fault row must end with exactly one box, titled "Altrez" with a warning icon. Exit must be
// enabled again and the port must be free of the window's hold.
void tst_FrmUpload::faultsShowAWarning()
{
    QFETCH(QStringList, simOptions);
    QFETCH(int, pigeons);
    QFETCH(QString, line);
    QFETCH(QString, message);
    QVERIFY(fixture::writeBasket(m_root->path(), fixture::pigeonCodes(pigeons)));
    ClockSim sim(simOptions);
    QVERIFY2(sim.ok(), qPrintable(sim.error()));
    writeSetting("Altrez", "Poort", sim.path());
    writeSetting("Altrez", "Settings", line);
    MessageBoxWatcher boxes;
    // Only the "#1" row saves its warning box as a screenshot.
    if (QByteArray(QTest::currentDataTag()) == "#1")
        boxes.screenshotName = "perchup-warning";
    Ended ended(*m_window);
    click(m_window->Command1());
    QVERIFY(ended.wait());
    QCOMPARE(boxes.texts, QStringList{message});
    QCOMPARE(boxes.titles, QStringList{"Altrez"});
    QCOMPARE(boxes.icons, QList<QMessageBox::Icon>{QMessageBox::Warning});
    QVERIFY(m_window->Command3()->isEnabled());
    QVERIFY(!m_window->uploader().isPortOpen());
    // Checks from outside the window, through the device path, that nothing still holds the port.
    QVERIFY(fixture::portIsFree(sim.path()));
}

// Closing the window mid-upload must stop the uploader and close the port before close() returns.
void tst_FrmUpload::closingDuringAnUploadLetsThePortGo()
{
    QVERIFY(fixture::writeBasket(m_root->path(), fixture::pigeonCodes(300)));
    ClockSim sim({"--baud", "9600"});
    QVERIFY2(sim.ok(), qPrintable(sim.error()));
    writeSetting("Altrez", "Poort", sim.path());
    click(m_window->Command1());
    // The first progress text shows that the upload is really running before the window is closed.
    QVERIFY(fixture::waitUntil([&] { return !m_window->Label1()->text().isEmpty(); }));
    QVERIFY(m_window->close());
    QVERIFY(!m_window->uploader().isRunning());
    QVERIFY(!m_window->uploader().isPortOpen());
    QVERIFY(sim.waitForEvent("closed"));
}

// Exit must hide the window.
void tst_FrmUpload::exitClosesTheWindow()
{
    click(m_window->Command3());
    QVERIFY(!m_window->isVisible());
    // It is the program's only window: closing it ends the program.
    QVERIFY(m_window->testAttribute(Qt::WA_QuitOnClose));
}

QTEST_MAIN(tst_FrmUpload)
#include "tst_frmupload.moc"
