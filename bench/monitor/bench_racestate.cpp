// RefreshGrids, LoadActivePigeons and UpdateArrivedStatus with 10,000
// pigeons in the basket, half of them clocked, on a real SQLite file.

#include "demo.h"
#include "gridmodels.h"
#include "racedatabase.h"
#include "racestate.h"
#include "rootfolder.h"
#include "schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Pigeons = 10000;
const QDateTime Made(QDate(2026, 5, 9), QTime(7, 30, 0));

zpv::Result fillClub(QSqlDatabase &db)
{
    if (const zpv::Result demo = zpvdb::fillDemoDatabase(db, 0); !demo)
        return demo;
    if (!db.transaction())
        return zpv::Result::failure(db.lastError().text());
    QSqlQuery query(db);
    query.prepare("INSERT INTO Duiven (IDDuif, IDEigenaar, IDHok, IDStatus, IDKleur, ELCode, "
                  "Ringcompleet, LandCode, RingCode, Aangekomen, Inkorven, ReserveDuif, "
                  "InzetWedstrijd) VALUES (?, ?, ?, 1, 1, ?, ?, 'BE', '2024', 0, 0, 0, 0)");
    QRandomGenerator random(7u);
    for (int id = 1; id <= Pigeons; ++id) {
        query.addBindValue(id);
        query.addBindValue(id % 24 + 1);
        query.addBindValue(id % 12 + 1);
        // Unique codes in no particular order, so the sort has work to do.
        query.addBindValue(QStringLiteral("%1%2")
                               .arg(random.bounded(0x10000), 4, 16, QLatin1Char('0'))
                               .arg(id, 4, 16, QLatin1Char('0'))
                               .toUpper());
        query.addBindValue(QStringLiteral("BE 2024-%1").arg(1000000 + id));
        if (!query.exec()) {
            return zpv::Result::failure(query.lastError().text());
        }
    }
    if (!db.commit())
        return zpv::Result::failure(db.lastError().text());
    return {};
}

// One club root and the race state on it, made once for all benchmarks.
struct Club
{
    QTemporaryDir dir;
    std::unique_ptr<zpv::RaceState> state;

    Club()
    {
        const QString root = dir.path();
        const zpv::ValueResult<QString> made = zpvdb::initRoot(root, false, fillClub);
        if (!made.ok)
            qFatal("%s", qPrintable(made.error));
        QFile antennas(root + "/ANTENNA.TXT");
        if (!antennas.open(QIODevice::WriteOnly) || antennas.write(zpvdb::demoAntennaText()) < 0)
            qFatal("ANTENNA.TXT");
        antennas.close();
        zpv::ValueResult<zpv::StartupData> started = zpv::runDataStartup(root, "bench");
        if (!started)
            qFatal("%s", qPrintable(started.error));
        state = std::make_unique<zpv::RaceState>(std::move(started.value));
        const zpv::BasketResult basket = state->basket(zpv::BasketOption::AllPigeons, 0, Made);
        if (!basket.ok || basket.basketed != Pigeons)
            qFatal("basket: %s", qPrintable(basket.error));
        clockHalf();
    }

    // Every second pigeon of the basket arrives, spread over the antennas.
    void clockHalf()
    {
        const zpv::PigeonList pigeons = state->PigeonList();
        for (int i = 1; i < pigeons.size(); i += 2) {
            zpv::Detection d;
            d.ELCode = pigeons[i].ELCode.toLatin1();
            d.UnitNo = 1;
            d.AntennaNo = qint16(i % 8 + 1);
            d.Hour = qint16(9 + i / 3600);
            d.Minute = qint16(i / 60 % 60);
            d.Second = qint16(i % 60);
            state->ProcessDetection(d);
        }
        state->saveLists();
    }
};

Club &club()
{
    static Club c;
    return c;
}

// RefreshGrids(True) without the saves: pigeon grid, counts, loft counts,
// Label1 and the arrival grid rebuilt from ArrivalList.
void BM_RefreshGrids(benchmark::State &s)
{
    Club &c = club();
    zpv::PigeonGridModel pigeons(*c.state);
    zpv::ArrivalGridModel arrivals(*c.state);
    zpv::LoftGridModel lofts(*c.state);
    lofts.setup();
    for (auto _ : s) {
        pigeons.setGridFilter(int(s.range(0)));
        const zpv::GridCounts counts = c.state->gridCounts();
        lofts.setCounts(counts.AntennaCounts);
        benchmark::DoNotOptimize(c.state->releaseLabel());
        arrivals.reload();
        benchmark::DoNotOptimize(pigeons.rowCount());
    }
    s.counters["rows"] = pigeons.rowCount();
}
BENCHMARK(BM_RefreshGrids)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The texts of every cell of the unfiltered pigeon grid (what printing reads).
void BM_PigeonGridAllCellTexts(benchmark::State &s)
{
    Club &c = club();
    zpv::PigeonGridModel pigeons(*c.state);
    pigeons.refresh();
    for (auto _ : s) {
        qsizetype chars = 0;
        for (int r = 1; r < pigeons.gridRows(); ++r)
            for (int col = 1; col < 7; ++col)
                chars += pigeons.cellText(r, col).size();
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_PigeonGridAllCellTexts)->Unit(benchmark::kMillisecond);

// The saves that end RefreshGrids: basket and arrival files.
void BM_SaveLists(benchmark::State &s)
{
    Club &c = club();
    for (auto _ : s) {
        const zpv::Result r = c.state->saveLists();
        if (!r.ok)
            s.SkipWithError(qPrintable(r.error));
    }
}
BENCHMARK(BM_SaveLists)->Unit(benchmark::kMillisecond);

// Select Race, training flight: the query of the active pigeons, the sort
// and the saves (10,000 active pigeons).
void BM_LoadActivePigeons(benchmark::State &s)
{
    Club &c = club();
    for (auto _ : s) {
        const zpv::Result r = c.state->selectTraining(Made);
        if (!r.ok)
            s.SkipWithError(qPrintable(r.error));
    }
    s.counters["pigeons"] = double(c.state->PigeonList().size() - 1);
}
BENCHMARK(BM_LoadActivePigeons)->Unit(benchmark::kMillisecond);

// One transaction over 10,000 pigeons, 5,000 of them arrived.
void BM_UpdateArrivedStatus(benchmark::State &s)
{
    Club &c = club();
    c.state->takeUpReleaseFile("BASKET.LOS");
    int redraws = 0;
    for (auto _ : s) {
        redraws = 0;
        const zpv::Result r = c.state->UpdateArrivedStatus(
            [&redraws](const zpv::ProgressStep &p) { redraws += p.percentChanged ? 1 : 0; });
        if (!r.ok)
            s.SkipWithError(qPrintable(r.error));
    }
    s.counters["arrived"] = c.state->arrivedCount();
    s.counters["redraws"] = redraws;
}
BENCHMARK(BM_UpdateArrivedStatus)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    club().state.reset();
    return 0;
}
