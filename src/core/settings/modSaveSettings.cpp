/*
 * Moves the program-wide state to and from a settings store through one table, which pairs each
 * stored key with a state field, a default and an optional check. LoadSettings reads the file
 * types, the rows before the sound group, the download list, the sound rows and last Internet
 * Options. SaveSettings walks the same table but leaves the download list to SaveDownloadList,
 * which compares the given rows with the store and with the list last read or written. Internet
 * Options sit in an ini file of their own, and SavesWithoutAsking answers from the state filled
 * from it.
 */
#include "modSaveSettings.h"
#include <glib.h>
#include "core/desktop/WholeFile.h"

#include "core/desktop/AppPath.h"
#include "core/downloads/FileTypeTable.h"
#include "IniFile.h"
#include "SettingsStore.h"
#include "SettingsValues.h"
#include "core/text/TypedAddress.h"
#include "modDefenitions.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <unistd.h>
#include <variant>

namespace {

// The first two rows of settingsTable spell this section out again, so a change here has to be
// made there too.
const std::string DownloadManagerSection = "Download Manager Options";
const std::string FileTypeCountKey = "Number of File Types";

// Values outside these sets are refused on reading, so the state stays in range.
bool isCtrlNAction(const std::string &t)
{
    return t == "OpenBlank" || t == "OpenCurrent" || t == "OpenWebSite";
}

bool isThemeIndex(int16_t value)
{
    return value >= 0 && value <= 2;
}

using Field = std::variant<bool ProgramState::*, int16_t ProgramState::*, int32_t ProgramState::*,
                           std::string ProgramState::*>;

// One row of the stored layout. The type held by field decides which Reader and Writer overload
// runs, so acceptText counts only for string fields and acceptInt16 only for int16_t fields; on
// another type a check is ignored.
struct Setting {
    StoreApp app;
    const char *section;
    const char *key;
    Field field;
    const char *defaultText; // nullptr: the program's folder, or the user's downloads (see below)
    // False means the row is loaded but SaveSettings passes over its key.
    bool saved;
    bool (*acceptText)(const std::string &) = nullptr;
    bool (*acceptInt16)(int16_t) = nullptr;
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

// The user's download folder (the desktop's own, XDG_DOWNLOAD_DIR, else ~/Downloads), made
// if it is missing: saving starts where the user keeps downloads, never in the program's
// folder. A folder the store holds is kept as it is.
std::string defaultSaveFolder()
{
    // The lookup gives null when no folder is configured, and a folder switched off in the
    // desktop's settings points at the home folder itself. Both cases, and an empty path, lead to
    // Downloads under home.
    const char *desktops = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    const std::string home = HomeFolder();
    std::string downloads = desktops && *desktops && std::string(desktops) != home ? desktops : home + "/Downloads";
    if (!IsFolder(downloads) && !MakePath(downloads, 0755))
        return home;
    return downloads;
}

std::string defaultTextOf(const Setting &setting)
{
    return setting.defaultText ? std::string(setting.defaultText) : defaultSaveFolder();
}

// Reads one value; a stored text that does not convert falls back to the default.
struct Reader {
    // These are borrowed: readSetting owns both texts for the length of the visit, so a Reader
    // must not be kept past it.
    const Setting &setting;
    const std::string &text;
    const std::string &fallback;

    // Defaults go through the same converter as stored text, so a default in the table must be a
    // form ReadBoolean accepts, or the field ends up false.
    void operator()(bool ProgramState::*field) const
    {
        State().*field = ReadBoolean(text).value_or(ReadBoolean(fallback).value_or(false));
    }
    // Two things lead to the default: text that does not convert, and a value the row's check
    // refuses. A stored theme of 7 converts, fails isThemeIndex and ends as 0. The default itself
    // is not checked, so the table must hold one in range.
    void operator()(int16_t ProgramState::*field) const
    {
        const std::optional<int16_t> value = ReadInt16(text);
        State().*field = value && (!setting.acceptInt16 || setting.acceptInt16(*value))
                             ? *value
                             : ReadInt16(fallback).value_or(0);
    }
    void operator()(int32_t ProgramState::*field) const
    {
        State().*field = ReadInt32(text).value_or(ReadInt32(fallback).value_or(0));
    }
    // Text needs no conversion, so only the row's check can bring in the default: "OpenTab" for
    // Control + N becomes "OpenBlank", while a row with no check takes the text as it is.
    void operator()(std::string ProgramState::*field) const
    {
        State().*field = (setting.acceptText && !setting.acceptText(text)) ? fallback : text;
    }
};

// The way back from Reader: turns a field into its stored text. It works on the state it is given
// rather than on State(), which lets SaveSettings write a copy taken earlier.
struct Writer {
    const ProgramState &state;
    std::string operator()(bool ProgramState::*field) const { return BooleanText(state.*field); }
    std::string operator()(int16_t ProgramState::*field) const { return std::to_string(state.*field); }
    std::string operator()(int32_t ProgramState::*field) const { return std::to_string(state.*field); }
    std::string operator()(std::string ProgramState::*field) const { return state.*field; }
};

void readSetting(SettingsStore &store, const Setting &setting)
{
    // The fallback is worked out before the store is read, so the save directory row looks up the
    // downloads folder, and makes it if missing, even when the store has a folder of its own.
    const std::string fallback = defaultTextOf(setting);
    const std::string value = store.read(setting.app, setting.section, setting.key, fallback);
    std::visit(Reader{setting, value, fallback}, setting.field);
}

// Slots count from 0, unlike the download entries, which count from 1.
std::string fileTypeKey(int slot)
{
    return "File Type " + std::to_string(slot);
}

void loadFileTypes(SettingsStore &store)
{
    ProgramState &state = State();
    // The loop below fills only the slots under the count; the others hold what this call leaves
    // in them.
    ResetFileTypes();
    const std::optional<int16_t> count =
        ReadInt16(store.read(StoreApp::InitializeVariables, DownloadManagerSection, FileTypeCountKey, "0"));
    // A count outside 0 to 100 is taken as none instead of being clamped: 250 loads no file types,
    // while 100 fills slots 0 to 99.
    state.FileTypeCount = (count && *count >= 0 && *count <= MaxFileTypeCount) ? *count : 0;
    for (int i = 0; i < state.FileTypeCount; ++i)
        state.FileTypes[size_t(i)] =
            FixedWidthFileType(store.read(StoreApp::InitializeVariables, DownloadManagerSection, fileTypeKey(i), ""));
}

// Entry keys carry a blank before the number: " 1", " 2", ...
std::string entryKey(size_t number)
{
    return " " + std::to_string(number);
}

const std::string DownloadListSection = "Download List";
const std::string ItemCountKey = "Number of Items";
const std::string PrioritySection = "Priority";
const std::string UrlSection = "URL";
const std::string AddedSection = "Date and Time";
const std::string AttemptedSection = "Date and Time Attempt";

DownloadEntries readDownloadList(SettingsStore &store)
{
    const std::optional<int32_t> stored = ReadInt32(store.read(StoreApp::DownloadList, DownloadListSection, ItemCountKey, "0"));
    // A damaged count cannot make us invent millions of rows: no more entries are read
    // than any of the entry sections holds keys.
    int present = 0;
    for (const std::string *section : {&PrioritySection, &UrlSection, &AddedSection, &AttemptedSection})
        present = std::max(present, store.keyCount(StoreApp::DownloadList, *section));
    // With a stored count of 5000, three URL keys and two keys in each other section, three rows
    // are read, and the third has "---" wherever its key is missing. A negative or unreadable
    // count gives no rows. Because present starts at 0, the two bounds stay in order.
    const int count = std::clamp(stored.value_or(0), 0, present);
    const std::string missing = "---";
    DownloadEntries entries;
    entries.reserve(size_t(count));
    for (int i = 1; i <= count; ++i) {
        const std::string key = entryKey(size_t(i));
        entries.push_back({store.read(StoreApp::DownloadList, PrioritySection, key, missing),
                           store.read(StoreApp::DownloadList, UrlSection, key, missing),
                           store.read(StoreApp::DownloadList, AddedSection, key, missing),
                           store.read(StoreApp::DownloadList, AttemptedSection, key, missing)});
    }
    return entries;
}

// The list as this program last read or wrote it. Another copy of the program may have
// saved its own since; what it added is kept at the next save instead of being written over.
std::optional<DownloadEntries> &lastKnownList()
{
    // Holds no value until the first load or save, which differs from holding an empty list: with
    // no value SaveDownloadList skips the comparison and writes just the rows it was given.
    static std::optional<DownloadEntries> entries;
    return entries;
}

} // namespace

void LoadSettings(SettingsStore &store, const DownloadListReceiver &receiveDownloadList)
{
    loadFileTypes(store);
    for (const Setting &setting : settingsTable) {
        // The first sound row ends this pass, so sound rows must stay last in the table; a row of
        // another group placed after them would be saved but never loaded.
        if (setting.app == StoreApp::SoundOptions)
            break;
        readSetting(store, setting);
    }
    const DownloadEntries entries = readDownloadList(store);
    // Set before the receiver runs, so a save made from inside it already has a list to compare
    // with.
    lastKnownList() = entries;
    // Code run from here sees the general settings, but the sound fields and Internet Options are
    // not loaded until it returns.
    if (!entries.empty() && receiveDownloadList)
        receiveDownloadList(entries);
    for (const Setting &setting : settingsTable)
        if (setting.app == StoreApp::SoundOptions)
            readSetting(store, setting);
    LoadInternetOptions();
}

// Also renews the list that SaveDownloadList compares with. Whatever is returned here counts as
// known from then on, so an entry the caller leaves out of its next save is treated as removed.
DownloadEntries LoadDownloadList(SettingsStore &store)
{
    lastKnownList() = readDownloadList(store);
    return *lastKnownList();
}

void SaveSettings(SettingsStore &store)
{
    SaveSettings(store, State());
}

void SaveSettings(SettingsStore &store, const ProgramState &state)
{
    store.write(StoreApp::InitializeVariables, DownloadManagerSection, FileTypeCountKey, std::to_string(state.FileTypeCount));
    const int count = std::clamp(int(state.FileTypeCount), 0, MaxFileTypeCount);
    // Keys of slots past the count are not taken out of the store; loadFileTypes stops at the
    // stored count and does not reach them.
    for (int i = 0; i < count; ++i)
        store.write(StoreApp::InitializeVariables, DownloadManagerSection, fileTypeKey(i),
                    FixedWidthFileType(state.FileTypes[size_t(i)]));
    // One pass covers both groups; the split in LoadSettings exists because the receiver runs
    // between them.
    for (const Setting &setting : settingsTable)
        if (setting.saved)
            store.write(setting.app, setting.section, setting.key, std::visit(Writer{state}, setting.field));
}

void SaveDownloadList(SettingsStore &store, const std::optional<DownloadEntries> &rows)
{
    if (!rows)
        return;
    // Entries that appeared in the store since this program read it came from another copy:
    // they stay, after ours. Entries this program removed stay removed.
    DownloadEntries merged = *rows;
    // Say the known list is A and B, the given rows are B and C, and the store now holds A, B and
    // D. Then skip starts as A, B and C, so A is not brought back and only D is appended, giving
    // B, C, D.
    if (const std::optional<DownloadEntries> &known = lastKnownList()) {
        std::set<DownloadEntry> skip(known->begin(), known->end());
        // Our own rows go in as well, so an entry that both copies hold is not appended a second
        // time.
        skip.insert(merged.begin(), merged.end());
        for (const DownloadEntry &stored : readDownloadList(store))
            if (skip.insert(stored).second)
                merged.push_back(stored);
    }
    lastKnownList() = merged;
    store.write(StoreApp::DownloadList, DownloadListSection, ItemCountKey, std::to_string(merged.size()));
    // Rows are numbered from 1. When the list has become shorter, old keys past the new count stay
    // in the store, and the count written above keeps readDownloadList from reading them.
    for (size_t i = 0; i < merged.size(); ++i) {
        const DownloadEntry &entry = merged[i];
        const std::string key = entryKey(i + 1);
        store.write(StoreApp::DownloadList, PrioritySection, key, entry.Priority);
        store.write(StoreApp::DownloadList, UrlSection, key, entry.URL);
        store.write(StoreApp::DownloadList, AddedSection, key, entry.AddedAt);
        store.write(StoreApp::DownloadList, AttemptedSection, key, entry.AttemptedAt);
    }
}

std::string InternetOptionsPath()
{
    return ConfigHome() + "/kestrova-vantorell/Internet Options.ini";
}

void LoadInternetOptions()
{
    IniFile file(InternetOptionsPath());
    file.load();
    State().HomePage = file.value("General", "HomePage", "");
    State().SearchAddress = file.value("General", "SearchAddress", DefaultSearchAddress);
    // Only the exact text "1" switches this on, and the same goes for SaveWithoutAsking below;
    // "true" reads as off.
    State().RestoreWindows = file.value("General", "RestoreWindows", "0") == "1";
    State().SaveWithoutAsking = file.value("General", "SaveWithoutAsking", "0") == "1";
    State().SaveWithoutAskingTypes = file.value("General", "SaveWithoutAskingTypes", "");
}

bool SaveInternetOptions(const std::vector<std::pair<std::string, std::string>> &values)
{
    IniFile file(InternetOptionsPath());
    // Loaded first so that the keys not named in values are written back with the rest instead of
    // being lost.
    file.load();
    for (const auto &[key, value] : values)
        file.setValue("General", key, value);
    return file.save();
}

std::string FileEnding(const std::string &name)
{
    const size_t dot = name.rfind('.');
    // Only a dot with something on both sides and no folder separator after it starts an ending:
    // "a.tar.gz" gives ".gz", while ".profile", "name." and "v1.2/readme" give nothing.
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size() || name.find('/', dot) != std::string::npos)
        return std::string();
    std::string ending = name.substr(dot);
    // tolower is undefined for negative values, which the bytes of non-ASCII names can be where
    // char is signed; hence the cast.
    for (char &c : ending)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ending;
}

bool SavesWithoutAsking(const std::string &name)
{
    if (State().SaveWithoutAsking)
        return true;
    const std::string ending = FileEnding(name);
    if (ending.empty())
        return false;
    // The list is split at blanks and each piece is compared whole, with its dot. "Photo.ZIP"
    // matches ".zip", but a list entry written "zip" or ".ZIP" matches no name, since only the
    // name's ending is lowered.
    std::istringstream types(State().SaveWithoutAskingTypes);
    for (std::string type; types >> type;)
        if (type == ending)
            return true;
    return false;
}
