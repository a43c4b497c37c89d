#pragma once

#include <QDialog>

class QLabel;
class cmdMM;

namespace zpv {

struct DialogState;

// A message to the operator. When an error is pending (`pendingError` not
// empty) it offers "Extended Information", which shows the error's
// description. OK leaves DialogCancelled as it was.
class frmMessage : public QDialog
{
    Q_OBJECT
public:
    frmMessage(DialogState &state, const QString &pendingError, QWidget *parent = nullptr);

    cmdMM *cmdOK() const { return m_cmdOK; }
    cmdMM *cmdExtended() const { return m_cmdExtended; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showExtended();

    DialogState &m_state;
    QString m_pendingError;
    QLabel *m_lblMessage = nullptr;
    cmdMM *m_cmdOK = nullptr;
    cmdMM *m_cmdExtended = nullptr;
    bool m_shown = false;
};

// Sets MessageText and shows it modally; `pendingError` is the detail of a
// failure the message reports, offered through "Extended Information".
void showMessage(QWidget *parent, DialogState &state, const QString &text,
                 const QString &pendingError = {});

} // namespace zpv
