#pragma once

// A release of the test club with numbered pigeons and arrivals, written to
// its files and taken up by the race state, and a list printed from it to
// an A4 PDF with margins of 10 mm (printable area 190 x 277 mm).

#include "racefixture.h"
#include "releaselists.h"

#include <QFile>
#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace fixture {

struct ReleasePlan
{
    int pigeons = 0;
    QList<int> arrivals;       // pigeon numbers (1..pigeons), in order of arrival
    QMap<int, QString> owners; // names other than "Owner <n>"
};

inline QString bandOf(int n)
{
    return QStringLiteral("P%1").arg(n, 7, 10, QLatin1Char('0'));
}

inline zpv::PigeonEntry pigeonOf(const ReleasePlan &plan, int n)
{
    zpv::PigeonEntry e;
    e.IDDuif = n;
    e.IDHok = 1;
    e.IDStatus = 1;
    e.ELCode = zpv::padField(bandOf(n), zpv::ELCodeWidth);
    e.Ringcompleet = zpv::padField(QStringLiteral("BE 2024-%1").arg(n, 7, 10, QLatin1Char('0')),
                                   zpv::RingcompleetWidth);
    e.OwnerName =
        zpv::padField(plan.owners.value(n, QStringLiteral("Owner %1").arg(n)), zpv::OwnerNameWidth);
    e.ListDate = zpv::padField(QStringLiteral("09/05/2026"), zpv::ListDateWidth);
    e.ListTime = zpv::padField(QStringLiteral("06:00:00"), zpv::ListTimeWidth);
    return e;
}

inline zpv::ReleaseInfo planRelease()
{
    zpv::ReleaseInfo r;
    r.Datum = QStringLiteral("09/05/2026");
    r.IDLocation = 1;
    r.PlaceName = QStringLiteral("Noyon");
    r.LosTijd = QStringLiteral("07:15");
    r.BasketFile = QStringLiteral("RACE1.BIN");
    r.ArrivalFile = QStringLiteral("RACE1.AAN");
    return r;
}

// Writes RACE1.LOS/.BIN/.AAN of `plan` and takes the release up.
inline bool takeUpPlan(Race &race, const ReleasePlan &plan)
{
    zpv::PigeonList basket{zpv::PigeonEntry{}};
    for (int n = 1; n <= plan.pigeons; ++n)
        basket.append(pigeonOf(plan, n));
    zpv::PigeonList arrivals{zpv::PigeonEntry{}};
    for (int k = 0; k < plan.arrivals.size(); ++k) {
        zpv::PigeonEntry e = pigeonOf(plan, plan.arrivals[k]);
        e.Arrived = true;
        e.UnitNo = 1;
        e.AntennaNo = 1;
        e.Hour = 10;
        e.Minute = qint16((k / 60) % 60);
        e.Second = qint16(k % 60);
        e.Hundredths = qint16(k % 100);
        arrivals.append(e);
    }
    const zpv::ReleaseInfo release = planRelease();
    return zpv::WriteRelease(race.folder(), release) &&
           race.write(release.BasketFile, zpv::encodePigeonList(basket)) &&
           race.write(release.ArrivalFile, zpv::encodePigeonList(arrivals)) &&
           race.state->takeUpRelease(release).ok;
}

inline QPageLayout a4WithMargins()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

} // namespace fixture
