// The program-wide state: one record per process, shared by every window.
#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

constexpr int FileTypeSlots = 101;           // slots 0 to 100
constexpr int FileTypeWidth = 10;            // every slot holds exactly ten characters
constexpr int MaxFileTypeCount = 100;
extern const QString FileTypeEndMarker;     // "????????.!"

struct PrintDialogResult {
    qint16 FromPage = 0;
    qint16 ToPage = 0;
    qint16 Copies = 0;
    bool Accepted = false;
};

struct ProgramState {
    // Backed by the settings store.
    std::array<QString, FileTypeSlots> FileTypes;
    qint16 FileTypeCount = 0;
    bool DownloadQueue = false;
    bool DownloadPrompt = false;
    bool PopUpPrompt = false;
    bool AutoDownloadSource = false;
    bool AutoColorCode = false;
    QString DefaultSaveDirectory;
    qint32 TagColor = 0;
    qint32 FontColor = 0;
    bool LaunchMaximized = false;
    bool RememberWindowPosition = false;
    qint16 LaunchX = 0;
    qint16 LaunchY = 0;
    qint16 LaunchHeight = 0;
    qint16 LaunchWidth = 0;
    QString CtrlNAction;
    bool ToolBarOn = false;
    qint16 ThemeIndex = 0;
    bool LaunchSplashScreen = false;
    bool SoundsOn = false;
    bool TabsSounds = false;
    bool PageSourceSounds = false;
    bool DownloadSounds = false;
    bool PageToolsSounds = false;
    bool OtherSounds = false;

    // Run-time values, never stored.
    QString ThemeSoundsPath;
    QString CommandLineURL;
    bool SplashAutoClose = false;
    QString OpenDialogResult;
    QString QueuePromptResult;
    QString QueuePromptPriority;
    QString QueuePromptURL;
    QString NewWindowChoice;
    qint16 CurrentPageTool = 0;
    PrintDialogResult PrintDialog;
};

// The one accessor to the shared record.
ProgramState &State();

// Back to the all-zero state the process starts with (tests start each case from it).
void ResetState();
