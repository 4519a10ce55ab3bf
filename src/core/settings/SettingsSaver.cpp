/*
 * Numbers each save as it is taken and writes them one at a time, on the caller's thread or on a
 * single worker. The program state is copied on the calling thread, so the worker writes what held
 * at that moment. storeLock guards the store and the serials last written; waitLock guards the
 * count that Finish() waits on.
 */
#include "SettingsSaver.h"

#include "SettingsStore.h"
#include "modDefenitions.h"
#include "modSaveSettings.h"

#include <atomic>
#include <condition_variable>
#include <glib.h>
#include <memory>
#include <mutex>

namespace {
struct Save {
    unsigned long serial;
    ProgramState state;
    bool withList;
    std::optional<DownloadEntries> list;
};

std::atomic<unsigned long> lastTaken{0};
std::mutex storeLock; // one save at a time; under it, the newest save written of each part:
unsigned long settingsWritten = 0;
unsigned long listWritten = 0;
std::mutex waitLock;
std::condition_variable allDone;
int pending = 0; // under waitLock

void write(const Save &save)
{
    std::lock_guard<std::mutex> lock(storeLock);
    // What a newer save has already written is left as it is.
    const bool settings = save.serial > settingsWritten;
    const bool list = save.withList && save.serial > listWritten;
    if (!settings && !list)
        return;
    SettingsStore store; // read afresh: another copy may have saved since
    if (list) {
        listWritten = save.serial;
        SaveDownloadList(store, save.list);
    }
    if (settings) {
        settingsWritten = save.serial;
        SaveSettings(store, save.state);
    }
    store.flush();
}

GThreadPool *saver()
{
    // One thread at most, so queued saves run in the order they were pushed.
    static GThreadPool *pool = g_thread_pool_new(
        [](gpointer data, gpointer) {
            std::unique_ptr<Save> save(static_cast<Save *>(data));
            write(*save);
            std::lock_guard<std::mutex> lock(waitLock);
            if (--pending == 0)
                allDone.notify_all();
        },
        nullptr, 1, FALSE, nullptr);
    return pool;
}
}

namespace SettingsSaver {
void SaveNow(const std::optional<DownloadEntries> &list)
{
    write(Save{++lastTaken, State(), true, list});
}

void SaveSoon(std::optional<DownloadEntries> list)
{
    auto *save = new Save{++lastTaken, State(), true, std::move(list)};
    {
        // Counted before the push; otherwise the worker could finish first and lower a count not
        // yet raised.
        std::lock_guard<std::mutex> lock(waitLock);
        ++pending;
    }
    g_thread_pool_push(saver(), save, nullptr);
}

void SaveSettingsNow()
{
    write(Save{++lastTaken, State(), false, std::nullopt});
}

void Finish()
{
    std::unique_lock<std::mutex> lock(waitLock);
    allDone.wait(lock, [] { return pending == 0; });
}
}
