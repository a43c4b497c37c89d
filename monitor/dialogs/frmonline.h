#pragma once

#include <QDialog>
#include <QStringList>

class cmdMM;
class QLabel;

namespace zpv {

struct DialogState;
class OnlinePublisher;

// Switches the monitor's online mode: "Monitor On [F1]" logs in to the
// publishing server and, once it answered, switches publishing on (a failed
// login says why, and online mode stays off); "Monitor Out [F5]" logs out;
// "Cancel [ESC]" leaves things as they are, also while a login is under way.
class frmOnline : public QDialog
{
    Q_OBJECT
public:
    frmOnline(DialogState &state, OnlinePublisher &online, QWidget *parent = nullptr);
    ~frmOnline() override;

    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    void monitorOn();
    void monitorOut();
    void connectAnswered(bool ok, int code, const QString &message);
    void setConnecting(bool connecting);
    void showLastUpload();

    DialogState &m_state;
    OnlinePublisher &m_online;
    QLabel *m_lblOnline = nullptr;
    // How publishing goes: the last page published or the last error, in full.
    QLabel *m_lblLastUpload = nullptr;
    // "Monitor On [F1]" and "Monitor Out [F5]": online mode on and off.
    cmdMM *m_cmdAan = nullptr;
    cmdMM *m_cmdUit = nullptr;
    cmdMM *m_cmdcancel = nullptr;
    bool m_connecting = false;
    QStringList m_settingsWarnings;
};

} // namespace zpv
