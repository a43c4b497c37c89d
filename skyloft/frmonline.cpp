/*
 * Sends the online dialog's three cmdMM buttons and the keys F1, F5 and ESC through MonitorOn,
 * MonitorOut and Cancel. Each of these ends in finish(), which hides the window and schedules its
 * deletion. MonitorOn and MonitorOut change the shared PublishLink and emit switched, whereas
 * Cancel only sets OnlineCancelled in the shared OnlineState. Closing from the title bar or a
 * reject counts as Cancel, and m_finished stops a close that arrives after a command, before
 * deletion, from cancelling on top of it.
 */
#include "frmonline.h"

#include "diagnosticlog.h"
#include "onlinestate.h"
#include "publishlink.h"
#include "publishsettings.h"

#include <cmdmm.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QVBoxLayout>

namespace zpv::skyloft {

namespace {

// Every button gets the same bold Arial 9 centred caption, a focus rectangle and strong focus, so
// each can be reached with Tab.
cmdMM *onlineButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new cmdMM(parent);
    button->setObjectName(name);
    button->setCaption(caption);
    button->setFontName(QStringLiteral("Arial"));
    button->setFontSize(9);
    button->setFontBold(true);
    button->setFontAlignment(cmdMM::eTextAlignment::MiddenMidden);
    button->setFocusRect(true);
    button->setAppearance(cmdMM::eAppearance::Normaal);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setMinimumSize(140, 38);
    button->setEnabled(true);
    return button;
}

// Only Shift, Ctrl and Alt are checked: Shift+F5 is not a command, but F1 with Meta held still
// counts.
bool plainKey(const QKeyEvent *event)
{
    return (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
}

} // namespace

frmOnline::frmOnline(OnlineState &state, publish::PublishLink &link, QWidget *parent)
    : QDialog(parent), m_state(state), m_link(link)
{
    setObjectName(QStringLiteral("frmOnline"));
    setWindowTitle(QStringLiteral("Online"));
    setModal(false);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("SSPanel1"));
    m_panel->setFrameShape(QFrame::Panel);
    m_panel->setFrameShadow(QFrame::Raised);
    m_panel->setLineWidth(2);

    m_cmdAan = onlineButton(m_panel, QStringLiteral("cmdAan"), QStringLiteral("Monitor On [F1]"));
    m_cmdUit = onlineButton(m_panel, QStringLiteral("cmdUit"), QStringLiteral("Monitor Out [F5]"));
    m_cmdCancel =
        onlineButton(m_panel, QStringLiteral("cmdCancel"), QStringLiteral("Cancel [ESC]"));
    connect(m_cmdAan, &cmdMM::Click, this, &frmOnline::MonitorOn);
    connect(m_cmdUit, &cmdMM::Click, this, &frmOnline::MonitorOut);
    connect(m_cmdCancel, &cmdMM::Click, this, &frmOnline::Cancel);
    // A key pressed while a button has focus reaches that button first; the filter passes it
    // through handleKey too, so F1, F5 and ESC work wherever the focus is.
    for (cmdMM *button : {m_cmdAan, m_cmdUit, m_cmdCancel})
        button->installEventFilter(this);

    auto *buttons = new QHBoxLayout(m_panel);
    buttons->setContentsMargins(12, 12, 12, 12);
    buttons->addWidget(m_cmdAan);
    buttons->addWidget(m_cmdUit);
    buttons->addWidget(m_cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_panel);
}

void frmOnline::MonitorOn()
{
    const ValueResult<publish::PublishSettings> settings = publish::readPublishSettings();
    for (const QString &warning : settings.warnings)
        QMessageBox::warning(this, QStringLiteral("Connection I"), warning);
    // Only the link ever gets the password; should any message carry it,
    // the log masks it (a very short one would mask half of every line).
    if (settings.value.password.size() >= 4)
        DiagnosticLog::addSecret(settings.value.password);
    // The link is configured before Connect, and the wait cursor spans only the blocking Connect
    // call.
    m_link.configure(settings.value);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const qint16 code =
        m_link.Connect(settings.value.server, settings.value.user, settings.value.password);
    QApplication::restoreOverrideCursor();
    // A failed connect keeps OnlineCancelled as it was, yet publishing is still switched on below.
    if (code != 0) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Connection I"),
                        QStringLiteral("No connection err. :") + QString::number(code),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("connectionMessage"));
        box.setInformativeText(m_link.lastError() +
                               QStringLiteral("\n\nPublishing stays on and tries again."));
        box.exec();
    } else {
        m_state.OnlineCancelled = false;
    }
    // Publishing is switched on and the signal sent only after any message box is answered, so
    // FrmKLT updates its line after the user has seen the error.
    m_link.setAan(true);
    emit switched(true);
    finish();
}

void frmOnline::MonitorOut()
{
    // The link is disconnected before it is switched off, and OnlineCancelled is cleared as after
    // a successful Monitor On.
    m_link.Disconnect();
    m_link.setAan(false);
    m_state.OnlineCancelled = false;
    emit switched(false);
    finish();
}

// Leaves the link and publishing as they are and emits no switched signal.
void frmOnline::Cancel()
{
    m_state.OnlineCancelled = true;
    finish();
}

void frmOnline::finish()
{
    // Closed by one of its three commands; the window goes with it.
    m_finished = true;
    hide();
    // deleteLater is used because finish runs inside this window's own click or key handlers.
    deleteLater();
}

// The event is accepted before Cancel, so the window closes either way.
void frmOnline::closeEvent(QCloseEvent *event)
{
    // Closed from its title bar: as Cancel.
    event->accept();
    if (!m_finished)
        Cancel();
}

// QDialog's own reject becomes Cancel, which deletes the window instead of only hiding it.
void frmOnline::reject()
{
    Cancel();
}

// A key that handleKey acts on returns true, so the button holding focus does not act on it as
// well.
bool frmOnline::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void frmOnline::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

void frmOnline::keyReleaseEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QDialog::keyReleaseEvent(event);
}

// Auto-repeated releases are skipped, so holding F1 down runs MonitorOn once, on the final
// release.
bool frmOnline::handleKey(QKeyEvent *event)
{
    // ESC acts when pressed; F1 and F5 when released, with no Shift, Ctrl or Alt.
    if (event->type() == QEvent::KeyPress) {
        // Any other key press is passed on unhandled.
        if (event->key() != Qt::Key_Escape)
            return false;
        Cancel();
        return true;
    }
    if (event->type() != QEvent::KeyRelease || event->isAutoRepeat() || !plainKey(event))
        return false;
    if (event->key() == Qt::Key_F1) {
        MonitorOn();
        return true;
    }
    if (event->key() == Qt::Key_F5) {
        MonitorOut();
        return true;
    }
    return false;
}

} // namespace zpv::skyloft
