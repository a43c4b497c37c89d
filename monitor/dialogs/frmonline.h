#pragma once

#include <QDialog>

class cmdMM;

namespace zpv {

struct DialogState;

// Switches the monitor's online mode: "Monitor On [F1]", "Monitor Out [F5]",
// "Cancel [ESC]".
class frmOnline : public QDialog
{
    Q_OBJECT
public:
    void reject() override;
    explicit frmOnline(DialogState &state, QWidget *parent = nullptr);

    cmdMM *cmdAan() const { return m_cmdAan; }
    cmdMM *cmdUit() const { return m_cmdUit; }
    cmdMM *cmdcancel() const { return m_cmdcancel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    void switchOnline(bool on);

    DialogState &m_state;
    cmdMM *m_cmdAan = nullptr;
    cmdMM *m_cmdUit = nullptr;
    cmdMM *m_cmdcancel = nullptr;
};

} // namespace zpv
