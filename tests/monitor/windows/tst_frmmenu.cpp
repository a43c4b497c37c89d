// The main window driven as on race day: function keys, command buttons and
// the dialogs they open, on a demo club made by zpvdb, with the antenna link
// on a real pseudo-terminal.

#include "colornumber.h"
#include "frminkorven.h"
#include "frmkieslossing.h"
#include "frmmenu.h"
#include "frmmessage.h"
#include "frmportsettings.h"
#include "gridmodels.h"
#include "lossquestions.h"
#include "mdiback.h"
#include "pseudoterminal.h"
#include "receiveloop.h"
#include "settingsstore.h"
#include "windowfixture.h"

#include <cmdmm.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>

using namespace zpv;
using fixture::ModalScript;

namespace {

// Builds a decoded detection as the receive path would hand it to the race state, so tests can
// feed arrivals and strays without a port. Hundredths is always 50, so every race detail written
// from these detections carries 50 hundredths, as the official-flights test checks for its two
// placed pigeons.
Detection detection(const QByteArray &code, int unit, int antenna, int h, int m, int s)
{
    Detection d;
    d.UnitNo = qint16(unit);
    d.AntennaNo = qint16(antenna);
    d.ELCode = code;
    d.Hour = qint16(h);
    d.Minute = qint16(m);
    d.Second = qint16(s);
    d.Hundredths = 50;
    return d;
}

// Encodes one antenna frame as the monitor reads it from the line: a 0xFF lead byte, then unit,
// antenna, hour, minute, second and hundredths as single raw bytes, then the band code. The code
// is cut or padded with spaces to exactly 8 bytes, so every frame is 15 bytes long. For example,
// frame("ZZZZ9999", 1, 1, 10, 0, 8, 0) gives FF 01 01 0A 00 08 00 followed by the eight code
// bytes.
QByteArray frame(const QByteArray &code, int unit, int antenna, int h, int m, int s, int cs)
{
    QByteArray f;
    f.append(char(0xFF));
    f.append(char(unit));
    f.append(char(antenna));
    f.append(char(h));
    f.append(char(m));
    f.append(char(s));
    f.append(char(cs));
    f.append(code.leftJustified(8, ' ', true));
    return f;
}

// The band code exactly as the pigeon list holds it, padding included, so a frame or detection
// built from it matches that pigeon.
QByteArray band(const PigeonEntry &e)
{
    return e.ELCode.toLatin1();
}

// Picks a release file in the release chooser and confirms it. Qt::MatchFixedString compares
// without regard to case. If no item matches, QVERIFY2 fails and returns from this helper only, so
// OK is never clicked; the caller's script.done() then fails as well.
void chooseFile(QDialog *d, const QString &name)
{
    auto *chooser = static_cast<frmKiesLossing *>(d);
    const auto found =
        fixture::child<QListWidget>(*chooser, "lstLossing")->findItems(name, Qt::MatchFixedString);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    fixture::child<QListWidget>(*chooser, "lstLossing")->setCurrentItem(found.first());
    emit fixture::button(*chooser, "cmdOk")->Click();
}

// Answers a yes/no dialog with one typed character, such as 'y' or 'n'.
void answer(QDialog *d, char key)
{
    fixture::typeChar(d, key);
}

// Closes a message box through its OK button. The cast assumes the dialog really is a frmMessage.
void pressOk(QDialog *d)
{
    emit fixture::button(*static_cast<frmMessage *>(d), "cmdOK")->Click();
}

// The comment of the progress panel each time the panel is shown.
class PanelWatcher : public QObject
{
public:
    // The watcher only reads the label, so the panel and label must outlive it. Tests create it on
    // the stack after the menu for that reason.
    PanelWatcher(QWidget *panel, QLabel *comment) : m_comment(comment)
    {
        panel->installEventFilter(this);
    }
    // One entry per Show event, holding the comment text the label had at that moment.
    QStringList shownComments;

protected:
    // Returning false lets every event through, so the panel behaves exactly as it would without
    // the watcher.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            shownComments << m_comment->text();
        return false;
    }

private:
    QLabel *m_comment;
};

} // namespace

// Each test function gets a fresh demo club, race state and main window from init(). cleanup()
// throws all three away, so no test sees files or database rows left by another.
class tst_FrmMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layoutAtLoad();
    void gridLayout();
    void functionKeysWhileIdle_data();
    void functionKeysWhileIdle();
    void keyThatLeftADialogStartsNoCommand_data();
    void keyThatLeftADialogStartsNoCommand();
    void monitoringOnAPseudoTerminal();
    void startWithUnusablePortKeepsStopUsable();
    void basketingThroughTheDialog();
    void basketingOptions_data();
    void basketingOptions();
    void eraseRaceThroughTheDialog();
    void selectRaceWithTraining_data();
    void selectRaceWithTraining();
    void selectRaceRebuildsGrids();
    void resetTiming();
    void filters_data();
    void filters();
    void focusHighlight();
    void tabLeavesTheGrids();
    void officialFlightsLeaveBothReleasesFiles();
    void officialFlightsMakeTheChosenRace();
    void resultProcessingWithoutBasketChangesNothing();
    void resultProcessingWritesArrivals();
    void loadPigeonsWithoutClockLoader();
    void closingTheFrameAsksFirst();
    void damagedBasketIsReportedAndKept();
    void questionsBeforeDataLoss_data();
    void questionsBeforeDataLoss();
    void failedStartLeadsToThePortSettings();
    void lostPortComesBackByItself();
    void readableAt1024x768();
    void newStrayRefreshesTheStatusPanel();

private:
    void startMenu();
    int activePigeonsWithAnyBand();
    int raceCount();
    // The release folder's files and the database rows a command may change.
    QMap<QString, QByteArray> snapshot();

    // Destroyed in cleanup() in the reverse order of creation. The menu refers to the state and to
    // m_dialog, and the state works on the demo's folder and database.
    std::unique_ptr<fixture::DemoRoot> m_demo;
    std::unique_ptr<RaceState> m_state;
    // A plain member that the menu holds by reference. It is reset to {} wherever a new state is
    // made, so flags such as DialogCancelled or OnlineMode never carry over between tests.
    DialogState m_dialog;
    std::unique_ptr<frmMenu> m_menu;
};

void tst_FrmMenu::init()
{
    // The argument is passed to the demo builder as is. ok() and error report a failed build
    // before anything else runs.
    m_demo = std::make_unique<fixture::DemoRoot>(40);
    QVERIFY2(m_demo->ok(), qPrintable(m_demo->error));
    // Reset before the menu is created so the new window starts from default dialog flags.
    m_dialog = {};
    // startState() returns null on failure, with the reason in m_demo->error.
    m_state = m_demo->startState();
    QVERIFY2(m_state, qPrintable(m_demo->error));
    startMenu();
}

void tst_FrmMenu::startMenu()
{
    m_menu = std::make_unique<frmMenu>(*m_state, m_dialog);
    // The 1366x768 size is what gridLayout relies on when it demands no horizontal scroll bar.
    m_menu->resize(1366, 768);
    m_menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_menu.get()));
    // Lets show, resize and focus events run so that layout and focus checks see the settled
    // window.
    QCoreApplication::processEvents();
}

void tst_FrmMenu::cleanup()
{
    // The menu goes first because it still refers to the state and the dialog flags; the demo goes
    // last because the state uses its files.
    m_menu.reset();
    m_state.reset();
    m_demo.reset();
}

// Counts pigeons whose status is active and that join to an existing loft and an existing owner.
int tst_FrmMenu::activePigeonsWithAnyBand()
{
    QSqlQuery query(m_state->database());
    // The checks sit in a void lambda because QVERIFY returns from the function it is in, and this
    // function returns an int. If a check fails, the test is already marked failed and the count
    // read afterwards means nothing.
    [&] {
        QVERIFY(
            query.exec("SELECT COUNT(*) FROM Duiven INNER JOIN Status ON Duiven.IDStatus = "
                       "Status.IDStatus INNER JOIN Hok ON Hok.IDHok = Duiven.IDHok INNER JOIN "
                       "Klanten ON Klanten.IDklant = Duiven.IDEigenaar WHERE Status.Actief = 1"));
        QVERIFY(query.next());
    }();
    return query.value(0).toInt();
}

int tst_FrmMenu::raceCount()
{
    QSqlQuery query(m_state->database());
    // -1 marks a failed query, so it can never pass for a real count of races.
    if (!query.exec("SELECT COUNT(*) FROM Wedstrijd") || !query.next())
        return -1;
    return query.value(0).toInt();
}

void tst_FrmMenu::layoutAtLoad()
{
    // Listed in command index order: Stop is index 7 and Update Internet is index 9.
    const QStringList captions{"Start [F2]",
                               "Racedata[F3]",
                               "Result processing [F4]",
                               "Load Pigeons in BA [F5]",
                               "Select Race [F6]",
                               "Reset Timing [F7]",
                               "Basketting [F8]",
                               "Stop [F9]",
                               "Official flights [F10]",
                               "Update Internet [F11]",
                               "Exit [F12]"};
    for (int i = 0; i < frmMenu::CommandCount; ++i) {
        QCOMPARE(fixture::cmdKeuze(*m_menu, i)->Caption(), captions[i]);
        QCOMPARE(fixture::cmdKeuze(*m_menu, i)->FontName(), QStringLiteral("Tahoma"));
        // While idle every command except Stop and Update Internet can be used.
        QCOMPARE(fixture::cmdKeuze(*m_menu, i)->isEnabled(), i != 7 && i != 9);
    }
    QCOMPARE(fixture::button(*m_menu, "cmdAlle")->Caption(), QStringLiteral("All Pigeons"));
    QCOMPARE(fixture::button(*m_menu, "cmdBinnen")->Caption(), QStringLiteral("Pigeons clocked"));
    QCOMPARE(fixture::button(*m_menu, "cmdBuiten")->Caption(),
             QStringLiteral("Pigeons not clocked"));
    QCOMPARE(fixture::button(*m_menu, "cmdAfdrukken")->Caption(), QStringLiteral("Printing"));

    const QStringList monitorCaptions{
        "Contact:", "Pigeons Out: ", "IN : ", "Pigeons NB : ", "Time :", "Error:"};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(fixture::label(*m_menu, QStringLiteral("lblMonitor_%1").arg(i))->text(),
                 monitorCaptions[i]);
    // The first four status values, the elapsed time and the queue position are each checked
    // against a colour; an error shows in red.
    const QColor blue(0, 0, 255), red(255, 0, 0), orangeBrown(0xC0, 0x40, 0x00);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(fixture::lblStatus(*m_menu, i)->palette().color(QPalette::WindowText), blue);
    QCOMPARE(fixture::lblStatus(*m_menu, fixture::Elapsed)->palette().color(QPalette::WindowText),
             blue);
    QCOMPARE(
        fixture::lblStatus(*m_menu, fixture::StatusError)->palette().color(QPalette::WindowText),
        red);
    QCOMPARE(
        fixture::lblStatus(*m_menu, fixture::QueuePosition)->palette().color(QPalette::WindowText),
        orangeBrown);
    QCOMPARE(fixture::lblStatus(*m_menu, fixture::StatusError)->text(), QStringLiteral("None"));
    QCOMPARE(fixture::lblStatus(*m_menu, fixture::QueuePosition)->text(), QStringLiteral("0"));
    QCOMPARE(fixture::lblStatus(*m_menu, fixture::BytesWaiting)->text(), QStringLiteral("0"));
    // The training release of the demo is loaded: its pigeons are out.
    const int pigeons = int(m_state->PigeonList().size()) - 1;
    QVERIFY(pigeons > 0);
    QCOMPARE(fixture::lblStatus(*m_menu, fixture::PigeonsOut)->text(), QString::number(pigeons));
    QCOMPARE(fixture::lblStatus(*m_menu, fixture::Arrived)->text(), QStringLiteral("0"));
    // Before the first Start the time shows the time of day.
    const QTime shown =
        QTime::fromString(fixture::lblStatus(*m_menu, fixture::Elapsed)->text(), "HH:mm:ss");
    QVERIFY(shown.isValid());
    // A tolerance of two seconds, or close to a whole day, covers a reading taken across midnight.
    // For example, if 23:59:59 is shown and the clock reads 00:00:01, secsTo gives -86398, so the
    // absolute value is 86398.
    QVERIFY(qAbs(shown.secsTo(QTime::currentTime())) <= 2 ||
            qAbs(shown.secsTo(QTime::currentTime())) >= 86398);

    QCOMPARE(fixture::label(*m_menu, "lblHeader")->text(),
             QStringLiteral("ELECTRONIC PIGEON MONITOR"));
    QCOMPARE(fixture::label(*m_menu, "lblHeader")->font().family(), QStringLiteral("Arial"));
    QCOMPARE(fixture::label(*m_menu, "lblOnline")->text(), QStringLiteral("INTERNET UPDATE : "));
    QCOMPARE(fixture::label(*m_menu, "lblStatusOnline")->text(), QStringLiteral("OFF"));
    QCOMPARE(fixture::label(*m_menu, "lblStatusOnline")->palette().color(QPalette::WindowText),
             red);
    QCOMPARE(fixture::label(*m_menu, "Label1")->text(), m_state->releaseLabel());
    QCOMPARE(fixture::label(*m_menu, "lblComment")->text(), QStringLiteral("Processing Pigeons"));
    QVERIFY(fixture::child<QFrame>(*m_menu, "panProgress")->isHidden());
    // After loading, keyboard focus is on the pigeon grid, so function keys sent to it reach the
    // menu.
    QCOMPARE(QApplication::focusWidget(),
             static_cast<QWidget *>(fixture::grid(*m_menu, "grdDuiven")));
}

void tst_FrmMenu::gridLayout()
{
    // One grid with its expected column widths in twips and its headings. A width of 0 means the
    // column must be hidden.
    struct Expect
    {
        QTableView *grid;
        QList<int> twips;
        QStringList headings;
    };
    const QList<Expect> grids{
        {fixture::grid(*m_menu, "grdDuiven"),
         {0, 900, 1650, 990, 790, 790, 1000},
         {"", "\u00A9 Altrez", "Badge", "Date", "In", "Out", "Flight"}},
        {fixture::grid(*m_menu, "grdAankomst"),
         {0, 800, 900, 1700, 1000, 800, 800, 4000},
         {"", "Place", "\u00A9 Altrez", "Badge", "Date", "In", "Out", "Breeder"}},
        {fixture::grid(*m_menu, "grdVreemd"), {0, 1700, 1680}, {"", "EL Code", "Time"}},
        {fixture::grid(*m_menu, "grdHok"),
         {0, 0, 700, 1500, 950},
         {"", "", "Loft", "Depart", "# IN"}},
    };
    for (const Expect &e : grids) {
        // The twips list must be as long as the model's column count, so a column added to a model
        // shows up here as a failure.
        QCOMPARE(e.grid->model()->columnCount(), e.twips.size());
        for (int c = 0; c < e.twips.size(); ++c) {
            // Headings are trimmed before comparing, so padding around a heading does not matter.
            QCOMPARE(e.grid->model()->headerData(c, Qt::Horizontal).toString().trimmed(),
                     e.headings[c]);
            if (e.twips[c] == 0) {
                QVERIFY(e.grid->isColumnHidden(c));
            } else if (e.headings[c] == QStringLiteral("\u00A9 Altrez")) {
                // Never narrower than given, and wide enough for a whole band code.
                QVERIFY(e.grid->columnWidth(c) >= twipsToPixels(e.twips[c]));
                const QFontMetrics metrics(e.grid->font());
                // Samples of band codes: the column must hold each one plus 6 pixels.
                for (const char *code : {"0D8BCE0A", "DDDDDDDD", "U6278510"})
                    QVERIFY2(metrics.horizontalAdvance(QLatin1String(code)) + 6 <=
                                 e.grid->columnWidth(c),
                             code);
            } else if (c + 1 < e.twips.size()) { // the last column stretches
                QCOMPARE(e.grid->columnWidth(c), twipsToPixels(e.twips[c]));
            }
        }
    }
    // On a 1366-pixel screen every grid fits its columns without a scroll bar.
    QCoreApplication::processEvents();
    for (const Expect &e : grids)
        QVERIFY2(!e.grid->horizontalScrollBar()->isVisible(), qPrintable(e.grid->objectName()));

    // Loft grid: 64 rows, "NO ANTENNA" for every unused antenna entry.
    auto *loft = fixture::gridModel<LoftGridModel>(*m_menu, "grdHok");
    QCOMPARE(loft->rowCount(), 64);
    for (int i = 0; i < 64; ++i) {
        const AntennaEntry &a = m_state->AntennaTable()[i];
        if (a.AntennaNo == 0) {
            QCOMPARE(loft->cellText(i + 1, 3), QStringLiteral("NO ANTENNA"));
            QCOMPARE(loft->cellText(i + 1, 2), QStringLiteral("-"));
        }
    }
    // The demo uses its first antenna entry, so row 1 must show a real antenna and not the
    // placeholder.
    QVERIFY(loft->cellText(1, 3) != QStringLiteral("NO ANTENNA"));
}

void tst_FrmMenu::functionKeysWhileIdle_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // F2 and F7 have no rows here: F2 starts monitoring, and F7 asks nothing when there is nothing
    // to reset.
    QTest::addColumn<QString>("dialog"); // empty: no dialog may open

    QTest::newRow("F3 Racedata") << int(Qt::Key_F3) << 0 << "frmParameters";
    QTest::newRow("F4 Result processing") << int(Qt::Key_F4) << 0 << "frmKiesLossing";
    QTest::newRow("F5 Load Pigeons") << int(Qt::Key_F5) << 0 << "frmKiesLossing";
    QTest::newRow("F6 Select Race") << int(Qt::Key_F6) << 0 << "frmKiesLossing";
    QTest::newRow("F8 Basketting") << int(Qt::Key_F8) << 0 << "frmInkorven";
    QTest::newRow("F9 Stop is disabled") << int(Qt::Key_F9) << 0 << "";
    QTest::newRow("F10 Official flights") << int(Qt::Key_F10) << 0 << "frmKiesLossing";
    QTest::newRow("F11 Update Internet is disabled") << int(Qt::Key_F11) << 0 << "";
    QTest::newRow("F12 Exit asks") << int(Qt::Key_F12) << 0 << "frmJaNee";
    // A function key with Shift or Ctrl held must not run the command of the bare key.
    QTest::newRow("Shift+F4 does nothing") << int(Qt::Key_F4) << int(Qt::ShiftModifier) << "";
    QTest::newRow("Ctrl+F12 does nothing") << int(Qt::Key_F12) << int(Qt::ControlModifier) << "";
}

void tst_FrmMenu::functionKeysWhileIdle()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, dialog);

    // Counts exits, so that F12 answered with No can be seen to end nothing.
    QSignalSpy exits(m_menu.get(), &frmMenu::exitConfirmed);
    ModalScript script;
    if (!dialog.isEmpty()) {
        // Leave every dialog the way that changes nothing.
        script.expect(dialog.toLatin1().constData(), [](QDialog *d) {
            // A yes/no dialog is left with 'n'; every other dialog is left with Escape.
            if (d->inherits("zpv::frmJaNee"))
                fixture::typeChar(d, 'n');
            else
                fixture::typeKey(d, Qt::Key_Escape);
        });
    }
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key(key),
                    Qt::KeyboardModifiers(modifiers));
    // Gives any dialog that is queued rather than opened at once the time to appear before seen()
    // is read.
    QTest::qWait(30);
    // ModalScript reports dialogs by their class name with the zpv namespace in front.
    QCOMPARE(script.seen(), dialog.isEmpty() ? QStringList() : QStringList{"zpv::" + dialog});
    QVERIFY(script.unexpected().isEmpty());
    QCOMPARE(exits.count(), 0);
    QVERIFY(!m_menu->Monitoring());
}

void tst_FrmMenu::keyThatLeftADialogStartsNoCommand_data()
{
    // The key that opens the dialog from the menu grid.
    QTest::addColumn<int>("command"); // opens the dialog
    QTest::addColumn<QString>("dialog");
    // Each of these keys is both a key of the dialog and a function key of the menu. The test
    // shows that the release of a key pressed inside the dialog starts no menu command.
    QTest::addColumn<int>("dialogKey"); // leaves it, and is a command key of the menu too

    QTest::newRow("F10 Update in the release chooser")
        << int(Qt::Key_F6) << "frmKiesLossing" << int(Qt::Key_F10);
    QTest::newRow("F5 Training in the release chooser")
        << int(Qt::Key_F6) << "frmKiesLossing" << int(Qt::Key_F5);
    QTest::newRow("F10 Update in the parameters")
        << int(Qt::Key_F3) << "frmParameters" << int(Qt::Key_F10);
}

void tst_FrmMenu::keyThatLeftADialogStartsNoCommand()
{
    QFETCH(int, command);
    QFETCH(QString, dialog);
    QFETCH(int, dialogKey);

    ModalScript script;
    script.expect(dialog.toLatin1().constData(), [dialogKey](QDialog *d) {
        // The release chooser gets a current row, so the key is taken as a choice and not refused
        // for lack of one.
        if (auto *chooser = qobject_cast<frmKiesLossing *>(d))
            fixture::child<QListWidget>(*chooser, "lstLossing")->setCurrentRow(0);
        // Only the press: the dialog closes on it.
        QTest::keyPress(d->focusWidget() ? d->focusWidget() : d, Qt::Key(dialogKey));
    });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key(command));
    QVERIFY(script.done());
    // The release goes to the window that has the focus once the dialog is gone.
    QTest::keyRelease(fixture::grid(*m_menu, "grdDuiven"), Qt::Key(dialogKey));
    QTest::qWait(30);
    QCOMPARE(script.unexpected(), QStringList());
    QCOMPARE(script.seen(), QStringList{"zpv::" + dialog});
    // The dialog key counted as a real choice, not as a cancel.
    QCOMPARE(m_dialog.DialogCancelled, false);
    // The menu's own keys still work.
    ModalScript again;
    // A fresh script shows that the menu did not get stuck in a dialog state.
    again.expect("frmParameters", [](QDialog *d) { fixture::typeKey(d, Qt::Key_Escape); });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F3);
    QVERIFY(again.done());
}

void tst_FrmMenu::monitoringOnAPseudoTerminal()
{
    PseudoTerminal pty;
    QVERIFY(pty.isValid());
    // The receive loop opens the pseudo-terminal's slave side instead of the configured port, and
    // the test writes frames into the master side.
    m_menu->setPortOverride(pty.slavePath());

    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F2);
    QVERIFY(m_menu->Monitoring());
    QVERIFY(fixture::child<ReceiveLoop>(*m_menu, "receiveLoop")->isRunning());
    for (int i = 0; i < frmMenu::CommandCount; ++i)
        QCOMPARE(fixture::cmdKeuze(*m_menu, i)->isEnabled(), i == 1 || i == 7 || i == 9);
    QCOMPARE(fixture::lblStatus(*m_menu, fixture::Elapsed)->palette().color(QPalette::WindowText),
             QColor(255, 0, 0));
    // The run's time starts from zero at once, not at the first frame.
    QVERIFY2(
        fixture::lblStatus(*m_menu, fixture::Elapsed)->text().startsWith(QStringLiteral("00:00:0")),
        qPrintable(fixture::lblStatus(*m_menu, fixture::Elapsed)->text()));

    // F4 and F12 do nothing while monitoring.
    {
        // Declared only to record any dialog that opens; it expects none.
        ModalScript none;
        QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F4);
        QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F12);
        QTest::qWait(30);
        QVERIFY2(none.seen().isEmpty(), qPrintable(none.seen().join(',')));
    }

    // Two pigeons arrive: newest on top, places 1 and 2.
    const PigeonList &pigeons = m_state->PigeonList();
    QVERIFY(pigeons.size() > 3);
    // Two known bands, on antennas 1 and 2 of unit 1, and one code that belongs to no pigeon, all
    // in one write. The reader must split them into three frames.
    QVERIFY(pty.write(frame(band(pigeons[2]), 1, 1, 10, 0, 5, 10) +
                      frame(band(pigeons[3]), 1, 2, 10, 0, 7, 20) +
                      frame("ZZZZ9999", 1, 1, 10, 0, 8, 0)));
    // QTRY_ polls until the receive loop has delivered the frames or the default timeout runs out.
    QTRY_COMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->rowCount(), 2);
    QTRY_COMPARE(fixture::lblStatus(*m_menu, fixture::Arrived)->text(), QStringLiteral("2"));
    // Newest on top: row 1 holds the later arrival with place 2, and row 2 the first arrival with
    // place 1 at 10:00:05.
    QCOMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->cellText(1, 1),
             QStringLiteral("2"));
    QCOMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->cellText(1, 2),
             pigeons[3].ELCode.trimmed());
    QCOMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->cellText(2, 1),
             QStringLiteral("1"));
    QCOMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->cellText(2, 5),
             QStringLiteral("10:00:05"));
    // The unknown code becomes the only stray.
    QTRY_COMPARE(fixture::gridModel<StrayGridModel>(*m_menu, "grdVreemd")->rowCount(), 1);
    QCOMPARE(fixture::lblStatus(*m_menu, fixture::Strays)->text(), QStringLiteral("1"));
    // The loft grid counts per antenna (entries 0 and 1 are unit 1, antennas 1 and 2).
    QTRY_COMPARE(fixture::gridModel<LoftGridModel>(*m_menu, "grdHok")->cellText(1, 4),
                 QStringLiteral("1"));
    QCOMPARE(fixture::gridModel<LoftGridModel>(*m_menu, "grdHok")->cellText(2, 4),
             QStringLiteral("1"));

    // F9 stops; the lists are saved.
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F9);
    QVERIFY(!m_menu->Monitoring());
    for (int i = 0; i < frmMenu::CommandCount; ++i)
        QCOMPARE(fixture::cmdKeuze(*m_menu, i)->isEnabled(), i != 7 && i != 9);
    // The saved arrival file is in arrival order, not display order: slot 0, then the first
    // arrival, then the second, so entry 1 is the pigeon that arrived first.
    const PigeonList arrivals = m_demo->pigeonFile(m_state->CurrentRelease().ArrivalFile);
    QCOMPARE(arrivals.size(), 3);
    QCOMPARE(arrivals[1].ELCode, pigeons[2].ELCode);
}

void tst_FrmMenu::startWithUnusablePortKeepsStopUsable()
{
    // A path that does not exist, so the port cannot be opened.
    m_menu->setPortOverride(m_demo->root + "/no-such-port");
    QString shown;
    ModalScript script;
    // The problem is reported in one message box. Its text is kept so it can be checked after the
    // dialog has closed.
    script.expect("frmMessage", [&](QDialog *d) {
        shown = d->findChild<QLabel *>("lblMessage")->text();
        pressOk(d);
    });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F2);
    QVERIFY(script.done());
    QVERIFY(shown.startsWith("There is a problem with the Monitor Configuration !"));
    // A port that cannot be opened still leaves the menu monitoring, so Stop must stay usable to
    // get back to idle.
    QVERIFY(m_menu->Monitoring());
    QVERIFY(fixture::cmdKeuze(*m_menu, frmMenu::Stop)->isEnabled());
    // The panel says the line is dead, and keeps saying so at every refresh.
    QVERIFY2(fixture::lblStatus(*m_menu, fixture::StatusError)->text().startsWith("Port failed: "),
             qPrintable(fixture::lblStatus(*m_menu, fixture::StatusError)->text()));
    QVERIFY(fixture::lblStatus(*m_menu, fixture::StatusError)->text().contains("no-such-port"));
    // A full refresh must keep the port error and not put "None" back.
    m_menu->RefreshGrids(false);
    QVERIFY(fixture::lblStatus(*m_menu, fixture::StatusError)->text().startsWith("Port failed: "));

    // Update Internet is open while monitoring. With no publishing server
    // set, Monitor On says so and online mode stays off (publishing to a
    // server: tst_OnlinePublishing).
    QVERIFY(writeSetting("Online", "Server", QString()));
    ModalScript online;
    // In the online dialog, F1 asks for online mode; the message that follows is closed with OK.
    online.expect("frmOnline", [](QDialog *d) { fixture::typeKey(d, Qt::Key_F1); });
    online.expect("frmMessage", pressOk);
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F11);
    QVERIFY(online.done());
    QVERIFY(!m_dialog.OnlineMode);
    QCOMPARE(fixture::label(*m_menu, "lblStatusOnline")->text(), QStringLiteral("OFF"));
    QVERIFY(m_menu->Monitoring());
    ModalScript offline;
    // F5 in the online dialog asks for offline mode; the label stays OFF in red.
    offline.expect("frmOnline", [](QDialog *d) { fixture::typeKey(d, Qt::Key_F5); });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F11);
    QVERIFY(offline.done());
    QCOMPARE(fixture::label(*m_menu, "lblStatusOnline")->text(), QStringLiteral("OFF"));
    QCOMPARE(fixture::label(*m_menu, "lblStatusOnline")->palette().color(QPalette::WindowText),
             QColor(255, 0, 0));

    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F9);
    QVERIFY(!m_menu->Monitoring());
    QVERIFY(fixture::cmdKeuze(*m_menu, frmMenu::Start)->isEnabled());
}

void tst_FrmMenu::basketingThroughTheDialog()
{
    // Kept so the end of the test can show that basketing leaves the training basket file byte for
    // byte as it was.
    const QByteArray trainingBasket = m_demo->bytes("training.BIN");
    ModalScript script;
    script.expect("frmInkorven", [](QDialog *d) {
        auto *dialog = static_cast<frmInkorven *>(d);
        // Option 0 of the basketing dialog marks all pigeons.
        fixture::child<QRadioButton>(*dialog, QStringLiteral("optInkorven_%1").arg(0))
            ->setChecked(true);
        emit fixture::button(*dialog, "cmdInkorven")->Click();
    });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F8);
    QVERIFY(script.done());

    QSqlQuery query(m_state->database());
    // A band counts only if, after trimming, it is neither NULL nor blank.
    QVERIFY(query.exec("SELECT COUNT(*) FROM Duiven WHERE TRIM(COALESCE(ELCode, '')) <> ''"));
    QVERIFY(query.next());
    const int withBand = query.value(0).toInt();
    QVERIFY(withBand > 0);
    QVERIFY(query.exec("SELECT COUNT(*) FROM Duiven"));
    QVERIFY(query.next());
    const int withoutBand = query.value(0).toInt() - withBand;
    QVERIFY(query.exec("SELECT COUNT(*) FROM Duiven WHERE Inkorven = 1"));
    QVERIFY(query.next());
    // Every pigeon is marked, with or without a band.
    QCOMPARE(query.value(0).toInt(), withBand + withoutBand); // all marked
    // Pigeons without a band are marked but not basketed, and the operator is told.
    if (withoutBand > 0) {
        QCOMPARE(script.unexpected(), QStringList{"zpv::frmMessage"});
        // The message is expected to start with the number of pigeons that were marked but left
        // out for lack of a band.
        QVERIFY(script.unexpectedTexts().value(0).startsWith(QString::number(withoutBand)));
    } else {
        QVERIFY(script.unexpected().isEmpty());
    }

    const PigeonList basket = m_demo->pigeonFile("BASKET.BIN");
    QCOMPARE(int(basket.size()) - 1, withBand);
    // Entries from index 1 on must be in ascending band code order. Each one is compared with the
    // one before, so the loop starts at index 2.
    for (int i = 2; i < basket.size(); ++i)
        QVERIFY(basket[i - 1].ELCode <= basket[i].ELCode);
    QVERIFY(m_demo->exists("BASKET.LOS"));
    // Basketing makes the new BASKET release current, and the label and grids follow it.
    QCOMPARE(m_state->CurrentRelease().BasketFile, QStringLiteral("BASKET.BIN"));
    QCOMPARE(m_state->CurrentRelease().PlaceName, QStringLiteral("BASKET"));
    QVERIFY(fixture::label(*m_menu, "Label1")->text().startsWith("BASKET "));
    QCOMPARE(fixture::gridModel<PigeonGridModel>(*m_menu, "grdDuiven")->rowCount(), withBand);
    QCOMPARE(fixture::lblStatus(*m_menu, fixture::PigeonsOut)->text(), QString::number(withBand));
    // A freshly basketed race has no arrivals yet.
    QCOMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->rowCount(), 0);
    // The training files are not touched by basketing.
    QCOMPARE(m_demo->bytes("training.BIN"), trainingBasket);
}

void tst_FrmMenu::basketingOptions_data()
{
    QTest::addColumn<int>("option");
    // A WHERE clause fragment. For the status option, %1 is filled with the status id the dialog
    // ended up with.
    QTest::addColumn<QString>("marked"); // which pigeons must be marked Inkorven
    QTest::newRow("All pigeons") << 0 << "1 = 1";
    QTest::newRow("Basketted Pigeons") << 1 << "Aangekomen = 1";
    QTest::newRow("Pigeons with status") << 2 << "IDStatus = %1";
}

void tst_FrmMenu::basketingOptions()
{
    QFETCH(int, option);
    QFETCH(QString, marked);
    QSqlQuery query(m_state->database());
    // A few pigeons arrived in the last race processed, one of them without a band.
    QVERIFY(query.exec("UPDATE Duiven SET Aangekomen = 0"));
    QVERIFY(query.exec("UPDATE Duiven SET Aangekomen = 1 WHERE IDDuif IN (2, 3, 5, 8, 13)"));
    QVERIFY(query.exec("UPDATE Duiven SET ELCode = NULL WHERE IDDuif = 5"));
    QVERIFY(query.exec("UPDATE Duiven SET ELCode = '   ' WHERE IDDuif = 6"));

    int chosenStatus = 0;
    ModalScript script;
    script.expect("frmInkorven", [&](QDialog *d) {
        auto *dialog = static_cast<frmInkorven *>(d);
        fixture::child<QRadioButton>(*dialog, QStringLiteral("optInkorven_%1").arg(option))
            ->setChecked(true);
        if (option == 2) {
            fixture::child<QComboBox>(*dialog, "lstStatus")
                ->setCurrentIndex(fixture::child<QComboBox>(*dialog, "lstStatus")->count() > 1 ? 1
                                                                                               : 0);
            chosenStatus = fixture::child<QComboBox>(*dialog, "lstStatus")->currentData().toInt();
        }
        // F10 carries out the basketing with the options chosen in the dialog.
        fixture::typeKey(d, Qt::Key_F10);
    });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F8);
    QVERIFY(script.done());
    if (option == 2)
        marked = marked.arg(chosenStatus);

    QSet<int> expectedMarks;
    QStringList expectedBands;
    QVERIFY(query.exec("SELECT IDDuif, ELCode FROM Duiven WHERE " + marked));
    while (query.next()) {
        expectedMarks << query.value(0).toInt();
        // Blank and NULL bands count for marking but must not appear in the basket file.
        if (!query.value(1).toString().trimmed().isEmpty())
            expectedBands << query.value(1).toString();
    }
    QVERIFY(!expectedMarks.isEmpty());
    QSet<int> marks;
    QVERIFY(query.exec("SELECT IDDuif FROM Duiven WHERE Inkorven = 1"));
    while (query.next())
        marks << query.value(0).toInt();
    QCOMPARE(marks, expectedMarks);

    std::sort(expectedBands.begin(), expectedBands.end());
    const PigeonList basket = m_demo->pigeonFile("BASKET.BIN");
    QStringList bands;
    for (int i = 1; i < basket.size(); ++i)
        bands << basket[i].ELCode.trimmed();
    // The basket file gives the same codes as the database, in the same sorted order, with every
    // pigeon that has no band left out.
    QCOMPARE(bands, expectedBands); // sorted by band code, no pigeon without a band
    const ReleaseReadResult release = ReadRelease(m_demo->folder(), "BASKET.LOS");
    QVERIFY(release.existed);
    QCOMPARE(release.release.PlaceName, QStringLiteral("BASKET"));
    // The BASKET release written by basketing is given the release time 06:00.
    QCOMPARE(release.release.LosTijd, QStringLiteral("06:00"));
    QCOMPARE(fixture::gridModel<PigeonGridModel>(*m_menu, "grdDuiven")->rowCount(),
             int(expectedBands.size()));
}

void tst_FrmMenu::eraseRaceThroughTheDialog()
{
    // The basket race with an arrival, and the training flight current.
    QVERIFY(m_state->basket(BasketOption::AllPigeons));
    m_state->ProcessDetection(detection(band(m_state->PigeonList()[1]), 1, 1, 9, 30, 0));
    m_state->ProcessDetection(detection("QQQQ0001", 1, 1, 9, 30, 5)); // a stray
    QVERIFY(m_state->saveLists());
    QVERIFY(m_state->takeUpReleaseFile("training.LOS"));
    m_state->ProcessDetection(detection(band(m_state->PigeonList()[1]), 1, 1, 9, 31, 0));
    m_state->ProcessDetection(detection("QQQQ0002", 1, 1, 9, 31, 5));
    QVERIFY(m_state->saveLists());
    // A journal file for the training flight, which the erase must leave in place.
    QFile journal(m_demo->folder() + "/training.LOG");
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write("12:00:00.000 FF\n");
    journal.close();
    // Rebuilds the arrival grids for the release now current before the counts are checked.
    m_menu->SetupArrivalGrids();
    m_menu->RefreshGrids(true);
    QCOMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->rowCount(), 1);
    // The basket, arrival and stray files of both releases: these are the files the erase command
    // removes.
    const QStringList erased{"BASKET.BIN",   "BASKET.AAN",   "BASKET.VRE",
                             "training.BIN", "training.AAN", "training.VRE"};
    for (const QString &f : erased)
        QVERIFY2(m_demo->exists(f), qPrintable(f));

    QString question;
    ModalScript script;
    script
        .expect("frmInkorven",
                [](QDialog *d) {
                    emit fixture::button(*static_cast<frmInkorven *>(d), "cmdEraseRace")->Click();
                })
        .expect("frmJaNee", [&](QDialog *d) {
            question = d->findChild<QLabel *>("lblMessage")->text();
            // Yes to the erase question. The question text is kept so the files it names can be
            // checked.
            answer(d, 'y');
        });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F8);
    QVERIFY(script.done());
    QCOMPARE(m_dialog.DialogCancelled, false);
    // The question names every file that goes.
    for (const QString &f : erased)
        QVERIFY2(question.contains(f, Qt::CaseInsensitive), qPrintable(question));
    for (const QString &f : erased)
        QVERIFY2(!m_demo->exists(f), qPrintable(f));
    // Release files and the journal survive the erase.
    for (const QString &f : QStringList{"BASKET.LOS", "training.LOS", "training.LOG"})
        QVERIFY2(m_demo->exists(f), qPrintable(f));
    // The erased lists of the current release are gone from the screen and
    // no later save writes them back.
    QCOMPARE(fixture::gridModel<PigeonGridModel>(*m_menu, "grdDuiven")->rowCount(), 0);
    QCOMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->rowCount(), 0);
    QCOMPARE(fixture::gridModel<StrayGridModel>(*m_menu, "grdVreemd")->rowCount(), 0);
    // Only the slot at index 0 is left in the in-memory stray list.
    QCOMPARE(m_state->StrayList().size(), 1);
    emit fixture::button(*m_menu, "cmdAlle")->Click();
    // Changing the filter and Reset Timing both save or refresh, and neither may bring the erased
    // files back.
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F7);
    for (const QString &f : erased)
        QVERIFY2(!m_demo->exists(f), qPrintable(f));
    // A band read after the erasing is a new stray; its file holds it alone.
    m_state->ProcessDetection(detection("QQQQ0003", 1, 1, 9, 40, 0));
    QVERIFY(m_state->saveLists());
    // The new stray file holds slot 0 and the one stray read after the erase, none of the erased
    // ones.
    const StrayList strays = readStrayFile(m_demo->folder(), "training.VRE").list;
    QCOMPARE(strays.size(), 2);
    QCOMPARE(strays[1].ELCode, QStringLiteral("QQQQ0003"));
}

void tst_FrmMenu::selectRaceWithTraining_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::newRow("training.LOS whole") << false;
    // A damaged training.LOS never blocks the training flight: it is kept aside.
    QTest::newRow("training.LOS cut short") << true;
}

// Selecting the training flight starts a fresh flight: earlier arrivals and strays leave the
// screen, and the training files are rewritten from the active pigeons.
void tst_FrmMenu::selectRaceWithTraining()
{
    QFETCH(bool, damaged);
    // An arrival and a stray in the current training flight, to see them go.
    const PigeonList &pigeons = m_state->PigeonList();
    m_state->ProcessDetection(detection(band(pigeons[1]), 1, 1, 9, 30, 0));
    m_state->ProcessDetection(detection("QQQQ0001", 1, 1, 9, 30, 5));
    m_menu->RefreshGrids(true);
    QCOMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->rowCount(), 1);
    QCOMPARE(fixture::gridModel<StrayGridModel>(*m_menu, "grdVreemd")->rowCount(), 1);
    QByteArray cut = m_demo->bytes("training.LOS");
    if (damaged) {
        // Four bytes short, so the release file no longer reads whole.
        cut.chop(4);
        QFile los(m_demo->file("training.LOS"));
        QVERIFY(los.open(QIODevice::WriteOnly) && los.write(cut) == cut.size());
    }

    QString said;
    ModalScript script;
    // F5 in the release chooser takes up the training flight.
    script.expect("frmKiesLossing", [](QDialog *d) { fixture::typeKey(d, Qt::Key_F5); });
    if (damaged)
        script.expect("frmMessage", [&](QDialog *d) {
            said = d->findChild<QLabel *>("lblMessage")->text();
            pressOk(d);
        });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F6);
    QTRY_VERIFY(script.done());
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.unexpectedTexts().join('\n')));
    if (damaged) {
        // The damaged file is moved aside under a ".damaged" name holding exactly the cut bytes,
        // and the message names that file.
        QVERIFY2(said.contains("training.LOS.damaged"), qPrintable(said));
        QCOMPARE(m_demo->bytes("training.LOS.damaged"), cut);
    }
    QTest::qWait(20); // the idle turn refreshes after ArrivalsChanged
    QVERIFY(!m_state->ArrivalsChanged());

    const int active = activePigeonsWithAnyBand();
    QCOMPARE(m_state->CurrentRelease().PlaceName, QStringLiteral("TRAINING"));
    // The value the training release must carry; it is compared exactly as written.
    QCOMPARE(m_state->CurrentRelease().IDLocation, 127);
    // The pigeon list and training.BIN both hold one entry per active pigeon, plus slot 0.
    QCOMPARE(int(m_state->PigeonList().size()) - 1, active);
    QCOMPARE(int(m_state->ArrivalList().size()), 1);
    QCOMPARE(int(m_demo->pigeonFile("training.BIN").size()) - 1, active);
    // The arrival file holds only slot 0.
    QCOMPARE(int(m_demo->pigeonFile("training.AAN").size()), 1);
    QCOMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->rowCount(), 0);
    QCOMPARE(fixture::gridModel<StrayGridModel>(*m_menu, "grdVreemd")->rowCount(), 0);
    QCOMPARE(fixture::gridModel<PigeonGridModel>(*m_menu, "grdDuiven")->rowCount(), active);
    QCOMPARE(fixture::lblStatus(*m_menu, fixture::Arrived)->text(), QStringLiteral("0"));
    QCOMPARE(fixture::lblStatus(*m_menu, fixture::Strays)->text(), QStringLiteral("0"));
    const ReleaseReadResult written = ReadRelease(m_demo->folder(), "training.LOS");
    // The release file written to disk reads back as exactly the release now current.
    QCOMPARE(written.release, m_state->CurrentRelease());
    QCOMPARE(fixture::label(*m_menu, "Label1")->text(), m_state->releaseLabel());
}

void tst_FrmMenu::selectRaceRebuildsGrids()
{
    // Basket a race first, which makes it current; a stray of the race.
    QVERIFY(m_state->basket(BasketOption::AllPigeons));
    m_state->ProcessDetection(detection("QQQQ0001", 1, 1, 9, 30, 5));
    m_menu->SetupArrivalGrids();
    m_menu->RefreshGrids(true);
    QCOMPARE(fixture::gridModel<StrayGridModel>(*m_menu, "grdVreemd")->rowCount(), 1);
    const int racePigeons = fixture::gridModel<PigeonGridModel>(*m_menu, "grdDuiven")->rowCount();
    const PigeonList training = m_demo->pigeonFile("training.BIN");
    QVERIFY(racePigeons != int(training.size()) - 1);

    ModalScript script;
    script.expect("frmKiesLossing", [](QDialog *d) { chooseFile(d, "training.LOS"); });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F6);
    QVERIFY(script.done());
    // DialogChoice 0 is the value the chooser leaves when a file was picked with OK.
    QCOMPARE(m_dialog.DialogChoice, 0);
    QCOMPARE(m_state->CurrentRelease().BasketFile, QStringLiteral("training.BIN"));
    QCOMPARE(fixture::gridModel<PigeonGridModel>(*m_menu, "grdDuiven")->rowCount(),
             int(training.size()) - 1);
    // Row 1 of the pigeon grid shows the first training pigeon, trimmed.
    QCOMPARE(fixture::gridModel<PigeonGridModel>(*m_menu, "grdDuiven")->cellText(1, 1),
             training[1].ELCode.trimmed());
    QCOMPARE(fixture::label(*m_menu, "Label1")->text(), m_state->releaseLabel());
    QCOMPARE(fixture::lblStatus(*m_menu, fixture::PigeonsOut)->text(),
             QString::number(training.size() - 1));
    // The stray grid shows the strays of the release taken up only, also
    // after Reset Timing; the race keeps its own.
    QCOMPARE(fixture::gridModel<StrayGridModel>(*m_menu, "grdVreemd")->rowCount(), 0);
    QCOMPARE(fixture::lblStatus(*m_menu, fixture::Strays)->text(), QStringLiteral("0"));
    // A stray read in the training flight. Reset Timing with no arrivals asks nothing, and the
    // stray grid must still show only this release's strays.
    m_state->ProcessDetection(detection("QQQQ0002", 1, 1, 9, 31, 5));
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F7);
    QCOMPARE(fixture::gridModel<StrayGridModel>(*m_menu, "grdVreemd")->rowCount(), 1);
    QCOMPARE(fixture::gridModel<StrayGridModel>(*m_menu, "grdVreemd")->cellText(1, 1),
             QStringLiteral("QQQQ0002"));
    // Each stray file holds slot 0 and its own one stray: the basket race keeps QQQQ0001, and the
    // training flight holds QQQQ0002.
    QCOMPARE(readStrayFile(m_demo->folder(), "BASKET.VRE").list.size(), 2);
    QCOMPARE(readStrayFile(m_demo->folder(), "training.VRE").list.size(), 2);
}

void tst_FrmMenu::resetTiming()
{
    const PigeonList &pigeons = m_state->PigeonList();
    m_state->ProcessDetection(detection(band(pigeons[1]), 1, 1, 9, 30, 0));
    m_state->ProcessDetection(detection(band(pigeons[2]), 1, 2, 9, 31, 0));
    m_menu->RefreshGrids(false);
    QCOMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->rowCount(), 2);
    // Slot 0 plus the two arrivals are already in the arrival file on disk before any explicit
    // save.
    QCOMPARE(int(m_demo->pigeonFile("training.AAN").size()), 3);

    ModalScript yes;
    yes.expect("frmJaNee", [](QDialog *d) { answer(d, 'y'); });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F7);
    QVERIFY(yes.done());
    QCOMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->rowCount(), 0);
    QCOMPARE(fixture::lblStatus(*m_menu, fixture::Arrived)->text(), QStringLiteral("0"));
    // After Yes, the in-memory and on-disk arrival lists hold only slot 0.
    QCOMPARE(int(m_state->ArrivalList().size()), 1);
    QCOMPARE(int(m_demo->pigeonFile("training.AAN").size()), 1);
    for (const PigeonEntry &e : m_demo->pigeonFile("training.BIN"))
        QVERIFY(!e.Arrived);
    // The pigeon grid's fifth column (index 4) must be empty in every row once timing is reset.
    for (int row = 1; row <= fixture::gridModel<PigeonGridModel>(*m_menu, "grdDuiven")->rowCount();
         ++row)
        QVERIFY(
            fixture::gridModel<PigeonGridModel>(*m_menu, "grdDuiven")->cellText(row, 4).isEmpty());
}

void tst_FrmMenu::filters_data()
{
    // Index into the three filter buttons as laid out below.
    QTest::addColumn<int>("button"); // 0 all, 1 clocked, 2 not clocked
    QTest::newRow("All Pigeons") << 0;
    QTest::newRow("Pigeons clocked") << 1;
    QTest::newRow("Pigeons not clocked") << 2;
}

void tst_FrmMenu::filters()
{
    QFETCH(int, button);
    const PigeonList &pigeons = m_state->PigeonList();
    const int total = int(pigeons.size()) - 1;
    // Three arrivals: two on antenna 1 and one on antenna 2. So 3 pigeons are clocked and total -
    // 3 are not.
    m_state->ProcessDetection(detection(band(pigeons[1]), 1, 1, 9, 30, 0));
    m_state->ProcessDetection(detection(band(pigeons[5]), 1, 1, 9, 31, 0));
    m_state->ProcessDetection(detection(band(pigeons[7]), 1, 2, 9, 32, 0));
    cmdMM *buttons[3] = {fixture::button(*m_menu, "cmdAlle"), fixture::button(*m_menu, "cmdBinnen"),
                         fixture::button(*m_menu, "cmdBuiten")};
    emit buttons[button]->Click();
    QCOMPARE(m_menu->GridFilter(), button);
    for (int i = 0; i < 3; ++i) // the chosen filter reads in bold
        QCOMPARE(buttons[i]->FontBold(), i == button);
    const int expected[3] = {total, 3, total - 3};
    QCOMPARE(fixture::gridModel<PigeonGridModel>(*m_menu, "grdDuiven")->rowCount(),
             expected[button]);
    // Counts are the same under every filter.
    QCOMPARE(fixture::lblStatus(*m_menu, fixture::PigeonsOut)->text(), QString::number(total));
    QCOMPARE(fixture::lblStatus(*m_menu, fixture::Arrived)->text(), QStringLiteral("3"));
    // Antenna counts are indexed from 0, so indices 0 and 1 are antennas 1 and 2 of unit 1, which
    // the loft grid's row 1 shows as well.
    QCOMPARE(m_menu->AntennaCounts()[0], 2);
    QCOMPARE(m_menu->AntennaCounts()[1], 1);
    QCOMPARE(fixture::gridModel<LoftGridModel>(*m_menu, "grdHok")->cellText(1, 4),
             QStringLiteral("2"));
}

void tst_FrmMenu::focusHighlight()
{
    fixture::grid(*m_menu, "grdHok")->setFocus();
    QTRY_VERIFY(fixture::grid(*m_menu, "grdHok")->hasFocus());
    // The highlight shows only on the grid that has the focus, and only when that grid has a data
    // row to highlight.
    QVERIFY(frmMenu::highlightShown(fixture::grid(*m_menu, "grdHok"))); // 64 rows
    fixture::grid(*m_menu, "grdAankomst")->setFocus();
    QTRY_VERIFY(fixture::grid(*m_menu, "grdAankomst")->hasFocus());
    QVERIFY(!frmMenu::highlightShown(fixture::grid(*m_menu, "grdHok")));
    QVERIFY(!frmMenu::highlightShown(fixture::grid(*m_menu, "grdAankomst"))); // heading row only
    fixture::grid(*m_menu, "grdDuiven")->setFocus();
    QTRY_VERIFY(fixture::grid(*m_menu, "grdDuiven")->hasFocus());
    QVERIFY(frmMenu::highlightShown(fixture::grid(*m_menu, "grdDuiven")));
}

void tst_FrmMenu::tabLeavesTheGrids()
{
    for (QTableView *grid :
         {fixture::grid(*m_menu, "grdDuiven"), fixture::grid(*m_menu, "grdAankomst"),
          fixture::grid(*m_menu, "grdVreemd"), fixture::grid(*m_menu, "grdHok")}) {
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        // Tab must move the focus out of every grid instead of being taken by the grid itself.
        QTest::keyClick(grid, Qt::Key_Tab);
        QVERIFY2(!grid->hasFocus(), qPrintable(grid->objectName()));
    }
}

void tst_FrmMenu::officialFlightsLeaveBothReleasesFiles()
{
    // A basketed race beside the training flight; the training flight is
    // current with an arrival.
    QVERIFY(m_state->basket(BasketOption::AllPigeons));
    QVERIFY(m_state->takeUpReleaseFile("training.LOS"));
    m_state->ProcessDetection(detection(band(m_state->PigeonList()[1]), 1, 1, 9, 30, 0));
    QVERIFY(m_state->saveLists());
    m_menu->SetupArrivalGrids();
    m_menu->RefreshGrids(true);
    const QStringList files{"training.BIN", "training.AAN", "training.LOS", "BASKET.BIN",
                            "BASKET.LOS"};
    // Bytes of every file that must come out of the command unchanged.
    QMap<QString, QByteArray> before;
    for (const QString &f : files)
        before[f] = m_demo->bytes(f);
    QVERIFY(!m_demo->exists("BASKET.AAN"));
    const int racesBefore = raceCount();

    QString said;
    ModalScript script;
    script.expect("frmKiesLossing", [](QDialog *d) { chooseFile(d, "BASKET.LOS"); })
        .expect("frmJaNee", [](QDialog *d) { answer(d, 'y'); })
        .expect("frmMessage", [&](QDialog *d) {
            said = d->findChild<QLabel *>("lblMessage")->text();
            pressOk(d);
        });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F10);
    QVERIFY(script.done());
    // BASKET has no arrival file: no race is made, and the message says why.
    QVERIFY2(said.contains("no arrival file"), qPrintable(said));
    QCOMPARE(raceCount(), racesBefore);
    // The chosen release still becomes current, and the grids follow it.
    QCOMPARE(m_state->CurrentRelease().BasketFile, QStringLiteral("BASKET.BIN"));
    QCOMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->rowCount(),
             0); // the lists followed

    // Switching the filter triggers a save. That save must write only the race's empty arrival
    // list and leave the other files unchanged.
    emit fixture::button(*m_menu, "cmdAlle")->Click();
    for (const QString &f : files)
        QVERIFY2(m_demo->bytes(f) == before[f], qPrintable(f));
    // The race's empty arrival list is all that was written for it.
    QCOMPARE(int(m_demo->pigeonFile("BASKET.AAN").size()), 1);
}

void tst_FrmMenu::officialFlightsMakeTheChosenRace()
{
    // A basketed race with two arrivals; then the training flight is current.
    QVERIFY(m_state->basket(BasketOption::AllPigeons));
    // A copy of the basketed list, taken before the training flight replaces the current list.
    const PigeonList basket = m_state->PigeonList();
    const int participants = int(basket.size()) - 1;
    QVERIFY(participants >= 4);
    // basket[3] arrives first at 09:30:00 and basket[1] second at 09:31:07, so they are placed 1
    // and 2.
    m_state->ProcessDetection(detection(band(basket[3]), 1, 1, 9, 30, 0));
    m_state->ProcessDetection(detection(band(basket[1]), 1, 1, 9, 31, 7));
    QVERIFY(m_state->saveLists());
    const QString datum = m_state->CurrentRelease().Datum;
    QVERIFY(m_state->takeUpReleaseFile("training.LOS"));
    m_menu->SetupArrivalGrids();
    m_menu->RefreshGrids(true);
    QSqlQuery query(m_state->database());
    // The id the new race is expected to get: the highest existing id plus one, or 1 when the
    // table is empty.
    QVERIFY(query.exec("SELECT COALESCE(MAX(IDWedstrijd), 0) FROM Wedstrijd"));
    QVERIFY(query.next());
    const int raceId = query.value(0).toInt() + 1;

    // Records each time the progress panel is shown during the command.
    PanelWatcher panel(fixture::child<QFrame>(*m_menu, "panProgress"),
                       fixture::label(*m_menu, "lblComment"));
    QString question;
    QString said;
    ModalScript script;
    script.expect("frmKiesLossing", [](QDialog *d) { chooseFile(d, "BASKET.LOS"); })
        .expect("frmJaNee",
                [&](QDialog *d) {
                    question = d->findChild<QLabel *>("lblMessage")->text();
                    answer(d, 'y');
                })
        .expect("frmJaNee", [&](QDialog *d) {
            said = d->findChild<QLabel *>("lblMessage")->text();
            // The second yes/no asks about printing; No keeps the printer out of the test.
            answer(d, 'n'); // no result list now
        });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F10);
    QVERIFY2(script.done(),
             qPrintable(script.seen().join(',') + " / " + script.unexpectedTexts().join(',')));
    QCOMPARE(question, QStringLiteral("Do you want to make the race of the release ?"));
    QCOMPARE(said, QStringLiteral("The race of BASKET %1 was made: 2 pigeons classified.\n\nDo "
                                  "you want to print the result list ?")
                       .arg(datum));
    // The panel was shown exactly once, with the race-making comment.
    QCOMPARE(panel.shownComments,
             QStringList{QStringLiteral("Make race entry for selected release ...")});
    QVERIFY(fixture::child<QFrame>(*m_menu, "panProgress")->isHidden());
    // The panel is hidden at the end and the percentage label is left at 100%.
    QCOMPARE(fixture::label(*m_menu, "lblPercent")->text(), QStringLiteral("100%"));
    QCOMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->rowCount(),
             2); // the lists follow the chosen release

    QVERIFY(query.exec("SELECT Datum, deelnemers, training FROM Wedstrijd WHERE IDWedstrijd = " +
                       QString::number(raceId)));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), datum);
    QCOMPARE(query.value(1).toInt(), participants);
    // training = 0 marks an official race.
    QCOMPARE(query.value(2).toInt(), 0);
    QVERIFY(query.exec("SELECT IDDuif, Plaats, aankomst, Honderdsten FROM WedstrijdDetail "
                       "WHERE IDWedstrijd = " +
                       QString::number(raceId) + " ORDER BY Plaats"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), basket[3].IDDuif);
    QCOMPARE(query.value(1).toInt(), 1);
    QCOMPARE(query.value(2).toString(), QStringLiteral("09:30:00"));
    // The 50 hundredths come from detection().
    QCOMPARE(query.value(3).toInt(), 50);
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), basket[1].IDDuif);
    QCOMPARE(query.value(2).toString(), QStringLiteral("09:31:07"));
    // Only the two arrivals are placed.
    QVERIFY(!query.next());
}

void tst_FrmMenu::resultProcessingWithoutBasketChangesNothing()
{
    ReleaseInfo race;
    race.Datum = "09/05/2026";
    race.PlaceName = "Noyon";
    race.LosTijd = "07:15";
    // The release names a basket file that is never created, so result processing has no basket to
    // read.
    race.BasketFile = "RACE1.BIN";
    race.ArrivalFile = "RACE1.AAN";
    QVERIFY(WriteRelease(m_demo->folder(), race));
    QSqlQuery query(m_state->database());
    // Pigeons already marked as arrived, to show that the failed processing leaves these marks
    // alone.
    QVERIFY(query.exec("UPDATE Duiven SET Aangekomen = 1 WHERE IDDuif <= 5"));
    QVERIFY(query.exec("SELECT IDDuif FROM Duiven WHERE Aangekomen = 1 ORDER BY IDDuif"));
    QList<int> arrivedBefore;
    while (query.next())
        arrivedBefore << query.value(0).toInt();
    QVERIFY(arrivedBefore.size() >= 5);

    QString said;
    QString question;
    ModalScript script;
    script.expect("frmKiesLossing", [](QDialog *d) { chooseFile(d, "RACE1.LOS"); })
        .expect("frmJaNee",
                [&](QDialog *d) {
                    question = d->findChild<QLabel *>("lblMessage")->text();
                    answer(d, 'y');
                })
        .expect("frmMessage", [&](QDialog *d) {
            said = d->findChild<QLabel *>("lblMessage")->text();
            pressOk(d);
        });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F4);
    QVERIFY2(script.done(),
             qPrintable(script.seen().join(',') + " / " + script.unexpectedTexts().join(',')));
    QCOMPARE(question,
             QStringLiteral("Do you want to process the pigeon list from [09/05/2026] ?"));
    // The message says the basket file is missing, and neither the marks nor the folder change.
    QVERIFY2(said.contains("no basket file"), qPrintable(said));
    QVERIFY(query.exec("SELECT IDDuif FROM Duiven WHERE Aangekomen = 1 ORDER BY IDDuif"));
    QList<int> arrivedAfter;
    while (query.next())
        arrivedAfter << query.value(0).toInt();
    QCOMPARE(arrivedAfter, arrivedBefore);
    QVERIFY(!m_demo->exists("RACE1.BIN"));
    QVERIFY(fixture::child<QFrame>(*m_menu, "panProgress")->isHidden());
}

void tst_FrmMenu::resultProcessingWritesArrivals()
{
    const PigeonList &pigeons = m_state->PigeonList();
    const int first = pigeons[1].IDDuif;
    const int second = pigeons[4].IDDuif;
    m_state->ProcessDetection(detection(band(pigeons[1]), 1, 1, 9, 30, 0));
    m_state->ProcessDetection(detection(band(pigeons[4]), 1, 1, 9, 31, 0));
    QVERIFY(m_state->saveLists());

    QString said;
    ModalScript script;
    script.expect("frmKiesLossing", [](QDialog *d) { chooseFile(d, "training.LOS"); })
        .expect("frmJaNee", [](QDialog *d) { answer(d, 'y'); })
        .expect("frmMessage", [&](QDialog *d) {
            said = d->findChild<QLabel *>("lblMessage")->text();
            pressOk(d);
        });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F4);
    QVERIFY(script.done());
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.unexpected().join(',')));
    // It says what it did.
    QCOMPARE(said, QStringLiteral("2 pigeons marked as arrived"));
    QSqlQuery query(m_state->database());
    QVERIFY(query.exec("SELECT IDDuif FROM Duiven WHERE Aangekomen = 1 ORDER BY IDDuif"));
    QList<int> arrived;
    while (query.next())
        arrived << query.value(0).toInt();
    // Compared in id order because the query sorts by IDDuif.
    QList<int> expected{first, second};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(arrived, expected);
    QVERIFY(fixture::child<QFrame>(*m_menu, "panProgress")->isHidden());
    QCOMPARE(fixture::label(*m_menu, "lblPercent")->text(), QStringLiteral("100%"));
}

void tst_FrmMenu::loadPigeonsWithoutClockLoader()
{
    // With the clock loader next to the test binary, the command would really start it, so the
    // test is skipped.
    if (QFile::exists(QCoreApplication::applicationDirPath() + "/perchup"))
        QSKIP("the clock loader is built beside the tests; it would be started");
    QString said;
    ModalScript script;
    script.expect("frmKiesLossing", [](QDialog *d) { chooseFile(d, "training.LOS"); })
        .expect("frmJaNee",
                [](QDialog *d) {
                    QCOMPARE(d->findChild<QLabel *>("lblMessage")->text(),
                             QStringLiteral("Do you want to upload the pigeon in the clock ?"));
                    answer(d, 'y');
                })
        .expect("frmMessage", [&](QDialog *d) {
            said = d->findChild<QLabel *>("lblMessage")->text();
            pressOk(d);
        });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F5);
    QVERIFY(script.done());
    // Without the loader, the message names the program that could not be found.
    QVERIFY2(said.contains("perchup"), qPrintable(said));
}

void tst_FrmMenu::closingTheFrameAsksFirst()
{
    // The frame makes its own menu, reached through frame.menu(), so the fixture's menu is dropped
    // first.
    m_menu.reset();
    mdiBack frame(*m_state, m_dialog);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QSignalSpy ended(&frame, &mdiBack::programEnded);

    ModalScript no;
    // Return takes the default answer of the exit question. Here that keeps the program running:
    // close() returns false and programEnded stays silent.
    no.expect("frmJaNee", [](QDialog *d) { fixture::typeKey(d, Qt::Key_Return); });
    QVERIFY(!frame.close());
    QVERIFY(no.done());
    QVERIFY(frame.isVisible());
    QCOMPARE(ended.count(), 0);

    // Exit [F12], answered Yes, ends the program.
    ModalScript yes;
    yes.expect("frmJaNee", [](QDialog *d) { answer(d, 'y'); });
    QTest::keyClick(fixture::grid(*frame.menu(), "grdDuiven"), Qt::Key_F12);
    QVERIFY(yes.done());
    QCOMPARE(ended.count(), 1);
    // The program ends with exit code 0.
    QCOMPARE(ended.first().first().toInt(), 0);
    QVERIFY(!frame.isVisible());
}

void tst_FrmMenu::damagedBasketIsReportedAndKept()
{
    // The state is rebuilt after the file is cut, so the damaged basket is read on load.
    m_menu.reset();
    m_state.reset();
    // Cut the basket file in the middle of its third record.
    QFile basket(m_demo->file("training.BIN"));
    QVERIFY(basket.open(QIODevice::ReadWrite));
    // Leaves the 4 bytes in front of the records, two whole records and the first 50 bytes of the
    // third.
    QVERIFY(basket.resize(4 + 2 * PigeonRecordSize + 50));
    basket.close();
    const QByteArray damaged = m_demo->bytes("training.BIN");
    m_dialog = {};
    m_state = m_demo->startState();
    QVERIFY(m_state);

    QString said;
    ModalScript script;
    script.expect("frmMessage", [&](QDialog *d) {
        said = d->findChild<QLabel *>("lblMessage")->text();
        pressOk(d);
    });
    // The message comes up while the new menu loads, so the script is in place before startMenu()
    // and is polled afterwards.
    startMenu();
    QTRY_VERIFY(script.done());
    QVERIFY2(said.contains("training.BIN", Qt::CaseInsensitive), qPrintable(said));
    // Only the two whole records are loaded.
    QCOMPARE(fixture::gridModel<PigeonGridModel>(*m_menu, "grdDuiven")->rowCount(),
             2); // the whole records
    // The damaged basket file itself is not rewritten.
    QCOMPARE(m_demo->bytes("training.BIN"), damaged);
    // The damaged original is kept beside it, for good.
    QVERIFY2(said.contains("training.BIN.damaged"), qPrintable(said));
    QCOMPARE(m_demo->bytes("training.BIN.damaged"), damaged);
}

void tst_FrmMenu::newStrayRefreshesTheStatusPanel()
{
    // A value the refresh must overwrite, so the refresh can be seen to have run.
    fixture::lblStatus(*m_menu, fixture::StatusError)->setText(QStringLiteral("7"));
    // No refresh is called by the test: the stray alone must update the stray count, the error
    // label and the grid at once.
    m_state->ProcessDetection(detection("QQQQ0001", 1, 1, 9, 30, 5));
    QCOMPARE(fixture::lblStatus(*m_menu, fixture::Strays)->text(), QStringLiteral("1"));
    QCOMPARE(fixture::lblStatus(*m_menu, fixture::StatusError)->text(), QStringLiteral("None"));
    QCOMPARE(fixture::gridModel<StrayGridModel>(*m_menu, "grdVreemd")->rowCount(), 1);
}

QMap<QString, QByteArray> tst_FrmMenu::snapshot()
{
    QMap<QString, QByteArray> out;
    // Every file in the release folder, keyed by name.
    for (const QString &name : QDir(m_demo->folder()).entryList(QDir::Files))
        out.insert(name, m_demo->bytes(name));
    QSqlQuery query(m_state->database());
    for (const char *sql :
         {"SELECT COUNT(*) FROM Wedstrijd", "SELECT COUNT(*) FROM WedstrijdDetail",
          "SELECT group_concat(IDDuif) FROM Duiven WHERE Inkorven = 1",
          "SELECT group_concat(IDDuif) FROM Duiven WHERE Aangekomen = 1"}) {
        // Each result is keyed by its SQL text. A query that fails is left out and does not stop
        // the snapshot.
        if (query.exec(sql) && query.next())
            out.insert(sql, query.value(0).toByteArray());
    }
    return out;
}

// Commands that can throw away race data; the data rows store them as ints.
enum DangerousCommand
{
    ResetTimingCommand,
    EraseRaceCommand,
    BasketingCommand,
    OfficialFlightsCommand
};

void tst_FrmMenu::questionsBeforeDataLoss_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("somethingToLose");
    // 'n' rows always have something to lose; rows with nothing to lose use 'y', whether a
    // question comes or not.
    QTest::addColumn<char>("answer"); // to the question, when it is asked

    const struct
    {
        const char *name;
        DangerousCommand command;
        const char *what; // what there is to lose
    } commands[] = {
        {"Reset Timing", ResetTimingCommand, "arrivals"},
        {"Erase race", EraseRaceCommand, "race files"},
        {"Basketing", BasketingCommand, "arrivals of the last race"},
        {"Official flights", OfficialFlightsCommand, "a race of the release"},
    };
    // Three rows per command: No and Yes with something to lose, and one with nothing to lose.
    for (const auto &c : commands) {
        QTest::addRow("%s with %s, No", c.name, c.what) << int(c.command) << true << 'n';
        QTest::addRow("%s with %s, Yes", c.name, c.what) << int(c.command) << true << 'y';
        QTest::addRow("%s with nothing to lose", c.name) << int(c.command) << false << 'y';
    }
}

void tst_FrmMenu::questionsBeforeDataLoss()
{
    QFETCH(int, command);
    QFETCH(bool, somethingToLose);
    QFETCH(char, answer);

    QString expectedQuestion;
    // Records an arrival of the pigeon at that list index, on unit 1 antenna 1 at 9:minute:00.
    const auto arrive = [this](int index, int minute) {
        m_state->ProcessDetection(
            detection(band(m_state->PigeonList()[index]), 1, 1, 9, minute, 0));
    };
    switch (command) {
    case ResetTimingCommand:
        if (somethingToLose) {
            arrive(1, 30);
            arrive(2, 31);
            QVERIFY(m_state->saveLists());
            expectedQuestion = QStringLiteral("Do you want to reset the timing of the release "
                                              "[TRAINING %1] ?")
                                   .arg(m_state->CurrentRelease().Datum);
        }
        break;
    case EraseRaceCommand:
        if (somethingToLose) {
            // The question the erase command is expected to ask for the files now in the folder;
            // empty if there is none.
            expectedQuestion = eraseRaceQuestion(m_demo->folder()).value_or(QString());
            QVERIFY(expectedQuestion.contains("training.BIN"));
        }
        break;
    case BasketingCommand:
    case OfficialFlightsCommand:
        // A race flown into BASKET.AAN; then the training flight is current.
        QVERIFY(m_state->basket(BasketOption::AllPigeons));
        // Official flights always needs BASKET.AAN, because without it no race can be made at all.
        if (somethingToLose || command == OfficialFlightsCommand) {
            arrive(1, 30);
            arrive(3, 32);
            QVERIFY(m_state->saveLists());
        }
        if (command == BasketingCommand && somethingToLose)
            expectedQuestion =
                QStringLiteral("The last race still holds 2 arrivals. Basket anyway?");
        if (command == OfficialFlightsCommand && somethingToLose) {
            // Making a race now means the release already has one when the command runs.
            const RaceResult made = m_state->MakeRace("BASKET.AAN");
            QVERIFY(made);
            expectedQuestion =
                QStringLiteral("A race of this release was already made (race %1). Make "
                               "another one?")
                    .arg(made.raceId);
        }
        QVERIFY(m_state->takeUpReleaseFile("training.LOS"));
        break;
    }
    m_menu->SetupArrivalGrids();
    m_menu->RefreshGrids(true);
    // The flag is cleared so that an idle refresh from the setup does not write files between the
    // snapshot and the command.
    m_state->setArrivalsChanged(false);
    if (command == EraseRaceCommand && !somethingToLose) {
        // With nothing to lose for the erase, the files it would remove are taken away first.
        for (const QString &f : eraseRaceFileNames())
            QVERIFY(removeFileAnyCase(m_demo->folder(), f));
    }
    const QMap<QString, QByteArray> before = snapshot();
    const int racesBefore = raceCount();
    const qsizetype arrivalsBefore = m_state->ArrivalList().size();

    // Drives the command up to its question, answers it, and leaves any
    // dialog it stays in the way that changes nothing.
    QStringList questions;
    // Records the question and answers it with the row's answer.
    const auto ask = [&](QDialog *d) {
        questions << d->findChild<QLabel *>("lblMessage")->text();
        fixture::typeChar(d, answer);
    };
    const auto exitDialog = [](QDialog *d) { fixture::typeKey(d, Qt::Key_Escape); };
    ModalScript script;
    switch (command) {
    case ResetTimingCommand:
        if (somethingToLose)
            script.expect("frmJaNee", ask);
        QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F7);
        break;
    case EraseRaceCommand:
        script.expect("frmInkorven", [](QDialog *d) {
            emit fixture::button(*static_cast<frmInkorven *>(d), "cmdEraseRace")->Click();
        });
        if (somethingToLose) {
            script.expect("frmJaNee", ask);
            // After No, the basketing dialog stays open and is left with Escape.
            if (answer == 'n')
                script.expect("frmInkorven", exitDialog);
        }
        QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F8);
        break;
    case BasketingCommand:
        script.expect("frmInkorven", [](QDialog *d) { fixture::typeKey(d, Qt::Key_F10); });
        if (somethingToLose) {
            script.expect("frmJaNee", ask);
            if (answer == 'n')
                script.expect("frmInkorven", exitDialog);
        }
        QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F8);
        break;
    case OfficialFlightsCommand:
        // Chooser, then Yes to making the race, then the "already made" question if a race exists.
        script.expect("frmKiesLossing", [](QDialog *d) { chooseFile(d, "BASKET.LOS"); })
            .expect("frmJaNee", [](QDialog *d) { fixture::typeChar(d, 'y'); });
        if (somethingToLose)
            script.expect("frmJaNee", ask);
        // Whenever a race gets made, the print question that follows is answered No.
        if (!somethingToLose || answer == 'y') // what was made, and whether to print it
            script.expect("frmJaNee", [](QDialog *d) { fixture::typeChar(d, 'n'); });
        QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F10);
        break;
    }
    QVERIFY2(script.done(), qPrintable(script.seen().join(',')));
    // Basketing says when marked pigeons have no band; nothing else shows.
    for (const QString &text : script.unexpectedTexts())
        QVERIFY2(text.contains("no band code"), qPrintable(text));

    // Asked when there is something to lose, starting on No, and only then.
    QCOMPARE(questions, somethingToLose ? QStringList{expectedQuestion} : QStringList());
    // No leaves every file and every counted database row as they were.
    if (answer == 'n') {
        QCOMPARE(snapshot(), before);
        // Reset timing keeps its arrivals in memory as well.
        if (command == ResetTimingCommand)
            QCOMPARE(m_state->ArrivalList().size(), arrivalsBefore);
        return;
    }
    switch (command) {
    case ResetTimingCommand:
        QCOMPARE(m_state->ArrivalList().size(), 1);
        QCOMPARE(m_demo->pigeonFile("training.AAN").size(), 1);
        QCOMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->rowCount(), 0);
        break;
    case EraseRaceCommand:
        // The erase files are gone whether or not they existed before the command.
        for (const QString &f : eraseRaceFileNames())
            QVERIFY2(!m_demo->exists(f), qPrintable(f));
        if (!somethingToLose)
            QCOMPARE(snapshot(), before); // nothing to erase: nothing done
        break;
    case BasketingCommand:
        QCOMPARE(m_state->CurrentRelease().PlaceName, QStringLiteral("BASKET"));
        // The arrivals left in the folder show; the operator knew.
        QCOMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->rowCount(),
                 somethingToLose ? 2 : 0);
        break;
    case OfficialFlightsCommand:
        QCOMPARE(raceCount(), racesBefore + 1);
        break;
    }
}

void tst_FrmMenu::failedStartLeadsToThePortSettings()
{
    PseudoTerminal pty;
    QVERIFY(pty.isValid());
    // The configured port does not exist, so Start fails and the settings dialog is the way out.
    writeSetting("Monitor", "Poort", m_demo->root + "/unplugged");
    writeSetting("Monitor", "Settings", "9600,N,8,1");

    // Start on a port that is not there: the message leads to the settings,
    // where the operator types the right port and saves; monitoring runs.
    ModalScript script;
    script
        .expect("frmMessage",
                [](QDialog *d) {
                    // The action button of the failure message leads to the port settings.
                    emit fixture::button(*static_cast<frmMessage *>(d), "cmdAction")->Click();
                })
        .expect("frmPortSettings", [&](QDialog *d) {
            auto *dialog = static_cast<frmPortSettings *>(d);
            fixture::child<QLineEdit>(*dialog, "txtPoort")->setText(pty.slavePath());
            // F10 saves the typed port, and monitoring then starts on it.
            fixture::typeKey(d, Qt::Key_F10);
        });
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F2);
    QVERIFY2(script.done(), qPrintable(script.seen().join(',')));
    QVERIFY(m_menu->Monitoring());
    QVERIFY(fixture::child<ReceiveLoop>(*m_menu, "receiveLoop")->isRunning());
    QCOMPARE(m_menu->portFault(), QString());
    QCOMPARE(fixture::lblStatus(*m_menu, fixture::StatusError)->text(), QStringLiteral("None"));
    // The new port is stored in the settings.
    QCOMPARE(readSetting("Monitor", "Poort", {}), pty.slavePath());

    const PigeonList &pigeons = m_state->PigeonList();
    QVERIFY(pty.write(frame(band(pigeons[2]), 1, 1, 10, 0, 5, 10)));
    QTRY_COMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->rowCount(), 1);
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F9);

    // F1 opens the same dialog while idle; Cancel keeps the settings.
    ModalScript f1;
    f1.expect("frmPortSettings", [](QDialog *d) {
        fixture::child<QLineEdit>(*static_cast<frmPortSettings *>(d), "txtPoort")
            ->setText("/dev/ttyUSB9");
        fixture::typeKey(d, Qt::Key_Escape);
    });
    // F1 while idle opens the same settings. Escape discards the typed value, and the stored port
    // stays.
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F1);
    QVERIFY(f1.done());
    QCOMPARE(readSetting("Monitor", "Poort", {}), pty.slavePath());
}

void tst_FrmMenu::lostPortComesBackByItself()
{
    // The monitor reads a fixed link to the adapter, as /dev/serial/by-id/...
    // names a USB adapter whatever its ttyUSB number.
    const QString link = m_demo->root + "/antenna-port";
    auto pty = std::make_unique<PseudoTerminal>();
    // The monitor is pointed at a symbolic link and never at the slave path itself, so a new
    // terminal behind the same link can be reached.
    QVERIFY(QFile::link(pty->slavePath(), link));
    m_menu->setPortOverride(link);
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F2);
    QVERIFY(fixture::child<ReceiveLoop>(*m_menu, "receiveLoop")->isRunning());
    const PigeonList pigeons = m_state->PigeonList();
    QVERIFY(pty->write(frame(band(pigeons[1]), 1, 1, 10, 0, 1, 0) +
                       frame(band(pigeons[2]), 1, 1, 10, 0, 2, 0)));
    QTRY_COMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->rowCount(), 2);

    // The adapter is pulled: the panel says so and keeps saying so. (The
    // link names nothing meanwhile: another program may get the old number.)
    QVERIFY(QFile::remove(link));
    // The link now points at a path that does not exist, so reopening fails until the link is
    // moved again.
    QVERIFY(QFile::link(m_demo->root + "/unplugged", link));
    pty->close();
    QTRY_VERIFY(fixture::lblStatus(*m_menu, fixture::StatusError)
                    ->text()
                    .startsWith("Port lost, reopening every 2 s"));
    // A status refresh must not clear the lost-port text.
    m_menu->RefreshStatus();
    QVERIFY(fixture::lblStatus(*m_menu, fixture::StatusError)->text().startsWith("Port lost"));
    QVERIFY(m_menu->Monitoring());

    // Plugged in again (a new pseudo-terminal behind the same link): back
    // within the next try, with no key pressed, and nothing taken lost.
    pty = std::make_unique<PseudoTerminal>();
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(pty->slavePath(), link));
    // The 6-second timeout allows for more than one 2-second retry.
    QTRY_VERIFY_WITH_TIMEOUT(fixture::child<ReceiveLoop>(*m_menu, "receiveLoop")->isPortOpen(),
                             6000);
    QCOMPARE(m_menu->portFault(), QString());
    QVERIFY2(!fixture::lblStatus(*m_menu, fixture::StatusError)->text().startsWith("Port lost"),
             qPrintable(fixture::lblStatus(*m_menu, fixture::StatusError)->text()));
    QVERIFY(pty->write(frame(band(pigeons[3]), 1, 2, 10, 0, 9, 0)));
    QTRY_COMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->rowCount(), 3);
    // Arrivals from before the loss are kept: the new pigeon is place 3 on top, and the first
    // arrival is in row 3.
    QCOMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->cellText(1, 1),
             QStringLiteral("3"));
    QCOMPARE(fixture::gridModel<ArrivalGridModel>(*m_menu, "grdAankomst")->cellText(3, 2),
             pigeons[1].ELCode.trimmed());
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F9);
    // Slot 0 plus the three arrivals, saved by Stop.
    QCOMPARE(m_demo->pigeonFile(m_state->CurrentRelease().ArrivalFile).size(), 4);
}

void tst_FrmMenu::readableAt1024x768()
{
    m_menu.reset();
    mdiBack frame(*m_state, m_dialog);
    // The frame's whole window is limited to 1024 by 768 pixels.
    frame.setGeometry(0, 0, 1024, 768);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frmMenu *menu = frame.menu();
    QCoreApplication::processEvents();
    QVERIFY2(frame.width() <= 1024, qPrintable(QString::number(frame.width())));
    QVERIFY2(menu->width() <= 1024, qPrintable(QString::number(menu->width())));

    // Every column in view, none behind a scroll bar or cut below its text.
    for (QTableView *grid : {fixture::grid(*menu, "grdDuiven"), fixture::grid(*menu, "grdAankomst"),
                             fixture::grid(*menu, "grdVreemd"), fixture::grid(*menu, "grdHok")}) {
        QVERIFY2(!grid->horizontalScrollBar()->isVisible(), qPrintable(grid->objectName()));
        QVERIFY(grid->geometry().right() < menu->width());
        const QFontMetrics metrics(grid->font());
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            const QString heading = grid->model()->headerData(c, Qt::Horizontal).toString();
            // Each visible heading must fit the width of its column.
            QVERIFY2(metrics.horizontalAdvance(heading.trimmed()) <= grid->columnWidth(c),
                     qPrintable(grid->objectName() + ": " + heading));
        }
    }
    // The pigeon grid's fifth column (index 4) is wide enough for a full time of day.
    QVERIFY(fixture::grid(*menu, "grdDuiven")->columnWidth(4) >=
            QFontMetrics(fixture::grid(*menu, "grdDuiven")->font()).horizontalAdvance("00:00:00"));
    // Captions fit their buttons.
    QList<cmdMM *> buttons{fixture::button(*menu, "cmdAlle"), fixture::button(*menu, "cmdBinnen"),
                           fixture::button(*menu, "cmdBuiten"),
                           fixture::button(*menu, "cmdAfdrukken"),
                           fixture::button(*menu, "cmdPoort")};
    for (int i = 0; i < frmMenu::CommandCount; ++i)
        buttons << fixture::cmdKeuze(*menu, i);
    for (cmdMM *b : buttons) {
        // Measured in bold, since a chosen filter button shows its caption in bold.
        QFont bold = b->font();
        bold.setBold(true);
        QVERIFY2(QFontMetrics(bold).horizontalAdvance(b->Caption()) < b->width(),
                 qPrintable(b->Caption()));
        QVERIFY2(b->geometry().right() < menu->width(), qPrintable(b->Caption()));
    }

    // No message moves the grids: a long one is cut, whole in its tooltip.
    const QRect arrivals = fixture::grid(*menu, "grdAankomst")->geometry();
    const QRect pigeons = fixture::grid(*menu, "grdDuiven")->geometry();
    const QString longText = "lost, reopening every 2 s: /dev/serial/by-id/"
                             "usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0 "
                             "(Input/output error)";
    // Emits the failure signal directly with a long text, as the receive loop would.
    emit fixture::child<ReceiveLoop>(*menu, "receiveLoop")->portFailed(longText);
    QCoreApplication::processEvents();
    QCOMPARE(fixture::grid(*menu, "grdAankomst")->geometry(), arrivals);
    QCOMPARE(fixture::grid(*menu, "grdDuiven")->geometry(), pigeons);
    // The label shows "Port " followed by the text, and its tooltip holds the same full text,
    // while the grids keep their geometry.
    QCOMPARE(fixture::lblStatus(*menu, fixture::StatusError)->text(), "Port " + longText);
    QCOMPARE(fixture::lblStatus(*menu, fixture::StatusError)->toolTip(), "Port " + longText);
}

// Creates the application object that the widgets need and runs every private slot of the test
// class, with init() before and cleanup() after each.
QTEST_MAIN(tst_FrmMenu)
#include "tst_frmmenu.moc"
