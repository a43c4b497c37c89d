#include "commandbutton.h"

#include <cmdmm.h>

#include <QFontMetrics>

#include <algorithm>

namespace zpv {

cmdMM *makeCommandButton(QWidget *parent, const QString &objectName, const QString &caption,
                         int width, int height)
{
    auto *button = new cmdMM(parent);
    button->setObjectName(objectName);
    button->setCaption(caption);
    button->setFontName(QStringLiteral("Tahoma"));
    button->setFontSize(9);
    button->setFontAlignment(cmdMM::eTextAlignment::MiddenMidden);
    button->setFocusRect(true);
    // Raised at all times, so a command reads as a button without hovering.
    button->setAppearance(cmdMM::eAppearance::Normaal);
    button->setFocusPolicy(Qt::StrongFocus);
    // The caption always fits, also in bold (a chosen filter), with room
    // for the bevel.
    QFont bold = button->font();
    bold.setBold(true);
    width = std::max(width, QFontMetrics(bold).horizontalAdvance(caption) + 24);
    button->setMinimumSize(width, height);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    button->setEnabled(true);
    return button;
}

bool pressIfEnabled(cmdMM *button)
{
    if (!button || !button->isEnabled() || button->isHidden())
        return false;
    emit button->Click();
    return true;
}

} // namespace zpv
