// Settings and Preferences: every preference of the program in one modal dialog.
#pragma once

#include <QDialog>

class PictureBox;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class frmTabs;

class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(QWidget *parent = nullptr);

    // Copies the controls back into the settings, re-themes the reference window and
    // stores everything. False (nothing saved) when a position box is not acceptable.
    bool SaveSettingsFromDialog();
    // Whether some screen's free area holds that window.
    static bool fitsOnAScreen(qint16 xTwips, qint16 yTwips, qint16 widthTwips, qint16 heightTwips);
    void AddFileType();
    void DeleteFileType();
    void showThemePreview(int theme);

    // The window the "Get" buttons, the preview and the re-theming use: the first browser
    // window, or the earliest-opened one still open once the first has closed.
    static frmTabs *ReferenceWindow();

    QTabWidget *OptionsTab = nullptr;
    QTabWidget *SSTab2 = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;
    // System
    QComboBox *cmbCtrlN = nullptr;
    QCheckBox *chkPromptNewWindow = nullptr;
    QCheckBox *chkSoundsOnOff = nullptr;
    QCheckBox *chkTabsSounds = nullptr;
    QCheckBox *chkPageSourceSounds = nullptr;
    QCheckBox *chkDownloadManagerSounds = nullptr;
    QCheckBox *chkPageToolsSounds = nullptr;
    QCheckBox *chkOtherSounds = nullptr;
    // Page Source
    QCheckBox *chkDownloadSource = nullptr;
    QCheckBox *chkColorCodeTags = nullptr;
    QPushButton *cmdChooseFontColor = nullptr;
    QPushButton *cmdChooseHTMLTagColor = nullptr;
    QLabel *lblHTMLTagsColor[2] = {nullptr, nullptr};
    QLineEdit *txtDefaultSaveDirectory = nullptr;
    QPushButton *cmdBrowse = nullptr;
    // Launch Options
    QCheckBox *chkSplash = nullptr;
    QRadioButton *optMaximized = nullptr;
    QRadioButton *optWindowPos = nullptr;
    QRadioButton *optLaunchPos = nullptr;
    QLineEdit *txtXPos = nullptr;
    QLineEdit *txtYPos = nullptr;
    QLineEdit *txtWindowHeight = nullptr;
    QLineEdit *txtWindowWidth = nullptr;
    QPushButton *cmdXPos = nullptr;
    QPushButton *cmdYPos = nullptr;
    QPushButton *cmdGetHeight = nullptr;
    QPushButton *cmdGetWidth = nullptr;
    // Download Manager
    QRadioButton *optNeverQueue = nullptr;
    QRadioButton *optQueue = nullptr;
    QRadioButton *optPrompt = nullptr;
    QListWidget *lstFileTypes = nullptr;
    QLineEdit *txtFileType = nullptr;
    QPushButton *cmdDMAddFileType = nullptr;
    QPushButton *cmdDeleteFileType = nullptr;
    // Themes
    QListWidget *lstThemes = nullptr;
    PictureBox *preview[6] = {};

private:
    QWidget *buildSystemTab();
    QWidget *buildPageSourceTab();
    QWidget *buildLaunchTab();
    QWidget *buildDownloadTab();
    QWidget *buildThemesTab();
    void loadFromState();
    void soundMasterChanged();
    void updateLaunchEnabling();
    void updateQueueEnabling();
    void setSample(int index, qint32 colour);

    qint32 m_colours[2] = {0, 0};
};
