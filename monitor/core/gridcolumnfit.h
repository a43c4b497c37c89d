#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class QTableView;

namespace zpv {

// Lays a grid's columns out in the room its view has. Each column has a
// given width (its design width) and a floor (the width of its heading and
// of the longest text it shows, in the grid's font). When the given widths
// fit, they are used as they are (the last column takes what is left);
// when the view is narrower, every column gives up part of what it has
// above its floor, in proportion, so no column is cut below its floor and
// no scroll bar hides the last one.
class GridColumnFit : public QObject
{
    Q_OBJECT
public:
    // `given` in pixels, 0 for a hidden column; `samples` the longest text
    // each column shows (its heading counts as well).
    GridColumnFit(QTableView *view, QList<int> given, QStringList samples);

    // The width of a given column, for one that sets it elsewhere (the band
    // code column, the stretching last column).
    void setGiven(int column, int width);
    // The floors follow the view's font; call after changing it.
    void refit();

    // The narrowest the view can be with every column at its floor, the
    // frame and a vertical scroll bar included.
    int minimumViewWidth() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void computeFloors();
    void apply();
    int floorOf(int column) const;
    int wantedOf(int column) const;

    QTableView *m_view;
    QList<int> m_given;
    QStringList m_samples;
    QList<int> m_floors;
};

} // namespace zpv
