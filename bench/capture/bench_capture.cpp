// The receive loop at club size: a basket of 10,000 pigeons and a burst of
// 8,001 frames written to a pseudo-terminal as fast as it takes them. The
// time runs from the first byte written to the end of the burst with both
// files saved holding every arrival; a 115200-baud line needs 10.4 s for
// the same bytes.

#include "demo.h"
#include "pseudoterminal.h"
#include "racedatabase.h"
#include "racestate.h"
#include "receiveloop.h"
#include "releasefiles.h"
#include "rootfolder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

using namespace zpv;
using Clock = std::chrono::steady_clock;

namespace {

// The basket holds pigeons 1 to 10,000 and the burst sends codes 1 to 8,001, so every frame's code
// is in the basket.
constexpr int BasketSize = 10000;
constexpr int BurstFrames = 8001;

// Each code is "B" and seven zero-padded digits, eight characters in all; for example, i = 42
// gives "B0000042". Club builds the basket's ELCode values from this function, so codes match byte
// for byte.
QByteArray pigeonCode(int i)
{
    return QByteArray("B") + QByteArray::number(i).rightJustified(7, '0');
}

// A frame is seven single bytes followed by the eight-byte code, 15 bytes in all, which is the 15
// used for the line time below. The bytes are 0xFF, 1, a value that cycles from 1 to 8, then hour,
// minute, second and hundredths. For example, i = 150 gives second = 32400 + 1, so the time bytes
// are 9, 0, 1 and 50.
QByteArray frame(int i)
{
    QByteArray f;
    f.append(char(0xFF));
    f.append(char(1));
    f.append(char(1 + i % 8));
    // Frames advance one second every 100 frames from 09:00:00. The 8,001 frames therefore stay
    // within the ninth hour, so the hour byte is always 9.
    const int second = 9 * 3600 + i / 100;
    f.append(char(second / 3600));
    f.append(char(second / 60 % 60));
    f.append(char(second % 60));
    f.append(char(i % 100));
    f.append(pigeonCode(i));
    return f;
}

// A root with the demo database and a release of BasketSize pigeons.
struct Club
{
    // The temporary directory lives as long as the static Club. Every iteration reuses the same
    // root and release files.
    QTemporaryDir dir;
    std::unique_ptr<RaceState> state;
    ReleaseInfo release;
    // Setup records its failure here instead of aborting. Each benchmark checks this value and
    // skips with the text.
    QString error;

    Club()
    {
        zpvdb::DemoOptions options;
        // The demo's own pigeons only seed the database. The basket written below replaces them
        // with BasketSize entries.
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
        // Index 0 holds an empty entry and pigeons follow from index 1. For that reason, list
        // sizes later compare against count + 1.
        PigeonList list{PigeonEntry{}};
        for (int i = 1; i <= BasketSize; ++i) {
            PigeonEntry e;
            e.IDDuif = i;
            // The loft values cycle from 1 to 12, and the owner names cycle through 150 distinct
            // values.
            e.IDHok = 1 + i % 12;
            e.ELCode = QString::fromLatin1(pigeonCode(i));
            e.Ringcompleet = padField(QStringLiteral("BE-26-%1").arg(i), RingcompleetWidth);
            e.OwnerName = padField(QStringLiteral("Fancier %1").arg(i % 150), OwnerNameWidth);
            list.append(e);
        }
        // The release is a copy of the current one with the file names changed. It must be written
        // and then taken up before the receive loop can save arrivals to BENCH.AAN.
        release = state->CurrentRelease();
        release.BasketFile = QStringLiteral("BENCH.BIN");
        release.ArrivalFile = QStringLiteral("BENCH.AAN");
        const QString folder = state->releaseFolder();
        if (!SavePigeonList(folder, release.BasketFile, list) || !WriteRelease(folder, release) ||
            !state->takeUpRelease(release))
            error = QStringLiteral("cannot write the bench release");
    }
};

// This reads the CPU time used by every thread of this process, so work done off the main thread
// counts too.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The function-local static is built on first use inside a benchmark, after main has created
// QCoreApplication. It is then shared by both benchmarks.
Club &club()
{
    static Club made;
    return made;
}

void BM_Burst8001Frames(benchmark::State &bench)
{
    Club &club = ::club();
    if (!club.error.isEmpty()) {
        bench.SkipWithError(qPrintable(club.error));
        return;
    }
    // The 120,015-byte burst (8,001 × 15) is built once, outside the timed loop.
    QByteArray burst;
    for (int i = 1; i <= BurstFrames; ++i)
        burst += frame(i);

    // mostWaiting keeps the maximum over all iterations, not per burst.
    double saves = 0, mostWaiting = 0, seconds = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        // The state is reset before each burst so that the count of BurstFrames + 1 arrivals
        // checked afterwards can hold. A failure here ends the benchmark.
        if (!club.state->resetTiming()) {
            bench.SkipWithError("Reset Timing failed");
            return;
        }
        PseudoTerminal pty;
        ReceiveLoop loop(*club.state);
        // This points the receive loop at the pseudo-terminal's slave side instead of a serial
        // port.
        loop.setPortOverride(pty.slavePath());
        if (!loop.start()) {
            bench.SkipWithError(qPrintable(loop.failureDetail()));
            return;
        }
        QEventLoop events;
        Clock::time_point end;
        int savesNow = 0;
        // The end time is taken at the save that follows the last processed detection. The
        // measured time therefore includes writing both lists.
        QObject::connect(&loop, &ReceiveLoop::listsSaved, &events, [&] {
            ++savesNow;
            if (loop.detectionsProcessed() == BurstFrames) {
                end = Clock::now();
                events.quit();
            }
        });
        QObject::connect(&loop, &ReceiveLoop::queuePositionChanged, &events, [&] {
            // Subtracting the indices and adding 8001 before the modulo keeps the count
            // non-negative when the write index has wrapped past the read index. For example,
            // write 5 and read 7990 give (5 − 7990 + 8001) % 8001 = 16.
            const int waiting = (loop.writeIndex() - loop.readIndex() + 8001) % 8001;
            mostWaiting = std::max(mostWaiting, double(waiting));
        });
        // This guard ends the wait after 60 s if the last save never comes. The frame-count check
        // below then skips the benchmark.
        QTimer::singleShot(60000, &events, &QEventLoop::quit);

        bench.ResumeTiming();
        const Clock::time_point begin = Clock::now();
        // Writing on a background thread leaves this thread free to run the event loop that drives
        // the receive loop.
        pty.writeInBackground(burst);
        events.exec();
        const double took = std::chrono::duration<double>(end - begin).count();
        seconds += took;
        bench.SetIterationTime(took);

        bench.PauseTiming();
        saves += savesNow;
        // The arrival file is read back from disk, so the check covers the saved file as well as
        // the in-memory list.
        const auto saved = readPigeonFile(club.state->releaseFolder(), club.release.ArrivalFile);
        if (loop.detectionsProcessed() != BurstFrames ||
            club.state->ArrivalList().size() != BurstFrames + 1 ||
            saved.list.size() != BurstFrames + 1) {
            bench.SkipWithError("a frame was lost");
            return;
        }
        bench.ResumeTiming();
    }
    // kAvgIterations divides the sum by the five iterations, giving the mean number of saves per
    // burst.
    bench.counters["saves_per_burst"] =
        benchmark::Counter(saves, benchmark::Counter::kAvgIterations);
    bench.counters["most_waiting"] = mostWaiting;
    // The same bytes on a 115200-baud line: 10 bits per character.
    const double lineSeconds = BurstFrames * 15 * 10 / 115200.0;
    bench.counters["pct_of_115200_baud_line"] =
        benchmark::Counter(seconds / lineSeconds * 100, benchmark::Counter::kAvgIterations);
}

// One second of monitoring with no traffic: the processor time it costs.
void BM_IdleMonitoringSecond(benchmark::State &bench)
{
    // No reset is done here. The idle loop measures whatever state the burst benchmark left
    // behind.
    Club &club = ::club();
    if (!club.error.isEmpty()) {
        bench.SkipWithError(qPrintable(club.error));
        return;
    }
    PseudoTerminal pty;
    ReceiveLoop loop(*club.state);
    loop.setPortOverride(pty.slavePath());
    if (!loop.start()) {
        bench.SkipWithError(qPrintable(loop.failureDetail()));
        return;
    }
    double cpu = 0;
    // Each iteration runs the event loop for one second with no bytes written. Only the receive
    // loop's timers and port polling cost CPU time.
    for (auto _ : bench) {
        const double before = cpuSeconds();
        QEventLoop idle;
        QTimer::singleShot(1000, &idle, &QEventLoop::quit);
        idle.exec();
        cpu += cpuSeconds() - before;
    }
    // An iteration lasts about one wall-clock second, so CPU seconds × 100 is roughly the
    // percentage of one core. For example, 0.003 s gives 0.3.
    bench.counters["cpu_%_of_a_core"] =
        benchmark::Counter(cpu * 100, benchmark::Counter::kAvgIterations);
}

} // namespace

// With manual time, only the span passed to SetIterationTime counts, so pauses, reset and
// verification are excluded.
BENCHMARK(BM_Burst8001Frames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
// Real time is used because the iteration mostly sleeps in the event loop. MinTime(10) runs it for
// at least ten seconds.
BENCHMARK(BM_IdleMonitoringSecond)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(10);

int main(int argc, char **argv)
{
    // QCoreApplication must exist before any benchmark runs, because the Club, the receive loop
    // and the event loops all need it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
