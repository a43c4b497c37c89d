/*
 * Asks which of three lists to print and reports the answer through the shared DialogState. A
 * print button stores its index in DialogChoice and clears DialogCancelled before accepting. Every
 * other way out leaves DialogCancelled true, because the constructor sets it before anything else.
 * Escape is swallowed both in the dialog's own key handling and through the event filter on each
 * button, so only a click closes it.
 */
#include "frmkiesafdruk.h"

#include "commandbutton.h"
#include "dialogstate.h"

#include <cmdmm.h>

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace zpv {

FrmKiesAfdruk::FrmKiesAfdruk(DialogState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("FrmKiesAfdruk"));
    setWindowTitle(QStringLiteral("Printing"));
    setModal(true);
    // Left without a button (the program ending under it): nothing is printed.
    m_state.DialogCancelled = true;

    auto *lblTitle = new QLabel(QStringLiteral("Which list do you want to print?"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont font = lblTitle->font();
    font.setBold(true);
    lblTitle->setFont(font);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(6);
    layout->addWidget(lblTitle);
    layout->addSpacing(6);
    // The order of these captions fixes the DialogChoice each button reports: index 0 is the
    // clocked list and 2 the basketting list.
    static const char *const captions[3] = {"Clocked Pigeons", "Pigeons Not Returned",
                                            "Basketting-list"};
    for (int i = 0; i < 3; ++i) {
        m_cmdAfdruk[i] = makeCommandButton(this, QStringLiteral("cmdAfdruk_%1").arg(i),
                                           QString::fromLatin1(captions[i]), 220, 34);
        // i is captured by value, so each button passes its own index to choose().
        connect(m_cmdAfdruk[i], &cmdMM::Click, this, [this, i] { choose(i); });
        m_cmdAfdruk[i]->installEventFilter(this);
        layout->addWidget(m_cmdAfdruk[i]);
    }
    layout->addSpacing(8);
    m_cmdcancel =
        makeCommandButton(this, QStringLiteral("cmdcancel"), QStringLiteral("Exit [ESC]"), 220, 34);
    connect(m_cmdcancel, &cmdMM::Click, this, &FrmKiesAfdruk::reject);
    m_cmdcancel->installEventFilter(this);
    layout->addWidget(m_cmdcancel);
}

void FrmKiesAfdruk::choose(int index)
{
    // Cleared only here, so after exec() the caller sees a choice instead of the cancellation set
    // in the constructor.
    m_state.DialogCancelled = false;
    m_state.DialogChoice = index;
    accept();
}

void FrmKiesAfdruk::reject()
{
    m_state.DialogCancelled = true;
    QDialog::reject();
}

bool FrmKiesAfdruk::eventFilter(QObject *watched, QEvent *event)
{
    // Escape reaching a button is discarded as well.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        return true;
    return QDialog::eventFilter(watched, event);
}

void FrmKiesAfdruk::keyPressEvent(QKeyEvent *event)
{
    // Escape does not close the print choice; "Exit [ESC]" is a button.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace zpv
