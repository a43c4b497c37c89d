/*
 * A modal yes/no dialog drawn in the given colour numbers, with a question icon or a warning icon.
 * The Yes and No buttons, the Y and N keys and Escape all go through answer(). answer() records
 * m_cancelled and then accepts or rejects. The focus starts on No when defaultNo is not zero, and
 * the dialog beeps on its first showing.
 */
#include "frmjanee.h"

#include "colornumber.h"
#include "commandbutton.h"

#include <cmdmm.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace zpv {

frmJaNee::frmJaNee(const QString &message, int defaultNo, quint32 backColor, quint32 textColor,
                   bool question, QWidget *parent)
    : QDialog(parent), m_defaultNo(defaultNo)
{
    setObjectName(QStringLiteral("frmJaNee"));
    setWindowTitle(QStringLiteral("Monitor"));
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // Colour numbers are 0x00BBGGRR, so the default background 0xFF0000 of AskYesNo comes out
    // blue.
    pal.setColor(QPalette::Window, colorFromNumber(backColor));
    pal.setColor(QPalette::WindowText, colorFromNumber(textColor));
    setPalette(pal);

    auto *imgQuestion = new QLabel(this);
    imgQuestion->setObjectName(QStringLiteral("imgQuestion"));
    imgQuestion->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    auto *imgExclamation = new QLabel(this);
    imgExclamation->setObjectName(QStringLiteral("imgExclamation"));
    imgExclamation->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    // Both icons sit in the layout, but only one is visible. A hidden label takes no space.
    imgQuestion->setVisible(question);
    imgExclamation->setVisible(!question);

    m_lblMessage = new QLabel(message, this);
    m_lblMessage->setObjectName(QStringLiteral("lblMessage"));
    m_lblMessage->setWordWrap(true);
    m_lblMessage->setMinimumWidth(300);
    QFont messageFont = m_lblMessage->font();
    messageFont.setPointSize(11);
    messageFont.setBold(true);
    m_lblMessage->setFont(messageFont);

    m_cmdJa = makeCommandButton(this, QStringLiteral("cmdJa"), QStringLiteral("&Yes"), 110, 32);
    m_cmdNee = makeCommandButton(this, QStringLiteral("cmdNee"), QStringLiteral("&No"), 110, 32);
    connect(m_cmdJa, &cmdMM::Click, this, [this] { answer(true); });
    connect(m_cmdNee, &cmdMM::Click, this, [this] { answer(false); });
    m_cmdJa->installEventFilter(this);
    m_cmdNee->installEventFilter(this);

    auto *top = new QHBoxLayout;
    top->addWidget(imgQuestion, 0, Qt::AlignTop);
    top->addWidget(imgExclamation, 0, Qt::AlignTop);
    top->addWidget(m_lblMessage, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdJa);
    buttons->addWidget(m_cmdNee);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(top, 1);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // The fixed size follows the layout but is at least 420x150. A long message makes the dialog
    // larger, and a short one cannot shrink it below that size.
    setFixedSize(sizeHint().expandedTo(QSize(420, 150)));
}

void frmJaNee::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The beep sounds only on the first showing. The focus is set again each time the dialog is
    // shown.
    if (!m_shown) {
        m_shown = true;
        QApplication::beep();
    }
    (m_defaultNo != 0 ? m_cmdNee : m_cmdJa)->setFocus(Qt::OtherFocusReason);
}

bool frmJaNee::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void frmJaNee::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

bool frmJaNee::handleKey(QKeyEvent *event)
{
    // Upper-casing the typed text accepts y and n as well as Y and N. The filters on the buttons
    // catch these letters while a button has focus.
    const QString typed = event->text().toUpper();
    if (typed == QLatin1String("Y")) {
        answer(true);
        return true;
    }
    if (typed == QLatin1String("N")) {
        answer(false);
        return true;
    }
    // Escape types no letter, so it is matched by key code. It answers No, the same as the No
    // button.
    if (event->key() == Qt::Key_Escape) {
        answer(false);
        return true;
    }
    return false;
}

void frmJaNee::answer(bool yes)
{
    // m_cancelled is set before accept or reject, so cancelled() is correct once exec returns.
    m_cancelled = !yes;
    if (yes)
        accept();
    else
        reject();
}

} // namespace zpv
