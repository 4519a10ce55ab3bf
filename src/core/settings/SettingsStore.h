// The per-user settings store: application name -> section -> key -> text.
// Each application name is one INI file, kept apart per installation folder, in the same
// place and form as every release before kept them.
#pragma once

#include <memory>
#include <string>

class IniFile;

enum class StoreApp { InitializeVariables, DownloadList, SoundOptions };

class SettingsStore {
public:
    // Settings of the installation in appFolder (the running program's folder by default).
    explicit SettingsStore(const std::string &appFolder = std::string());
    ~SettingsStore();
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    std::string read(StoreApp app, const std::string &section, const std::string &key, const std::string &defaultText);
    int keyCount(StoreApp app, const std::string &section);
    void write(StoreApp app, const std::string &section, const std::string &key, const std::string &text);

    // Writes pending changes; each file is replaced whole, so a crash leaves old or new.
    bool flush();
    // Forgets what was read, so the next read sees the files as they are now.
    void reload();

    // Where the INI file of that application lives.
    static std::string filePath(const std::string &appFolder, StoreApp app);
    // The installation's folder name under the config folder.
    static std::string installationFolderName(const std::string &appFolder);

private:
    IniFile &file(StoreApp app);

    std::string m_appFolder;
    std::unique_ptr<IniFile> m_files[3];
};
