// The release-file routines at 10,000 pigeons: the sort after loading a
// basket, the band lookup of every detection, the save after every burst of
// arrivals and the reload when a release is taken up again.

#include "releasefiles.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zpv;

namespace {

constexpr int Pigeons = 10000;

// Codes are ELCodeWidth characters drawn from 36 digits and capital letters.
QString randomCode(QRandomGenerator &random)
{
    static const QString letters = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QString code;
    for (int c = 0; c < ELCodeWidth; ++c)
        code += letters.at(random.bounded(letters.size()));
    return code;
}

PigeonList randomBasket(int count)
{
    // The fixed seed makes every run build the same basket, so timings from different runs
    // compare.
    QRandomGenerator random(12345);
    // Index 0 holds an empty entry, so count pigeons need count + 1 slots.
    PigeonList list{PigeonEntry{}};
    list.reserve(count + 1);
    for (int i = 0; i < count; ++i) {
        PigeonEntry p;
        p.IDDuif = i + 1;
        p.IDHok = 1 + i % 12;
        p.ELCode = randomCode(random);
        p.Ringcompleet = padField(QStringLiteral("BE %1-26").arg(1000000 + i), RingcompleetWidth);
        p.ListDate = padField(QStringLiteral("12/05/2026"), ListDateWidth);
        p.ListTime = padField(QStringLiteral("06:30:00"), ListTimeWidth);
        p.OwnerName = padField(QStringLiteral("Peeters Jos"), OwnerNameWidth);
        p.IDStatus = 1;
        list.append(p);
    }
    return list;
}

// sorted:1 is a basket read back from its file, which is already sorted.
void BM_SortPigeonList(benchmark::State &state)
{
    PigeonList basket = randomBasket(int(state.range(0)));
    // The second argument pre-sorts the basket so that the run measures sorting input that is
    // already in order.
    if (state.range(1) != 0)
        SortPigeonList(basket);
    for (auto _ : state) {
        state.PauseTiming();
        // The copy and detach happen untimed. Without detach, the sort's first write would trigger
        // Qt's copy-on-write inside the measured region.
        PigeonList list = basket;
        list.detach();
        state.ResumeTiming();
        SortPigeonList(list);
        benchmark::DoNotOptimize(list.constData());
    }
}
BENCHMARK(BM_SortPigeonList)
    ->ArgNames({"pigeons", "sorted"})
    ->Args({Pigeons, 0})
    ->Args({Pigeons, 1})
    ->Unit(benchmark::kMillisecond);

// One lookup per iteration, half of them bands that are not in the basket.
void BM_FindPigeon(benchmark::State &state)
{
    PigeonList basket = randomBasket(int(state.range(0)));
    SortPigeonList(basket);
    QRandomGenerator random(777);
    QStringList codes;
    for (int i = 0; i < 1024; ++i)
        codes << (i % 2 ? basket.at(1 + random.bounded(basket.size() - 1)).ELCode
                        : randomCode(random));
    qsizetype next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindPigeon(basket, codes.at(next)));
        // Masking with 1023 wraps the index through the 1,024 prepared codes without a branch.
        next = (next + 1) & 1023;
    }
}
BENCHMARK(BM_FindPigeon)->Arg(Pigeons);

void BM_SavePigeonList(benchmark::State &state)
{
    QTemporaryDir dir;
    const PigeonList basket = randomBasket(int(state.range(0)));
    for (auto _ : state) {
        // Every iteration rewrites the same BASKET.BIN, so the file system has the file and its
        // space ready after the first pass.
        const Result saved = SavePigeonList(dir.path(), QStringLiteral("BASKET.BIN"), basket);
        if (!saved) {
            state.SkipWithError(saved.error.toLocal8Bit().constData());
            break;
        }
    }
    // Throughput counts 4 bytes plus one PigeonRecordSize record per pigeon for each save.
    state.SetBytesProcessed(state.iterations() * (4 + state.range(0) * PigeonRecordSize));
}
BENCHMARK(BM_SavePigeonList)->Arg(Pigeons)->Unit(benchmark::kMillisecond);

// A basket of 10,000 and half of them arrived.
void BM_LoadReleaseLists(benchmark::State &state)
{
    QTemporaryDir dir;
    PigeonList basket = randomBasket(int(state.range(0)));
    PigeonList arrivals{PigeonEntry{}};
    // Stepping by 2 from index 1 marks pigeons 1, 3, 5 and so on as arrived, giving 5,000 of
    // 10,000. Their minutes cycle from 0 to 59.
    for (qsizetype i = 1; i < basket.size(); i += 2) {
        PigeonEntry a = basket.at(i);
        a.Arrived = true;
        a.Hour = 11;
        a.Minute = qint16(i % 60);
        arrivals.append(a);
    }
    ReleaseInfo release;
    release.BasketFile = QStringLiteral("BASKET.BIN");
    release.ArrivalFile = QStringLiteral("BASKET.AAN");
    // The fixture files are written once, untimed, so each iteration only loads.
    if (!SavePigeonList(dir.path(), release.BasketFile, basket) ||
        !SaveArrivalList(dir.path(), release.ArrivalFile, arrivals)) {
        state.SkipWithError("cannot write the fixture files");
        return;
    }
    for (auto _ : state) {
        ReleaseLists lists = LoadReleaseLists(dir.path(), release);
        benchmark::DoNotOptimize(lists.pigeons.constData());
    }
}
BENCHMARK(BM_LoadReleaseLists)->Arg(Pigeons)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
