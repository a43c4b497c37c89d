#pragma once

#include "gridformat.h"
#include "racestate.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVector>

// Table models behind the main window's four grids. Model rows are the data
// rows; the heading row is the horizontal header. For printing, cellText()
// counts like the grids themselves: row 0 is the heading row, data rows start
// at 1, and column 0 is the zero-width first column.

namespace zpv {

class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Text of grid row `row` (0 = heading) and column `column`, without the
    // blank padding of the stored fields; empty outside the grid.
    QString cellText(int row, int column) const;
    // Number of grid rows, the heading row included.
    int gridRows() const { return dataRowCount() + 1; }
    // Column widths in twips.
    const QList<int> &columnWidthsTwips() const { return m_widths; }
    Qt::Alignment columnAlignment(int column) const;

protected:
    GridModel(const QString &format, QList<int> widths, QObject *parent);
    void setHeading(int column, const QString &text);
    void setColumnAlignment(int column, Qt::Alignment alignment);
    virtual int dataRowCount() const = 0;
    // `dataRow` counts from 0 (grid row 1).
    virtual QString dataText(int dataRow, int column) const = 0;

private:
    GridFormat m_format;
    QList<int> m_widths;
};

// grdDuiven: the pigeons of the release under a filter. Filled by refresh()
// from a snapshot of PigeonList, so arrivals show after the next refresh
// (the end of a burst), as RefreshGrids does; replaced lists (another
// release, Reset Timing, basketing) refill it at once.
class PigeonGridModel : public GridModel
{
    Q_OBJECT

public:
    enum Filter
    {
        AllPigeons = 0,
        ClockedOnly = 1,
        NotClockedOnly = 2
    };

    explicit PigeonGridModel(const RaceState &state, QObject *parent = nullptr);

    int gridFilter() const { return m_filter; }
    // Sets the filter (0, 1 or 2; other values show all) and refreshes.
    void setGridFilter(int filter);
    // Refills the rows from PigeonList (entries with IDDuif 0 never shown).
    void refresh();
    // Index in the snapshot of PigeonList of the pigeon in data row `dataRow`.
    int pigeonIndex(int dataRow) const;

protected:
    int dataRowCount() const override { return int(m_rows.size()); }
    QString dataText(int dataRow, int column) const override;

private:
    const RaceState &m_state;
    zpv::PigeonList m_snapshot;
    QVector<int> m_rows;
    int m_filter = AllPigeons;
};

// grdAankomst: the arrivals, newest on top, column 1 the place. Follows the
// race state: a new arrival goes in at the top, replaced lists reload it.
class ArrivalGridModel : public GridModel
{
    Q_OBJECT

public:
    explicit ArrivalGridModel(const RaceState &state, QObject *parent = nullptr);

    // Empties the grid and adds every row of ArrivalList (last arrival on top).
    void reload();
    // Place shown in data row `dataRow`.
    int placeAt(int dataRow) const;

protected:
    int dataRowCount() const override { return int(m_rows.size()); }
    QString dataText(int dataRow, int column) const override;

private:
    void insertArrival(int place);

    struct Row
    {
        int place = 0;
        PigeonEntry entry;
    };
    const RaceState &m_state;
    QList<Row> m_rows; // newest first
};

// grdVreemd: the stray bands of the release in the order first read.
class StrayGridModel : public GridModel
{
    Q_OBJECT

public:
    explicit StrayGridModel(const RaceState &state, QObject *parent = nullptr);
    void reload();

protected:
    int dataRowCount() const override { return int(m_rows.size()); }
    QString dataText(int dataRow, int column) const override;

private:
    void appendStray(int index);

    const RaceState &m_state;
    QList<StrayEntry> m_rows;
};

// grdHok: one row per antenna entry (64), with its loft number, section and
// clocked count, or "NO ANTENNA".
class LoftGridModel : public GridModel
{
    Q_OBJECT

public:
    explicit LoftGridModel(const RaceState &state, QObject *parent = nullptr);

    // SetupLoftGrid: reads the lofts and lays out the 64 rows.
    Result setup();
    // RefreshStatus: the count column of every antenna in use (UnitNo > 0).
    void setCounts(const std::array<int, AntennaTableSize> &counts);

protected:
    int dataRowCount() const override { return LoftGridDataRows; }
    QString dataText(int dataRow, int column) const override;

private:
    struct Row
    {
        QString loft;
        QString section;
        QString count;
    };
    const RaceState &m_state;
    std::array<Row, AntennaTableSize> m_rows;
};

} // namespace zpv
