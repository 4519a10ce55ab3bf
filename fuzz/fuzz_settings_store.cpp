// Whole settings files as a damaged disk or another program may leave them: loading
// never fails, every value lands in range, and saving afterwards gives readable files.
#include "FuzzInput.h"
#include "core/AppPath.h"
#include "core/SettingsStore.h"
#include "core/modDefenitions.h"
#include "core/modSaveSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {
QTemporaryDir *installFolder;

void writeStoreFile(StoreApp app, const QByteArray &bytes)
{
    const QString path = SettingsStore::filePath(installFolder->path(), app);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    KV_FUZZ_REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void requireInRange()
{
    const ProgramState &s = State();
    KV_FUZZ_REQUIRE(s.FileTypeCount >= 0 && s.FileTypeCount <= 100);
    for (const QString &slot : s.FileTypes)
        KV_FUZZ_REQUIRE(slot.size() == 10);
    KV_FUZZ_REQUIRE(s.ThemeIndex >= 0 && s.ThemeIndex <= 2);
}
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Settings live under XDG_CONFIG_HOME; keep them out of the real home.
    static QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    installFolder = new QTemporaryDir;
    SetAppPathOverride(installFolder->path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray variables, downloads;
    fuzz::splitInput(data, size, variables, downloads);
    writeStoreFile(StoreApp::InitializeVariables, variables);
    writeStoreFile(StoreApp::DownloadList, downloads);
    writeStoreFile(StoreApp::SoundOptions, downloads);

    ResetState();
    DownloadEntries received;
    {
        SettingsStore store(installFolder->path());
        LoadSettings(store, [&](const DownloadEntries &entries) { received = entries; });
    }
    requireInRange();

    // Saving repairs the files: they load again to the same state.
    {
        SettingsStore store(installFolder->path());
        SaveSettings(store);
        SaveDownloadList(store, received);
        KV_FUZZ_REQUIRE(store.flush());
    }
    const QString themeBefore = QString::number(State().ThemeIndex);
    const int countBefore = State().FileTypeCount;
    ResetState();
    DownloadEntries again;
    {
        SettingsStore store(installFolder->path());
        LoadSettings(store, [&](const DownloadEntries &entries) { again = entries; });
    }
    requireInRange();
    KV_FUZZ_REQUIRE(QString::number(State().ThemeIndex) == themeBefore);
    KV_FUZZ_REQUIRE(State().FileTypeCount == countBefore);
    KV_FUZZ_REQUIRE(again.size() == received.size());
    return 0;
}
