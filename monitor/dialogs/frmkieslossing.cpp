/*
 * Lets the operator pick a release file from the release folder and take it up as the current
 * release, or take up the training release, and reports the outcome through DialogState. The list
 * is filled once from the folder's *.LOS names. Each change of selection re-reads the chosen file
 * to fill the five preview labels, and Update stays enabled only while something is selected.
 * chooseRelease() and chooseTraining() hand the work to RaceState and show any failure or
 * warnings; only on success do they set DialogChoice and clear DialogCancelled. Keys reach
 * handleKey() both through the event filter on the list and buttons and through the dialog itself.
 */
#include "frmkieslossing.h"

#include "commandbutton.h"
#include "dialogstate.h"
#include "frmmessage.h"
#include "racestate.h"
#include "releasefiles.h"

#include <cmdmm.h>

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace zpv {

namespace {

// "0.00" with the system decimal separator.
QString twoDecimals(float value, int decimalSeparator)
{
    // Formats with a dot, then swaps the dot for the given separator: 3.14159 with ',' (code 44)
    // gives "3,14".
    QString text = QString::number(double(value), 'f', 2);
    text.replace(QLatin1Char('.'), QChar(decimalSeparator));
    return text;
}

} // namespace

frmKiesLossing::frmKiesLossing(RaceState &state, DialogState &dialog, QWidget *parent)
    : QDialog(parent), m_state(state), m_dialog(dialog)
{
    setObjectName(QStringLiteral("frmKiesLossing"));
    setWindowTitle(QStringLiteral("Select release"));
    setModal(true);
    // Left without an answer (the program ending under it): nothing was chosen.
    m_dialog.DialogCancelled = true;

    m_lstLossing = new QListWidget(this);
    m_lstLossing->setObjectName(QStringLiteral("lstLossing"));
    m_lstLossing->setMinimumSize(200, 220);
    m_lstLossing->installEventFilter(this);
    m_lstLossing->setSelectionMode(QAbstractItemView::SingleSelection);
    // The selection, not the current item, drives the preview, so Update follows whether a file is
    // actually selected.
    connect(m_lstLossing, &QListWidget::itemSelectionChanged, this, &frmKiesLossing::preview);
    connect(m_lstLossing, &QListWidget::itemDoubleClicked, this, &frmKiesLossing::chooseRelease);

    static const char *const captions[5] = {"Date :", "Racepoint :", "X :", "Y :", "Racetime :"};
    auto *info = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        auto *caption = new QLabel(QString::fromLatin1(captions[i]), this);
        caption->setObjectName(QStringLiteral("lblLossing_%1").arg(i));
        m_lblinfo[i] = new QLabel(this);
        m_lblinfo[i]->setObjectName(QStringLiteral("lblinfo_%1").arg(i));
        m_lblinfo[i]->setMinimumWidth(180);
        m_lblinfo[i]->setFrameShape(QFrame::Panel);
        m_lblinfo[i]->setFrameShadow(QFrame::Sunken);
        info->addWidget(caption, i, 0, Qt::AlignRight);
        info->addWidget(m_lblinfo[i], i, 1);
    }
    // Stretching the empty row under the five info rows keeps them packed at the top when the list
    // makes the dialog taller.
    info->setRowStretch(5, 1);

    m_cmdOk = makeCommandButton(this, QStringLiteral("cmdOk"), QStringLiteral("Update [F10]"));
    m_cmdTraining =
        makeCommandButton(this, QStringLiteral("cmdTraining"), QStringLiteral("Training [F5]"));
    m_cmdcancel =
        makeCommandButton(this, QStringLiteral("cmdcancel"), QStringLiteral("Exit [ESC]"));
    connect(m_cmdOk, &cmdMM::Click, this, &frmKiesLossing::chooseRelease);
    connect(m_cmdTraining, &cmdMM::Click, this, &frmKiesLossing::chooseTraining);
    connect(m_cmdcancel, &cmdMM::Click, this, &frmKiesLossing::reject);
    for (cmdMM *button : {m_cmdOk, m_cmdTraining, m_cmdcancel})
        button->installEventFilter(this);
    m_cmdOk->setEnabled(false); // until a release is selected
    // chooseTraining() and the F5 key both check isHidden(), so hiding the button here closes
    // every training route when NoTrainingChoice is set.
    m_cmdTraining->setVisible(!dialog.NoTrainingChoice);

    auto *top = new QHBoxLayout;
    top->addWidget(m_lstLossing, 1);
    top->addLayout(info, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdOk);
    buttons->addWidget(m_cmdTraining);
    buttons->addStretch(1);
    buttons->addWidget(m_cmdcancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addLayout(top, 1);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    fillList();
}

void frmKiesLossing::fillList()
{
    const QDir folder(m_state.releaseFolder());
    // Only plain files matching *.LOS are listed, sorted by name regardless of case; a missing or
    // empty folder leaves the list empty and Update disabled.
    const QStringList files =
        folder.entryList({QStringLiteral("*.LOS")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    m_lstLossing->addItems(files);
}

QListWidgetItem *frmKiesLossing::selectedFile() const
{
    const QList<QListWidgetItem *> selected = m_lstLossing->selectedItems();
    // Single selection means at most one item; nullptr stands for nothing selected.
    return selected.isEmpty() ? nullptr : selected.first();
}

void frmKiesLossing::preview()
{
    QListWidgetItem *item = selectedFile();
    if (!item) {
        m_cmdOk->setEnabled(false);
        return;
    }
    m_cmdOk->setEnabled(true);
    // The file is re-read on every selection change. When reading fails, the racepoint label shows
    // the error text instead of the place name.
    const ReleaseReadResult read = ReadRelease(m_state.releaseFolder(), item->text());
    const ReleaseInfo &release = read.release;
    const int separator = m_state.DecimalSeparator();
    m_lblinfo[0]->setText(release.Datum);
    m_lblinfo[1]->setText(read.status ? release.PlaceName : read.status.error);
    m_lblinfo[2]->setText(twoDecimals(release.X, separator));
    m_lblinfo[3]->setText(twoDecimals(release.Y, separator));
    m_lblinfo[4]->setText(release.LosTijd);
}

void frmKiesLossing::chooseRelease()
{
    QListWidgetItem *item = selectedFile();
    // Keeps a double click or Enter from taking a file while Update is disabled.
    if (!item || !m_cmdOk->isEnabled())
        return;
    // A failed take-up keeps the dialog open, with the error as extended information, so another
    // file can be tried; warnings are shown but do not stop the choice.
    const Result result = m_state.takeUpReleaseFile(item->text());
    if (!result) {
        showMessage(this, m_dialog,
                    QStringLiteral("The release %1 could not be taken up.").arg(item->text()),
                    result.error);
        return;
    }
    if (!result.warnings.isEmpty())
        showMessage(this, m_dialog, result.warnings.join(QLatin1Char('\n')));
    // 0 marks a release file taken up, as opposed to TrainingChosen from the training route.
    m_dialog.DialogChoice = 0;
    m_dialog.DialogCancelled = false;
    accept();
}

void frmKiesLossing::chooseTraining()
{
    // Guards the click and F5 paths alike when training is not offered.
    if (m_cmdTraining->isHidden())
        return;
    // A damaged training.LOS is kept aside and replaced: it never blocks
    // the training flight.
    const Result result = m_state.takeUpTraining();
    if (!result) {
        showMessage(this, m_dialog, QStringLiteral("The training release could not be taken up."),
                    result.error);
        return;
    }
    if (!result.warnings.isEmpty())
        showMessage(this, m_dialog, result.warnings.join(QLatin1Char('\n')));
    // TrainingChosen tells the caller the training release, not a listed file, became current.
    m_dialog.DialogChoice = TrainingChosen;
    m_dialog.DialogCancelled = false;
    accept();
}

void frmKiesLossing::reject()
{
    m_dialog.DialogCancelled = true;
    QDialog::reject();
}

bool frmKiesLossing::eventFilter(QObject *watched, QEvent *event)
{
    // handleKey() runs first for every watched widget, so Escape, F5 and F10 act even while the
    // list or a button has the focus.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    if (event->type() == QEvent::KeyPress && watched == m_lstLossing) {
        // Enter on a selected release takes it, as a double click does.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseRelease();
            return true;
        }
        // The list outlines its first file on getting the focus without
        // selecting it: the first arrow key selects that file, not the next.
        QListWidgetItem *outlined = m_lstLossing->currentItem();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && outlined && !selectedFile()) {
            outlined->setSelected(true);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmKiesLossing::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

bool frmKiesLossing::handleKey(QKeyEvent *event)
{
    // With Shift held, F5 and F10 return false and fall through to the normal handling instead of
    // acting.
    const bool noShift = !(event->modifiers() & Qt::ShiftModifier);
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F5:
        if (!noShift)
            return false;
        // F5 is consumed even when training is hidden, so it never reaches the focused widget.
        if (!m_cmdTraining->isHidden())
            chooseTraining();
        return true;
    case Qt::Key_F10:
        if (!noShift)
            return false;
        // F10 is likewise consumed while Update is disabled, doing nothing.
        if (m_cmdOk->isEnabled())
            chooseRelease();
        return true;
    default:
        return false;
    }
}

} // namespace zpv
