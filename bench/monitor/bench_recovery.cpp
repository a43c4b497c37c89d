// Taking a release up at club size (10,000 pigeons): with a race journal of
// 20,000 frames that the files reflect none of (a crash right after a long
// burst was journaled: replay and one save), with the files up to date (the
// journal ends in a "saved" mark), and, to compare, reading the files alone
// as a take-up did before the journal was replayed.

#include "demo.h"
#include "racedatabase.h"
#include "racejournal.h"
#include "racestate.h"
#include "releasefiles.h"
#include "rootfolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace zpv;

namespace {

constexpr int BasketSize = 10000;
constexpr int JournalFrames = 20000;

QByteArray pigeonCode(int i)
{
    return QByteArray("B") + QByteArray::number(i).rightJustified(7, '0');
}

// Frame i of the burst: 9 in 10 read a pigeon (9,000 pigeons, each twice),
// 1 in 10 an unknown band (2,000 strays).
RawFrame frame(int i)
{
    RawFrame f{};
    const int second = 9 * 3600 + i / 100;
    const QByteArray code = i % 10 == 0
                                ? QByteArray("S") + QByteArray::number(i).rightJustified(7, '0')
                                : pigeonCode((i - 1) % BasketSize + 1);
    const quint8 head[7] = {FrameStart,
                            1,
                            quint8(1 + i % 8),
                            quint8(second / 3600),
                            quint8(second / 60 % 60),
                            quint8(second % 60),
                            quint8(i % 100)};
    std::copy(head, head + 7, f.begin());
    std::copy(code.begin(), code.end(), f.begin() + 7);
    return f;
}

struct Club
{
    QTemporaryDir dir;
    std::unique_ptr<RaceState> state;
    ReleaseInfo release;
    QString folder;
    QByteArray basketBytes;  // the basket as basketed: nobody arrived
    QByteArray journalBytes; // a start mark and the 20,000 frames
    QString error;

    Club()
    {
        zpvdb::DemoOptions options;
        options.pigeons = 20;
        const auto demo = zpvdb::makeDemo(dir.path(), options);
        if (!demo.ok) {
            error = demo.error;
            return;
        }
        auto startup = runDataStartup(dir.path(), QStringLiteral("bench"));
        if (!startup) {
            error = startup.error;
            return;
        }
        state = std::make_unique<RaceState>(std::move(startup.value));
        folder = state->releaseFolder();
        PigeonList list{PigeonEntry{}};
        for (int i = 1; i <= BasketSize; ++i) {
            PigeonEntry e;
            e.IDDuif = i;
            e.IDHok = 1 + i % 12;
            e.ELCode = QString::fromLatin1(pigeonCode(i));
            e.Ringcompleet = padField(QStringLiteral("BE-26-%1").arg(i), RingcompleetWidth);
            e.OwnerName = padField(QStringLiteral("Fancier %1").arg(i % 150), OwnerNameWidth);
            list.append(e);
        }
        release = state->CurrentRelease();
        release.BasketFile = QStringLiteral("BENCH.BIN");
        release.ArrivalFile = QStringLiteral("BENCH.AAN");
        basketBytes = encodePigeonList(list);
        const QDateTime when = QDateTime::currentDateTime();
        journalBytes = markLine(JournalMark::start(), when).toLatin1() + '\n';
        for (int i = 1; i <= JournalFrames; ++i)
            journalBytes += RaceJournal::lineFor(frame(i), when.addMSecs(i)).toLatin1() + '\n';
        if (!WriteRelease(folder, release))
            error = QStringLiteral("cannot write the bench release");
    }

    // The files as a crash left them: the basket, no arrival or stray file,
    // and the journal holding the whole burst.
    bool crashed()
    {
        QFile::remove(resolvePath(folder, "BENCH.AAN"));
        QFile::remove(resolvePath(folder, "BENCH.VRE"));
        QFile basket(resolvePath(folder, "BENCH.BIN"));
        QFile journal(resolvePath(folder, "BENCH.LOG"));
        return basket.open(QIODevice::WriteOnly) &&
               basket.write(basketBytes) == basketBytes.size() &&
               journal.open(QIODevice::WriteOnly) &&
               journal.write(journalBytes) == journalBytes.size();
    }
};

Club &club()
{
    static Club made;
    return made;
}

bool recoveredAll(const RaceState &state)
{
    return state.ArrivalList().size() == 9000 + 1 && state.StrayCount() == 2000;
}

void BM_TakeUpReplaying20000Frames(benchmark::State &bench)
{
    Club &c = club();
    if (!c.error.isEmpty()) {
        bench.SkipWithError(qPrintable(c.error));
        return;
    }
    for (auto _ : bench) {
        bench.PauseTiming();
        if (!c.crashed()) {
            bench.SkipWithError("cannot write the files");
            return;
        }
        bench.ResumeTiming();
        const Result taken = c.state->takeUpRelease(c.release);
        bench.PauseTiming();
        if (!taken || !recoveredAll(*c.state) ||
            readPigeonFile(c.folder, "BENCH.AAN").list.size() != 9000 + 1) {
            bench.SkipWithError(qPrintable("not recovered: " + taken.error));
            return;
        }
        bench.ResumeTiming();
    }
    bench.counters["frames"] = JournalFrames;
}
BENCHMARK(BM_TakeUpReplaying20000Frames)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TakeUpFilesUpToDate(benchmark::State &bench)
{
    Club &c = club();
    if (!c.error.isEmpty()) {
        bench.SkipWithError(qPrintable(c.error));
        return;
    }
    // Recovered once: the files hold the burst and the journal says so.
    if (!c.crashed() || !c.state->takeUpRelease(c.release)) {
        bench.SkipWithError("cannot recover");
        return;
    }
    for (auto _ : bench) {
        const Result taken = c.state->takeUpRelease(c.release);
        if (!taken || !recoveredAll(*c.state)) {
            bench.SkipWithError("lists lost");
            return;
        }
    }
}
BENCHMARK(BM_TakeUpFilesUpToDate)->Unit(benchmark::kMillisecond);

// What a take-up cost before the journal was replayed: the files read into
// the lists.
void BM_LoadReleaseListsAlone(benchmark::State &bench)
{
    Club &c = club();
    if (!c.error.isEmpty()) {
        bench.SkipWithError(qPrintable(c.error));
        return;
    }
    if (!c.crashed() || !c.state->takeUpRelease(c.release)) {
        bench.SkipWithError("cannot recover");
        return;
    }
    for (auto _ : bench) {
        const ReleaseLists lists = LoadReleaseLists(c.folder, c.release);
        benchmark::DoNotOptimize(lists.arrivals.size());
    }
}
BENCHMARK(BM_LoadReleaseListsAlone)->Unit(benchmark::kMillisecond);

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
