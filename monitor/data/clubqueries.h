#pragma once

#include "progress.h"
#include "racetypes.h"
#include "result.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

// What the race state and the windows read from and write to the club's
// database: the active pigeons, their arrived flags, the lofts of the loft
// grid and the release points of the parameters dialog. Each statement is a
// constant beside the routine that runs it; no window runs SQL of its own.

namespace zpv {

// Where a pigeon query (active pigeons, basketing) has its columns, looked
// up once per query; names are matched without regard to case.
struct PigeonColumns
{
    explicit PigeonColumns(const QSqlRecord &rec);
    int ELCode, IDStatus, Ringcompleet, IDDuif, IDHok, Naam, Voornaam;
};

// A pigeon of the query's current row, not arrived, listed at `listDate`
// `listTime` (both padded). The caller sets the time fields.
PigeonEntry pigeonFromRow(const QSqlQuery &query, const PigeonColumns &columns,
                          const QString &listDate, const QString &listTime);

// `list` with the active pigeons appended that it does not hold yet (by
// IDDuif), listed at `made`, unsorted. Element 0 is added when missing.
ValueResult<PigeonList> queryActivePigeons(const QSqlDatabase &db, PigeonList list,
                                           const QDateTime &made);

// Sets Duiven.Aangekomen for the arrived pigeons of `pigeons` and clears it
// for every other, in one transaction: rolled back entirely on any error.
Result writeArrivedStatus(const QSqlDatabase &db, const PigeonList &pigeons,
                          const ProgressCallback &progress = {});

// A loft of the loft grid, by IDHok.
struct LoftRow
{
    QString number;  // HokNummer, empty when null
    QString section; // Afdeling, empty when null
};
// Every loft by its key; of two rows with the same key the first (in
// HokNummer order) wins.
ValueResult<QHash<qint32, LoftRow>> loadLofts(const QSqlDatabase &db);

// A release point of the parameters dialog's list.
struct ReleasePoint
{
    qint32 IDLosplaats = 0;
    QString Losplaats;
    float X = 0;
    float Y = 0;
};
// Every release point in name order. Coordinates stored as text are read
// with `decimalSeparator`, as the operator's regional settings write them.
ValueResult<QList<ReleasePoint>> loadReleasePoints(const QSqlDatabase &db, int decimalSeparator);

} // namespace zpv
