#pragma once

#include <QDialog>

#include <array>

class cmdMM;

namespace zpv {

struct DialogState;

// The print choice ("choose print"): "Clocked Pigeons" (DialogChoice 0), "Pigeons Not
// Returned" (1) and "Basketting-list" (2), or "Exit [ESC]"
// (DialogCancelled). Escape is swallowed: only a button leaves the dialog.
class FrmKiesAfdruk : public QDialog
{
    Q_OBJECT
public:
    explicit FrmKiesAfdruk(DialogState &state, QWidget *parent = nullptr);

    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(int index);

    DialogState &m_state;
    // The three print buttons, by DialogChoice.
    std::array<cmdMM *, 3> m_cmdAfdruk{};
    cmdMM *m_cmdcancel = nullptr;
};

} // namespace zpv
