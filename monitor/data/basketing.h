#pragma once

#include "racetypes.h"
#include "result.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// Basketing: the pigeons chosen for a race are marked Inkorven in the
// database, and those with a band make the basket release (BASKET.LOS,
// BASKET.BIN). RaceState::basket() runs it on the race state; the database
// part and the basket release are here.

namespace zpv {

// The three basketing options of the basketing dialog.
enum class BasketOption
{
    NoOption = -1, // marks nobody
    AllPigeons = 0,
    BasketedPigeons = 1, // the pigeons that arrived in the last race processed
    PigeonsWithStatus = 2,
};

struct BasketResult : Result
{
    int basketed = 0;            // pigeons in BASKET.BIN
    int markedWithoutBand = 0;   // marked Inkorven but left out: no band code
    bool arrivalsRemain = false; // BASKET.AAN still held arrivals, now shown
};

// The basket release made at `now`: BASKET.BIN and BASKET.AAN, release
// point "BASKET", release time 06:00.
ReleaseInfo basketRelease(const QDateTime &now);

// The pigeons marked by one basketing.
struct BasketMarks
{
    PigeonList list{PigeonEntry{}}; // marked pigeons with a band, unsorted, listed at `now`
    int markedWithoutBand = 0;
};
// Clears every Inkorven mark, marks the pigeons of `option` (`statusId`
// with PigeonsWithStatus) and reads the marked pigeons, in one transaction:
// on any error nothing is marked anew.
ValueResult<BasketMarks> markBasket(const QSqlDatabase &db, BasketOption option, qint32 statusId,
                                    const QDateTime &now);

// A status the basketing dialog offers: every status but 0, by name.
struct BasketStatus
{
    qint32 IDStatus = 0;
    QString Status;
};
ValueResult<QList<BasketStatus>> basketStatuses(const QSqlDatabase &db);

} // namespace zpv
