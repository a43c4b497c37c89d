// Making the race result of 10,000 arrivals, in one transaction as the
// monitor does, beside the same rows written one autocommit statement at a
// time (a key query and an insert per arrival, as the original design did),
// on a real SQLite file on disk.

#include "demo.h"
#include "racedatabase.h"
#include "racestate.h"
#include "releasefiles.h"
#include "rootfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Arrivals = 10000;

struct Club
{
    // The root is created under the working directory instead of the system temporary location.
    QTemporaryDir dir{QDir::currentPath() + QStringLiteral("/bench-makerace-XXXXXX")};
    std::unique_ptr<zpv::RaceState> state;
    // Index 0 holds an empty entry, so arrivals[place] for places 1 to Arrivals lines up with
    // places directly.
    zpv::PigeonList arrivals{zpv::PigeonEntry{}};

    Club()
    {
        const QString root = dir.path();
        zpvdb::DemoOptions options;
        options.pigeons = 10;
        const zpv::ValueResult<QString> made = zpvdb::makeDemo(root, options);
        // Setup failures abort the whole program with qFatal, because every benchmark here depends
        // on this club.
        if (!made.ok)
            qFatal("%s", qPrintable(made.error));
        for (int i = 1; i <= Arrivals; ++i) {
            zpv::PigeonEntry e;
            e.Arrived = true;
            e.IDDuif = i;
            // Every tenth pigeon gets status 2, which the per-row version stores as Reserve = 1.
            e.IDStatus = i % 10 == 0 ? 2 : 1;
            // Codes are eight lowercase hex digits; for example, i = 255 gives "000000ff".
            e.ELCode = zpv::padField(QStringLiteral("%1").arg(i, 8, 16, QLatin1Char('0')), 8);
            // The time is derived from i. For example, i = 3725 gives 11:02:05 with 25 hundredths,
            // so arrival times rise with i.
            e.Hour = qint16(10 + i / 3600);
            e.Minute = qint16(i / 60 % 60);
            e.Second = qint16(i % 60);
            e.Hundredths = qint16(i % 100);
            arrivals.append(e);
        }
        zpv::ReleaseInfo release;
        release.Datum = QStringLiteral("09/05/2026");
        release.IDLocation = 1;
        release.PlaceName = QStringLiteral("Noyon");
        release.LosTijd = QStringLiteral("07:15");
        release.BasketFile = QStringLiteral("RACE1.BIN");
        release.ArrivalFile = QStringLiteral("RACE1.AAN");
        const QString folder = zpv::releaseFolder(root);
        // The same list is written as both basket and arrival file, so every basketed pigeon has
        // arrived.
        if (!zpv::WriteRelease(folder, release) ||
            !zpv::SavePigeonList(folder, release.BasketFile, arrivals) ||
            !zpv::SavePigeonList(folder, release.ArrivalFile, arrivals))
            qFatal("release files");
        zpv::ValueResult<zpv::StartupData> started = zpv::runDataStartup(root, "bench");
        if (!started)
            qFatal("%s", qPrintable(started.error));
        state = std::make_unique<zpv::RaceState>(std::move(started.value));
        // The release must be taken up so MakeRace finds RACE1.AAN in the release folder.
        if (!state->takeUpRelease(release))
            qFatal("take up");
    }
};

// This is built on first use inside a benchmark, after QCoreApplication exists, and is then shared
// by both benchmarks.
Club &club()
{
    static Club c;
    return c;
}

void MakeRace_OneTransaction(benchmark::State &s)
{
    Club &c = club();
    for (auto _ : s) {
        // Each iteration makes a new race from the same arrival file, so rows accumulate in the
        // database across iterations.
        const zpv::RaceResult r = c.state->MakeRace(QStringLiteral("RACE1.AAN"));
        // Every arrival must be classified. A short count skips with MakeRace's error text.
        if (!r.ok || r.classified != Arrivals)
            s.SkipWithError(qPrintable(r.error));
    }
    s.counters["rows"] = Arrivals;
}

// The same rows, each key query and insert its own autocommitted statement.
void MakeRace_AutocommitPerRow(benchmark::State &s)
{
    Club &c = club();
    QSqlDatabase db = c.state->database();
    for (auto _ : s) {
        // One key query fetches the race id. Each detail row below makes its own NextId query, so
        // a run issues 10,001 key queries.
        const qint32 raceId = zpv::NextId(db, QStringLiteral("Wedstrijd")).value;
        QSqlQuery query(db);
        query.prepare("INSERT INTO Wedstrijd (IDWedstrijd, IDLocation, deelnemers, training, "
                      "LosTijd, Datum, IDKategorie, IDregio, IDFormule) VALUES (?, 1, ?, 0, "
                      "'07:15', '09/05/2026', 1, 1, 0)");
        query.addBindValue(raceId);
        query.addBindValue(Arrivals);
        // With no transaction open, this insert and every one in the loop commit on their own.
        query.exec();
        query.prepare("INSERT INTO WedstrijdDetail (IDWedstrijdDetail, IDWedstrijd, IDDuif, "
                      "Plaats, ZPVPlaats, aankomst, Honderdsten, Coefficient, ZPVPunten, Reserve) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Only the first prizeCount places earn ZPVPunten. Later places store 0.
        const int prizes = zpv::prizeCount(Arrivals);
        for (int place = 1; place <= Arrivals; ++place) {
            const zpv::PigeonEntry &e = c.arrivals[place];
            const qint32 id = zpv::NextId(db, QStringLiteral("WedstrijdDetail")).value;
            const double coefficient = zpv::raceCoefficient(place, Arrivals);
            query.addBindValue(id);
            query.addBindValue(raceId);
            query.addBindValue(e.IDDuif);
            query.addBindValue(place);
            query.addBindValue(place);
            // The arrival time is stored as zero-padded HH:MM:SS, for example "10:02:05", with the
            // hundredths in a separate column.
            query.addBindValue(QStringLiteral("%1:%2:%3")
                                   .arg(e.Hour, 2, 10, QLatin1Char('0'))
                                   .arg(e.Minute, 2, 10, QLatin1Char('0'))
                                   .arg(e.Second, 2, 10, QLatin1Char('0')));
            query.addBindValue(int(e.Hundredths));
            query.addBindValue(coefficient);
            query.addBindValue(place > prizes ? 0.0 : coefficient);
            query.addBindValue(e.IDStatus == 1 ? 0 : 1);
            // A failed insert stops this iteration's remaining rows and skips with the database
            // error.
            if (!query.exec()) {
                s.SkipWithError(qPrintable(query.lastError().text()));
                break;
            }
        }
    }
    s.counters["rows"] = Arrivals;
}

} // namespace

// The autocommit version runs once because it is far slower than the transaction version.
BENCHMARK(MakeRace_OneTransaction)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(MakeRace_AutocommitPerRow)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
