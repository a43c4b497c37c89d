// The KLT Internet Manager and its online window, driven offscreen: the
// page buttons through their file dialogs, the buttons disabled while a
// page is made, cancel, and online mode switched on and off against a
// local FTP server.

#include "diagnosticlog.h"
#include "frmklt.h"
#include "frmonline.h"
#include "ftpserverfixture.h"
#include "livepublisher.h"
#include "publishlink.h"
#include "publishsettings.h"
#include "schema.h"
#include "settingsstore.h"
#include "skyloftfixture.h"

#include <cmdmm.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace zpv;
using namespace zpv::skyloft;
using namespace fixture;

// Needed so PageKind can be used as a QTest data column.
Q_DECLARE_METATYPE(zpv::pages::PageKind)

namespace {

// Owns the answers still waiting for their dialog; a test's leftovers go
// with it.
QObject &waitingAnswers()
{
    // A function-local static parent for the polling timers. cleanup() deletes any timer whose
    // dialog never came up, so it cannot act in a later test.
    static QObject owner;
    return owner;
}

// Runs `action` on the next modal dialog of type T, once it is up.
template <typename T> void whenModal(std::function<void(T *)> action)
{
    // Polls every 10 ms. A modal dialog blocks the click that opened it, so the action has to come
    // from a timer that runs inside the dialog's own event loop.
    auto *timer = new QTimer(&waitingAnswers());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        // Keeps polling while there is no modal of type T yet, or while it is not yet shown.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopping and deleting the timer makes the action run once, for the first matching dialog
        // only.
        timer->stop();
        timer->deleteLater();
        // The action is queued with the dialog as context. It runs after this timeout slot
        // returns, and it is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, dialog, [dialog, action] { action(dialog); });
    });
    timer->start();
}

void choose(QFileDialog *dialog, const QString &path)
{
    // As an operator does: go to the folder, then type the name.
    dialog->setDirectory(QFileInfo(path).absolutePath());
    // "fileNameEdit" is the name of the line edit in Qt's own, non-native file dialog. QVERIFY
    // returns from this function if that edit is not found.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(QFileInfo(path).fileName());
    static_cast<QDialog *>(dialog)->accept();
}

bool allEnabled(const FrmKLT &window, bool enabled)
{
    // True only if every button matches enabled; an empty button list gives true.
    for (QPushButton *button : window.buttons())
        if (button->isEnabled() != enabled)
            return false;
    return true;
}

} // namespace

class tst_SkyloftWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageButtons_data();
    void pageButtons();
    void cancelEnablesTheButtons();
    void nothingToWrite();
    void onlineCancel();
    void onlineWithoutServer();
    void onlineAgainstServer();
    void onlineLogKeepsNoPassword();
    void exitClosesTheWindow();
    void screenshots();

private:
    // Holds the root, the release files, the pages and the certificates, and is removed when the
    // test object goes.
    QTemporaryDir m_dir;
    QString m_database;
    QString m_folder;
};

// One fancier with one pigeon, plus a release folder with RACE (two pigeons) and EMPTY (none).
// m_database is the path that initRoot returned.
void tst_SkyloftWindows::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString root = m_dir.filePath("root");
    const zpv::ValueResult<QString> made = zpvdb::initRoot(root, false, [](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (query.exec("INSERT INTO Klanten (IDklant, Naam, Voornaam, Land) VALUES (1, "
                       "'Zeger', 'An', 'BE')") &&
            query.exec("INSERT INTO Duiven (IDDuif, IDEigenaar, Ringcompleet) VALUES (1, "
                       "1, 'BE 2024-1234567')"))
            return zpv::Result::success();
        return zpv::Result::failure(query.lastError().text());
    });
    QVERIFY2(made.ok, qPrintable(made.error));
    m_database = made.value;
    m_folder = m_dir.filePath("LOSSING");
    const PigeonList entries = list({pigeon("Zeger An", "BE 2024-1234567", "A1", 9, 5, 3, 4),
                                     pigeon("de Vos", "NL 2", "A2", 9, 6, 0, 0)});
    QVERIFY(writeRace(m_folder, "RACE", "Noyon", "09/05/2026", entries, entries));
    QVERIFY(writeRace(m_folder, "EMPTY", "Noyon", "09/05/2026", list({}), list({})));
}

void tst_SkyloftWindows::init()
{
    // The publish settings file is removed before each test, so only onlineAgainstServer and
    // onlineLogKeepsNoPassword, which write their own, have server settings. onlineWithoutServer
    // depends on this.
    QFile::remove(publish::settingsFilePath());
}

void tst_SkyloftWindows::cleanup()
{
    // Deletes watchers still waiting, for example the second-dialog watcher in nothingToWrite,
    // which never fires.
    qDeleteAll(waitingAnswers().children());
}

// An empty input means the button opens only a save dialog (competitors). The others first open a
// release file with the given filter.
void tst_SkyloftWindows::pageButtons_data()
{
    QTest::addColumn<pages::PageKind>("kind");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("input"); // empty: no open dialog
    QTest::addColumn<QString>("filter");
    QTest::newRow("competitors") << pages::PageKind::Competitors << "Command1"
                                 << ""
                                 << "";
    QTest::newRow("basketing") << pages::PageKind::Basketing << "Command3"
                               << "RACE.LOS"
                               << "Internet (*.los)";
    QTest::newRow("clocking") << pages::PageKind::Clocking << "Command4"
                              << "RACE.AAN"
                              << "Internet (*.aan)";
    QTest::newRow("training") << pages::PageKind::Training << "Command6"
                              << "RACE.AAN"
                              << "Internet (*.aan)";
}

// Clicks one page button and answers its dialogs. It checks that all buttons are disabled while
// the save dialog is up, the filters of both dialogs, the written page, and the status text.
void tst_SkyloftWindows::pageButtons()
{
    QFETCH(pages::PageKind, kind);
    QFETCH(QString, button);
    QFETCH(QString, input);
    QFETCH(QString, filter);

    FrmKLT window(m_database, m_folder);
    window.show();
    QCOMPARE(window.windowTitle(), QString("KLT Internet Manager"));
    const QString out = m_dir.filePath(QString("%1.html").arg(QTest::currentDataTag()));
    bool disabledMeanwhile = false;
    QStringList openFilters;
    QStringList saveFilters;
    // Runs while the save dialog is up. This is the only moment at which the buttons can be seen
    // disabled.
    const auto save = [&](QFileDialog *dialog) {
        disabledMeanwhile = allEnabled(window, false);
        saveFilters = dialog->nameFilters();
        choose(dialog, out);
    };
    if (input.isEmpty()) {
        whenModal<QFileDialog>(save);
    } else {
        // The save dialog opens only after the open dialog closes, so its watcher is queued before
        // the open dialog is accepted.
        whenModal<QFileDialog>([&](QFileDialog *dialog) {
            openFilters = dialog->nameFilters();
            whenModal<QFileDialog>(save);
            choose(dialog, m_folder + "/" + input);
        });
    }
    // mouseClick returns only after the modal dialogs have closed. The checks below therefore
    // expect the page to be written by then.
    QTest::mouseClick(window.findChild<QPushButton *>(button), Qt::LeftButton);

    QVERIFY(disabledMeanwhile);
    QVERIFY(allEnabled(window, true));
    if (!input.isEmpty())
        QCOMPARE(openFilters, QStringList({filter, "*.* (*)"}));
    QCOMPARE(saveFilters, QStringList({"Internet (*.htm)", "*.* (*)"}));
    // "x.html" is written as "x.htm".
    const QString written = m_dir.filePath(QString("%1.htm").arg(QTest::currentDataTag()));
    pages::PageRequest request;
    request.kind = kind;
    request.input = m_folder + "/" + input;
    request.databasePath = m_database;
    QCOMPARE(readAll(written), pages::buildPage(request).value.bytes);
    QVERIFY(!QFile::exists(out));
    QVERIFY2(window.lblStatus()->text().contains("written to"),
             qPrintable(window.lblStatus()->text()));
}

// Rejecting the first dialog of each button must re-enable all buttons and show "Cancelled". For
// Command1 that dialog is the save dialog; for Command3 and Command4 it is the open dialog.
void tst_SkyloftWindows::cancelEnablesTheButtons()
{
    FrmKLT window(m_database, m_folder);
    window.show();
    for (QPushButton *button : {window.Command1(), window.Command3(), window.Command4()}) {
        bool disabledMeanwhile = false;
        whenModal<QFileDialog>([&](QFileDialog *dialog) {
            disabledMeanwhile = allEnabled(window, false);
            dialog->reject();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(disabledMeanwhile);
        QVERIFY(allEnabled(window, true));
        QVERIFY(window.lblStatus()->text().contains("Cancelled"));
    }
}

// The nested watcher counts any second dialog. qWait(200) gives such a dialog time to appear
// before the count must still be 1.
void tst_SkyloftWindows::nothingToWrite()
{
    // A pigeon file without pigeons: no save dialog, no page.
    FrmKLT window(m_database, m_folder);
    window.show();
    int dialogs = 0;
    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        ++dialogs;
        whenModal<QFileDialog>([&](QFileDialog *unexpected) {
            ++dialogs;
            unexpected->reject();
        });
        choose(dialog, m_folder + "/EMPTY.AAN");
    });
    QTest::mouseClick(window.Command4(), Qt::LeftButton);
    QTest::qWait(200);
    QCOMPARE(dialogs, 1);
    QVERIFY(allEnabled(window, true));
    QVERIFY2(window.lblStatus()->text().contains("holds no pigeons"),
             qPrintable(window.lblStatus()->text()));
}

// Command5 asks for a release and then shows the online window non-modally. The commands react on
// key release, so a Ctrl+F1 release must leave the window open. Escape on Cancel sets
// OnlineCancelled, closes the window later (hence QTRY), and leaves the link off.
void tst_SkyloftWindows::onlineCancel()
{
    FrmKLT window(m_database, m_folder);
    window.show();
    whenModal<QFileDialog>([&](QFileDialog *dialog) { choose(dialog, m_folder + "/RACE.LOS"); });
    QTest::mouseClick(window.Command5(), Qt::LeftButton);
    QCOMPARE(window.onlineState().OnlineRelease, m_folder + "/RACE.LOS");
    frmOnline *online = window.onlineWindow();
    QVERIFY(online && online->isVisible());
    QVERIFY(!online->isModal()); // the main window stays usable
    QVERIFY(allEnabled(window, true));
    QCOMPARE(online->cmdAan()->Caption(), QString("Monitor On [F1]"));
    QCOMPARE(online->cmdUit()->Caption(), QString("Monitor Out [F5]"));
    QCOMPARE(online->cmdCancel()->Caption(), QString("Cancel [ESC]"));
    QVERIFY(online->findChild<QWidget *>("SSPanel1"));

    // F1 with Ctrl held is no command.
    QTest::keyRelease(online, Qt::Key_F1, Qt::ControlModifier);
    QVERIFY(online->isVisible());
    QTest::keyClick(online->cmdCancel(), Qt::Key_Escape);
    QVERIFY(window.onlineState().OnlineCancelled);
    QTRY_VERIFY(!window.onlineWindow());
    QVERIFY(!window.link().Aan());
}

// Rejecting the release dialog still opens the online window with an empty release. With no
// settings file, F1 shows the warning box, yet the link is still switched on. The window then
// closes, and the online label says that no release was chosen.
void tst_SkyloftWindows::onlineWithoutServer()
{
    FrmKLT window(m_database, m_folder);
    window.show();
    whenModal<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    QTest::mouseClick(window.Command5(), Qt::LeftButton);
    QCOMPARE(window.onlineState().OnlineRelease, QString());
    QVERIFY(window.onlineWindow());

    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        box->accept();
    });
    QTest::keyRelease(window.onlineWindow(), Qt::Key_F1);
    QCOMPARE(text, QString("No connection err. :3"));
    QCOMPARE(title, QString("Connection I"));
    QCOMPARE(icon, QMessageBox::Warning);
    QVERIFY(window.link().Aan()); // on, whatever the code
    QTRY_VERIFY(!window.onlineWindow());
    QVERIFY(window.lblOnline()->text().contains("no release was chosen"));
}

// A local FTP server with TLS serves `served`. The window takes the server, folder, CA file and
// refresh interval from the settings file written here. refreshSeconds 10 shows in the published
// page as content='10'.
void tst_SkyloftWindows::onlineAgainstServer()
{
    const QString served = m_dir.filePath("served");
    QVERIFY(QDir().mkpath(served + "/club"));
    FtpServer ftp(served, m_dir.filePath("cert.crt"));
    FtpServer::Options options;
    options.tls = true;
    const QString started = ftp.start(options);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    publish::PublishSettings settings;
    settings.server = ftp.url();
    settings.folder = "club";
    settings.caFile = ftp.certificate();
    settings.refreshSeconds = 10;
    QVERIFY(publish::writePublishSettings(settings).ok);

    FrmKLT window(m_database, m_folder);
    window.show();
    whenModal<QFileDialog>([&](QFileDialog *dialog) { choose(dialog, m_folder + "/RACE.LOS"); });
    QTest::mouseClick(window.Command5(), Qt::LeftButton);
    // OnlineCancelled is set first so the test can check that Monitor On clears it.
    window.onlineState().OnlineCancelled = true;
    QTest::mouseClick(window.onlineWindow()->cmdAan(), Qt::LeftButton);
    QVERIFY(window.link().Aan());
    QVERIFY(!window.onlineState().OnlineCancelled);
    QTRY_VERIFY(!window.onlineWindow());

    const QString page = served + "/club/RACE.htm";
    QTRY_VERIFY_WITH_TIMEOUT(readAll(page).contains("content='10'"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(window.lblOnline()->text().contains("RACE.htm, RACE.json published"),
                             5000);
    QTest::qWait(2100);
    PigeonList more = readPigeonFile(m_folder, "RACE.AAN").list;
    more.append(pigeon("Nieuw", "NL 2026-777", "A3", 9, 7, 0, 0));
    QVERIFY(SaveArrivalList(m_folder, "RACE.AAN", more));
    // The added pigeon must reach the server in the republished page, with no further clicks.
    QTRY_VERIFY_WITH_TIMEOUT(readAll(page).contains("NL&nbsp2026-777"), 5000);

    // Monitor Out (F5): nothing more is sent.
    whenModal<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    QTest::mouseClick(window.Command5(), Qt::LeftButton);
    QTest::keyRelease(window.onlineWindow(), Qt::Key_F5);
    QVERIFY(!window.link().Aan());
    QCOMPARE(window.lblOnline()->text(), QString("Online: off"));
    const QByteArray before = readAll(page);
    more.append(pigeon("Later", "NL 2026-888", "A4", 9, 8, 0, 0));
    QVERIFY(SaveArrivalList(m_folder, "RACE.AAN", more));
    // The arrival file changed before this wait, so an unchanged page afterwards shows that no
    // more uploads happen.
    QTest::qWait(2500);
    QCOMPARE(readAll(page), before);
}

void tst_SkyloftWindows::onlineLogKeepsNoPassword()
{
    // A password that also names the folder, so the publishing messages
    // (which name the folder) would carry it if the log did not mask it.
    const QString password = "Duif-Geheim-4711";
    const QString served = m_dir.filePath("served-secret");
    QVERIFY(QDir().mkpath(served + "/" + password));
    FtpServer ftp(served, m_dir.filePath("cert-secret.crt"));
    FtpServer::Options options;
    options.tls = true;
    options.password = password;
    const QString started = ftp.start(options);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    publish::PublishSettings settings;
    settings.server = ftp.url();
    settings.folder = password;
    settings.password = password;
    settings.caFile = ftp.certificate();
    QVERIFY(publish::writePublishSettings(settings).ok);

    QTemporaryDir logRoot;
    QVERIFY(DiagnosticLog::install(logRoot.path(), "skyloft"));
    // The file name is taken while the log is installed, to be read after uninstall.
    const QString logFile = DiagnosticLog::currentFile();
    {
        FrmKLT window(m_database, m_folder);
        window.show();
        whenModal<QFileDialog>(
            [&](QFileDialog *dialog) { choose(dialog, m_folder + "/RACE.LOS"); });
        QTest::mouseClick(window.Command5(), Qt::LeftButton);
        QTest::mouseClick(window.onlineWindow()->cmdAan(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(window.lblOnline()->text().contains("published"), 5000);
        whenModal<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
        QTest::mouseClick(window.Command5(), Qt::LeftButton);
        QTest::keyRelease(window.onlineWindow(), Qt::Key_F5);
    }
    DiagnosticLog::uninstall();

    const QByteArray log = readAll(logFile);
    QVERIFY2(log.contains("zpv.publish info: published"), log.constData());
    QVERIFY2(!log.contains(password.toUtf8()), log.constData());
    // The folder was named, masked.
    QVERIFY2(log.contains("/***/"), log.constData());
}

// Command2 hides the main window.
void tst_SkyloftWindows::exitClosesTheWindow()
{
    FrmKLT window(m_database, m_folder);
    window.show();
    QVERIFY(window.isVisible());
    QTest::mouseClick(window.Command2(), Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

// Without $ZPV_SCREENSHOT_DIR, the pictures go to "screenshots" under the current folder. A
// clocking page is made first, to shot.htm, and then the online window is opened, so both windows
// are pictured after real use.
void tst_SkyloftWindows::screenshots()
{
    // Pictures of both windows, for review, in $ZPV_SCREENSHOT_DIR.
    QString folder = qEnvironmentVariable("ZPV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        folder = QDir::current().filePath("screenshots");
    QVERIFY(QDir().mkpath(folder));
    FrmKLT window(m_database, m_folder);
    window.show();
    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        whenModal<QFileDialog>(
            [&](QFileDialog *save) { choose(save, m_dir.filePath("shot.htm")); });
        choose(dialog, m_folder + "/RACE.AAN");
    });
    QTest::mouseClick(window.Command4(), Qt::LeftButton);
    whenModal<QFileDialog>([&](QFileDialog *dialog) { choose(dialog, m_folder + "/RACE.LOS"); });
    QTest::mouseClick(window.Command5(), Qt::LeftButton);
    frmOnline *online = window.onlineWindow();
    QVERIFY(online);
    // Lets pending layout and paint events run before grabbing.
    QCoreApplication::processEvents();
    QVERIFY(window.grab().save(folder + "/skyloft-FrmKLT.png"));
    QVERIFY(online->grab().save(folder + "/skyloft-frmOnline.png"));
    // Closes the online window so it does not outlive the main window at the end of this test.
    online->Cancel();
}

// Widgets need a full QApplication, so this test uses QTEST_MAIN rather than the GUI-less main.
QTEST_MAIN(tst_SkyloftWindows)
#include "tst_skyloftwindows.moc"
