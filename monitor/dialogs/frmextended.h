#pragma once

#include <QDialog>

namespace zpv {

// The description of the pending error under "Press any key to continue
// ..."; any key closes it.
class frmExtended : public QDialog
{
    Q_OBJECT
public:
    explicit frmExtended(const QString &description, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace zpv
