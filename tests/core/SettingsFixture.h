// A fresh settings store for one installation folder per test.
#pragma once

#include "core/desktop/AppPath.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/modDefenitions.h"
#include "core/settings/modSaveSettings.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

// googletest builds a new fixture object, and with it a new m_install, for each test. The path
// override outlives that object, so TearDown has to clear it.
class SettingsFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // TearDown ends the override by passing an empty string, so without a folder the test must
        // stop here.
        ASSERT_FALSE(m_install.path().empty());
        SetAppPathOverride(m_install.path());
        ResetState();
    }
    void TearDown() override { SetAppPathOverride(std::string()); }

    // A new store object each time, as every load and save in the program opens one.
    std::unique_ptr<SettingsStore> store() { return std::make_unique<SettingsStore>(m_install.path()); }

    void put(StoreApp app, const std::string &section, const std::string &key, const std::string &text)
    {
        store()->write(app, section, key, text);
    }
    std::string get(StoreApp app, const std::string &section, const std::string &key, const std::string &fallback = "<none>")
    {
        return store()->read(app, section, key, fallback);
    }

    // The receiver fills a local, so LoadSettings has to call it before returning. The count
    // restarts at each load: an empty result with 0 calls means the receiver never ran, with 1
    // call that it was handed an empty list.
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

    std::string installFolder() const { return m_install.path(); }
    int receiverCalls = 0;

private:
    TempFolder m_install;
};
