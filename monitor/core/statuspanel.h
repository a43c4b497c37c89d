#pragma once

#include <QFrame>

#include <array>

class cmdMM;
class QLabel;

namespace zpv {

class ElidedLabel;

// The main window's status panel: captions and values in pairs, and the
// port settings button under them. Each value has a setter named after what
// it shows; the labels keep their object names (lblMonitor_0..5 for the
// captions, lblStatus_0..6 for the values).
class StatusPanel : public QFrame
{
    Q_OBJECT
public:
    explicit StatusPanel(QWidget *parent = nullptr);

    // "Contact:": characters waiting at the antenna port.
    void setBytesWaiting(qint64 count);
    // "Pigeons Out: ": pigeons in the basket.
    void setPigeonsOut(int count);
    // "IN : ": pigeons arrived.
    void setArrived(int count);
    // "Pigeons NB : ": stray bands read.
    void setStrays(int count);
    // "Time :": time since Start, as HH:MM:SS.
    void setElapsed(const QString &time);
    // From the first Start on, the time is that of a run: shown in red,
    // also after Stop.
    void markTimeOfRun();
    // "Error:": what went wrong ("None" when nothing did).
    void setError(const QString &text);
    // On the same line while monitoring: the antenna of the last frame taken.
    void setLastAntenna(int antenna);
    // Under it: the detection queue's read and write positions.
    void setQueuePosition(const QString &text);

signals:
    // "Port settings [F1]" was clicked.
    void portSettingsClicked();

private:
    ElidedLabel *value(int row) const { return m_values[row]; }

    std::array<QLabel *, 6> m_captions{};
    std::array<ElidedLabel *, 7> m_values{};
    // "Port settings [F1]".
    cmdMM *m_cmdPoort = nullptr;
};

} // namespace zpv
