#include "frmonline.h"

#include "commandbutton.h"
#include "racestate.h"

#include <cmdmm.h>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace zpv {

frmOnline::frmOnline(DialogState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmOnline"));
    setWindowTitle(QStringLiteral("Internet update"));
    setModal(true);
    // Left without an answer (the program ending under it): nothing was chosen.
    m_state.DialogCancelled = true;

    auto *lblOnline = new QLabel(this);
    lblOnline->setObjectName(QStringLiteral("lblOnline"));
    lblOnline->setText(state.OnlineMode ? QStringLiteral("Internet update is ON")
                                        : QStringLiteral("Internet update is OFF"));
    lblOnline->setAlignment(Qt::AlignCenter);
    QFont font = lblOnline->font();
    font.setBold(true);
    lblOnline->setFont(font);

    m_cmdAan = makeCommandButton(this, QStringLiteral("cmdAan"), QStringLiteral("Monitor On [F1]"),
                                 160, 34);
    m_cmdUit = makeCommandButton(this, QStringLiteral("cmdUit"), QStringLiteral("Monitor Out [F5]"),
                                 160, 34);
    m_cmdcancel = makeCommandButton(this, QStringLiteral("cmdcancel"),
                                    QStringLiteral("Cancel [ESC]"), 160, 34);
    connect(m_cmdAan, &cmdMM::Click, this, [this] { switchOnline(true); });
    connect(m_cmdUit, &cmdMM::Click, this, [this] { switchOnline(false); });
    connect(m_cmdcancel, &cmdMM::Click, this, &frmOnline::reject);
    for (cmdMM *button : {m_cmdAan, m_cmdUit, m_cmdcancel})
        button->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdAan);
    buttons->addWidget(m_cmdUit);
    buttons->addWidget(m_cmdcancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(lblOnline);
    layout->addSpacing(10);
    layout->addLayout(buttons);
}

void frmOnline::switchOnline(bool on)
{
    m_state.OnlineMode = on;
    m_state.DialogCancelled = false;
    accept();
}

void frmOnline::reject()
{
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
    const bool plain =
        (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F1:
        if (plain)
            switchOnline(true);
        return plain;
    case Qt::Key_F5:
        if (plain)
            switchOnline(false);
        return plain;
    default:
        return false;
    }
}

} // namespace zpv
