// The four list pages for a release of 10,000 pigeons (the basketing and
// training lists include their bubble sort by fancier, timed on its own as
// well), and the time from an arrival saved to the arrival file until the
// live page on a local FTP server shows it.

#include "demo.h"
#include "ftpserverfixture.h"
#include "listpages.h"
#include "livepublisher.h"
#include "publishlink.h"
#include "publishsettings.h"
#include "releasefiles.h"
#include "rootfolder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

using namespace zpv;

namespace {

constexpr int Pigeons = 10000;

// A club of 300 fanciers; the basket is in band order, so the fanciers
// come in no order at all, as in a real basket file.
struct Release
{
    QTemporaryDir dir;
    QString folder;
    QString root;
    PigeonList basket{PigeonEntry{}};

    Release()
    {
        folder = dir.filePath("LOSSING");
        root = dir.filePath("root");
        QRandomGenerator random(15);
        PigeonList arrivals{PigeonEntry{}};
        for (int i = 1; i <= Pigeons; ++i) {
            PigeonEntry p;
            p.ELCode =
                padField(QStringLiteral("%1").arg(i * 7919 % 100000000, 8, 10, QLatin1Char('0')),
                         ELCodeWidth);
            p.Ringcompleet = padField(QStringLiteral("BE 2024-%1").arg(1000000 + i), 30);
            p.OwnerName = padField(
                QStringLiteral("Fancier%1 Jan").arg(random.bounded(300), 3, 10, QLatin1Char('0')),
                OwnerNameWidth);
            basket.append(p);
            p.Arrived = true;
            p.Hour = qint16(9 + i / 3600);
            p.Minute = qint16(i / 60 % 60);
            p.Second = qint16(i % 60);
            p.Hundredths = qint16(i % 100);
            arrivals.append(p);
        }
        ReleaseInfo release;
        release.Datum = QStringLiteral("09/05/2026");
        release.PlaceName = QStringLiteral("Noyon");
        release.BasketFile = QStringLiteral("RACE.BIN");
        release.ArrivalFile = QStringLiteral("RACE.AAN");
        if (!WriteRelease(folder, release) || !SavePigeonList(folder, "RACE.BIN", basket) ||
            !SaveArrivalList(folder, "RACE.AAN", arrivals))
            qFatal("cannot write the release");
        zpvdb::DemoOptions options;
        options.pigeons = Pigeons;
        if (!zpvdb::makeDemo(root, options).ok)
            qFatal("cannot make the demo database");
    }
};

Release &release()
{
    static Release r;
    return r;
}

void BM_SortByOwnerName(benchmark::State &state)
{
    const PigeonList basket = release().basket;
    for (auto _ : state) {
        PigeonList entries = basket;
        pages::sortByOwnerName(entries);
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_SortByOwnerName)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Page(benchmark::State &state)
{
    const auto kind = pages::PageKind(state.range(0));
    pages::PageRequest request;
    request.kind = kind;
    request.input =
        release().folder + (kind == pages::PageKind::Basketing ? "/RACE.LOS" : "/RACE.AAN");
    request.databasePath = resolvePath(release().root, "ZPV.MDB");
    qsizetype bytes = 0;
    for (auto _ : state) {
        const ValueResult<pages::BuiltPage> page = pages::buildPage(request);
        if (!page || page.value.bytes.isEmpty())
            state.SkipWithError("no page");
        bytes = page.value.bytes.size();
    }
    state.SetLabel(pages::pageKindName(kind).toStdString());
    state.counters["page_kB"] = double(bytes) / 1024;
}
BENCHMARK(BM_Page)
    ->Arg(int(pages::PageKind::Competitors))
    ->Arg(int(pages::PageKind::Basketing))
    ->Arg(int(pages::PageKind::Clocking))
    ->Arg(int(pages::PageKind::Training))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Arrivals saved `range(0)` ms apart (or as soon as the previous one is on
// the server, when that takes longer) into a race of 500 arrivals; each is
// timed from its save until the page on the server shows it. Closer than
// 2 s, an arrival waits for the next upload slot.
void BM_ArrivalToServer(benchmark::State &state)
{
    const int spacing = int(state.range(0));
    QTemporaryDir dir;
    const QString served = dir.filePath("served");
    const QString folder = dir.filePath("LOSSING");
    QDir().mkpath(served + "/live");
    fixture::FtpServer ftp(served, dir.filePath("cert.crt"));
    if (const QString error = ftp.start(); !error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    PigeonList arrivals{PigeonEntry{}};
    for (int i = 1; i <= 500; ++i)
        arrivals.append(release().basket.at(i));
    ReleaseInfo info;
    info.PlaceName = QStringLiteral("Noyon");
    info.BasketFile = QStringLiteral("LIVE.BIN");
    info.ArrivalFile = QStringLiteral("LIVE.AAN");
    WriteRelease(folder, info);
    SaveArrivalList(folder, info.ArrivalFile, arrivals);

    publish::PublishLink link;
    publish::PublishSettings settings;
    settings.folder = QStringLiteral("live");
    link.configure(settings);
    if (link.Connect(ftp.url(), settings.user, settings.password) != 0) {
        state.SkipWithError(link.lastError().toStdString().c_str());
        return;
    }
    link.setAan(true);
    publish::LivePublisher live(link);
    live.follow(folder + "/LIVE.LOS");
    // The first page goes out now; the arrivals start once the 2 s after it are over.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }

    const QString page = served + "/live/LIVE.htm";
    const auto pageHas = [&](const QByteArray &text) {
        QFile file(page);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
    };
    QList<double> latencies;
    for (auto _ : state) {
        for (int n = 0; n < 20; ++n) {
            const QElapsedTimer spaced = [] {
                QElapsedTimer t;
                t.start();
                return t;
            }();
            PigeonEntry entry = release().basket.at(600 + n);
            const QString ring = QStringLiteral("NL 2026-%1").arg(900000 + n);
            entry.Ringcompleet = padField(ring, 30);
            arrivals.append(entry);
            QElapsedTimer took;
            took.start();
            SaveArrivalList(folder, info.ArrivalFile, arrivals);
            const QByteArray shown = ring.toLatin1().replace(" ", "&nbsp");
            while (!pageHas(shown) && took.elapsed() < 20000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
                QThread::msleep(1);
            }
            latencies << double(took.nsecsElapsed()) / 1e6;
            while (spaced.elapsed() < spacing) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                QThread::msleep(5);
            }
        }
        std::sort(latencies.begin(), latencies.end());
        state.SetIterationTime(latencies.at(latencies.size() / 2) / 1000);
    }
    state.counters["median_ms"] = latencies.at(latencies.size() / 2);
    state.counters["min_ms"] = latencies.first();
    state.counters["max_ms"] = latencies.last();
}
BENCHMARK(BM_ArrivalToServer)
    ->Arg(2500)
    ->Arg(700)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
