/*
 * Feeds the main window's four grids from the race state. GridModel holds the shared display,
 * alignment and heading logic, built from a parsed format string, and each subclass only maps a
 * data row and a column to a text. The pigeon, arrival and stray grids rebuild on listsReplaced,
 * and the arrival and stray grids also grow one row at a time on arrivalAdded and strayAdded,
 * without a reset. The loft grid is filled by setup() and then updated by setCounts(). cellText
 * counts the heading as row 0, while the model's rows start at the first data row.
 */
#include "gridmodels.h"

#include "clubqueries.h"
#include "releaseinput.h"

#include <QHash>

#include <utility>

namespace zpv {

// ---------------------------------------------------------------- GridModel

GridModel::GridModel(const QString &format, QList<int> widths, QObject *parent)
    : QAbstractTableModel(parent), m_format(GridFormat::parse(format)), m_widths(std::move(widths))
{
}

// The table is flat: only the invisible root has rows.
int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : dataRowCount();
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_format.headings.size());
}

Qt::Alignment GridModel::columnAlignment(int column) const
{
    // An out-of-range column gets the empty alignment, which data() treats as general.
    if (column < 0 || column >= m_format.alignments.size())
        return {};
    return m_format.alignments[column];
}

// The fixed-width fields carry blank padding; a grid cell shows the text
// without it (padding would push a short text into an ellipsis).
static QString withoutPadding(QString text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    text.truncate(n);
    return text;
}

static bool looksNumeric(const QString &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= dataRowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Only trailing blanks are removed; leading blanks stay.
        return withoutPadding(dataText(index.row(), index.column()));
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = columnAlignment(index.column());
        // With general alignment the choice is made per cell: "12" goes right and "AB12" goes
        // left.
        if (!a) {
            // General alignment: numbers right, text left.
            a = (looksNumeric(dataText(index.row(), index.column())) ? Qt::AlignRight
                                                                     : Qt::AlignLeft) |
                Qt::AlignVCenter;
        }
        return QVariant::fromValue(a);
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_format.headings.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_format.headings[section];
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment a = columnAlignment(section);
        // A heading with general alignment is left-aligned, since a heading has no number to judge
        // by.
        return QVariant::fromValue(a ? a : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    return {};
}

QString GridModel::cellText(int row, int column) const
{
    if (column < 0 || column >= m_format.headings.size())
        return {};
    // Row 0 is the heading, so cell row k is data row k-1. For example, cellText(3, 1) reads data
    // row 2.
    if (row == 0)
        return m_format.headings[column];
    // row == dataRowCount() is accepted because it maps to the last data row.
    if (row < 0 || row > dataRowCount())
        return {};
    return withoutPadding(dataText(row - 1, column));
}

void GridModel::setHeading(int column, const QString &text)
{
    if (column >= 0 && column < m_format.headings.size()) {
        m_format.headings[column] = text;
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
}

void GridModel::setColumnAlignment(int column, Qt::Alignment alignment)
{
    // Unlike setHeading, this sends no signal. The constructors call it before any view can hold
    // the model.
    if (column >= 0 && column < m_format.alignments.size())
        m_format.alignments[column] = alignment;
}

// ---------------------------------------------------------- PigeonGridModel

PigeonGridModel::PigeonGridModel(const RaceState &state, QObject *parent)
    : GridModel(QString::fromUtf16(PigeonGridFormat), PigeonGridWidths, parent), m_state(state)
{
    // Replaces the heading "Flight     " that the format string gives, trailing blanks included.
    setHeading(6, QStringLiteral("Flight"));
    setColumnAlignment(1, Qt::AlignLeft | Qt::AlignVCenter); // band codes, digits or not
    setColumnAlignment(2, Qt::AlignLeft | Qt::AlignVCenter);
    connect(&state, &RaceState::listsReplaced, this, &PigeonGridModel::refresh);
    // Another release time changes every flight shown.
    connect(&state, &RaceState::releaseChanged, this, [this] {
        // Only column 6, the flight, depends on the release. An empty grid has no range to report.
        if (!m_rows.isEmpty())
            emit dataChanged(index(0, 6), index(int(m_rows.size()) - 1, 6), {Qt::DisplayRole});
    });
}

void PigeonGridModel::setGridFilter(int filter)
{
    m_filter = filter;
    refresh();
}

void PigeonGridModel::refresh()
{
    beginResetModel();
    m_snapshot = m_state.PigeonList(); // shared, not copied, until the state changes it
    m_rows.clear();
    m_rows.reserve(m_snapshot.size());
    for (int i = 0; i < m_snapshot.size(); ++i) {
        const PigeonEntry &e = m_snapshot[i];
        // An IDDuif of 0 marks element 0 or a blank entry, which never gets a row.
        if (e.IDDuif == 0)
            continue;
        // Any filter value other than ClockedOnly or NotClockedOnly shows every pigeon.
        if ((m_filter == ClockedOnly && !e.Arrived) || (m_filter == NotClockedOnly && e.Arrived))
            continue;
        // Rows hold indexes into m_snapshot, so they stay valid until the next refresh even if the
        // state replaces its list.
        m_rows.append(i);
    }
    endResetModel();
}

int PigeonGridModel::pigeonIndex(int dataRow) const
{
    // -1 for a row outside the grid.
    return dataRow >= 0 && dataRow < m_rows.size() ? m_rows[dataRow] : -1;
}

QString PigeonGridModel::dataText(int dataRow, int column) const
{
    const PigeonEntry &e = m_snapshot[m_rows[dataRow]];
    switch (column) {
    case 1:
        return e.ELCode;
    case 2:
        return e.Ringcompleet;
    case 3:
        return e.ListDate;
    case 4:
        return e.Arrived ? arrivalTimeText(e) : QString();
    case 5:
        return listTimeText(e.ListTime);
    case 6:
        // A race flies from its release time; a release without a valid one
        // (an old file, the blank release) from the time its list was made.
        return e.Arrived ? flightTimeText(e, releaseTimeSeconds(m_state.CurrentRelease().LosTijd))
                         : QString();
    default:
        return {};
    }
}

// --------------------------------------------------------- ArrivalGridModel

ArrivalGridModel::ArrivalGridModel(const RaceState &state, QObject *parent)
    : GridModel(QString::fromUtf16(ArrivalGridFormat), ArrivalGridWidths, parent), m_state(state)
{
    setColumnAlignment(2, Qt::AlignLeft | Qt::AlignVCenter);
    setColumnAlignment(3, Qt::AlignLeft | Qt::AlignVCenter);
    connect(&state, &RaceState::listsReplaced, this, &ArrivalGridModel::reload);
    connect(&state, &RaceState::arrivalAdded, this, &ArrivalGridModel::insertArrival);
    reload();
}

void ArrivalGridModel::reload()
{
    beginResetModel();
    m_rows.clear();
    const zpv::PigeonList &arrivals = m_state.ArrivalList();
    m_rows.reserve(arrivals.size());
    // Newest first, with element 0 skipped: five arrivals give rows for places 5, 4, 3, 2, 1.
    for (int k = int(arrivals.size()) - 1; k >= 1; --k)
        m_rows.append(Row{k, arrivals[k]});
    endResetModel();
}

void ArrivalGridModel::insertArrival(int place)
{
    const zpv::PigeonList &arrivals = m_state.ArrivalList();
    // A place outside 1 to size-1 is ignored.
    if (place < 1 || place >= arrivals.size())
        return;
    // The new arrival goes on top, keeping the newest-first order that reload builds.
    beginInsertRows({}, 0, 0);
    m_rows.prepend(Row{place, arrivals[place]});
    endInsertRows();
}

int ArrivalGridModel::placeAt(int dataRow) const
{
    // 0 for a row outside the grid, which is never a real place.
    return dataRow >= 0 && dataRow < m_rows.size() ? m_rows[dataRow].place : 0;
}

QString ArrivalGridModel::dataText(int dataRow, int column) const
{
    const Row &row = m_rows[dataRow];
    const PigeonEntry &e = row.entry;
    switch (column) {
    case 1:
        return QString::number(row.place);
    case 2:
        return e.ELCode;
    case 3:
        return e.Ringcompleet;
    case 4:
        return e.ListDate;
    case 5:
        return e.Arrived ? arrivalTimeText(e) : QString();
    case 6:
        return listTimeText(e.ListTime);
    case 7:
        return e.OwnerName;
    default:
        return {};
    }
}

// ----------------------------------------------------------- StrayGridModel

StrayGridModel::StrayGridModel(const RaceState &state, QObject *parent)
    : GridModel(QString::fromUtf16(StrayGridFormat), StrayGridWidths, parent), m_state(state)
{
    setColumnAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    setColumnAlignment(2, Qt::AlignLeft | Qt::AlignVCenter);
    connect(&state, &RaceState::strayAdded, this, &StrayGridModel::appendStray);
    // The strays belong to the release: another release brings its own.
    connect(&state, &RaceState::listsReplaced, this, &StrayGridModel::reload);
    reload();
}

void StrayGridModel::reload()
{
    beginResetModel();
    // mid(1) drops element 0, so data row k shows stray k+1.
    m_rows = m_state.StrayList().mid(1);
    endResetModel();
}

void StrayGridModel::appendStray(int index)
{
    const zpv::StrayList &strays = m_state.StrayList();
    if (index < 1 || index >= strays.size())
        return;
    // Strays are appended at the bottom, in the order the state lists them.
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(strays[index]);
    endInsertRows();
}

QString StrayGridModel::dataText(int dataRow, int column) const
{
    const StrayEntry &e = m_rows[dataRow];
    switch (column) {
    case 1:
        return e.ELCode;
    case 2:
        return arrivalTimeText(e.Hour, e.Minute, e.Second);
    default:
        return {};
    }
}

// ------------------------------------------------------------ LoftGridModel

LoftGridModel::LoftGridModel(const RaceState &state, QObject *parent)
    : GridModel(QString::fromUtf16(LoftGridFormat), LoftGridWidths, parent), m_state(state)
{
}

Result LoftGridModel::setup()
{
    // The lofts are read before the reset starts, so a database error leaves the grid as it was.
    const ValueResult<QHash<qint32, LoftRow>> lofts = loadLofts(m_state.database());
    if (!lofts)
        return lofts;
    beginResetModel();
    const zpv::AntennaTable &antennas = m_state.AntennaTable();
    for (int i = 0; i < AntennaTableSize; ++i) {
        const AntennaEntry &a = antennas[i];
        const auto loft = lofts.value.constFind(a.IDHok);
        // An antenna numbered 0, or one whose IDHok matches no loft, shows as NO ANTENNA with "-"
        // as its count.
        if (a.AntennaNo == 0 || loft == lofts.value.constEnd())
            m_rows[i] = Row{QStringLiteral("-"), QStringLiteral("NO ANTENNA"), QStringLiteral("-")};
        else
            m_rows[i] = Row{loft->number, loft->section, QStringLiteral("0")};
    }
    endResetModel();
    return {};
}

void LoftGridModel::setCounts(const std::array<int, AntennaTableSize> &counts)
{
    const zpv::AntennaTable &antennas = m_state.AntennaTable();
    for (int i = 0; i < AntennaTableSize; ++i) {
        // Only antennas with a unit number above 0 take a count. Every other row keeps the text
        // setup() gave it.
        if (antennas[i].UnitNo > 0)
            m_rows[i].count = QString::number(counts[i]);
    }
    // Reports the whole count column, every data row, as changed at once.
    emit dataChanged(index(0, 4), index(LoftGridDataRows - 1, 4), {Qt::DisplayRole});
}

QString LoftGridModel::dataText(int dataRow, int column) const
{
    const Row &row = m_rows[dataRow];
    switch (column) {
    case 2:
        return row.loft;
    case 3:
        return row.section;
    case 4:
        return row.count;
    default:
        return {};
    }
}

} // namespace zpv
