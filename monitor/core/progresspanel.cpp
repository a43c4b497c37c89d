/*
 * A frame that stays hidden until an operation reports progress. showStep() shows it with the
 * operation's comment and then moves the bar and the percentage; finish() hides it and restores
 * the idle comment for the next operation.
 */
#include "progresspanel.h"

#include "racestate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace zpv {

namespace {
constexpr auto IdleComment = "Processing Pigeons";
}

ProgressPanel::ProgressPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("panProgress"));
    setFrameShape(QFrame::StyledPanel);
    m_lblComment = new QLabel(QString::fromLatin1(IdleComment), this);
    m_lblComment->setObjectName(QStringLiteral("lblComment"));
    m_barProgress = new QProgressBar(this);
    m_barProgress->setObjectName(QStringLiteral("barProgress"));
    m_barProgress->setTextVisible(false);
    m_lblPercent = new QLabel(this);
    m_lblPercent->setObjectName(QStringLiteral("lblPercent"));
    m_lblPercent->setMinimumWidth(50);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_lblComment);
    layout->addWidget(m_barProgress, 1);
    layout->addWidget(m_lblPercent);
    hide();
}

// The comment and the cleared percentage are set only when the panel appears. Later steps of the
// same operation keep that comment whatever they pass.
void ProgressPanel::showStep(const ProgressStep &step, const QString &comment)
{
    if (isHidden()) {
        m_lblComment->setText(comment);
        m_lblPercent->clear();
        show();
    }
    // The range is set on every step, so the maximum may change from one step to the next.
    m_barProgress->setRange(0, step.maximum);
    m_barProgress->setValue(step.value);
    if (step.percentChanged) {
        m_lblPercent->setText(QString::number(step.percent) + QLatin1Char('%'));
        // repaint() paints at once rather than waiting for the event loop. It happens only when
        // the percentage changed, which keeps the repaints few.
        repaint();
    }
}

void ProgressPanel::finish()
{
    hide();
    m_lblComment->setText(QString::fromLatin1(IdleComment));
}

} // namespace zpv
