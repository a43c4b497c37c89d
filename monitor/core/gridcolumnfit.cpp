/*
 * Sizes a table view's columns to its viewport. Each column has a given design width, where zero
 * means the column is never touched, and a floor: the wider of its sample text and its heading in
 * the view's fonts, plus padding. apply runs on every viewport resize and, when the wanted widths
 * exceed the room, shrinks only what lies above the floors. Floors are cached, so refit must
 * follow any font or heading change.
 */
#include "gridcolumnfit.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace zpv {

namespace {
// A cell's text margins and grid line.
constexpr int CellPadding = 4;
} // namespace

// Parented to the view, so the view owns and deletes this object.
GridColumnFit::GridColumnFit(QTableView *view, QList<int> given, QStringList samples)
    : QObject(view), m_view(view), m_given(std::move(given)), m_samples(std::move(samples))
{
    computeFloors();
    view->viewport()->installEventFilter(this);
}

void GridColumnFit::setGiven(int column, int width)
{
    // An out-of-range column is ignored, but the widths are still reapplied.
    if (column >= 0 && column < m_given.size())
        m_given[column] = width;
    apply();
}

void GridColumnFit::refit()
{
    computeFloors();
    apply();
}

void GridColumnFit::computeFloors()
{
    const QFontMetrics cells(m_view->font());
    const QFontMetrics headings(m_view->horizontalHeader()->font());
    m_floors.clear();
    for (int column = 0; column < m_given.size(); ++column) {
        if (m_given[column] == 0) {
            m_floors << 0;
            continue;
        }
        // Without a model the heading counts as empty, so only the sample sets the floor.
        const QString heading = m_view->model()
                                    ? m_view->model()->headerData(column, Qt::Horizontal).toString()
                                    : QString();
        const QString sample = m_samples.value(column);
        m_floors << std::max(cells.horizontalAdvance(sample), headings.horizontalAdvance(heading)) +
                        CellPadding;
    }
}

int GridColumnFit::floorOf(int column) const
{
    const int given = m_given.value(column);
    if (given == 0)
        return 0;
    // A design width narrower than the text is kept (it was chosen so);
    // the last column, which stretches, is never narrower than its text.
    const int floor = m_floors.value(column);
    return column == m_given.size() - 1 ? floor : std::min(given, floor);
}

int GridColumnFit::wantedOf(int column) const
{
    return std::max(m_given.value(column), floorOf(column));
}

int GridColumnFit::minimumViewWidth() const
{
    int sum = 0;
    for (int column = 0; column < m_given.size(); ++column)
        sum += floorOf(column);
    // Adds both frame sides and a vertical scroll bar, so the floors fit even when the bar shows.
    return sum + 2 * m_view->frameWidth() + m_view->verticalScrollBar()->sizeHint().width();
}

bool GridColumnFit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        apply();
    // Never consumes the event; the view still gets its resize.
    return QObject::eventFilter(watched, event);
}

void GridColumnFit::apply()
{
    const int room = m_view->viewport()->width();
    int wanted = 0;
    int floors = 0;
    for (int column = 0; column < m_given.size(); ++column) {
        wanted += wantedOf(column);
        floors += floorOf(column);
    }
    for (int column = 0; column < m_given.size(); ++column) {
        if (m_given[column] == 0)
            continue;
        int width = wantedOf(column);
        if (wanted > room) {
            // Short of room: what each column has above its floor shrinks
            // by the same share.
            const int floor = floorOf(column);
            const int spare = std::max(0, room - floors);
            // Example: room 300, floors 200, wanted 400 gives spare 100; a column wanting 150 with
            // floor 50 gets 50 + 100*100/200 = 100. If room is below the floors, spare is 0 and
            // every column drops to its floor.
            width = floor + (wanted > floors ? (width - floor) * spare / (wanted - floors) : 0);
        }
        m_view->setColumnWidth(column, width);
    }
}

} // namespace zpv
