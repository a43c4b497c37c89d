// Loading a full clock: 4,800 pigeons uploaded to clock-sim on a
// pseudo-terminal. Paced as a 9600-baud line, the time is compared with
// what the line itself needs: the bytes sent (ESC ENQ, the count, 4,800
// frames of 11 bytes) at 960 characters a second, and, since every step
// waits for the clock's two-character answer, those answers as well.
// Unpaced, the time is what the one-byte writes and the waits cost.

#include "clockframe.h"
#include "clockuploader.h"
#include "releasefiles.h"
#include "rootfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <optional>

using namespace zpv;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Pigeons = MaxClockPigeons;
// Bytes the uploader sends: 2 for ESC ENQ, 5 for the count, then one frame per pigeon. At 4,800
// pigeons and 11-byte frames that is 2 + 5 + 52,800 = 52,807 bytes.
constexpr double BytesSent = 2 + 5 + Pigeons * double(ClockFrameSize);
// Two answer characters for each step: one step for ESC ENQ, one for the count and one per pigeon.
// At 4,800 pigeons that is 2 × 4,802 = 9,604 bytes.
constexpr double BytesAnswered = 2 * (2 + Pigeons);

// CPU time of the whole process across its threads, so it counts the uploader's work but not
// clock-sim's, which runs in its own process.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A root whose basket.bin holds 4,800 pigeons.
struct Basket
{
    QTemporaryDir dir;
    QString path;
    bool ok = false;

    Basket()
    {
        PigeonList list{PigeonEntry{}};
        for (int i = 1; i <= Pigeons; ++i) {
            PigeonEntry e;
            e.IDDuif = i;
            // Codes such as "C0000042": a C followed by the index padded to seven digits.
            e.ELCode = QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0'));
            list << e;
        }
        QDir(dir.path()).mkpath(QStringLiteral("LOSSING"));
        // Only the save's ok is kept; runUploads skips the benchmarks when it is false.
        ok = SavePigeonList(releaseFolder(dir.path()), QStringLiteral("basket.bin"), list).ok;
        path = resolvePath(releaseFolder(dir.path()), QStringLiteral("basket.bin"));
    }
};

// clock-sim running with `options`; its device path.
struct ClockSim
{
    QProcess process;
    QString path;

    explicit ClockSim(const QStringList &options)
    {
        process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/clock-sim"));
        process.setArguments(options);
        process.start();
        // Both waits are capped at 5 s. clock-sim's first output line is its device path; when
        // either wait fails, `path` stays empty, which runUploads reports as a start failure.
        if (process.waitForStarted(5000) && process.waitForReadyRead(5000))
            path = QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    ~ClockSim()
    {
        // Given up to 3 s to exit on its own.
        process.terminate();
        process.waitForFinished(3000);
    }
};

void runUploads(benchmark::State &bench, const QStringList &simOptions)
{
    // Written once and shared by both benchmarks, so the file is not rebuilt for every run.
    static Basket basket;
    if (!basket.ok) {
        bench.SkipWithError("cannot write the basket");
        return;
    }
    // One clock-sim per benchmark, reused by all its iterations; each iteration builds a new
    // uploader.
    ClockSim sim(simOptions);
    if (sim.path.isEmpty()) {
        bench.SkipWithError("clock-sim did not start (build it first)");
        return;
    }
    double seconds = 0;
    double cpu = 0;
    for (auto _ : bench) {
        ClockUploader uploader;
        std::optional<ClockUploader::Report> report;
        QEventLoop events;
        QObject::connect(&uploader, &ClockUploader::finished, &events,
                         [&](const ClockUploader::Report &r) {
                             report = r;
                             events.quit();
                         });
        const double cpuBefore = cpuSeconds();
        const Clock::time_point begin = Clock::now();
        uploader.UploadToClock({sim.path, QStringLiteral("9600,N,8,1"), basket.path});
        // `finished` may already have fired inside UploadToClock. Then the report is set, and
        // entering the loop would wait for a quit that never comes.
        if (!report)
            events.exec();
        const double took = std::chrono::duration<double>(Clock::now() - begin).count();
        cpu += cpuSeconds() - cpuBefore;
        seconds += took;
        // Each iteration reports its own wall-clock time, as UseManualTime at registration asks
        // for.
        bench.SetIterationTime(took);
        if (report->end != ClockUploader::End::Completed || report->sent != Pigeons) {
            bench.SkipWithError(qPrintable(QStringLiteral("upload ended after %1 pigeons: %2 %3")
                                               .arg(report->sent)
                                               .arg(report->result.error, report->detail)));
            return;
        }
    }
    // Example: paced, the line needs (52,807 + 9,604) / 960 ≈ 65.0 s with answers and ≈ 55.0 s one
    // way. Runs averaging 70 s give about 14.6 ms per pigeon and about 7.7 % over the line.
    const double runs = double(bench.iterations());
    bench.counters["ms_per_pigeon"] = seconds / runs / Pigeons * 1000;
    bench.counters["cpu_s"] = cpu / runs;
    // At 9600 baud, 10 bits a character.
    const double oneWay = BytesSent / 960.0;
    const double withAnswers = (BytesSent + BytesAnswered) / 960.0;
    bench.counters["line_s_bytes_sent"] = oneWay;
    bench.counters["line_s_with_answers"] = withAnswers;
    bench.counters["pct_over_line_with_answers"] = (seconds / runs / withAnswers - 1) * 100;
}

void BM_Upload4800At9600Baud(benchmark::State &bench)
{
    // Paced: clock-sim is told to keep to a 9600-baud line.
    runUploads(bench, {QStringLiteral("--baud"), QStringLiteral("9600")});
}

void BM_Upload4800Unpaced(benchmark::State &bench)
{
    // No options: clock-sim answers as fast as it can.
    runUploads(bench, {});
}

} // namespace

BENCHMARK(BM_Upload4800Unpaced)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
// A paced upload lasts about a minute, so it runs only twice and is reported in seconds.
BENCHMARK(BM_Upload4800At9600Baud)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);

int main(int argc, char **argv)
{
    // QProcess, the event loop and applicationDirPath all need the application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
