// The download list with 10,000 rows: adding them one at a time (as queueing does),
// selecting a row, and storing the list.
#include "core/AppPath.h"
#include "core/SettingsStore.h"
#include "core/modSaveSettings.h"
#include "downloads/DownloadListView.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
constexpr int Rows = 10000;

DownloadEntry row(int i)
{
    // The address is unique to each row, while the minute wraps: row 125 gets archive125.zip and
    // 11:5:00, without a leading zero.
    return {QStringLiteral("1"), QStringLiteral("http://127.0.0.1/files/archive%1.zip").arg(i),
            QStringLiteral("12/16/26 -- 11:%1:00").arg(i % 60), QString()};
}

void BM_AddRowsOneByOne(benchmark::State &bench)
{
    for (auto _ : bench) {
        // A new list for each pass, so adding starts from empty; making and destroying the list
        // count in the time.
        DownloadListView list;
        for (int i = 0; i < Rows; ++i)
            list.addEntry(row(i));
        benchmark::DoNotOptimize(list.rowCount());
    }
}

void BM_SelectRow(benchmark::State &bench)
{
    DownloadListView list;
    for (int i = 0; i < Rows; ++i)
        list.addEntry(row(i));
    // Runs on across passes, so each one selects the next row, back to row 0 after 9,999.
    int i = 0;
    for (auto _ : bench) {
        list.clearSelection();
        list.topLevelItem(i++ % Rows)->setSelected(true);
        benchmark::DoNotOptimize(list.selectedRow());
    }
}

void BM_StoreList(benchmark::State &bench)
{
    QTemporaryDir folder;
    SetAppPathOverride(folder.path());
    DownloadListView list;
    for (int i = 0; i < Rows; ++i)
        list.addEntry(row(i));
    for (auto _ : bench) {
        SettingsStore store(folder.path());
        SaveDownloadList(store, list.entries());
        // Flushed inside the timed loop, so that the figure covers the store's flush as well as
        // handing it the rows.
        benchmark::DoNotOptimize(store.flush());
    }
}
} // namespace

BENCHMARK(BM_AddRowsOneByOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreList)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Widgets need a QApplication first, hence a main of our own here.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
