// A 5,000-line basketing list and clocking list printed to PDF, the whole
// path the Printing button takes: the grids filled from the race state, the
// pages laid out and the file written.

#include "demo.h"
#include "racedatabase.h"
#include "racestate.h"
#include "releasefiles.h"
#include "releaselists.h"
#include "rootfolder.h"

#include <QDir>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Lines = 5000;

struct Release
{
    QTemporaryDir dir;
    std::unique_ptr<zpv::RaceState> state;

    // The demo's ten pigeons only seed the database. The 5,000-line list written below is what
    // gets printed.
    Release()
    {
        const QString root = dir.path();
        zpvdb::DemoOptions options;
        options.pigeons = 10;
        if (const zpv::ValueResult<QString> made = zpvdb::makeDemo(root, options); !made.ok)
            qFatal("%s", qPrintable(made.error));
        zpv::PigeonList pigeons{zpv::PigeonEntry{}};
        for (int i = 1; i <= Lines; ++i) {
            zpv::PigeonEntry e;
            e.Arrived = true;
            e.IDDuif = i;
            e.IDStatus = 1;
            e.ELCode = zpv::padField(QStringLiteral("%1").arg(i, 8, 16, QLatin1Char('0')), 8);
            e.Ringcompleet = zpv::padField(QStringLiteral("BE 2024-%1").arg(1000000 + i), 30);
            // Long enough that the clocking list cuts every name.
            e.OwnerName = zpv::padField(
                QStringLiteral("Vandenbergh-Vanderstraeten Wilhelmina %1").arg(i), 50);
            e.ListDate = zpv::padField(QStringLiteral("09/05/2026"), 10);
            e.ListTime = zpv::padField(QStringLiteral("06:00:00"), 10);
            e.Hour = qint16(10 + i / 3600);
            e.Minute = qint16(i / 60 % 60);
            e.Second = qint16(i % 60);
            pigeons.append(e);
        }
        zpv::ReleaseInfo release;
        release.Datum = QStringLiteral("09/05/2026");
        release.IDLocation = 1;
        release.PlaceName = QStringLiteral("Noyon");
        release.LosTijd = QStringLiteral("07:15");
        release.BasketFile = QStringLiteral("RACE1.BIN");
        release.ArrivalFile = QStringLiteral("RACE1.AAN");
        const QString folder = zpv::releaseFolder(root);
        // The same list is saved as basket and arrival file, so both lists print all 5,000
        // pigeons.
        if (!zpv::WriteRelease(folder, release) ||
            !zpv::SavePigeonList(folder, release.BasketFile, pigeons) ||
            !zpv::SavePigeonList(folder, release.ArrivalFile, pigeons))
            qFatal("release files");
        zpv::ValueResult<zpv::StartupData> started = zpv::runDataStartup(root, "bench");
        if (!started)
            qFatal("%s", qPrintable(started.error));
        // The release is set on the startup data before RaceState is constructed, so the state
        // opens with it as the current release.
        started.value.currentRelease = release;
        state = std::make_unique<zpv::RaceState>(std::move(started.value));
    }
};

Release &release()
{
    static Release r;
    return r;
}

// Every iteration creates a new writer on the same path, so the file measured afterwards comes
// from the last iteration. The page is A4 portrait with 10 mm margins.
void printList(benchmark::State &s, zpv::ReleaseListKind kind)
{
    Release &r = release();
    const QString path = r.dir.filePath(QStringLiteral("list.pdf"));
    int pages = 0;
    for (auto _ : s) {
        QPdfWriter writer(path);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        // The error text is used only to skip the benchmark. The loop still continues through its
        // remaining iterations.
        const zpv::Result printed = zpv::printReleaseList(kind, *r.state, writer);
        if (!printed)
            s.SkipWithError(qPrintable(printed.error));
    }
    // The page count is computed, not read from the PDF: at 71 lines a page, (5000 + 70) / 71
    // rounds up to 71.
    pages = (Lines + 70) / 71;
    s.counters["lines"] = Lines;
    s.counters["pages"] = pages;
    // QFileInfo reads the size on disk after the last writer has been destroyed and the file
    // completed.
    s.counters["pdf_kB"] = double(QFileInfo(path).size()) / 1024;
}

void PrintBasketingList(benchmark::State &s)
{
    // This and the next function share printList and differ only in the list kind passed.
    printList(s, zpv::ReleaseListKind::Basketing);
}

void PrintClockingList(benchmark::State &s)
{
    printList(s, zpv::ReleaseListKind::Clocking);
}

} // namespace

// Five iterations each, because every print lays out the full 5,000 lines.
BENCHMARK(PrintBasketingList)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PrintClockingList)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    // Fonts need a GUI application; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
