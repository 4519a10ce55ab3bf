// The program-wide state: one record per process, shared by every window.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int FileTypeSlots = 101; // slots 0 to 100
constexpr int FileTypeWidth = 10;  // every slot holds exactly ten characters
constexpr int MaxFileTypeCount = 100;
extern const char *const FileTypeEndMarker; // "????????.!"

struct PrintDialogResult {
    int16_t FromPage = 0;
    int16_t ToPage = 0;
    int16_t Copies = 0;
    bool Accepted = false;
};

struct ProgramState {
    // Backed by the settings store.
    std::array<std::string, FileTypeSlots> FileTypes;
    int16_t FileTypeCount = 0;
    bool DownloadQueue = false;
    bool DownloadPrompt = false;
    bool PopUpPrompt = false;
    bool AutoDownloadSource = false;
    bool AutoColorCode = false;
    std::string DefaultSaveDirectory;
    int32_t TagColor = 0;
    int32_t FontColor = 0;
    bool LaunchMaximized = false;
    bool RememberWindowPosition = false;
    int16_t LaunchX = 0;
    int16_t LaunchY = 0;
    int16_t LaunchHeight = 0;
    int16_t LaunchWidth = 0;
    std::string CtrlNAction;
    bool ToolBarOn = false;
    int16_t ThemeIndex = 0;
    bool LaunchSplashScreen = false;
    bool SoundsOn = false;
    bool TabsSounds = false;
    bool PageSourceSounds = false;
    bool DownloadSounds = false;
    bool PageToolsSounds = false;
    bool OtherSounds = false;
    // The home page of Internet Options, shared by every installation; empty: the start page.
    std::string HomePage;
    std::string SearchAddress; // %s stands for the words; empty: never search
    bool RestoreWindows = false; // start with the windows open when the program last ended
    // Downloads the user starts that go into the download folder with no question: every
    // one, or those whose names end in one of the endings (".zip .iso", lower case).
    bool SaveWithoutAsking = false;
    std::string SaveWithoutAskingTypes;

    // Run-time values, never stored.
    std::string ThemeSoundsPath;
    std::string CommandLineURL;
    bool SplashAutoClose = false;
    std::string OpenDialogResult;
    std::string QueuePromptResult;
    std::string QueuePromptPriority;
    std::string QueuePromptURL;
    std::string NewWindowChoice;
    int16_t CurrentPageTool = 0;
    PrintDialogResult PrintDialog;
};

// The one accessor to the shared record.
ProgramState &State();

// Back to the all-zero state the process starts with (tests start each case from it).
void ResetState();
