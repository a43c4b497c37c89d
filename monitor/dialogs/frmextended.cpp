/*
 * A modal dialog that shows a bold "press any key" line above a wrapped description. Any key press
 * closes it with accept.
 */
#include "frmextended.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace zpv {

frmExtended::frmExtended(const QString &description, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExtended"));
    setWindowTitle(QStringLiteral("Extended Information"));
    setModal(true);
    setFocusPolicy(Qt::StrongFocus);

    auto *lblExtended = new QLabel(QStringLiteral("Press any key to continue ..."), this);
    lblExtended->setObjectName(QStringLiteral("lblExtended"));
    QFont heading = lblExtended->font();
    heading.setBold(true);
    lblExtended->setFont(heading);
    auto *lblComment = new QLabel(description, this);
    lblComment->setObjectName(QStringLiteral("lblComment"));
    lblComment->setWordWrap(true);
    // The minimum width gives a long description room to wrap into lines rather than into a narrow
    // column.
    lblComment->setMinimumWidth(380);
    lblComment->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(lblExtended);
    layout->addSpacing(8);
    // Stretch 1 gives all extra height to the description, so the heading stays at the top.
    layout->addWidget(lblComment, 1);
    setMinimumHeight(140);
}

void frmExtended::keyPressEvent(QKeyEvent *event)
{
    // This override never passes the key to QDialog, so Escape closes the dialog through accept as
    // well, not through reject.
    event->accept();
    accept();
}

} // namespace zpv
