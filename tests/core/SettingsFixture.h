// A fresh settings store for one installation folder per test.
#pragma once

#include "core/AppPath.h"
#include "core/SettingsStore.h"
#include "core/modDefenitions.h"
#include "core/modSaveSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class SettingsFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_install.isValid());
        SetAppPathOverride(m_install.path());
        ResetState();
    }

    // A new store object each time, as every load and save in the program opens one.
    std::unique_ptr<SettingsStore> store() { return std::make_unique<SettingsStore>(m_install.path()); }

    void put(StoreApp app, const QString &section, const QString &key, const QString &text)
    {
        store()->write(app, section, key, text);
    }
    QString get(StoreApp app, const QString &section, const QString &key, const QString &fallback = "<none>")
    {
        return store()->read(app, section, key, fallback);
    }

    DownloadEntries load()
    {
        DownloadEntries received;
        receiverCalls = 0;
        LoadSettings(*store(), [&](const DownloadEntries &entries) {
            ++receiverCalls;
            received = entries;
        });
        return received;
    }

    QString installFolder() const { return m_install.path(); }
    int receiverCalls = 0;

private:
    QTemporaryDir m_install;
};
