// Desktop registration of the HTML document types, in throwaway XDG folders.
#include "SettingsFixture.h"
#include "core/text/Text.h"
#include "core/desktop/WholeFile.h"
#include "core/desktop/modCreateFileAssociation.h"

#include <filesystem>
#include <map>
#include <sys/stat.h>

namespace {
std::string read(const std::string &path)
{
    return ReadSmallFile(path, 1 << 20).value_or("<unreadable>");
}

class FileAssociations : public testing::Test {
protected:
    TempFolder home;
    TempFolder install;
    void SetUp() override
    {
        ::setenv("XDG_DATA_HOME", home.file("data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
        std::filesystem::create_directories(install.file("with blank"));
        SetAppPathOverride(install.file("with blank"));
    }
    void TearDown() override { SetAppPathOverride(std::string()); }

    // Every registration file with its inode: a file replaced by an identical one was still written.
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> files;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(home.path())) {
            const std::string path = entry.path().string();
            if (!entry.is_regular_file() || (path.find("/mime/") != std::string::npos && path.find("/mime/packages/") == std::string::npos)
                || path.find("mimeinfo.cache") != std::string::npos)
                continue; // the desktop's own caches and their temporary files, refreshed in the background
            struct stat st {};
            ::stat(path.c_str(), &st);
            files[path] = read(path) + "\ninode " + std::to_string(st.st_ino);
        }
        return files;
    }
};

TEST_F(FileAssociations, WritesEntriesPackagesAndTheDefaultHandlerKeepingOtherLines)
{
    MakePath(home.file("config"));
    ASSERT_FALSE(WriteWholeFile(MimeAppsListPath(), "[Default Applications]\nimage/png=viewer.desktop\ntext/html=other.desktop\n\n"
                                                    "[Added Associations]\ntext/plain=editor.desktop;\n"));
    std::vector<std::string> told;
    RegisterHtmlAssociations();
    RegisterOpenNewCommand([&](const std::string &message) { told.push_back(message); });
    EXPECT_TRUE(told.empty());

    const std::string entry = read(DesktopEntryPath("HTML_Document_HTM"));
    EXPECT_NE(entry.find("Name=Kestrova Vantorell\n"), std::string::npos);
    EXPECT_NE(entry.find("Exec=\"" + ProgramFile() + "\" %f\n"), std::string::npos) << entry; // a program path with a blank is quoted
    EXPECT_NE(entry.find("MimeType=text/html;\n"), std::string::npos);
    EXPECT_NE(entry.find("TryExec=" + ProgramFile() + "\n"), std::string::npos) << entry; // skipped once the program is gone
    // Only *.plg needs a glob of ours, and no description of ours hides the type's own.
    const std::string plg = read(MimePackagePath("HTML_Document_PLG"));
    EXPECT_NE(plg.find("<glob pattern=\"*.plg\" case-sensitive=\"false\"/>"), std::string::npos);
    EXPECT_EQ(plg.find("<comment>"), std::string::npos) << plg;
    EXPECT_FALSE(std::filesystem::exists(MimePackagePath("HTML_Document_HTM")));
    EXPECT_FALSE(std::filesystem::exists(MimePackagePath("HTML_Document_HTML")));
    const std::string list = read(MimeAppsListPath());
    EXPECT_NE(list.find("image/png=viewer.desktop\n"), std::string::npos);
    EXPECT_NE(list.find("text/html=kestrova-vantorell-html-document-plg.desktop\n"), std::string::npos);
    EXPECT_NE(list.find("[Added Associations]\ntext/plain=editor.desktop;\n"), std::string::npos);
    const std::string user = read(home.file("data/applications/kestrova-vantorell-user.desktop"));
    EXPECT_NE(user.find("TryExec="), std::string::npos);
    EXPECT_EQ(read(DesktopEntryPath("mhtmlfile")).find("message/rfc822"), std::string::npos) << "e-mail files are the mail program's";
    EXPECT_NE(user.find("[Desktop Action new-window]"), std::string::npos);
    EXPECT_NE(user.find("\nNoDisplay=true\n"), std::string::npos) << "the menu would show the program twice";

    // A second start writes nothing: every file is as it should be already.
    const auto before = snapshot();
    RegisterHtmlAssociations();
    RegisterOpenNewCommand({});
    EXPECT_EQ(snapshot(), before);
}

TEST_F(FileAssociations, APackagedCopyRegistersThroughItsPackagedEntryAndLeavesNothingPointingAtIt)
{
    // An earlier start of a copy of the user's left its entries; now the package runs.
    RegisterHtmlAssociations();
    RegisterOpenNewCommand({});
    ASSERT_TRUE(IsFile(home.file("data/applications/kestrova-vantorell-user.desktop")));
    SetAppPathOverride("/usr/lib/kestrova-vantorell");
    ASSERT_TRUE(IsPackageManaged());
    RegisterHtmlAssociations();
    RegisterOpenNewCommand({});
    for (const auto &entry : std::filesystem::directory_iterator(home.file("data/applications")))
        if (entry.path().extension() == ".desktop") // the desktop's own caches aside
            ADD_FAILURE() << entry.path() << " is left: it would outlive the package";
    const std::string list = read(MimeAppsListPath());
    EXPECT_NE(list.find("text/html=org.kestrova.Vantorell.desktop\n"), std::string::npos) << list;
    EXPECT_NE(list.find("application/xhtml+xml=org.kestrova.Vantorell.desktop\n"), std::string::npos) << list;
    EXPECT_NE(read(MimePackagePath("HTML_Document_PLG")).find("*.plg"), std::string::npos); // the extensions stay known
    // Every start takes the association back.
    ASSERT_FALSE(WriteWholeFile(MimeAppsListPath(), "[Default Applications]\ntext/html=other.desktop\n"));
    RegisterHtmlAssociations();
    EXPECT_NE(read(MimeAppsListPath()).find("text/html=org.kestrova.Vantorell.desktop\n"), std::string::npos);
}

TEST_F(FileAssociations, AnUnwritableFolderIsToldAndTheStartGoesOn)
{
    MakePath(home.file("data"));
    // A file where the applications folder should be: nothing can be written under it.
    ASSERT_FALSE(WriteWholeFile(home.file("data/applications"), "not a folder"));
    std::vector<std::string> told;
    RegisterHtmlAssociations();
    RegisterOpenNewCommand([&](const std::string &message) { told.push_back(message); });
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], "Error: htmlfile\\shell\\opennew\\command - not successful");
}

TEST(ExecArgument, QuotesOnlyWhereTheRulesAsk)
{
    EXPECT_EQ(ExecArgument("/usr/bin/kv"), "/usr/bin/kv");
    EXPECT_EQ(ExecArgument("/opt/a b/kv"), "\"/opt/a b/kv\"");
    EXPECT_EQ(ExecArgument("/opt/100%/kv"), "/opt/100%%/kv");
    EXPECT_EQ(ExecArgument("/opt/$x `y` \"z\"\\"), "\"/opt/\\$x \\`y\\` \\\"z\\\"\\\\\"");
}
} // namespace
