#include "modSaveSettings.h"

#include "AppPath.h"
#include "SettingsStore.h"
#include "SettingsValues.h"
#include "modDefenitions.h"
#include "downloads/FileTypeTable.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <variant>

namespace {

const QString DownloadManagerSection = QStringLiteral("Download Manager Options");
const QString FileTypeCountKey = QStringLiteral("Number of File Types");

// Values outside these sets are refused on reading, so the state stays in range.
bool isCtrlNAction(const QString &text)
{
    return text == QLatin1String("OpenBlank") || text == QLatin1String("OpenCurrent")
        || text == QLatin1String("OpenWebSite");
}

bool isThemeIndex(qint16 value)
{
    return value >= 0 && value <= 2;
}

using Field = std::variant<bool ProgramState::*, qint16 ProgramState::*, qint32 ProgramState::*,
                           QString ProgramState::*>;

struct Setting {
    StoreApp app;
    const char *section;
    const char *key;
    Field field;
    const char *defaultText; // nullptr: the program's folder, or the user's downloads (see below)
    bool saved;
    bool (*acceptText)(const QString &) = nullptr;
    bool (*acceptInt16)(qint16) = nullptr;
};

// The stored layout, in reading and writing order. File types come before it and the
// download list between the last two groups; both are handled on their own.
const Setting settingsTable[] = {
    {StoreApp::InitializeVariables, "Download Manager Options", "Prompt", &ProgramState::DownloadPrompt, "True", true},
    {StoreApp::InitializeVariables, "Download Manager Options", "Queue", &ProgramState::DownloadQueue, "True", true},
    {StoreApp::InitializeVariables, "Pop up Window", "Prompt", &ProgramState::PopUpPrompt, "True", true},
    {StoreApp::InitializeVariables, "Page Source Option", "Download", &ProgramState::AutoDownloadSource, "False", true},
    {StoreApp::InitializeVariables, "Page Source Option", "Color Code", &ProgramState::AutoColorCode, "True", true},
    {StoreApp::InitializeVariables, "Page Source Option", "Default Save Directory", &ProgramState::DefaultSaveDirectory, nullptr, true},
    {StoreApp::InitializeVariables, "Page Source Option", "Tag Color", &ProgramState::TagColor, "255", true},
    {StoreApp::InitializeVariables, "Page Source Option", "Font Color", &ProgramState::FontColor, "0", true},
    {StoreApp::InitializeVariables, "Launch Options", "Maximized", &ProgramState::LaunchMaximized, "True", true},
    {StoreApp::InitializeVariables, "Launch Options", "Remeber Window Position", &ProgramState::RememberWindowPosition, "False", true},
    {StoreApp::InitializeVariables, "Launch Options", "Height", &ProgramState::LaunchHeight, "0", true},
    {StoreApp::InitializeVariables, "Launch Options", "Width", &ProgramState::LaunchWidth, "0", true},
    {StoreApp::InitializeVariables, "Launch Options", "X Position", &ProgramState::LaunchX, "0", true},
    {StoreApp::InitializeVariables, "Launch Options", "Y Position", &ProgramState::LaunchY, "0", true},
    {StoreApp::InitializeVariables, "System Options", "Control + N", &ProgramState::CtrlNAction, "OpenBlank", true, isCtrlNAction},
    // The toolbar switch is read but never written: toggling it lasts for the run only.
    {StoreApp::InitializeVariables, "System Options", "ToolBar On", &ProgramState::ToolBarOn, "True", false},
    {StoreApp::InitializeVariables, "System Options", "Theme", &ProgramState::ThemeIndex, "0", true, nullptr, isThemeIndex},
    {StoreApp::InitializeVariables, "System Options", "Launch Splash Screen", &ProgramState::LaunchSplashScreen, "True", true},
    {StoreApp::SoundOptions, "Sound Options", "SoundsOnOff", &ProgramState::SoundsOn, "1", true},
    {StoreApp::SoundOptions, "Sound Options", "Downloading", &ProgramState::DownloadSounds, "1", true},
    {StoreApp::SoundOptions, "Sound Options", "Other Sounds", &ProgramState::OtherSounds, "1", true},
    {StoreApp::SoundOptions, "Sound Options", "Page Source", &ProgramState::PageSourceSounds, "1", true},
    {StoreApp::SoundOptions, "Sound Options", "Tabs", &ProgramState::TabsSounds, "1", true},
    {StoreApp::SoundOptions, "Sound Options", "Page Tools", &ProgramState::PageToolsSounds, "1", true},
};

// The program's folder where the user may write there (a copy of their own); an installed
// program's folder (/usr/lib/...) is not, and the user's download folder serves instead.
QString defaultSaveFolder()
{
    if (QFileInfo(AppPath()).isWritable())
        return AppPath();
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QDir::homePath() : downloads;
}

QString defaultTextOf(const Setting &setting)
{
    return setting.defaultText ? QString::fromLatin1(setting.defaultText) : defaultSaveFolder();
}

// Reads one value; a stored text that does not convert falls back to the default.
struct Reader {
    const Setting &setting;
    const QString &text;
    const QString &fallback;

    void operator()(bool ProgramState::*field) const
    {
        State().*field = ReadBoolean(text).value_or(ReadBoolean(fallback).value_or(false));
    }
    void operator()(qint16 ProgramState::*field) const
    {
        std::optional<qint16> value = ReadInt16(text);
        if (value && setting.acceptInt16 && !setting.acceptInt16(*value))
            value.reset();
        State().*field = value.value_or(ReadInt16(fallback).value_or(0));
    }
    void operator()(qint32 ProgramState::*field) const
    {
        State().*field = ReadInt32(text).value_or(ReadInt32(fallback).value_or(0));
    }
    void operator()(QString ProgramState::*field) const
    {
        State().*field = (setting.acceptText && !setting.acceptText(text)) ? fallback : text;
    }
};

struct Writer {
    QString operator()(bool ProgramState::*field) const { return BooleanText(State().*field); }
    QString operator()(qint16 ProgramState::*field) const { return QString::number(State().*field); }
    QString operator()(qint32 ProgramState::*field) const { return QString::number(State().*field); }
    QString operator()(QString ProgramState::*field) const { return State().*field; }
};

void readSetting(SettingsStore &store, const Setting &setting)
{
    const QString fallback = defaultTextOf(setting);
    const QString text = store.read(setting.app, QLatin1String(setting.section),
                                    QLatin1String(setting.key), fallback);
    std::visit(Reader{setting, text, fallback}, setting.field);
}

QString fileTypeKey(int slot)
{
    return QStringLiteral("File Type ") + QString::number(slot);
}

void loadFileTypes(SettingsStore &store)
{
    ProgramState &state = State();
    ResetFileTypes();
    const std::optional<qint16> count =
        ReadInt16(store.read(StoreApp::InitializeVariables, DownloadManagerSection, FileTypeCountKey,
                             QStringLiteral("0")));
    state.FileTypeCount = (count && *count >= 0 && *count <= MaxFileTypeCount) ? *count : 0;
    for (int i = 0; i < state.FileTypeCount; ++i)
        state.FileTypes[i] = FixedWidthFileType(
            store.read(StoreApp::InitializeVariables, DownloadManagerSection, fileTypeKey(i), QString()));
}

// Entry keys carry a blank before the number: " 1", " 2", ...
QString entryKey(int number)
{
    return QLatin1Char(' ') + QString::number(number);
}

const QString DownloadListSection = QStringLiteral("Download List");
const QString ItemCountKey = QStringLiteral("Number of Items");
const QString PrioritySection = QStringLiteral("Priority");
const QString UrlSection = QStringLiteral("URL");
const QString AddedSection = QStringLiteral("Date and Time");
const QString AttemptedSection = QStringLiteral("Date and Time Attempt");

DownloadEntries readDownloadList(SettingsStore &store)
{
    const std::optional<qint32> stored =
        ReadInt32(store.read(StoreApp::DownloadList, DownloadListSection, ItemCountKey, QStringLiteral("0")));
    // A damaged count cannot make us invent millions of rows: no more entries are read
    // than any of the entry sections holds keys.
    int present = 0;
    for (const QString &section : {PrioritySection, UrlSection, AddedSection, AttemptedSection})
        present = qMax(present, store.keyCount(StoreApp::DownloadList, section));
    const int count = qBound(0, stored.value_or(0), present);
    const QString missing = QStringLiteral("---");
    DownloadEntries entries;
    entries.reserve(count);
    for (int i = 1; i <= count; ++i) {
        const QString key = entryKey(i);
        entries.append({store.read(StoreApp::DownloadList, PrioritySection, key, missing),
                        store.read(StoreApp::DownloadList, UrlSection, key, missing),
                        store.read(StoreApp::DownloadList, AddedSection, key, missing),
                        store.read(StoreApp::DownloadList, AttemptedSection, key, missing)});
    }
    return entries;
}

// The list as this program last read or wrote it. Another copy of the program (one that
// started while this one did not answer) may have saved its own since; what it added is
// kept at the next save instead of being written over.
// Nothing when this program never read the list: then there is nothing to tell apart.
std::optional<DownloadEntries> &lastKnownList()
{
    // Empty until the first load or save. That differs from a list known to have no entries:
    // SaveDownloadList merges with the store only when something is known.
    static std::optional<DownloadEntries> entries;
    return entries;
}

} // namespace

void LoadSettings(SettingsStore &store, const DownloadListReceiver &receiveDownloadList)
{
    loadFileTypes(store);
    for (const Setting &setting : settingsTable) {
        if (setting.app == StoreApp::SoundOptions)
            break;
        readSetting(store, setting);
    }
    const DownloadEntries entries = readDownloadList(store);
    lastKnownList() = entries;
    if (!entries.isEmpty() && receiveDownloadList)
        receiveDownloadList(entries);
    for (const Setting &setting : settingsTable) {
        if (setting.app == StoreApp::SoundOptions)
            readSetting(store, setting);
    }
}

DownloadEntries LoadDownloadList(SettingsStore &store)
{
    // Reading again also renews the list that later saves compare with. Entries found here count
    // as known from now on, so a later save that lacks them treats them as removed.
    lastKnownList() = readDownloadList(store);
    return *lastKnownList();
}

void SaveSettings(SettingsStore &store)
{
    const ProgramState &state = State();
    store.write(StoreApp::InitializeVariables, DownloadManagerSection, FileTypeCountKey,
                QString::number(state.FileTypeCount));
    const int count = qBound(0, int(state.FileTypeCount), MaxFileTypeCount);
    for (int i = 0; i < count; ++i)
        store.write(StoreApp::InitializeVariables, DownloadManagerSection, fileTypeKey(i),
                    FixedWidthFileType(state.FileTypes[i]));
    for (const Setting &setting : settingsTable) {
        if (setting.saved)
            store.write(setting.app, QLatin1String(setting.section), QLatin1String(setting.key),
                        std::visit(Writer{}, setting.field));
    }
}

void SaveDownloadList(SettingsStore &store, const std::optional<DownloadEntries> &rows)
{
    if (!rows)
        return;
    // Entries that appeared in the store since this program read it came from another copy:
    // they stay, after ours. Entries this program removed stay removed.
    DownloadEntries merged = *rows;
    if (const std::optional<DownloadEntries> &known = lastKnownList()) {
        QSet<DownloadEntry> skip(known->cbegin(), known->cend());
        skip.unite(QSet<DownloadEntry>(merged.cbegin(), merged.cend()));
        for (const DownloadEntry &stored : readDownloadList(store))
            if (!skip.contains(stored)) {
                skip.insert(stored);
                merged.append(stored);
            }
    }
    lastKnownList() = merged;
    store.write(StoreApp::DownloadList, DownloadListSection, ItemCountKey, QString::number(merged.size()));
    for (int i = 0; i < merged.size(); ++i) {
        const DownloadEntry &entry = merged.at(i);
        const QString key = entryKey(i + 1);
        store.write(StoreApp::DownloadList, PrioritySection, key, entry.Priority);
        store.write(StoreApp::DownloadList, UrlSection, key, entry.URL);
        store.write(StoreApp::DownloadList, AddedSection, key, entry.AddedAt);
        store.write(StoreApp::DownloadList, AttemptedSection, key, entry.AttemptedAt);
    }
}
