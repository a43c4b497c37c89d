/*
 * A modal dialog that picks which pigeons form the next basket, or erases the files of the last
 * race. Three radio buttons with ids 0-2 select the option, and a status list is filled from the
 * database. Each child forwards key presses to handleKey, so Escape and F10 work wherever the
 * focus is. basket() and eraseRace() ask for confirmation when a question comes back, then call
 * RaceState; on success they set DialogCancelled false and accept. DialogCancelled starts true and
 * reject sets it again, so any other way of closing reports cancelled.
 */
#include "frminkorven.h"

#include "askyesno.h"
#include "basketing.h"
#include "commandbutton.h"
#include "dialogstate.h"
#include "frmmessage.h"
#include "general.h"
#include "lossquestions.h"
#include "racestate.h"
#include "windowslog.h"

#include <cmdmm.h>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zpv {

// Holds references to state and dialog, so both must outlive this dialog.
frmInkorven::frmInkorven(RaceState &state, DialogState &dialog, QWidget *parent)
    : QDialog(parent), m_state(state), m_dialog(dialog)
{
    setObjectName(QStringLiteral("frmInkorven"));
    setWindowTitle(QStringLiteral("Basketting"));
    setModal(true);
    // Left without an answer (the program ending under it): nothing was chosen.
    m_dialog.DialogCancelled = true;

    auto *group = new QGroupBox(QStringLiteral("Pigeons to basket"), this);
    m_options = new QButtonGroup(this);
    static const char *const captions[3] = {"All pigeons", "Basketted Pigeons",
                                            "Pigeons with status"};
    auto *groupLayout = new QVBoxLayout(group);
    for (int i = 0; i < 3; ++i) {
        m_optInkorven[i] = new QRadioButton(QString::fromLatin1(captions[i]), group);
        m_optInkorven[i]->setObjectName(QStringLiteral("optInkorven_%1").arg(i));
        // basket() casts the id straight to BasketOption, and optionChosen treats id 2 as the
        // status option, so the caption order must follow those values.
        m_options->addButton(m_optInkorven[i], i);
        groupLayout->addWidget(m_optInkorven[i]);
        // The filters on the children let Escape and F10 reach handleKey while a radio button, the
        // list or a command button has focus.
        m_optInkorven[i]->installEventFilter(this);
    }
    m_lstStatus = new QComboBox(group);
    m_lstStatus->setObjectName(QStringLiteral("lstStatus"));
    m_lstStatus->setMinimumWidth(200);
    m_lstStatus->installEventFilter(this);
    groupLayout->addWidget(m_lstStatus);
    // The first button is checked before the toggle signal is connected, so the starting state
    // does not call optionChosen; the call at the end of the constructor sets the list up instead.
    m_optInkorven[0]->setChecked(true);
    // idToggled fires for the button switched off as well as the one switched on, and only the one
    // switched on triggers the update.
    connect(m_options, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            optionChosen();
    });

    m_cmdInkorven =
        makeCommandButton(this, QStringLiteral("cmdInkorven"), QStringLiteral("Basket [F10]"));
    m_cmdEraseRace =
        makeCommandButton(this, QStringLiteral("cmdEraseRace"), QStringLiteral("Erase race"));
    m_cmdcancel =
        makeCommandButton(this, QStringLiteral("cmdcancel"), QStringLiteral("Exit [ESC]"));
    connect(m_cmdInkorven, &cmdMM::Click, this, &frmInkorven::basket);
    connect(m_cmdEraseRace, &cmdMM::Click, this, &frmInkorven::eraseRace);
    connect(m_cmdcancel, &cmdMM::Click, this, &frmInkorven::reject);
    for (cmdMM *button : {m_cmdInkorven, m_cmdEraseRace, m_cmdcancel})
        button->installEventFilter(this);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_cmdInkorven);
    buttons->addWidget(m_cmdEraseRace);
    buttons->addStretch(1);
    buttons->addWidget(m_cmdcancel);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(group, 1);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // A failed read leaves the list empty and keeps the error. The error is shown only once the
    // dialog appears, because no window is visible yet.
    loadStatuses();
    optionChosen();
}

void frmInkorven::loadStatuses()
{
    const ValueResult<QList<BasketStatus>> statuses = basketStatuses(m_state.database());
    if (!statuses) {
        m_loadError = statuses.error;
        return;
    }
    for (const BasketStatus &status : statuses.value)
        m_lstStatus->addItem(status.Status, status.IDStatus);
    if (m_lstStatus->count() > 0)
        m_lstStatus->setCurrentIndex(0);
}

void frmInkorven::optionChosen()
{
    const bool byStatus = m_options->checkedId() == 2;
    m_lstStatus->setEnabled(byStatus);
    QPalette pal = m_lstStatus->palette();
    // A disabled list takes the button colour as its background, so it looks inactive. Choosing
    // the status option makes it white.
    const QColor background =
        byStatus ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button);
    pal.setColor(QPalette::Base, background);
    pal.setColor(QPalette::Button, background);
    m_lstStatus->setPalette(pal);
}

void frmInkorven::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_errorShown limits the message to the first showing, even if the dialog is shown again.
    if (!m_loadError.isEmpty() && !m_errorShown) {
        m_errorShown = true;
        // A zero-delay timer opens the message after the show has finished, so it appears above
        // the visible dialog.
        QTimer::singleShot(0, this, [this] {
            showMessage(this, m_dialog,
                        QStringLiteral("The statuses could not be read from the database."),
                        m_loadError);
        });
    }
}

void frmInkorven::basket()
{
    const int checked = m_options->checkedId();
    // checkedId gives -1 when no button is checked, and that maps to NoOption.
    const auto option = checked < 0 ? BasketOption::NoOption : BasketOption(checked);
    qint32 statusId = 0;
    if (option == BasketOption::PigeonsWithStatus) {
        // An empty list, after a failed read or when there are no statuses, stops here with a
        // hint.
        if (m_lstStatus->currentIndex() < 0) {
            showMessage(this, m_dialog, QStringLiteral("Choose a status first."));
            return;
        }
        statusId = m_lstStatus->currentData().toInt();
    }
    // A new basket replaces that of the last race: asked first while its
    // arrivals are still there. No changes nothing and stays here.
    if (const auto question = basketingQuestion(m_state.releaseFolder());
        question && !AskYesNo(this, m_dialog, *question))
        return;
    qCInfo(zpvWindows) << "Basketing: option" << int(option) << "status" << statusId;
    // The wait cursor covers only the basketing call. It is restored before any message, so no
    // message opens under a wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const BasketResult result = m_state.basket(option, statusId);
    QApplication::restoreOverrideCursor();
    if (!result) {
        showMessage(this, m_dialog, QStringLiteral("Basketing failed: nothing was changed."),
                    result.error);
        return;
    }
    qCInfo(zpvWindows) << "Basketing:" << result.basketed << "pigeons in the basket";
    m_basketRan = true;
    // Kept for the caller together with m_basketRan, and set only after a basketing run that
    // succeeded.
    m_arrivalsRemain = result.arrivalsRemain;
    QStringList notes = result.warnings;
    // The count of marked pigeons without a band joins the warnings. Two warnings plus this count
    // show as three paragraphs, split by blank lines.
    if (result.markedWithoutBand > 0)
        notes << QStringLiteral("%1 marked pigeon(s) have no band code and are not in the basket.")
                     .arg(result.markedWithoutBand);
    if (!notes.isEmpty())
        showMessage(this, m_dialog, notes.join(QStringLiteral("\n\n")));
    // Reached only on success. It is set before accept so the caller finds the dialog not
    // cancelled when exec returns.
    m_dialog.DialogCancelled = false;
    accept();
}

void frmInkorven::eraseRace()
{
    // With none of its files present there is nothing to erase.
    const auto question = eraseRaceQuestion(m_state.releaseFolder());
    // No question means none of the race files exist. The dialog counts that as done and closes
    // without asking.
    if (!question) {
        m_dialog.DialogCancelled = false;
        accept();
        return;
    }
    // Answering No keeps the dialog open with nothing erased.
    if (!AskYesNo(this, m_dialog, *question))
        return;
    qCInfo(zpvWindows) << "Erase race: erasing the files of the last race and of the training";
    const Result result = m_state.eraseRace();
    // On failure the dialog stays open and DialogCancelled is left as it was.
    if (!result) {
        showMessage(this, m_dialog,
                    QStringLiteral("The files of the race could not all be erased."), result.error);
        return;
    }
    m_dialog.DialogCancelled = false;
    accept();
}

void frmInkorven::reject()
{
    // Also reached through Escape and through the Exit button.
    m_dialog.DialogCancelled = true;
    QDialog::reject();
}

bool frmInkorven::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true ends the key press at the child, so the focused widget never also acts on it.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void frmInkorven::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

bool frmInkorven::handleKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F10:
        // Only Shift+F10 is passed on. F10 alone, or with any other modifier, starts basketing.
        if (event->modifiers() & Qt::ShiftModifier)
            return false;
        basket();
        return true;
    default:
        return false;
    }
}

} // namespace zpv
