#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;

namespace zpv {

struct ProgressStep;

// The progress panel under the main window's grids, shown while an
// operation works through the pigeon list: what it does, a bar and the
// percentage. Its parts keep their object names (panProgress, lblComment,
// barProgress, lblPercent).
class ProgressPanel : public QFrame
{
    Q_OBJECT
public:
    explicit ProgressPanel(QWidget *parent = nullptr);

    // Shows the panel at `step`; `comment` is what the operation does, set
    // when the panel appears.
    void showStep(const ProgressStep &step, const QString &comment);
    // Hides the panel, ready for the next operation.
    void finish();

private:
    QLabel *m_lblComment = nullptr;
    QProgressBar *m_barProgress = nullptr;
    QLabel *m_lblPercent = nullptr;
};

} // namespace zpv
