#pragma once

#include "raceresultsheet.h"
#include "result.h"

#include <QDateTime>

class QPagedPaintDevice;

// The race result list: place, band code, ring number, fancier, arrival
// time with hundredths, coefficient, points and reserve mark, under the
// heading of the other lists with the race's participants and prize
// places. Every page ends with the fingerprints of the race's journal and
// arrival file as they were when it was printed, and its page number.

namespace zpv {

class ListPage;

struct RaceResultSeals
{
    QString releaseFileName; // empty: no release of the race in the release folder
    FileSeal journal;
    FileSeal arrivals;
    QDateTime printedAt;
};

// Lines that fit on a page of printable height `h` mm.
int linesPerPage(double h);

void PrintRaceResultList(ListPage &page, const RaceResultSheet &sheet,
                         const RaceResultSeals &seals);
Result printRaceResult(const RaceResultSheet &sheet, const RaceResultSeals &seals,
                       QPagedPaintDevice &device);

} // namespace zpv
