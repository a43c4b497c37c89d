#pragma once

#include <QString>

class cmdMM;
class QWidget;

namespace zpv {

// Every command button of the monitor is a 3D push button in "Tahoma".
cmdMM *makeCommandButton(QWidget *parent, const QString &objectName, const QString &caption,
                         int width = 120, int height = 32);

// Presses `button` as a click does (for key shortcuts); nothing when it is
// disabled or hidden.
bool pressIfEnabled(cmdMM *button);

} // namespace zpv
