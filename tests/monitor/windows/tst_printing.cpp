// Printing from the windows: the print choice, the Printing button with each
// of its lists, and the result list offered after Official flights. The
// machine has no printer, so every list goes the way an operator without one
// takes: the question, the file dialog, a PDF.

#include "frmkiesafdruk.h"
#include "frmkieslossing.h"
#include "frmmenu.h"
#include "frmmessage.h"
#include "gridmodels.h"
#include "printjobs.h"
#include "windowfixture.h"

#include "../reports/pdfwords.h"

#include <cmdmm.h>

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlQuery>
#include <QTableView>

using namespace zpv;
using fixture::ModalScript;

namespace {

// Drives printing through the main menu window of a 40-pigeon demo with three clocked pigeons,
// answering each modal dialog in the order a ModalScript expects and reading the written PDF back.
// A skip in initTestCase keeps the tests off machines with a default printer, so every list takes
// the no-printer path: a yes/no question, a file dialog, then a message. init builds a fresh root,
// state and menu for every test and cleanup tears them down, so tests do not see each other's
// files or readings. The helpers in the anonymous namespace are the steps the scripts hand each
// dialog to.
void answer(QDialog *d, char key)
{
    fixture::typeChar(d, key);
}

// An empty text comes back when the dialog has no lblMessage label, so the later startsWith checks
// fail instead of crashing.
QString messageOf(QDialog *d)
{
    auto *label = d->findChild<QLabel *>(QStringLiteral("lblMessage"));
    return label ? label->text() : QString();
}

// The cast assumes the dialog is a frmMessage; it is only used for steps expecting that class.
void pressOk(QDialog *d)
{
    emit fixture::button(*static_cast<frmMessage *>(d), "cmdOK")->Click();
}

// The file name is typed into Qt's own file dialog widget, found by its fileNameEdit child, and
// then accepted; a missing edit fails the check and skips the accept.
ModalScript::Action saveAs(const QString &path)
{
    return [path](QDialog *d) {
        // Typed into the name box, as an operator would.
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(path);
        d->accept();
    };
}

} // namespace

Q_DECLARE_METATYPE(zpv::ReleaseListKind)

class tst_Printing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void choiceButtons_data();
    void choiceButtons();
    void escapeDoesNotCloseTheChoice();
    void printingEachList_data();
    void printingEachList();
    void exitPrintsNothing();
    void failedPrintSaysSo();
    void officialFlightsOffersTheResultList();

private:
    std::unique_ptr<fixture::DemoRoot> m_demo;
    std::unique_ptr<RaceState> m_state;
    DialogState m_dialog;
    std::unique_ptr<frmMenu> m_menu;
    QTemporaryDir m_out;
};

void tst_Printing::initTestCase()
{
    // Without this skip, each list in the tests below would be sent to the printer instead of
    // taking the PDF path.
    if (defaultPrinterAvailable())
        QSKIP("A printer is installed here: the lists would go to paper.");
}

void tst_Printing::init()
{
    m_demo = std::make_unique<fixture::DemoRoot>(40);
    QVERIFY2(m_demo->ok(), qPrintable(m_demo->error));
    // The dialog state is reset because the menu of the previous test wrote into it.
    m_dialog = {};
    m_state = m_demo->startState();
    QVERIFY2(m_state, qPrintable(m_demo->error));
    // The basket of every active pigeon, three of them clocked.
    QVERIFY(m_state->basket(BasketOption::AllPigeons));
    const PigeonList basket = m_state->PigeonList();
    // More than ten entries are needed because index 9 is clocked below.
    QVERIFY(basket.size() > 10);
    // Three pigeons are clocked at readings 1 to 3, so the clocking list has 3 lines and the
    // missing list 3 fewer than the basket.
    m_state->ProcessDetection(fixture::readingAt(basket[5].ELCode, 1, 25));
    m_state->ProcessDetection(fixture::readingAt(basket[2].ELCode, 2, 25));
    m_state->ProcessDetection(fixture::readingAt(basket[9].ELCode, 3, 25));
    QVERIFY(m_state->saveLists());
    // The menu is built over m_state and m_dialog, which is why cleanup destroys it first.
    m_menu = std::make_unique<frmMenu>(*m_state, m_dialog);
    m_menu->resize(1366, 768);
    m_menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_menu.get()));
    QCoreApplication::processEvents();
}

void tst_Printing::cleanup()
{
    // The menu goes before the state it was built on, and the state before the demo root that
    // holds its files.
    m_menu.reset();
    m_state.reset();
    m_demo.reset();
}

void tst_Printing::choiceButtons_data()
{
    QTest::addColumn<int>("button"); // 0..2 cmdAfdruk, 3 Exit
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<int>("choice");
    QTest::newRow("Clocked Pigeons") << 0 << false << 0;
    QTest::newRow("Pigeons Not Returned") << 1 << false << 1;
    QTest::newRow("Basketting-list") << 2 << false << 2;
    // Exit leaves DialogChoice untouched, so the 7 set before the click is still there.
    QTest::newRow("Exit [ESC]") << 3 << true << 7; // the last choice stays
}

void tst_Printing::choiceButtons()
{
    QFETCH(int, button);
    QFETCH(bool, cancelled);
    QFETCH(int, choice);
    DialogState state;
    // Both fields start at values the click must change: choice 7 and the opposite of the expected
    // cancel flag, so a dialog that writes nothing fails.
    state.DialogChoice = 7;
    state.DialogCancelled = !cancelled;
    FrmKiesAfdruk dialog(state);
    QCOMPARE(fixture::button(dialog, QStringLiteral("cmdAfdruk_%1").arg(0))->Caption(),
             QStringLiteral("Clocked Pigeons"));
    QCOMPARE(fixture::button(dialog, QStringLiteral("cmdAfdruk_%1").arg(1))->Caption(),
             QStringLiteral("Pigeons Not Returned"));
    QCOMPARE(fixture::button(dialog, QStringLiteral("cmdAfdruk_%1").arg(2))->Caption(),
             QStringLiteral("Basketting-list"));
    QCOMPARE(fixture::button(dialog, "cmdcancel")->Caption(), QStringLiteral("Exit [ESC]"));
    QCOMPARE(fixture::button(dialog, "cmdcancel")->FontName(), QStringLiteral("Tahoma"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Only one row takes the picture, since the dialog looks the same in all of them.
    if (button == 0) {
        // For review: the dialog as the operator sees it.
        QString folder = qEnvironmentVariable("ZPV_SCREENSHOT_DIR");
        if (folder.isEmpty())
            folder = QDir::current().filePath(QStringLiteral("screenshots"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(dialog.grab().save(QDir(folder).filePath(QStringLiteral("FrmKiesAfdruk.png"))));
    }
    // Buttons 0 to 2 are cmdAfdruk_0..2, and 3 stands for the Exit button.
    emit(button < 3 ? fixture::button(dialog, QStringLiteral("cmdAfdruk_%1").arg(button))
                    : fixture::button(dialog, "cmdcancel"))
        ->Click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(state.DialogCancelled, cancelled);
    QCOMPARE(state.DialogChoice, choice);
}

void tst_Printing::escapeDoesNotCloseTheChoice()
{
    DialogState state;
    FrmKiesAfdruk dialog(state);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Escape is pressed both on the dialog and on a focused choice button; neither may close it.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    fixture::button(dialog, QStringLiteral("cmdAfdruk_%1").arg(1))->setFocus();
    QTest::keyClick(fixture::button(dialog, QStringLiteral("cmdAfdruk_%1").arg(1)), Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    // Closing the window is leaving it without a choice.
    state.DialogCancelled = false;
    dialog.close();
    QVERIFY(state.DialogCancelled);
}

void tst_Printing::printingEachList_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("lines");
    QTest::newRow("clocking") << 0 << "Clockinglist" << 3;
    // A negative count is taken from the basket: pigeons - 3 lines for the three clocked pigeons.
    QTest::newRow("missing") << 1 << "Missing Pigeons list" << -3;
    QTest::newRow("basketing") << 2 << "Basketting list" << 0;
}

void tst_Printing::printingEachList()
{
    QFETCH(int, button);
    QFETCH(QString, title);
    QFETCH(int, lines);
    // The expected count for missing is this value minus 3, and for basketing (0) this value
    // itself.
    const int pigeons = int(m_state->PigeonList().size()) - 1;
    const int expected = lines > 0 ? lines : pigeons + lines;
    // The screen shows only the clocked pigeons: the lists still print whole.
    emit fixture::button(*m_menu, "cmdBinnen")->Click();
    QCOMPARE(fixture::gridModel<PigeonGridModel>(*m_menu, "grdDuiven")->rowCount(), 3);

    const QString path = m_out.filePath(QStringLiteral("list%1.pdf").arg(button));
    QString offer;
    QString saved;
    ModalScript script;
    // Steps run in order: the list choice, the no-printer question, the file dialog, then the
    // message naming the saved file.
    script
        .expect("FrmKiesAfdruk",
                [button](QDialog *d) {
                    emit fixture::button(*static_cast<FrmKiesAfdruk *>(d),
                                         QStringLiteral("cmdAfdruk_%1").arg(button))
                        ->Click();
                })
        .expect("frmJaNee",
                [&](QDialog *d) {
                    offer = messageOf(d);
                    answer(d, 'y');
                })
        .expect("QFileDialog", saveAs(path))
        .expect("frmMessage", [&](QDialog *d) {
            saved = messageOf(d);
            pressOk(d);
        });
    emit fixture::button(*m_menu, "cmdAfdrukken")->Click();
    // On failure the dialogs seen so far are listed in the message.
    QVERIFY2(script.done(), qPrintable(script.seen().join(',')));
    QVERIFY2(offer.startsWith(QStringLiteral("No printer is installed.")), qPrintable(offer));
    QVERIFY2(saved.contains(QStringLiteral("was saved as")), qPrintable(saved));

    const pdf::Document doc = pdf::read(path);
    QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
    QVERIFY2(doc.lineText(1, 2).contains(title), qPrintable(doc.lineText(1, 2)));
    int printed = 0;
    for (int page = 1; page <= doc.pages; ++page)
        printed += int(doc.lineTops(page, 19).size());
    QCOMPARE(printed, expected);
    // The screen's filter is left as it was.
    QCOMPARE(m_menu->GridFilter(), 1);
}

void tst_Printing::exitPrintsNothing()
{
    const QStringList before = QDir(m_demo->root).entryList(QDir::Files);
    ModalScript script;
    script.expect("FrmKiesAfdruk", [](QDialog *d) {
        emit fixture::button(*static_cast<FrmKiesAfdruk *>(d), "cmdcancel")->Click();
    });
    emit fixture::button(*m_menu, "cmdAfdrukken")->Click();
    // The short wait lets events run, so any dialog opened after the cancel shows up in
    // unexpected().
    QTest::qWait(50);
    QVERIFY(script.done());
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.unexpected().join(',')));
    // Only the file names in the root are compared, which is enough to see that no PDF was written
    // there.
    QCOMPARE(QDir(m_demo->root).entryList(QDir::Files), before);
}

void tst_Printing::failedPrintSaysSo()
{
    // The folder does not exist, so the basketing list (button 2) cannot be written there.
    const QString path = m_out.filePath(QStringLiteral("no-such-folder/list.pdf"));
    QString said;
    ModalScript script;
    script
        .expect("FrmKiesAfdruk",
                [](QDialog *d) {
                    emit fixture::button(*static_cast<FrmKiesAfdruk *>(d),
                                         QStringLiteral("cmdAfdruk_%1").arg(2))
                        ->Click();
                })
        .expect("frmJaNee", [](QDialog *d) { answer(d, 'y'); })
        .expect("QFileDialog", saveAs(path))
        .expect("frmMessage", [&](QDialog *d) {
            said = messageOf(d);
            pressOk(d);
        });
    emit fixture::button(*m_menu, "cmdAfdrukken")->Click();
    QVERIFY2(script.done(), qPrintable(script.seen().join(',')));
    QVERIFY2(said.startsWith(QStringLiteral("The basketing list was not printed.")),
             qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("list.pdf")), qPrintable(said));
    // A failed write leaves no partial file behind.
    QVERIFY(!QFile::exists(path));
}

void tst_Printing::officialFlightsOffersTheResultList()
{
    // The race of the basket (three arrivals) is made from the training flight.
    QVERIFY(m_state->takeUpReleaseFile(QStringLiteral("training.LOS")));
    const QString path = m_out.filePath(QStringLiteral("result.pdf"));
    ModalScript script;
    script
        .expect(
            "frmKiesLossing",
            [](QDialog *d) {
                auto *chooser = static_cast<frmKiesLossing *>(d);
                const auto found =
                    fixture::child<QListWidget>(*chooser, "lstLossing")
                        ->findItems(QStringLiteral("BASKET.LOS"), Qt::MatchFixedString);
                QVERIFY(!found.isEmpty());
                fixture::child<QListWidget>(*chooser, "lstLossing")->setCurrentItem(found.first());
                emit fixture::button(*chooser, "cmdOk")->Click();
            })
        .expect("frmJaNee", [](QDialog *d) { answer(d, 'y'); }) // make the race
        .expect("frmJaNee", [](QDialog *d) { answer(d, 'y'); }) // print its result
        .expect("frmJaNee", [](QDialog *d) { answer(d, 'y'); }) // no printer: a PDF
        .expect("QFileDialog", saveAs(path))
        .expect("frmMessage", pressOk);
    // F10 pressed on the pigeon grid opens Official flights.
    QTest::keyClick(fixture::grid(*m_menu, "grdDuiven"), Qt::Key_F10);
    QVERIFY2(script.done(), qPrintable(script.seen().join(',')));

    const pdf::Document doc = pdf::read(path);
    QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
    QVERIFY2(doc.lineText(1, 2).contains(QStringLiteral("Race result")),
             qPrintable(doc.lineText(1, 2)));
    // "Classified: 3" matches the three readings made in init.
    QVERIFY(doc.lineText(1, 9).contains(QStringLiteral("Classified: 3")));
    // The footer lines, below the 267 cutoff used by the command-line test, name the journal and
    // the arrivals file with its SHA-256.
    QVERIFY2(doc.lineText(1, 270).startsWith(QStringLiteral("Journal BASKET.LOG")),
             qPrintable(doc.lineText(1, 270)));
    QVERIFY2(doc.lineText(1, 273.5).startsWith(QStringLiteral("Arrivals BASKET.AAN SHA-256 ")),
             qPrintable(doc.lineText(1, 273.5)));
}

QTEST_MAIN(tst_Printing)
#include "tst_printing.moc"
