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

    // Offers a button that closes the message to do something about it
    // (for instance "Port settings"). Hidden unless given a caption.
    void setAction(const QString &caption);
    // The message was left through that button.
    bool actionChosen() const { return m_actionChosen; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showExtended();

    DialogState &m_state;
    QString m_pendingError;
    QLabel *m_lblMessage = nullptr;
    cmdMM *m_cmdOK = nullptr;
    cmdMM *m_cmdExtended = nullptr;
    cmdMM *m_cmdAction = nullptr;
    bool m_shown = false;
    bool m_actionChosen = false;
};

// Sets MessageText and shows it modally; `pendingError` is the detail of a
// failure the message reports, offered through "Extended Information".
void showMessage(QWidget *parent, DialogState &state, const QString &text,
                 const QString &pendingError = {});

// The same, offering `actionCaption` besides OK; true when the operator
// chose it.
bool showMessageOffering(QWidget *parent, DialogState &state, const QString &text,
                         const QString &pendingError, const QString &actionCaption);

} // namespace zpv
