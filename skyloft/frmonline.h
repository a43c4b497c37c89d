#pragma once

#include <QDialog>

class cmdMM;
class QFrame;

namespace zpv::publish {
class PublishLink;
}

namespace zpv::skyloft {

struct OnlineState;

// The online window: "Monitor On [F1]" connects to the publishing server
// and switches publishing on, "Monitor Out [F5]" disconnects and switches
// it off, "Cancel [ESC]" leaves it as it is. Shown without blocking the
// main window; it closes (and deletes) itself after each of the three.
class frmOnline : public QDialog
{
    Q_OBJECT
public:
    frmOnline(OnlineState &state, publish::PublishLink &link, QWidget *parent = nullptr);

    cmdMM *cmdAan() const { return m_cmdAan; }
    cmdMM *cmdUit() const { return m_cmdUit; }
    cmdMM *cmdCancel() const { return m_cmdCancel; }

    void MonitorOn();
    void MonitorOut();
    void Cancel();

    void reject() override;

signals:
    // Publishing was switched on (Monitor On) or off (Monitor Out).
    void switched(bool on);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    void finish();

    OnlineState &m_state;
    publish::PublishLink &m_link;
    QFrame *m_panel = nullptr;
    cmdMM *m_cmdAan = nullptr;
    cmdMM *m_cmdUit = nullptr;
    cmdMM *m_cmdCancel = nullptr;
    bool m_finished = false;
};

} // namespace zpv::skyloft
