// A race day at club size with the built programs as separate processes:
// the monitor starts a new training flight of 5,000 basketed pigeons,
// antenna-sim brings all 5,000 home in bursts through a pseudo-terminal,
// the race result is made and the four lists are printed to PDF. Each
// stage's time and the monitor's peak memory are reported as counters.

#include "releasefiles.h"
#include "rootfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

constexpr int Pigeons = 5000;

// Programs are looked up next to the benchmark executable, not on PATH.
QString program(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// The offscreen platform lets the GUI monitor start without a display.
QProcessEnvironment offscreen()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// This waits up to ten minutes. A timeout, a crash or a non-zero exit code all count as failure,
// and the error carries the program name and the first 400 characters of its standard error.
bool runToEnd(const QString &name, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.setProcessEnvironment(offscreen());
    process.start(program(name), arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = name + QStringLiteral(": ") +
                 QString::fromLocal8Bit(process.readAllStandardError()).left(400);
        return false;
    }
    return true;
}

// Each pass handles events for up to 20 ms and then sleeps 20 ms. The condition is therefore
// checked about every 40 ms, and the timeout is checked only between passes.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        // The programs' output comes in through the event loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

// The monitor's high-water mark of resident memory, in MB.
double peakMegabytes(qint64 pid)
{
    // This reads Linux's per-process status file. VmHWM is reported in kB, so "VmHWM:   204800 kB"
    // becomes 200 MB. Skipping the six characters of "VmHWM:" leaves the number as the first
    // field.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

int arrivalCount(const QString &folder)
{
    const auto read = zpv::readPigeonFile(folder, QStringLiteral("training.AAN"));
    // One is subtracted for the empty entry at index 0. An unreadable or damaged file gives −1,
    // which the waits below treat as not yet enough.
    return read.status && !read.damaged ? int(read.list.size() - 1) : -1;
}

void BM_RaceDay(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("zpv"));
        // The release folder is derived from the root before the demo exists, so the waits can
        // poll its files from the start.
        const QString folder = zpv::releaseFolder(root);
        QString error;
        // A club whose active pigeons with a band number a little over 5,000.
        if (!runToEnd(QStringLiteral("zpvdb"),
                      {QStringLiteral("demo"), QStringLiteral("--pigeons"),
                       QString::number(Pigeons * 100 / 84), QStringLiteral("--root"), root},
                      &error)) {
            state.SkipWithError(error.toLocal8Bit().constData());
            return;
        }
        // The demo's training files are removed first. Otherwise a stale training.BIN or
        // training.AAN would satisfy the polls below before the monitor has done anything.
        for (const char *ext : {".LOS", ".BIN", ".AAN", ".VRE"})
            QFile::remove(zpv::resolvePath(folder, QStringLiteral("training") + ext));

        // The antenna unit waits for the monitor, then plays the race from
        // the basket the monitor has just written: bursts of up to 8
        // pigeons, ten times faster than a real race of 30 minutes.
        QProcess sim;
        sim.start(program(QStringLiteral("antenna-sim")), {QStringLiteral("--root"),
                                                           root,
                                                           QStringLiteral("--arrivals"),
                                                           QString::number(Pigeons),
                                                           QStringLiteral("--unknown"),
                                                           QStringLiteral("20"),
                                                           QStringLiteral("--second-readings"),
                                                           QStringLiteral("100"),
                                                           QStringLiteral("--burst-size"),
                                                           QStringLiteral("8"),
                                                           QStringLiteral("--span"),
                                                           QStringLiteral("1800"),
                                                           QStringLiteral("--speed"),
                                                           QStringLiteral("10"),
                                                           QStringLiteral("--start"),
                                                           QStringLiteral("10:00:00"),
                                                           QStringLiteral("--delay"),
                                                           QStringLiteral("0"),
                                                           QStringLiteral("--hold"),
                                                           QStringLiteral("-1")});
        // The simulator's first line on standard output is the pseudo-terminal path the monitor
        // must open. The wait for it is up to 20 s.
        if (!sim.waitForStarted() || !sim.waitForReadyRead(20000)) {
            state.SkipWithError("antenna-sim gave no port");
            return;
        }
        const QString port = QString::fromLocal8Bit(sim.readLine()).trimmed();

        // Stage 1: the monitor starts and baskets the active pigeons.
        QElapsedTimer clock;
        // The clock starts before the monitor is launched, so basket_s includes its startup.
        clock.start();
        QProcess monitor;
        monitor.setProcessEnvironment(offscreen());
        monitor.start(program(QStringLiteral("monitor")),
                      {QStringLiteral("--root"), root, QStringLiteral("--port"), port,
                       QStringLiteral("--training"), QStringLiteral("--autostart")});
        int basketed = 0;
        // This polls training.BIN until it holds at least one pigeon, for up to two minutes.
        if (!waitUntil(
                [&] {
                    const auto basket = zpv::readPigeonFile(folder, QStringLiteral("training.BIN"));
                    basketed = basket.status ? int(basket.list.size() - 1) : 0;
                    return basketed > 0;
                },
                120000)) {
            state.SkipWithError("the monitor wrote no basket");
            return;
        }
        const double basketSeconds = clock.elapsed() / 1000.0;
        // The simulator is told to send Pigeons arrivals, so a smaller basket could not account
        // for all of them.
        if (basketed < Pigeons) {
            state.SkipWithError("the club has fewer than 5,000 active pigeons with a band");
            return;
        }

        // Stage 2: every arrival sent is saved in the arrival file.
        clock.restart();
        QByteArray simErr;
        // sinceLast stays invalid until the simulator reports "antenna-sim: sent". From then on,
        // it measures the time until the arrival file catches up, which becomes
        // saved_after_last_frame_ms.
        QElapsedTimer sinceLast;
        const bool allSent = waitUntil(
            [&] {
                // Standard error is accumulated across polls, so a message split over two reads is
                // still found.
                simErr += sim.readAllStandardError();
                if (simErr.contains("antenna-sim: sent") && !sinceLast.isValid())
                    sinceLast.start();
                // The unit says how many pigeons it sent (each band once).
                const qsizetype at = simErr.indexOf(" frames to queue (");
                // The marker is 18 characters long, and the count is the first space-separated
                // word after it. For example, text continuing "5000 …" gives sent = 5000. Until
                // the marker appears, sent stays −1.
                const int sent = at < 0 ? -1 : simErr.mid(at + 18).split(' ').value(0).toInt();
                // All three conditions must hold: the send has finished, a positive count was
                // parsed, and the saved arrival file holds at least that many pigeons.
                return sinceLast.isValid() && sent > 0 && arrivalCount(folder) >= sent;
            },
            600000);
        if (!allSent) {
            state.SkipWithError(QStringLiteral("not every arrival was saved (%1 saved): %2")
                                    .arg(arrivalCount(folder))
                                    .arg(QString::fromLocal8Bit(simErr))
                                    .toLocal8Bit()
                                    .constData());
            return;
        }
        const double arrivalSeconds = clock.elapsed() / 1000.0;
        const double lagMs = double(sinceLast.elapsed());
        // The peak is read before the monitor is stopped, because its /proc entry disappears once
        // it exits.
        const double peak = peakMegabytes(monitor.processId());
        ::kill(pid_t(monitor.processId()), SIGTERM);
        monitor.waitForFinished(60000);
        // The simulator gets no chance to shut down. It is killed outright once its arrivals are
        // saved.
        sim.kill();
        sim.waitForFinished();

        // Stage 3: the race result.
        clock.restart();
        // Stage 3 runs the monitor again as a separate command-line invocation, timed from start
        // to exit.
        if (!runToEnd(QStringLiteral("monitor"),
                      {QStringLiteral("--root"), root, QStringLiteral("--make-race"),
                       QStringLiteral("training.LOS")},
                      &error)) {
            state.SkipWithError(error.toLocal8Bit().constData());
            return;
        }
        const double resultSeconds = clock.elapsed() / 1000.0;

        // Stage 4: the three lists of the release and the result list.
        clock.restart();
        for (const QString &list : {QStringLiteral("clocking"), QStringLiteral("missing"),
                                    QStringLiteral("basketing"), QStringLiteral("result")}) {
            QStringList arguments{QStringLiteral("--root"),  root,
                                  QStringLiteral("--print"), list,
                                  QStringLiteral("--pdf"),   dir.filePath(list + ".pdf")};
            // The three release lists name the release file. The result list is printed without
            // one.
            if (list != QStringLiteral("result"))
                arguments << QStringLiteral("--release") << QStringLiteral("training.LOS");
            if (!runToEnd(QStringLiteral("monitor"), arguments, &error)) {
                state.SkipWithError(error.toLocal8Bit().constData());
                return;
            }
        }
        const double listSeconds = clock.elapsed() / 1000.0;
        // ru_maxrss for children is the largest peak of any child process that has finished and
        // been waited for, in kB on Linux. That is why it is divided by 1024 for MB.
        rusage children{};
        ::getrusage(RUSAGE_CHILDREN, &children);

        state.counters["basketed"] = basketed;
        state.counters["arrivals"] = arrivalCount(folder);
        state.counters["basket_s"] = basketSeconds;
        state.counters["arrivals_s"] = arrivalSeconds;
        state.counters["saved_after_last_frame_ms"] = lagMs;
        state.counters["result_s"] = resultSeconds;
        state.counters["lists_s"] = listSeconds;
        state.counters["monitor_peak_MB"] = peak;
        state.counters["children_maxrss_MB"] = double(children.ru_maxrss) / 1024.0;
    }
}
// A race day takes minutes, so one iteration is run and reported in seconds.
BENCHMARK(BM_RaceDay)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    // QProcess signals and the polling in waitUntil need a QCoreApplication.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
