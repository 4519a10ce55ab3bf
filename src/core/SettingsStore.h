// The per-user settings store: application name -> section -> key -> text.
// Each application name is one INI file, kept apart per installation folder.
#pragma once

#include <QString>
#include <memory>

class IniFile;

enum class StoreApp { InitializeVariables, DownloadList, SoundOptions };

class SettingsStore {
public:
    // Settings of the installation in appFolder (the running program's folder by default).
    explicit SettingsStore(const QString &appFolder = QString());
    ~SettingsStore();
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    QString read(StoreApp app, const QString &section, const QString &key,
                 const QString &defaultText);
    int keyCount(StoreApp app, const QString &section);
    void write(StoreApp app, const QString &section, const QString &key, const QString &text);

    // Writes pending changes; each file is replaced whole, so a crash leaves old or new.
    bool flush();

    // "<folder>/Settings/Initialize Variables" and its kin.
    static QString applicationName(const QString &appFolder, StoreApp app);
    // Where the INI file of that application name lives.
    static QString filePath(const QString &appFolder, StoreApp app);

private:
    IniFile &file(StoreApp app);

    QString m_appFolder;
    std::unique_ptr<IniFile> m_files[3];
};
