/*
 * Builds the status panel as a grid: six captions in column 0, seven bold values in column 1, and
 * the port settings button on row 7 across both columns. The Row enum gives each value its grid
 * row, and every setter writes one value label. The seventh value, the queue position, has no
 * caption.
 */
#include "statuspanel.h"

#include "colornumber.h"
#include "commandbutton.h"
#include "elidedlabel.h"

#include <cmdmm.h>

#include <QGridLayout>

namespace zpv {

namespace {

// Colour numbers given to colorFromNumber, which turns them into QColors.
constexpr quint32 Blue = 0xFF0000;
constexpr quint32 Red = 0x0000FF;
constexpr quint32 OrangeBrown = 0x0040C0;

// The grid row of each value. Values and captions share these rows, and QueuePosition (6) is the
// row below the last caption.
enum Row
{
    BytesWaiting = 0,
    PigeonsOut,
    Arrived,
    Strays,
    Elapsed,
    Error,
    QueuePosition
};

const char *const Captions[6] = {
    "Contact:", "Pigeons Out: ", "IN : ", "Pigeons NB : ", "Time :", "Error:"};

void setTextColor(QLabel *label, quint32 colorNumber)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colorFromNumber(colorNumber));
    label->setPalette(pal);
}

} // namespace

StatusPanel::StatusPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("fraStatus"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setVerticalSpacing(2);
    QFont valueFont = font();
    valueFont.setBold(true);
    // Captions fill rows 0 to 5, named lblMonitor_0 to lblMonitor_5.
    for (int i = 0; i < 6; ++i) {
        m_captions[i] = new QLabel(QString::fromLatin1(Captions[i]), this);
        m_captions[i]->setObjectName(QStringLiteral("lblMonitor_%1").arg(i));
        grid->addWidget(m_captions[i], i, 0);
    }
    static const char *const initial[7] = {"0", "0", "0", "0", "00:00:00", "None", "0"};
    for (int i = 0; i < 7; ++i) {
        // A long message is cut within the label (whole in its tooltip):
        // no message may push the grids aside.
        m_values[i] = new ElidedLabel(QString::fromLatin1(initial[i]), this);
        m_values[i]->setObjectName(QStringLiteral("lblStatus_%1").arg(i));
        m_values[i]->setFont(valueFont);
        // Rows before Error take the first colour, Error the second, and QueuePosition the third.
        setTextColor(m_values[i], i < Error ? Blue : (i == Error ? Red : OrangeBrown));
        grid->addWidget(m_values[i], i, 1);
    }
    // Only the value column stretches, so widening the panel widens the values and leaves the
    // captions as they are.
    grid->setColumnStretch(1, 1);
    m_cmdPoort = makeCommandButton(this, QStringLiteral("cmdPoort"),
                                   QStringLiteral("Port settings [F1]"), 120, 24);
    m_cmdPoort->setFontSize(8);
    connect(m_cmdPoort, &cmdMM::Click, this, &StatusPanel::portSettingsClicked);
    grid->addWidget(m_cmdPoort, 7, 0, 1, 2);
}

void StatusPanel::setBytesWaiting(qint64 count)
{
    value(BytesWaiting)->setText(QString::number(count));
}

void StatusPanel::setPigeonsOut(int count)
{
    value(PigeonsOut)->setText(QString::number(count));
}

void StatusPanel::setArrived(int count)
{
    value(Arrived)->setText(QString::number(count));
}

void StatusPanel::setStrays(int count)
{
    value(Strays)->setText(QString::number(count));
}

void StatusPanel::setElapsed(const QString &time)
{
    value(Elapsed)->setText(time);
}

void StatusPanel::markTimeOfRun()
{
    // Only the colour changes. Nothing shown here sets it back.
    setTextColor(value(Elapsed), Red);
}

void StatusPanel::setError(const QString &text)
{
    // An empty text shows "None", the same as at start.
    value(Error)->setText(text.isEmpty() ? QStringLiteral("None") : text);
}

void StatusPanel::setLastAntenna(int antenna)
{
    // Writes the antenna into the Error row, replacing any error text shown there.
    value(Error)->setText(QString::number(antenna));
}

void StatusPanel::setQueuePosition(const QString &text)
{
    value(QueuePosition)->setText(text);
}

} // namespace zpv
