// The monitor's dialogs driven as the operator drives them: keys and clicks
// on the real windows, on a demo club made by zpvdb.

#include "askyesno.h"
#include "frminkorven.h"
#include "frmjanee.h"
#include "frmkieslossing.h"
#include "frmmessage.h"
#include "frmonline.h"
#include "frmparameters.h"
#include "frmportsettings.h"
#include "onlinepublisher.h"
#include "pseudoterminal.h"
#include "settingsstore.h"
#include "windowfixture.h"

#include <cmdmm.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSerialPort>
#include <QSqlQuery>
#include <QTableWidget>

using namespace zpv;
using fixture::ModalScript;

// Each private slot is one Qt Test case that QTEST_MAIN runs in declaration order. A slot ending
// in _data fills a table, and the slot of the same name without that suffix runs once per row,
// reading the columns with QFETCH. Nearly every case scripts a modal dialog through ModalScript
// and then checks what it left in DialogState, the settings or the demo folder.
class tst_Dialogs : public QObject
{
    Q_OBJECT

private slots:
    void yesNoAnswers_data();
    void yesNoAnswers();
    void yesNoColoursAndIcon();
    void messageOffersExtendedOnlyWithPendingError();
    void onlineKeys_data();
    void onlineKeys();
    void chooserTrainingButton_data();
    void chooserTrainingButton();
    void chooserPreviewAndUpdate();
    void chooserLeavesStateOnExit();
    void chooserFirstArrowSelectsTheOutlinedFile_data();
    void chooserFirstArrowSelectsTheOutlinedFile();
    void chooserEnterOnTheList_data();
    void chooserEnterOnTheList();
    void parametersUpdateWritesReleaseFile();
    void parametersDateFieldFiltersKeys_data();
    void parametersDateFieldFiltersKeys();
    void parametersKeepTheReleasesOwnPoint();
    void parametersRefuseWhatIsNoDateOrTime_data();
    void parametersRefuseWhatIsNoDateOrTime();
    void basketingDialogOptions();
    void leftWithoutAnswerCountsAsCancelled();
    void portSettingsSaveOnlyWhatOpens_data();
    void portSettingsSaveOnlyWhatOpens();
    void portSettingsTryThePortAtOnce();
};

void tst_Dialogs::yesNoAnswers_data()
{
    // Passed unchanged to AskYesNo. A nonzero value makes No the default, so the focus check at
    // the end expects cmdNee for 1 and cmdJa for 0.
    QTest::addColumn<int>("defaultNo");
    QTest::addColumn<QString>("keys"); // typed in order; "\n" is Enter
    QTest::addColumn<bool>("yes");

    // Enter takes whichever button holds the focus, so the same key gives opposite answers
    // depending on defaultNo.
    QTest::newRow("Enter with DefaultNo answers No") << 1 << "\n" << false;
    QTest::newRow("Enter without DefaultNo answers Yes") << 0 << "\n" << true;
    QTest::newRow("y answers Yes") << 1 << "y" << true;
    QTest::newRow("Y answers Yes") << 1 << "Y" << true;
    QTest::newRow("n answers No") << 0 << "n" << false;
    // An unknown key must leave the dialog open and the focus unchanged: after "x", "y" still
    // answers Yes, and Enter still takes the default (No, because defaultNo is 1).
    QTest::newRow("x does nothing, then y") << 1 << "xy" << true;
    QTest::newRow("x does nothing, then Enter") << 1 << "x\n" << false;
}

void tst_Dialogs::yesNoAnswers()
{
    QFETCH(int, defaultNo);
    QFETCH(QString, keys);
    QFETCH(bool, yes);

    DialogState state;
    state.DialogCancelled = !yes; // the answer must set it, whatever it was
    QString focusName;
    ModalScript script;
    // The focus is read before any key is typed, because a key could move it or close the dialog.
    script.expect("frmJaNee", [&](QDialog *d) {
        focusName = d->focusWidget() ? d->focusWidget()->objectName() : QString();
        // Each character of the row is typed in turn. '\n' becomes a Return key and anything else
        // is sent as its Latin-1 character.
        for (QChar c : keys) {
            if (c == QLatin1Char('\n'))
                fixture::typeKey(d, Qt::Key_Return);
            else
                fixture::typeChar(d, c.toLatin1());
        }
    });
    // The answer is checked twice, once as the return value and once as DialogCancelled in state,
    // and the two must agree.
    const bool answer =
        AskYesNo(nullptr, state, QStringLiteral("Exit Vidirivavi Rezeva Divivov ?"), defaultNo);
    QVERIFY(script.done());
    QCOMPARE(answer, yes);
    // DialogCancelled was preset to the opposite of the expected value, so this comparison passes
    // only if the answer itself wrote it.
    QCOMPARE(state.DialogCancelled, !yes);
    QCOMPARE(state.MessageText, QStringLiteral("Exit Vidirivavi Rezeva Divivov ?"));
    QCOMPARE(state.DefaultNo, defaultNo);
    // The row "x then Enter" also proves the stray key did not move the focus off cmdNee.
    QCOMPARE(focusName, defaultNo ? QStringLiteral("cmdNee") : QStringLiteral("cmdJa"));
}

void tst_Dialogs::yesNoColoursAndIcon()
{
    // The final flag picks the icon: true shows imgQuestion, false shows imgExclamation, as the
    // checks below expect.
    frmJaNee question(QStringLiteral("Q ?"), 1, 0xFF0000, 0xFFFFFF, true);
    // The colour number is read with its low byte as red. 0xFF0000 has only its high byte set, so
    // the window comes out as (0, 0, 255), which is blue. 0xFFFFFF is white either way.
    QCOMPARE(question.palette().color(QPalette::Window), QColor(0, 0, 255));
    QCOMPARE(question.palette().color(QPalette::WindowText), QColor(255, 255, 255));
    QVERIFY(!question.findChild<QLabel *>("imgQuestion")->isHidden());
    QVERIFY(question.findChild<QLabel *>("imgExclamation")->isHidden());
    QCOMPARE(question.findChild<QLabel *>("lblMessage")->text(), QStringLiteral("Q ?"));
    QCOMPARE(fixture::button(question, "cmdJa")->Caption(), QStringLiteral("&Yes"));
    QCOMPARE(fixture::button(question, "cmdNee")->Caption(), QStringLiteral("&No"));
    QCOMPARE(fixture::button(question, "cmdJa")->FontName(), QStringLiteral("Tahoma"));

    // This time only the low byte is set in 0x0000FF, so the window comes out as (255, 0, 0),
    // which is red.
    frmJaNee warning(QStringLiteral("W"), 0, 0x0000FF, 0x000000, false);
    QCOMPARE(warning.palette().color(QPalette::Window), QColor(255, 0, 0));
    QVERIFY(warning.findChild<QLabel *>("imgQuestion")->isHidden());
    QVERIFY(!warning.findChild<QLabel *>("imgExclamation")->isHidden());
}

void tst_Dialogs::messageOffersExtendedOnlyWithPendingError()
{
    DialogState state;
    state.DialogCancelled = true; // left by an earlier question

    // It starts true so that the check below fails if the lambda never ran and never recorded
    // anything.
    bool extendedOffered = true;
    ModalScript plain;
    // With no error detail, cmdExtended must be hidden, and clicking OK is the only way out.
    plain.expect("frmMessage", [&](QDialog *d) {
        auto *message = static_cast<frmMessage *>(d);
        extendedOffered = !fixture::button(*message, "cmdExtended")->isHidden();
        emit fixture::button(*message, "cmdOK")->Click();
    });
    showMessage(nullptr, state, QStringLiteral("Nothing pending."));
    QVERIFY(plain.done());
    QVERIFY(!extendedOffered);
    QCOMPARE(state.DialogCancelled, true); // OK leaves it as it was

    QString detail;
    bool focusBack = false;
    // Three dialogs are expected in order. frmExtended opens over the message, any key closes it,
    // and control returns to the same frmMessage.
    ModalScript withError;
    withError
        .expect("frmMessage",
                [&](QDialog *d) {
                    auto *message = static_cast<frmMessage *>(d);
                    extendedOffered = !fixture::button(*message, "cmdExtended")->isHidden();
                    emit fixture::button(*message, "cmdExtended")->Click();
                })
        .expect("frmExtended",
                [&](QDialog *d) {
                    detail = d->findChild<QLabel *>("lblComment")->text();
                    QCOMPARE(d->findChild<QLabel *>("lblExtended")->text(),
                             QStringLiteral("Press any key to continue ..."));
                    QTest::keyClick(d, Qt::Key_Space); // any key closes it
                })
        .expect("frmMessage", [&](QDialog *d) {
            // Back in the message, the focus is on OK again.
            auto *message = static_cast<frmMessage *>(d);
            focusBack = message->focusWidget() == fixture::button(*message, "cmdOK");
            fixture::typeKey(d, Qt::Key_Return);
        });
    // The third argument is the error detail. Passing it is what makes cmdExtended visible, and it
    // is the text that frmExtended shows in lblComment.
    showMessage(nullptr, state,
                QStringLiteral("There is a problem with the Monitor Configuration !"),
                QStringLiteral("Port /dev/none: no such device"));
    QVERIFY(withError.done());
    // unexpected() is empty only if no dialog appeared beyond the three that were scripted.
    QVERIFY(withError.unexpected().isEmpty());
    QVERIFY(extendedOffered);
    QCOMPARE(detail, QStringLiteral("Port /dev/none: no such device"));
    QVERIFY(focusBack);
    // The error detail stays in MessageText.
    QCOMPARE(state.MessageText, QStringLiteral("Port /dev/none: no such device"));
}

void tst_Dialogs::onlineKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("onlineBefore");
    QTest::addColumn<bool>("onlineAfter");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("message"); // the message shown; empty: none

    // The login itself, against a server, is tested with the main window.
    QTest::newRow("F1 without a server: refused, stays off")
        << int(Qt::Key_F1) << false << false << false << "No connection err. :3";
    // F5 turns off a mode that was on. It is not a cancel, so DialogCancelled must end false.
    QTest::newRow("F5 switches off") << int(Qt::Key_F5) << true << false << false << "";
    // ESC leaves OnlineMode at its earlier value (true here) and marks the dialog cancelled.
    QTest::newRow("ESC cancels, mode kept") << int(Qt::Key_Escape) << true << true << true << "";
}

void tst_Dialogs::onlineKeys()
{
    QFETCH(int, key);
    QFETCH(bool, onlineBefore);
    QFETCH(bool, onlineAfter);
    QFETCH(bool, cancelled);
    QFETCH(QString, message);

    // Each case builds its own demo club, and ok() with error reports whether that setup failed.
    fixture::DemoRoot demo;
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    auto race = demo.startState();
    QVERIFY(race);
    // With an empty server setting F1 cannot log in. The refusal is matched with startsWith
    // because more text may follow the prefix.
    QVERIFY(writeSetting("Online", "Server", QString()));
    OnlinePublisher online(*race);
    DialogState state;
    state.OnlineMode = onlineBefore;
    // Preset to the opposite of the expected result, so the check on DialogCancelled proves the
    // key set it.
    state.DialogCancelled = !cancelled;
    frmOnline dialog(state, online);
    QCOMPARE(fixture::button(dialog, "cmdAan")->Caption(), QStringLiteral("Monitor On [F1]"));
    QCOMPARE(fixture::button(dialog, "cmdUit")->Caption(), QStringLiteral("Monitor Out [F5]"));
    QCOMPARE(fixture::button(dialog, "cmdcancel")->Caption(), QStringLiteral("Cancel [ESC]"));
    ModalScript script;
    // Each row types its key into frmOnline. A frmMessage is scripted only for rows that name a
    // message, and OK closes it.
    script.expect("frmOnline", [&](QDialog *d) { fixture::typeKey(d, Qt::Key(key)); });
    QString shown;
    if (!message.isEmpty())
        script.expect("frmMessage", [&](QDialog *d) {
            shown = d->findChild<QLabel *>("lblMessage")->text();
            emit fixture::button(*static_cast<frmMessage *>(d), "cmdOK")->Click();
        });
    dialog.exec();
    // seen() lists the dialogs the script met, which shows the order that was actually taken when
    // a case fails.
    QVERIFY2(script.done(), qPrintable(script.seen().join(',')));
    QCOMPARE(script.unexpected(), QStringList());
    if (message.isEmpty())
        QCOMPARE(shown, QString());
    else
        QVERIFY2(shown.startsWith(message), qPrintable(shown));
    QCOMPARE(state.OnlineMode, onlineAfter);
    QCOMPARE(state.DialogCancelled, cancelled);
    // In no row does the publisher end up on: F1 is refused without a server, and neither F5 nor
    // ESC starts it.
    QVERIFY(!online.isOn());
}

void tst_Dialogs::chooserTrainingButton_data()
{
    QTest::addColumn<bool>("noTrainingChoice");
    QTest::newRow("training offered") << false;
    QTest::newRow("training hidden") << true;
}

void tst_Dialogs::chooserTrainingButton()
{
    QFETCH(bool, noTrainingChoice);
    fixture::DemoRoot demo;
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    auto state = demo.startState();
    DialogState dialogState;
    QVERIFY(state);
    // NoTrainingChoice decides whether cmdTraining is visible while the chooser runs.
    dialogState.NoTrainingChoice = noTrainingChoice;
    // Starting from 0 means TrainingChosen can only show up if F5 actually set it.
    dialogState.DialogChoice = 0;

    bool trainingShown = false;
    ModalScript script;
    script.expect("frmKiesLossing", [&](QDialog *d) {
        auto *chooser = static_cast<frmKiesLossing *>(d);
        trainingShown = fixture::button(*chooser, "cmdTraining")->isVisible();
        // With the Training button present, F5 takes training and closes the chooser. Without it,
        // the dialog stays visible and ESC ends it as a cancel.
        fixture::typeKey(d, Qt::Key_F5);
        // Without the Training button F5 does nothing: leave with ESC.
        if (d->isVisible())
            fixture::typeKey(d, Qt::Key_Escape);
    });
    frmKiesLossing chooser(*state, dialogState);
    chooser.exec();
    QVERIFY(script.done());
    QCOMPARE(trainingShown, !noTrainingChoice);
    QCOMPARE(dialogState.DialogCancelled, noTrainingChoice);
    QCOMPARE(dialogState.DialogChoice, noTrainingChoice ? 0 : TrainingChosen);
    // Taking training makes the current release the one whose basket file is training.BIN.
    if (!noTrainingChoice)
        QCOMPARE(state->CurrentRelease().BasketFile, QStringLiteral("training.BIN"));
}

void tst_Dialogs::chooserPreviewAndUpdate()
{
    fixture::DemoRoot demo;
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    ReleaseInfo race;
    race.Datum = QStringLiteral("09/05/2026");
    race.IDLocation = 3;
    race.PlaceName = QStringLiteral("Noyon");
    race.LosTijd = QStringLiteral("07:15");
    race.X = 4.5f;
    race.Y = 49.25f;
    race.BasketFile = QStringLiteral("RACE1.BIN");
    race.ArrivalFile = QStringLiteral("RACE1.AAN");
    // The release is written before startState so that the chooser lists it; the test expects it
    // as RACE1.LOS next to training.LOS.
    QVERIFY(WriteRelease(demo.folder(), race));
    auto state = demo.startState();
    DialogState dialogState;
    QVERIFY(state);
    // Hiding training leaves choosing a file from the list as the only way to take a release.
    dialogState.NoTrainingChoice = true;

    QStringList files;
    QStringList preview;
    bool okBeforeSelection = true;
    ModalScript script;
    script.expect("frmKiesLossing", [&](QDialog *d) {
        auto *chooser = static_cast<frmKiesLossing *>(d);
        for (int i = 0; i < fixture::child<QListWidget>(*chooser, "lstLossing")->count(); ++i)
            files << fixture::child<QListWidget>(*chooser, "lstLossing")->item(i)->text();
        // cmdOk must be disabled until a file is selected.
        okBeforeSelection = fixture::button(*chooser, "cmdOk")->isEnabled();
        const auto found = fixture::child<QListWidget>(*chooser, "lstLossing")
                               ->findItems("RACE1.LOS", Qt::MatchFixedString);
        if (!found.isEmpty())
            fixture::child<QListWidget>(*chooser, "lstLossing")->setCurrentItem(found.first());
        // lblinfo_0 to lblinfo_4 preview the selected release: date, place, X, Y and release time.
        for (int i = 0; i < 5; ++i)
            preview << fixture::label(*chooser, QStringLiteral("lblinfo_%1").arg(i))->text();
        // F10 takes the selected release, just like cmdOk.
        fixture::typeKey(d, Qt::Key_F10);
    });
    frmKiesLossing chooser(*state, dialogState);
    chooser.exec();
    QVERIFY(script.done());
    QCOMPARE(files, QStringList({"RACE1.LOS", "training.LOS"}));
    QVERIFY(!okBeforeSelection);
    // X and Y show two decimals with the state's decimal separator. For example, 4.5f gives "4" +
    // sep + "50" and 49.25f gives "49" + sep + "25".
    const QString sep(QChar(state->DecimalSeparator()));
    QCOMPARE(preview,
             QStringList({"09/05/2026", "Noyon", "4" + sep + "50", "49" + sep + "25", "07:15"}));
    QCOMPARE(dialogState.DialogCancelled, false);
    // A release taken from the list leaves DialogChoice at 0, never TrainingChosen.
    QCOMPARE(dialogState.DialogChoice, 0);
    QCOMPARE(state->CurrentRelease(), race);
    // The lists follow the release at once: RACE1 has no basket file.
    QCOMPARE(state->PigeonList().size(), 1);
}

void tst_Dialogs::chooserEnterOnTheList_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("taken");
    // Return and keypad Enter must both take the selected release straight from the list.
    QTest::newRow("Enter on a selected release") << int(Qt::Key_Return) << true << true;
    QTest::newRow("keypad Enter on a selected release") << int(Qt::Key_Enter) << true << true;
    // With nothing selected, Enter must neither close the chooser nor count as an answer.
    QTest::newRow("Enter with nothing selected") << int(Qt::Key_Return) << false << false;
}

void tst_Dialogs::chooserEnterOnTheList()
{
    QFETCH(int, key);
    QFETCH(bool, select);
    QFETCH(bool, taken);
    fixture::DemoRoot demo;
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    auto state = demo.startState();
    DialogState dialogState;
    QVERIFY(state);
    dialogState.NoTrainingChoice = true;
    // 7 marks a value that no path sets. Taking a release resets it to 0, while cancelling must
    // leave it at 7.
    dialogState.DialogChoice = 7;
    bool closedByKey = false;
    ModalScript script;
    script.expect("frmKiesLossing", [&](QDialog *d) {
        auto *chooser = static_cast<frmKiesLossing *>(d);
        const auto found = fixture::child<QListWidget>(*chooser, "lstLossing")
                               ->findItems("training.LOS", Qt::MatchFixedString);
        QVERIFY(!found.isEmpty());
        if (select)
            fixture::child<QListWidget>(*chooser, "lstLossing")->setCurrentItem(found.first());
        // The key goes to the list widget itself, because it is Enter on the focused list that is
        // under test, not the dialog's own shortcut.
        QTest::keyClick(fixture::child<QListWidget>(*chooser, "lstLossing"), Qt::Key(key));
        // If the chooser is still visible the key did nothing, and ESC on the list then ends it as
        // a cancel.
        closedByKey = !chooser->isVisible();
        if (!closedByKey)
            QTest::keyClick(fixture::child<QListWidget>(*chooser, "lstLossing"), Qt::Key_Escape);
    });
    frmKiesLossing chooser(*state, dialogState);
    chooser.exec();
    QVERIFY(script.done());
    QCOMPARE(closedByKey, taken);
    QCOMPARE(dialogState.DialogCancelled, !taken);
    QCOMPARE(dialogState.DialogChoice, taken ? 0 : 7);
}

void tst_Dialogs::chooserFirstArrowSelectsTheOutlinedFile_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Down") << int(Qt::Key_Down);
    QTest::newRow("Up") << int(Qt::Key_Up);
}

void tst_Dialogs::chooserFirstArrowSelectsTheOutlinedFile()
{
    QFETCH(int, key);
    fixture::DemoRoot demo;
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    // Two extra releases give three files. Listed as RACE1.LOS, RACE2.LOS and training.LOS, row 1
    // is RACE2.LOS.
    for (const char *name : {"RACE1", "RACE2"}) {
        ReleaseInfo race;
        race.PlaceName = QString::fromLatin1(name);
        race.BasketFile = race.PlaceName + ".BIN";
        race.ArrivalFile = race.PlaceName + ".AAN";
        QVERIFY(WriteRelease(demo.folder(), race));
    }
    auto state = demo.startState();
    DialogState dialogState;
    QVERIFY(state);
    QStringList selected;
    bool okEnabled = false;
    ModalScript script;
    script.expect("frmKiesLossing", [&](QDialog *d) {
        auto *chooser = static_cast<frmKiesLossing *>(d);
        // As the list stands once it has the focus: its middle file outlined, none selected.
        fixture::child<QListWidget>(*chooser, "lstLossing")
            ->setCurrentRow(1, QItemSelectionModel::NoUpdate);
        // Both Down and Up must select the outlined row itself rather than move past it, so each
        // row expects RACE2.LOS.
        QTest::keyClick(fixture::child<QListWidget>(*chooser, "lstLossing"), Qt::Key(key));
        for (QListWidgetItem *item :
             fixture::child<QListWidget>(*chooser, "lstLossing")->selectedItems())
            selected << item->text();
        // A selection made by arrow key must enable cmdOk, just as a click would.
        okEnabled = fixture::button(*chooser, "cmdOk")->isEnabled();
        QTest::keyClick(fixture::child<QListWidget>(*chooser, "lstLossing"), Qt::Key_Escape);
    });
    frmKiesLossing chooser(*state, dialogState);
    chooser.exec();
    QVERIFY(script.done());
    QCOMPARE(selected, QStringList{"RACE2.LOS"});
    QVERIFY(okEnabled);
}

void tst_Dialogs::chooserLeavesStateOnExit()
{
    fixture::DemoRoot demo;
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    auto state = demo.startState();
    DialogState dialogState;
    QVERIFY(state);
    // The release and pigeon count are recorded before the chooser opens, so that cancelling can
    // be shown to change neither.
    const ReleaseInfo before = state->CurrentRelease();
    const int pigeons = int(state->PigeonList().size());
    ModalScript script;
    script.expect("frmKiesLossing", [&](QDialog *d) {
        auto *chooser = static_cast<frmKiesLossing *>(d);
        // setCurrentRow selects a file, so the cancel below has a selection it must not apply.
        fixture::child<QListWidget>(*chooser, "lstLossing")->setCurrentRow(0);
        emit fixture::button(*chooser, "cmdcancel")->Click();
    });
    frmKiesLossing chooser(*state, dialogState);
    chooser.exec();
    QVERIFY(script.done());
    QCOMPARE(dialogState.DialogCancelled, true);
    QCOMPARE(state->CurrentRelease(), before);
    QCOMPARE(int(state->PigeonList().size()), pigeons);
}

void tst_Dialogs::parametersUpdateWritesReleaseFile()
{
    fixture::DemoRoot demo;
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    auto state = demo.startState();
    DialogState dialogState;
    QVERIFY(state);
    const ReleaseInfo before = state->CurrentRelease();
    // The demo club starts with training.LOS, which is the file an update rewrites.
    QVERIFY(demo.exists("training.LOS"));

    // The release point list: "Select * from Losplaats order by Losplaats".
    QSqlQuery query(state->database());
    // The query sorts by name so its rows follow the order of the dialog's lstLosplaats list.
    QVERIFY(query.exec("SELECT IDLosplaats, Losplaats, X, Y FROM Losplaats ORDER BY Losplaats"));
    QVERIFY(query.next());
    // Taking the second row means that simply keeping the first entry of the list would not pass.
    QVERIFY(query.next()); // take the second point, so the choice matters
    const int id = query.value(0).toInt();
    const QString name = query.value(1).toString();
    const float x = query.value(2).toFloat();
    const float y = query.value(3).toFloat();

    QStringList shown;
    ModalScript script;
    script.expect("frmParameters", [&](QDialog *d) {
        auto *dialog = static_cast<frmParameters *>(d);
        // The fields are read before any edit. They must show the current release's date and time.
        shown << fixture::child<QLineEdit>(*dialog, "txtdatum")->text()
              << fixture::child<QLineEdit>(*dialog, "txtTijd")->text();
        QCOMPARE(fixture::button(*dialog, "cmdOk")->Caption(), QStringLiteral("Update [F10]"));
        QCOMPARE(fixture::button(*dialog, "cmdcancel")->Caption(), QStringLiteral("Cancel [ESC]"));
        fixture::child<QLineEdit>(*dialog, "txtTijd")->setText("08:45");
        fixture::child<QLineEdit>(*dialog, "txtdatum")->setText("10/05/2026");
        // The point is chosen by its text, so only the name links it to the row read from the
        // database.
        fixture::child<QComboBox>(*dialog, "lstLosplaats")
            ->setCurrentIndex(fixture::child<QComboBox>(*dialog, "lstLosplaats")->findText(name));
        emit fixture::button(*dialog, "cmdOk")->Click();
    });
    frmParameters dialog(*state, dialogState);
    dialog.exec();
    QVERIFY(script.done());
    QCOMPARE(shown, QStringList({before.Datum, before.LosTijd}));
    QCOMPARE(dialogState.DialogCancelled, false);

    // ReadRelease reads the file back from disk. existed is false if no file was there.
    const ReleaseReadResult written = ReadRelease(demo.folder(), "training.LOS");
    QVERIFY(written.existed);
    QCOMPARE(written.release.Datum, QStringLiteral("10/05/2026"));
    QCOMPARE(written.release.LosTijd, QStringLiteral("08:45"));
    QCOMPARE(written.release.IDLocation, id);
    QCOMPARE(written.release.PlaceName, name);
    // X and Y must come from the chosen Losplaats row. The basket file is not taken from that row;
    // it stays as it was.
    QCOMPARE(written.release.X, x);
    QCOMPARE(written.release.Y, y);
    QCOMPARE(written.release.BasketFile, before.BasketFile);
    QCOMPARE(state->CurrentRelease(), written.release);

    // Update again without touching anything: the same file again.
    const QByteArray first = demo.bytes("training.LOS");
    // Pressing F10 without touching anything must rewrite training.LOS with the same bytes, so an
    // update is repeatable.
    ModalScript again;
    again.expect("frmParameters", [](QDialog *d) { fixture::typeKey(d, Qt::Key_F10); });
    frmParameters second(*state, dialogState);
    second.exec();
    QVERIFY(again.done());
    QCOMPARE(demo.bytes("training.LOS"), first);

    // Cancel writes nothing.
    ModalScript cancel;
    // The time is changed and then ESC pressed. The file must keep the bytes of the earlier
    // update, and the dialog must count as cancelled.
    cancel.expect("frmParameters", [](QDialog *d) {
        fixture::child<QLineEdit>(*static_cast<frmParameters *>(d), "txtTijd")->setText("23:59");
        fixture::typeKey(d, Qt::Key_Escape);
    });
    frmParameters third(*state, dialogState);
    third.exec();
    QVERIFY(cancel.done());
    QCOMPARE(dialogState.DialogCancelled, true);
    QCOMPARE(demo.bytes("training.LOS"), first);
}

void tst_Dialogs::parametersDateFieldFiltersKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // The date field takes only digits, '/' and '-'. Every other character is dropped as it is
    // typed.
    QTest::newRow("a refused") << "a"
                               << "";
    QTest::newRow("digits, / and - taken") << "2/-7"
                                           << "2/-7";
    // Here "1a.2b" keeps only its digits and becomes "12".
    QTest::newRow("letters and dots refused among digits") << "1a.2b"
                                                           << "12";
    QTest::newRow("apostrophe refused") << "1'"
                                        << "1";
}

void tst_Dialogs::parametersDateFieldFiltersKeys()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    fixture::DemoRoot demo;
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    auto state = demo.startState();
    DialogState dialogState;
    QVERIFY(state);
    frmParameters dialog(*state, dialogState);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit *date = fixture::child<QLineEdit>(dialog, "txtdatum");
    // The Tag property marks the field as a date field. Ten characters fit dd/mm/yyyy exactly.
    QCOMPARE(date->property("Tag").toString(), QStringLiteral("/D "));
    QCOMPARE(date->maxLength(), 10);
    // The field is cleared so the comparison shows only what the typed keys left.
    date->clear();
    date->setFocus();
    for (QChar c : typed)
        QTest::keyClick(date, c.toLatin1());
    QCOMPARE(date->text(), expected);
    // The time field takes any character.
    fixture::child<QLineEdit>(dialog, "txtTijd")->clear();
    // The time field has no key filter; "6h" is kept as typed.
    QTest::keyClicks(fixture::child<QLineEdit>(dialog, "txtTijd"), "6h");
    QCOMPARE(fixture::child<QLineEdit>(dialog, "txtTijd")->text(), QStringLiteral("6h"));
    // reject closes the dialog that show() opened without exec.
    dialog.reject();
}

void tst_Dialogs::parametersKeepTheReleasesOwnPoint()
{
    fixture::DemoRoot demo;
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    auto state = demo.startState();
    DialogState dialogState;
    QVERIFY(state);
    // The training flight's point (127) is no Losplaats row.
    const ReleaseInfo before = state->CurrentRelease();
    // The training release uses point 127, and the query below proves that no Losplaats row has
    // that id.
    QCOMPARE(before.IDLocation, 127);
    QSqlQuery query(state->database());
    QVERIFY(query.exec("SELECT COUNT(*) FROM Losplaats WHERE IDLosplaats = 127"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 0);

    QString shown;
    ModalScript script;
    script.expect("frmParameters", [&](QDialog *d) {
        // The combo box must still show the release's own place name, although that point is not
        // in the table.
        shown = fixture::child<QComboBox>(*static_cast<frmParameters *>(d), "lstLosplaats")
                    ->currentText();
        fixture::child<QLineEdit>(*static_cast<frmParameters *>(d), "txtTijd")->setText("08:15");
        fixture::typeKey(d, Qt::Key_F10);
    });
    frmParameters(*state, dialogState).exec();
    QVERIFY(script.done());
    QCOMPARE(shown, before.PlaceName);
    const ReleaseReadResult written = ReadRelease(demo.folder(), "training.LOS");
    QCOMPARE(written.release.LosTijd, QStringLiteral("08:15"));
    // Updating only the time keeps the release's own id, name and coordinates, rather than a row
    // of the list.
    QCOMPARE(written.release.IDLocation, before.IDLocation);
    QCOMPARE(written.release.PlaceName, before.PlaceName);
    QCOMPARE(written.release.X, before.X);
    QCOMPARE(written.release.Y, before.Y);

    // Picking a point of the list takes that one.
    QVERIFY(query.exec("SELECT IDLosplaats, Losplaats FROM Losplaats ORDER BY Losplaats"));
    QVERIFY(query.next());
    const int id = query.value(0).toInt();
    const QString name = query.value(1).toString();
    ModalScript pick;
    pick.expect("frmParameters", [&](QDialog *d) {
        QComboBox *points =
            fixture::child<QComboBox>(*static_cast<frmParameters *>(d), "lstLosplaats");
        points->setCurrentIndex(points->findText(name));
        fixture::typeKey(d, Qt::Key_F10);
    });
    frmParameters(*state, dialogState).exec();
    QVERIFY(pick.done());
    QCOMPARE(state->CurrentRelease().IDLocation, id);
    QCOMPARE(state->CurrentRelease().PlaceName, name);
}

void tst_Dialogs::parametersRefuseWhatIsNoDateOrTime_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    // A nonempty value names the word the refusal message must contain: "date" or "racetime".
    QTest::addColumn<QString>("refused"); // a word of the message; empty: stored

    // Accepted dates are dd/mm/yyyy with two-digit day and month and must exist in the calendar.
    // Times are HH:MM or HH:MM:SS with hours 00 to 23 and minutes and seconds 00 to 59.
    QTest::newRow("date and HH:MM") << "09/05/2026"
                                    << "07:30"
                                    << "";
    QTest::newRow("HH:MM:SS") << "09/05/2026"
                              << "07:30:15"
                              << "";
    QTest::newRow("midnight") << "31/12/2026"
                              << "00:00"
                              << "";
    // 2028 is a leap year, so 29/02/2028 is a date, while 29/02/2027 below is refused.
    QTest::newRow("leap day") << "29/02/2028"
                              << "23:59:59"
                              << "";
    // Blanks around the time are trimmed, so " 07:30 " is stored as "07:30".
    QTest::newRow("blanks around") << "09/05/2026"
                                   << " 07:30 "
                                   << "";
    // Separators with no digits count as no date.
    QTest::newRow("empty date") << "//"
                                << "07:30"
                                << "date";
    QTest::newRow("nothing") << ""
                             << "07:30"
                             << "date";
    QTest::newRow("31 February") << "31/02/2026"
                                 << "07:30"
                                 << "date";
    QTest::newRow("29 February, no leap year") << "29/02/2027"
                                               << "07:30"
                                               << "date";
    QTest::newRow("month 13") << "09/13/2026"
                              << "07:30"
                              << "date";
    QTest::newRow("dashes") << "09-05-2026"
                            << "07:30"
                            << "date";
    QTest::newRow("one-digit day") << "9/5/2026"
                                   << "07:30"
                                   << "date";
    QTest::newRow("letters as time") << "09/05/2026"
                                     << "xx:yy"
                                     << "racetime";
    QTest::newRow("no time") << "09/05/2026"
                             << ""
                             << "racetime";
    QTest::newRow("hour 24") << "09/05/2026"
                             << "24:00"
                             << "racetime";
    QTest::newRow("minute 60") << "09/05/2026"
                               << "07:60"
                               << "racetime";
    QTest::newRow("second 60") << "09/05/2026"
                               << "07:30:60"
                               << "racetime";
    QTest::newRow("one-digit hour") << "09/05/2026"
                                    << "7:30"
                                    << "racetime";
    QTest::newRow("no colon") << "09/05/2026"
                              << "0730"
                              << "racetime";
}

void tst_Dialogs::parametersRefuseWhatIsNoDateOrTime()
{
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, refused);
    fixture::DemoRoot demo;
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    auto state = demo.startState();
    DialogState dialogState;
    QVERIFY(state);
    // The file bytes and current release are kept so that a refusal can be shown to store nothing.
    const QByteArray before = demo.bytes("training.LOS");
    const ReleaseInfo release = state->CurrentRelease();

    QString said;
    bool stayedOpen = false;
    QWidget *focusAfter = nullptr;
    frmParameters dialog(*state, dialogState);
    ModalScript script;
    script.expect("frmParameters", [&](QDialog *d) {
        auto *parameters = static_cast<frmParameters *>(d);
        fixture::child<QLineEdit>(*parameters, "txtdatum")->setText(date);
        fixture::child<QLineEdit>(*parameters, "txtTijd")->setText(time);
        fixture::typeKey(d, Qt::Key_F10);
    });
    // A refused row expects a message and then the same dialog again, still open, which ESC ends.
    if (!refused.isEmpty()) {
        script.expect("frmMessage", [&](QDialog *d) {
            said = d->findChild<QLabel *>("lblMessage")->text();
            emit fixture::button(*static_cast<frmMessage *>(d), "cmdOK")->Click();
        });
        // Back in the dialog, still open, on the wrong field: leave it.
        script.expect("frmParameters", [&](QDialog *d) {
            stayedOpen = d->isVisible();
            focusAfter = d->focusWidget();
            fixture::typeKey(d, Qt::Key_Escape);
        });
    }
    dialog.exec();
    QVERIFY2(script.done(), qPrintable(script.seen().join(',')));
    if (refused.isEmpty()) {
        QCOMPARE(dialogState.DialogCancelled, false);
        const ReleaseReadResult written = ReadRelease(demo.folder(), "training.LOS");
        // Values are stored trimmed, which is why the blanks row passes.
        QCOMPARE(written.release.Datum, date.trimmed());
        QCOMPARE(written.release.LosTijd, time.trimmed());
        return;
    }
    QVERIFY(stayedOpen);
    // The message contains the refused word. The date in quotes appears in it exactly when the
    // date was refused, and not for a refused time.
    QVERIFY2(said.contains(refused) &&
                 said.contains("\"" + date.trimmed() + "\"") == (refused == "date"),
             qPrintable(said));
    // After the message, the focus must return to the field that was refused.
    QCOMPARE(focusAfter,
             refused == "date"
                 ? static_cast<QWidget *>(fixture::child<QLineEdit>(dialog, "txtdatum"))
                 : static_cast<QWidget *>(fixture::child<QLineEdit>(dialog, "txtTijd")));
    // Nothing was stored.
    QCOMPARE(demo.bytes("training.LOS"), before);
    QCOMPARE(state->CurrentRelease(), release);
}

void tst_Dialogs::basketingDialogOptions()
{
    fixture::DemoRoot demo;
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    auto state = demo.startState();
    DialogState dialogState;
    QVERIFY(state);
    frmInkorven dialog(*state, dialogState);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Basketting"));
    // Option 0 is checked when the dialog opens.
    QVERIFY(
        fixture::child<QRadioButton>(dialog, QStringLiteral("optInkorven_%1").arg(0))->isChecked());
    QCOMPARE(fixture::child<QRadioButton>(dialog, QStringLiteral("optInkorven_%1").arg(0))->text(),
             QStringLiteral("All pigeons"));
    QCOMPARE(fixture::child<QRadioButton>(dialog, QStringLiteral("optInkorven_%1").arg(1))->text(),
             QStringLiteral("Basketted Pigeons"));
    QCOMPARE(fixture::child<QRadioButton>(dialog, QStringLiteral("optInkorven_%1").arg(2))->text(),
             QStringLiteral("Pigeons with status"));
    QCOMPARE(fixture::button(dialog, "cmdInkorven")->Caption(), QStringLiteral("Basket [F10]"));
    QCOMPARE(fixture::button(dialog, "cmdEraseRace")->Caption(), QStringLiteral("Erase race"));
    QCOMPARE(fixture::button(dialog, "cmdcancel")->Caption(), QStringLiteral("Exit [ESC]"));
    // loadError is empty when the dialog loaded its lists without a problem.
    QVERIFY(dialog.loadError().isEmpty());

    // The status list holds the statuses above 0, ordered by name, the
    // first one chosen.
    QSqlQuery query(state->database());
    // Only statuses with IDStatus above 0 are listed, in name order, and the first one is current.
    QVERIFY(query.exec("SELECT Status, IDStatus FROM Status WHERE IDStatus > 0 ORDER BY Status"));
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    QStringList listed;
    for (int i = 0; i < fixture::child<QComboBox>(dialog, "lstStatus")->count(); ++i)
        listed << fixture::child<QComboBox>(dialog, "lstStatus")->itemText(i);
    QCOMPARE(listed, names);
    QCOMPARE(fixture::child<QComboBox>(dialog, "lstStatus")->currentIndex(), 0);

    // lstStatus is enabled only while option 2 is checked. Checking it enables the list with a
    // white base, and checking option 1 disables it again.
    QVERIFY(!fixture::child<QComboBox>(dialog, "lstStatus")->isEnabled());
    fixture::child<QRadioButton>(dialog, QStringLiteral("optInkorven_%1").arg(2))->setChecked(true);
    QVERIFY(fixture::child<QComboBox>(dialog, "lstStatus")->isEnabled());
    QCOMPARE(fixture::child<QComboBox>(dialog, "lstStatus")->palette().color(QPalette::Base),
             QColor(Qt::white));
    fixture::child<QRadioButton>(dialog, QStringLiteral("optInkorven_%1").arg(1))->setChecked(true);
    QVERIFY(!fixture::child<QComboBox>(dialog, "lstStatus")->isEnabled());
}

void tst_Dialogs::leftWithoutAnswerCountsAsCancelled()
{
    fixture::DemoRoot demo;
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    auto state = demo.startState();
    DialogState dialogState;
    QVERIFY(state);
    const ReleaseInfo before = state->CurrentRelease();
    // A dialog whose loop ends without any of its buttons (as when the
    // program ends under it) must not pass for an answer left by an earlier one.
    const auto leave = [](QDialog *d) { d->done(QDialog::Accepted); };
    {
        // Each block first presets DialogCancelled to false, as an earlier answer might have left
        // it. done(Accepted) then ends the loop without any button, and the dialog must still
        // report a cancel.
        dialogState.DialogCancelled = false;
        ModalScript script;
        script.expect("frmKiesLossing", leave);
        frmKiesLossing(*state, dialogState).exec();
        QVERIFY(script.done());
        QCOMPARE(dialogState.DialogCancelled, true);
    }
    {
        dialogState.DialogCancelled = false;
        ModalScript script;
        script.expect("frmInkorven", leave);
        frmInkorven(*state, dialogState).exec();
        QVERIFY(script.done());
        QCOMPARE(dialogState.DialogCancelled, true);
    }
    {
        dialogState.DialogCancelled = false;
        ModalScript script;
        script.expect("frmParameters", leave);
        frmParameters(*state, dialogState).exec();
        QVERIFY(script.done());
        QCOMPARE(dialogState.DialogCancelled, true);
    }
    {
        dialogState.DialogCancelled = false;
        ModalScript script;
        script.expect("frmOnline", leave);
        // frmOnline needs a publisher built on the same state before it can be made.
        OnlinePublisher online(*state);
        frmOnline(dialogState, online).exec();
        QVERIFY(script.done());
        QCOMPARE(dialogState.DialogCancelled, true);
    }
    // None of the four dialogs left this way may have changed the current release.
    QCOMPARE(state->CurrentRelease(), before);
}

void tst_Dialogs::portSettingsSaveOnlyWhatOpens_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("line");
    // A nonempty value is a part of the text that both the live check label and the message must
    // contain.
    QTest::addColumn<QString>("fault"); // part of the message; empty: saved

    QTest::newRow("device path") << "/dev/ttyUSB0"
                                 << "9600,N,8,1"
                                 << "";
    // A bare port number is accepted as well as a device path.
    QTest::newRow("port number, other settings") << "3"
                                                 << "19200,E,7,2"
                                                 << "";
    // Port and settings are stored trimmed.
    QTest::newRow("blanks around") << " /dev/ttyUSB1 "
                                   << " 115200,N,8,1 "
                                   << "";
    QTest::newRow("no port") << ""
                             << "9600,N,8,1"
                             << "No serial port";
    // 0 is refused as a port number, while 3 above is accepted.
    QTest::newRow("port number 0") << "0"
                                   << "9600,N,8,1"
                                   << "port number";
    QTest::newRow("not a port") << "antenna"
                                << "9600,N,8,1"
                                << "a number or a device path";
    QTest::newRow("bad parity") << "/dev/ttyUSB0"
                                << "9600,X,8,1"
                                << "parity";
    QTest::newRow("9 data bits") << "/dev/ttyUSB0"
                                 << "9600,N,9,1"
                                 << "data bits";
    QTest::newRow("3 stop bits") << "/dev/ttyUSB0"
                                 << "9600,N,8,3"
                                 << "stop bits";
    QTest::newRow("no speed") << "/dev/ttyUSB0"
                              << "fast"
                              << "speed";
}

void tst_Dialogs::portSettingsSaveOnlyWhatOpens()
{
    QFETCH(QString, port);
    QFETCH(QString, line);
    QFETCH(QString, fault);
    // These settings are what the dialog must show on opening, and what it must keep after any
    // refusal.
    writeSetting("Monitor", "Poort", "2");
    writeSetting("Monitor", "Settings", "4800,N,8,1");
    DialogState state;

    QStringList shown;
    QString checked;
    QString said;
    ModalScript script;
    script.expect("frmPortSettings", [&](QDialog *d) {
        auto *dialog = static_cast<frmPortSettings *>(d);
        shown << fixture::child<QLineEdit>(*dialog, "txtPoort")->text()
              << fixture::child<QComboBox>(*dialog, "cboSettings")->currentText();
        QCOMPARE(fixture::button(*dialog, "cmdSave")->Caption(), QStringLiteral("Save [F10]"));
        QCOMPARE(fixture::button(*dialog, "cmdcancel")->Caption(), QStringLiteral("Cancel [ESC]"));
        fixture::child<QLineEdit>(*dialog, "txtPoort")->setText(port);
        // setEditText types a settings line directly into the editable combo box.
        fixture::child<QComboBox>(*dialog, "cboSettings")->setEditText(line);
        checked = fixture::label(*dialog, "lblCheck")->text(); // said while typing
        fixture::typeKey(d, Qt::Key_F10);
    });
    // A refused row expects a message, then the port dialog again, which ESC ends.
    if (!fault.isEmpty()) {
        script
            .expect("frmMessage",
                    [&](QDialog *d) {
                        said = d->findChild<QLabel *>("lblMessage")->text();
                        emit fixture::button(*static_cast<frmMessage *>(d), "cmdOK")->Click();
                    })
            .expect("frmPortSettings", [](QDialog *d) { fixture::typeKey(d, Qt::Key_Escape); });
    }
    frmPortSettings dialog(state);
    dialog.exec();
    QVERIFY2(script.done(), qPrintable(script.seen().join(',')));
    QCOMPARE(shown, (QStringList{"2", "4800,N,8,1"}));
    // saved() is true only for rows without a fault. Every refused row ends cancelled by its ESC.
    QCOMPARE(dialog.saved(), fault.isEmpty());
    QCOMPARE(state.DialogCancelled, !fault.isEmpty());
    if (fault.isEmpty()) {
        // For accepted input, lblCheck stays empty while typing.
        QCOMPARE(checked, QString());
        QCOMPARE(readSetting("Monitor", "Poort", {}), port.trimmed());
        QCOMPARE(readSetting("Monitor", "Settings", {}), line.trimmed());
        return;
    }
    QVERIFY2(checked.contains(fault), qPrintable(checked));
    QVERIFY2(said.contains(fault), qPrintable(said));
    // Nothing stored.
    QCOMPARE(readSetting("Monitor", "Poort", {}), QStringLiteral("2"));
    QCOMPARE(readSetting("Monitor", "Settings", {}), QStringLiteral("4800,N,8,1"));
}

void tst_Dialogs::portSettingsTryThePortAtOnce()
{
    // The pseudo terminal gives a port that can really be opened, without any device attached.
    PseudoTerminal pty;
    QVERIFY(pty.isValid());
    DialogState state;
    frmPortSettings dialog(state);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A virtual port is never listed; typed by its path, it works.
    for (int row = 0; row < fixture::child<QTableWidget>(dialog, "grdPorts")->rowCount(); ++row)
        QVERIFY(fixture::child<QTableWidget>(dialog, "grdPorts")->item(row, 3)->text() !=
                pty.slavePath());
    // The port is entered by its path, since the list never shows it.
    fixture::child<QLineEdit>(dialog, "txtPoort")->setText(pty.slavePath());
    fixture::child<QComboBox>(dialog, "cboSettings")->setEditText("9600,N,8,1");
    // cmdTry opens the port with these settings and reports the result in lblTry.
    emit fixture::button(dialog, "cmdTry")->Click();
    QVERIFY2(fixture::label(dialog, "lblTry")->text().contains("can be used"),
             qPrintable(fixture::label(dialog, "lblTry")->text()));
    // Tried and closed again: monitoring can open it.
    QSerialPort port(pty.slavePath());
    // Opening the port here succeeds only if the try closed it again afterwards.
    QVERIFY(port.open(QIODevice::ReadOnly));
    port.close();

    fixture::child<QLineEdit>(dialog, "txtPoort")->setText("/dev/zpv-no-such-port");
    QVERIFY(fixture::label(dialog, "lblTry")->text().isEmpty()); // said of other settings
    // F5 tries the port just as cmdTry does. The report must name the path and must not say the
    // port can be used.
    fixture::typeKey(&dialog, Qt::Key_F5);
    QVERIFY2(fixture::label(dialog, "lblTry")->text().contains("/dev/zpv-no-such-port"),
             qPrintable(fixture::label(dialog, "lblTry")->text()));
    QVERIFY(!fixture::label(dialog, "lblTry")->text().contains("can be used"));

    // The port monitoring holds open cannot be opened twice: it is said so.
    dialog.setPortInUse(pty.slavePath());
    // After setPortInUse names a path, trying that same path reports that monitoring reads it now,
    // and lblNote names the path too.
    fixture::child<QLineEdit>(dialog, "txtPoort")->setText(pty.slavePath());
    emit fixture::button(dialog, "cmdTry")->Click();
    QVERIFY2(fixture::label(dialog, "lblTry")->text().contains("monitoring reads now"),
             qPrintable(fixture::label(dialog, "lblTry")->text()));
    QVERIFY(fixture::label(dialog, "lblNote")->text().contains(pty.slavePath()));
    // Trying stores nothing.
    QVERIFY(!dialog.saved());
    // reject closes the shown dialog. Trying must not have saved anything, as the check just
    // before shows.
    dialog.reject();
}

// QTEST_MAIN builds the application and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_Dialogs)
#include "tst_dialogs.moc"
