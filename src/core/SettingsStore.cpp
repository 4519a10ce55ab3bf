#include "SettingsStore.h"

#include "AppPath.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace {
const char *const applicationSuffixes[] = {"Initialize Variables", "Download List", "Sound Options"};

QString key(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}
}

SettingsStore::SettingsStore(const QString &appFolder)
    : m_appFolder(appFolder.isEmpty() ? AppPath() : appFolder)
{
}

SettingsStore::~SettingsStore()
{
    flush();
}

QString SettingsStore::applicationName(const QString &appFolder, StoreApp app)
{
    return appFolder + QStringLiteral("/Settings/")
        + QLatin1String(applicationSuffixes[static_cast<int>(app)]);
}

QString SettingsStore::filePath(const QString &appFolder, StoreApp app)
{
    const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/kestrova-vantorell/");
    // One folder per installation, named after the installation's own folder.
    const QString installation = QString::fromLatin1(QUrl::toPercentEncoding(appFolder, " "));
    return root + installation + QStringLiteral("/Settings/")
        + QLatin1String(applicationSuffixes[static_cast<int>(app)]) + QStringLiteral(".ini");
}

QSettings &SettingsStore::settings(StoreApp app)
{
    std::unique_ptr<QSettings> &slot = m_files[static_cast<int>(app)];
    if (!slot) {
        const QString path = filePath(m_appFolder, app);
        QDir().mkpath(QFileInfo(path).absolutePath());
        slot = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    return *slot;
}

QString SettingsStore::read(StoreApp app, const QString &section, const QString &keyName,
                            const QString &defaultText)
{
    const QVariant value = settings(app).value(key(section, keyName));
    if (!value.isValid())
        return defaultText;
    // A hand-edited value with bare commas comes back as a list; keep it as one text.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    if (!value.canConvert<QString>())
        return defaultText;
    return value.toString();
}

int SettingsStore::keyCount(StoreApp app, const QString &section)
{
    QSettings &file = settings(app);
    file.beginGroup(section);
    const int count = file.childKeys().size();
    file.endGroup();
    return count;
}

void SettingsStore::write(StoreApp app, const QString &section, const QString &keyName,
                          const QString &text)
{
    settings(app).setValue(key(section, keyName), text);
}

bool SettingsStore::flush()
{
    bool ok = true;
    for (std::unique_ptr<QSettings> &file : m_files) {
        if (!file)
            continue;
        file->sync();
        ok = ok && file->status() == QSettings::NoError;
    }
    return ok;
}
