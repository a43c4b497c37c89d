#pragma once

#include "portsettings.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class cmdMM;

namespace zpv {

struct DialogState;

// The antenna port of the monitor: the serial ports found on the computer
// (name, description, manufacturer), the port to use (picked from them or
// typed: a number or a device path) and its line settings. "Try" opens and
// closes the port at once; "Save [F10]" stores both in section "Monitor"
// ("Poort", "Settings") when both are valid.
class frmPortSettings : public QDialog
{
    Q_OBJECT
public:
    explicit frmPortSettings(DialogState &state, QWidget *parent = nullptr);
    void reject() override;

    // The port monitoring holds open now (Try cannot open it a second time),
    // and the port this run was started with instead of the stored one
    // (--port); empty when none.
    void setPortInUse(const QString &device);
    void setRunPort(const QString &port);

    // What the dialog shows now.
    MonitorPortSettings settings() const;
    // Left with Save, the settings stored.
    bool saved() const { return m_saved; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    void fillPorts();
    void portPicked();
    void syncPortRow();
    void check();
    void tryPort();
    void save();
    void updateNote();

    DialogState &m_state;
    QTableWidget *m_grdPorts = nullptr;
    // The port to use, picked or typed.
    QLineEdit *m_txtPoort = nullptr;
    QComboBox *m_cboSettings = nullptr;
    QLabel *m_lblCheck = nullptr;
    QLabel *m_lblTry = nullptr;
    QLabel *m_lblNote = nullptr;
    cmdMM *m_cmdTry = nullptr;
    cmdMM *m_cmdSave = nullptr;
    cmdMM *m_cmdcancel = nullptr;
    QString m_portInUse;
    QString m_runPort;
    bool m_saved = false;
};

} // namespace zpv
