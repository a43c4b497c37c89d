#pragma once

#include <QDialog>

class QLabel;
class cmdMM;

namespace zpv {

// The yes/no question. Sounds the system beep when shown, starts with the
// focus on No when `defaultNo` is not 0; "Y" answers Yes, "N" No.
class frmJaNee : public QDialog
{
    Q_OBJECT
public:
    frmJaNee(const QString &message, int defaultNo, quint32 backColor, quint32 textColor,
             bool question, QWidget *parent = nullptr);

    // True when left with No (or closed without an answer).
    bool cancelled() const { return m_cancelled; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    void answer(bool yes);

    QLabel *m_lblMessage = nullptr;
    // Yes and No.
    cmdMM *m_cmdJa = nullptr;
    cmdMM *m_cmdNee = nullptr;
    int m_defaultNo = 0;
    bool m_cancelled = true;
    bool m_shown = false;
};

} // namespace zpv
