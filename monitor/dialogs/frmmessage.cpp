/*
 * Shows an operator message in a modal dialog and logs it, optionally with the detail of a failure
 * and an extra action button. showMessage() and showMessageOffering() log the text, store it in
 * DialogState::MessageText, which the constructor reads into the label, and run the dialog. The
 * latter also reports whether the action button closed it. A failure detail, when present, is
 * reachable through a further button that opens a second dialog on it.
 */
#include "frmmessage.h"

#include "commandbutton.h"
#include "dialogstate.h"
#include "frmextended.h"
#include "windowslog.h"

#include <cmdmm.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace zpv {

namespace {

// A message with a failure behind it is a warning of the log, with that
// failure; any other is information.
void logMessage(const QString &text, const QString &pendingError)
{
    // An empty detail means plain information; simplified() folds line breaks so each message
    // stays on one log line.
    if (pendingError.isEmpty())
        qCInfo(zpvWindows).noquote() << "Told:" << text.simplified();
    else
        qCWarning(zpvWindows).noquote()
            << "Told:" << text.simplified() << "- failure:" << pendingError.simplified();
}

} // namespace

frmMessage::frmMessage(DialogState &state, const QString &pendingError, QWidget *parent)
    : QDialog(parent), m_state(state), m_pendingError(pendingError)
{
    setObjectName(QStringLiteral("frmMessage"));
    setWindowTitle(QStringLiteral("Monitor"));
    setModal(true);

    auto *image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));

    m_lblMessage = new QLabel(state.MessageText, this);
    m_lblMessage->setObjectName(QStringLiteral("lblMessage"));
    m_lblMessage->setWordWrap(true);
    m_lblMessage->setMinimumWidth(340);
    m_lblMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_cmdOK = makeCommandButton(this, QStringLiteral("cmdOK"), QStringLiteral("OK"), 110, 32);
    m_cmdExtended = makeCommandButton(this, QStringLiteral("cmdExtended"),
                                      QStringLiteral("Extended Information"), 170, 32);
    // Extended Information appears only when there is a failure detail to show.
    m_cmdExtended->setVisible(!m_pendingError.isEmpty());
    m_cmdAction = makeCommandButton(this, QStringLiteral("cmdAction"), QString(), 150, 32);
    m_cmdAction->setVisible(false);
    connect(m_cmdOK, &cmdMM::Click, this, &QDialog::accept);
    connect(m_cmdExtended, &cmdMM::Click, this, &frmMessage::showExtended);
    connect(m_cmdAction, &cmdMM::Click, this, [this] {
        m_actionChosen = true;
        accept();
    });

    auto *top = new QHBoxLayout;
    top->addWidget(image1, 0, Qt::AlignTop);
    top->addWidget(m_lblMessage, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdExtended);
    buttons->addStretch(1);
    buttons->addWidget(m_cmdAction);
    buttons->addWidget(m_cmdOK);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(top, 1);
    layout->addSpacing(12);
    layout->addLayout(buttons);
}

void frmMessage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_shown limits the beep and the focus move to the first showing, not every later re-show.
    if (!m_shown) {
        m_shown = true;
        QApplication::beep();
        m_cmdOK->setFocus(Qt::OtherFocusReason);
    }
}

void frmMessage::setAction(const QString &caption)
{
    m_cmdAction->setCaption(caption);
    // The button grows with its caption: 40 pixels over the text width, never under 150, so a
    // caption measuring 200 gives 240.
    m_cmdAction->setMinimumWidth(
        std::max(150, QFontMetrics(m_cmdAction->font()).horizontalAdvance(caption) + 40));
    m_cmdAction->setVisible(!caption.isEmpty());
}

void frmMessage::showExtended()
{
    // MessageText is overwritten with the detail before the extended dialog reads it, so
    // afterwards the state no longer holds the message itself.
    m_state.MessageText = m_pendingError;
    frmExtended extended(m_state.MessageText, this);
    extended.exec();
    m_cmdOK->setFocus(Qt::OtherFocusReason);
}

void showMessage(QWidget *parent, DialogState &state, const QString &text,
                 const QString &pendingError)
{
    logMessage(text, pendingError);
    // Set before the dialog is built, because the constructor takes the label text from
    // MessageText.
    state.MessageText = text;
    frmMessage dialog(state, pendingError, parent);
    dialog.exec();
}

} // namespace zpv

namespace zpv {

bool showMessageOffering(QWidget *parent, DialogState &state, const QString &text,
                         const QString &pendingError, const QString &actionCaption)
{
    logMessage(text, pendingError);
    state.MessageText = text;
    frmMessage dialog(state, pendingError, parent);
    dialog.setAction(actionCaption);
    dialog.exec();
    return dialog.actionChosen();
}

} // namespace zpv
