/*
 * Switches online publishing on or off through an OnlinePublisher and records the outcome in
 * DialogState. Switching off is immediate. Switching on may wait: while the publisher reports
 * Connecting, both buttons are disabled and a wait cursor is shown until switchedOn reaches
 * connectAnswered(). That method sets OnlineMode, shows failures and settings warnings, and closes
 * the dialog. m_connecting ties these steps together: it blocks repeated presses, makes reject()
 * and the destructor abandon the pending login and restore the cursor, and makes an answer that
 * arrives without a wait be ignored.
 */
#include "frmonline.h"

#include "commandbutton.h"
#include "dialogstate.h"
#include "frmmessage.h"
#include "onlinepublisher.h"
#include "publishsettings.h"

#include <cmdmm.h>

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace zpv {

frmOnline::frmOnline(DialogState &state, OnlinePublisher &online, QWidget *parent)
    : QDialog(parent), m_state(state), m_online(online)
{
    setObjectName(QStringLiteral("frmOnline"));
    setWindowTitle(QStringLiteral("Internet update"));
    setModal(true);
    // Left without an answer (the program ending under it): nothing was chosen.
    m_state.DialogCancelled = true;

    m_lblOnline = new QLabel(this);
    m_lblOnline->setObjectName(QStringLiteral("lblOnline"));
    // Shows the mode as recorded in DialogState when the dialog opens.
    m_lblOnline->setText(state.OnlineMode ? QStringLiteral("Internet update is ON")
                                          : QStringLiteral("Internet update is OFF"));
    m_lblOnline->setAlignment(Qt::AlignCenter);
    QFont font = m_lblOnline->font();
    font.setBold(true);
    m_lblOnline->setFont(font);

    m_lblLastUpload = new QLabel(this);
    m_lblLastUpload->setObjectName(QStringLiteral("lblLastUpload"));
    m_lblLastUpload->setWordWrap(true);
    m_lblLastUpload->setTextFormat(Qt::PlainText);
    m_lblLastUpload->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lblLastUpload->setMaximumWidth(500);
    // Kept current while open, so a publishing status change during a wait shows at once.
    connect(&m_online, &OnlinePublisher::statusChanged, this, &frmOnline::showLastUpload);
    showLastUpload();

    m_cmdAan = makeCommandButton(this, QStringLiteral("cmdAan"), QStringLiteral("Monitor On [F1]"),
                                 160, 34);
    m_cmdUit = makeCommandButton(this, QStringLiteral("cmdUit"), QStringLiteral("Monitor Out [F5]"),
                                 160, 34);
    m_cmdcancel = makeCommandButton(this, QStringLiteral("cmdcancel"),
                                    QStringLiteral("Cancel [ESC]"), 160, 34);
    connect(m_cmdAan, &cmdMM::Click, this, &frmOnline::monitorOn);
    connect(m_cmdUit, &cmdMM::Click, this, &frmOnline::monitorOut);
    connect(m_cmdcancel, &cmdMM::Click, this, &frmOnline::reject);
    for (cmdMM *button : {m_cmdAan, m_cmdUit, m_cmdcancel})
        button->installEventFilter(this);
    // The login answer arrives here asynchronously; connectAnswered() ignores it unless a wait is
    // under way.
    connect(&m_online, &OnlinePublisher::switchedOn, this, &frmOnline::connectAnswered);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdAan);
    buttons->addWidget(m_cmdUit);
    buttons->addWidget(m_cmdcancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_lblOnline);
    layout->addWidget(m_lblLastUpload);
    layout->addSpacing(10);
    layout->addLayout(buttons);
}

frmOnline::~frmOnline()
{
    // Closed under a login still under way (the program ending): its
    // answer no longer matters here.
    if (m_connecting) {
        m_online.abandonSwitchOn();
        // Balances the setOverrideCursor() from setConnecting(true), so the wait cursor does not
        // outlive the dialog.
        QApplication::restoreOverrideCursor();
    }
}

void frmOnline::monitorOn()
{
    if (m_connecting)
        return;
    // The answer comes back through connectAnswered(); the dialog stays
    // open meanwhile, so ESC can still give up waiting.
    m_settingsWarnings = m_online.switchOn();
    // Only the Connecting mode puts the dialog into waiting; otherwise it stays open as it was.
    if (m_online.mode() == OnlinePublisher::Mode::Connecting) {
        setConnecting(true);
        m_lblOnline->setText(QStringLiteral("Connecting ..."));
    }
}

void frmOnline::showLastUpload()
{
    const QString detail = m_online.statusDetail();
    m_lblLastUpload->setText(detail);
    m_lblLastUpload->setVisible(!detail.isEmpty());
}

void frmOnline::setConnecting(bool connecting)
{
    // The early return keeps override cursors balanced, with one restore per set.
    if (connecting == m_connecting)
        return;
    m_connecting = connecting;
    m_cmdAan->setEnabled(!connecting);
    m_cmdUit->setEnabled(!connecting);
    if (connecting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmOnline::connectAnswered(bool ok, int code, const QString &message)
{
    // An answer arriving after the wait was abandoned, or without a wait, changes nothing.
    if (!m_connecting)
        return;
    setConnecting(false);
    // DialogCancelled is cleared even on failure: the operator did answer, and OnlineMode carries
    // the result.
    m_state.OnlineMode = ok;
    m_state.DialogCancelled = false;
    QStringList said;
    if (!ok) {
        const QString file = publish::settingsFilePath();
        // Without a settings file path, the message names the program's settings instead of a
        // file.
        const QString where = file.isEmpty() ? QStringLiteral("the settings of \"ZPV\"")
                                             : QDir::toNativeSeparators(file);
        said << QStringLiteral("No connection err. :") + QString::number(code) << message
             << QStringLiteral("Online mode stays off. The server, folder, user and password "
                               "are read from the section \"Online\" of %1.")
                    .arg(where);
    }
    said += m_settingsWarnings;
    if (!said.isEmpty())
        showMessage(this, m_state, said.join(QStringLiteral("\n\n")), ok ? QString() : message);
    accept();
}

void frmOnline::monitorOut()
{
    if (m_connecting)
        return;
    // Switching off needs no answer, so the dialog closes at once.
    m_online.switchOff();
    m_state.OnlineMode = false;
    m_state.DialogCancelled = false;
    accept();
}

void frmOnline::reject()
{
    if (m_connecting) {
        // Abandoned before the flag is cleared, so any answer arriving later finds m_connecting
        // false and is dropped.
        m_online.abandonSwitchOn();
        setConnecting(false);
    }
    m_state.DialogCancelled = true;
    QDialog::reject();
}

bool frmOnline::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void frmOnline::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

bool frmOnline::handleKey(QKeyEvent *event)
{
    // Shift, Ctrl or Alt turns F1 and F5 into ordinary keys, returned unhandled; Escape cancels
    // with any modifiers.
    const bool plain =
        (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F1:
        if (plain)
            monitorOn();
        return plain;
    case Qt::Key_F5:
        if (plain)
            monitorOut();
        return plain;
    default:
        return false;
    }
}

} // namespace zpv
