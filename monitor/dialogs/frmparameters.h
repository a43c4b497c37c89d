#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class cmdMM;

namespace zpv {

class RaceState;
struct DialogState;

// Release date, release time and release point of the current release.
// "Update [F10]" writes them into the release and its release file.
class frmParameters : public QDialog
{
    Q_OBJECT
public:
    void reject() override;
    frmParameters(RaceState &state, DialogState &dialog, QWidget *parent = nullptr);

    // The fault of the release-point query, empty when it ran.
    QString loadError() const { return m_loadError; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    void loadReleasePoints();
    void update();

    RaceState &m_state;
    DialogState &m_dialog;
    // Release date, release time and release point.
    QLineEdit *m_txtdatum = nullptr;
    QLineEdit *m_txtTijd = nullptr;
    QComboBox *m_lstLosplaats = nullptr;
    cmdMM *m_cmdOk = nullptr;
    cmdMM *m_cmdcancel = nullptr;
    QString m_loadError;
    bool m_errorShown = false;
};

} // namespace zpv
