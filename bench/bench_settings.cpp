// Loading and saving the whole store (100 file types, 10,000 download entries) against
// raw QSettings reads and writes of the same keys.
#include "core/AppPath.h"
#include "core/SettingsStore.h"
#include "core/modDefenitions.h"
#include "core/modSaveSettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
constexpr int Entries = 10000;

DownloadEntries sampleList()
{
    DownloadEntries rows;
    // Priorities cycle from "1" to "5" (entry 7 gets "3") and the minutes from 0 to 59; only the
    // address tells all entries apart.
    for (int i = 0; i < Entries; ++i)
        rows.append({QString::number(i % 5 + 1), QStringLiteral("http://127.0.0.1/files/archive%1.zip").arg(i),
                     QStringLiteral("12/16/2026 -- 11:%1:00").arg(i % 60), QString()});
    return rows;
}

// Puts .EXT0 to .EXT99 into the shared State(). SaveSettings is passed nothing but the store, so
// this has to run before the first save.
void fillState()
{
    State().FileTypeCount = 100;
    for (int i = 0; i < 100; ++i)
        State().FileTypes[i] = QStringLiteral(".EXT%1").arg(i);
}

void BM_LoadAndSaveEverything(benchmark::State &bench)
{
    QTemporaryDir folder;
    SetAppPathOverride(folder.path());
    fillState();
    const DownloadEntries rows = sampleList();
    {
        SettingsStore store(folder.path());
        SaveDownloadList(store, rows);
        SaveSettings(store);
    }
    for (auto _ : bench) {
        DownloadEntries loaded;
        {
            SettingsStore store(folder.path());
            // The list comes back through the callback, which copies it into loaded because it has
            // to outlive this store.
            LoadSettings(store, [&](const DownloadEntries &e) { loaded = e; });
        }
        {
            // A second store on the same folder: the save does not reuse the object that did the
            // loading. It writes back the rows just loaded, so the list keeps its size from pass
            // to pass.
            SettingsStore store(folder.path());
            SaveDownloadList(store, loaded);
            SaveSettings(store);
        }
        benchmark::DoNotOptimize(loaded);
    }
}

// The same keys through QSettings directly: read everything, write everything.
void BM_RawQSettings(benchmark::State &bench)
{
    QTemporaryDir folder;
    const QString iv = folder.filePath("iv.ini"), dl = folder.filePath("dl.ini"), so = folder.filePath("so.ini");
    const DownloadEntries rows = sampleList();
    auto writeAll = [&](const DownloadEntries &list) {
        // The three QSettings are local to the lambda: their destructors write out pending
        // changes, so the files are complete when it returns.
        QSettings a(iv, QSettings::IniFormat), b(dl, QSettings::IniFormat), c(so, QSettings::IniFormat);
        a.setValue("Download Manager Options/Number of File Types", "100");
        for (int i = 0; i < 100; ++i)
            a.setValue(QStringLiteral("Download Manager Options/File Type %1").arg(i), ".EXT      ");
        for (int i = 0; i < 21; ++i)
            a.setValue(QStringLiteral("Launch Options/Key %1").arg(i), "True");
        b.setValue("Download List/Number of Items", QString::number(list.size()));
        for (int i = 0; i < list.size(); ++i) {
            // Keys count from 1 and begin with a space: list[0] is stored under "Priority/ 1". The
            // reading loop below builds its keys the same way, and the two must stay in step.
            const QString key = QStringLiteral(" %1").arg(i + 1);
            b.setValue("Priority/" + key, list[i].Priority);
            b.setValue("URL/" + key, list[i].URL);
            b.setValue("Date and Time/" + key, list[i].AddedAt);
            b.setValue("Date and Time Attempt/" + key, list[i].AttemptedAt);
        }
        for (int i = 0; i < 6; ++i)
            c.setValue(QStringLiteral("Sound Options/Key %1").arg(i), "True");
    };
    writeAll(rows);
    for (auto _ : bench) {
        DownloadEntries loaded;
        {
            // Opened anew for each pass and closed at the end of this block, before writeAll opens
            // the same three files.
            QSettings a(iv, QSettings::IniFormat), b(dl, QSettings::IniFormat), c(so, QSettings::IniFormat);
            // The values are not used, so DoNotOptimize keeps the reads from being dropped.
            benchmark::DoNotOptimize(a.value("Download Manager Options/Number of File Types"));
            for (int i = 0; i < 100; ++i)
                benchmark::DoNotOptimize(a.value(QStringLiteral("Download Manager Options/File Type %1").arg(i)));
            for (int i = 0; i < 21; ++i)
                benchmark::DoNotOptimize(a.value(QStringLiteral("Launch Options/Key %1").arg(i)));
            // toInt gives 0 for a missing or unreadable count, and the loop then reads no rows.
            const int n = b.value("Download List/Number of Items").toInt();
            for (int i = 1; i <= n; ++i) {
                const QString key = QStringLiteral(" %1").arg(i);
                loaded.append({b.value("Priority/" + key).toString(), b.value("URL/" + key).toString(),
                               b.value("Date and Time/" + key).toString(),
                               b.value("Date and Time Attempt/" + key).toString()});
            }
            for (int i = 0; i < 6; ++i)
                benchmark::DoNotOptimize(c.value(QStringLiteral("Sound Options/Key %1").arg(i)));
        }
        // Writes the rows just read, not the original sample, as the store's benchmark does.
        writeAll(loaded);
    }
}
} // namespace

// Both benchmarks have the same minimum of two seconds' measuring, so the two figures can be set
// side by side.
BENCHMARK(BM_RawQSettings)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadAndSaveEverything)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
