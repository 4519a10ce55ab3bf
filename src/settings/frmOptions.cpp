#include "frmOptions.h"

#include "accessories/modHelpFiles.h"
#include "browser/BrowserSession.h"
#include "browser/PictureBox.h"
#include "browser/frmTabs.h"
#include "core/CommonDialogs.h"
#include "core/MessageBox.h"
#include "core/SettingsStore.h"
#include "core/SettingsValues.h"
#include "core/Twips.h"
#include "core/modDefenitions.h"
#include "core/modSaveSettings.h"
#include "downloads/FileTypeTable.h"

#include <QGuiApplication>
#include <QScreen>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

namespace {
const QStringList CtrlNValues = {QStringLiteral("OpenBlank"), QStringLiteral("OpenCurrent"), QStringLiteral("OpenWebSite")};

QString pixelsText(qint16 twips)
{
    return QString::number(float(twips / TwipsPerPixel()));
}

// A position box back to whole twips in 16 bits, or nothing when it will not go.
std::optional<qint16> twipsFromText(const QString &text)
{
    bool ok = false;
    const double pixels = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(pixels))
        return std::nullopt;
    const double twips = RoundHalfEven(pixels * TwipsPerPixel());
    if (twips < -32768 || twips > 32767)
        return std::nullopt;
    return qint16(twips);
}
}

frmTabs *frmOptions::ReferenceWindow()
{
    if (frmTabs *first = FirstBrowserWindow())
        return first;
    frmTabs *earliest = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<frmTabs *>(w);
        if (!window || window->property("unloaded").toBool())
            continue;
        if (!earliest || window->property("openedOrder").toLongLong() < earliest->property("openedOrder").toLongLong())
            earliest = window;
    }
    return earliest;
}

frmOptions::frmOptions(QWidget *parent)
    : QDialog(parent, FixedDialogFlags)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Settings and Preferences"));
    OptionsTab = new QTabWidget(this);
    SSTab2 = new QTabWidget;
    SSTab2->addTab(buildSystemTab(), QStringLiteral("System"));
    SSTab2->addTab(buildPageSourceTab(), QStringLiteral("Page Source"));
    SSTab2->addTab(buildLaunchTab(), QStringLiteral("Launch Options"));
    OptionsTab->addTab(SSTab2, QStringLiteral("General Settings"));
    OptionsTab->addTab(buildDownloadTab(), QStringLiteral("Download Manager"));
    OptionsTab->addTab(buildThemesTab(), QStringLiteral("Themes"));

    cmdOk = new QPushButton(QStringLiteral("Save Settings"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    auto *column = new QVBoxLayout(this);
    column->addWidget(OptionsTab);
    column->addLayout(buttons);

    connect(cmdOk, &QPushButton::clicked, this, [this] {
        if (SaveSettingsFromDialog())
            accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowHelpWindow(this, HelpPage::SettingsDialog); });
    loadFromState();
    FixDialogSize(this);
}

QWidget *frmOptions::buildSystemTab()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *ctrlN = new QGroupBox(QStringLiteral("[ctrl+n] key combination"), page);
    cmbCtrlN = new QComboBox(ctrlN);
    cmbCtrlN->addItems({QStringLiteral("Opens a new window with a blank page"), QStringLiteral("Opens a new window with the current URL"),
                        QStringLiteral("Opens a new window with a prompt for a new URL")});
    (new QVBoxLayout(ctrlN))->addWidget(cmbCtrlN);
    column->addWidget(ctrlN);
    chkPromptNewWindow = new QCheckBox(QStringLiteral("Prompt when a new window request is made"), page);
    column->addWidget(chkPromptNewWindow);
    auto *sounds = new QGroupBox(QStringLiteral("Sound Options"), page);
    auto *grid = new QGridLayout(sounds);
    chkSoundsOnOff = new QCheckBox(QStringLiteral("Toggle Sounds On/Off"), sounds);
    chkTabsSounds = new QCheckBox(QStringLiteral("Tabs Sounds"), sounds);
    chkPageSourceSounds = new QCheckBox(QStringLiteral("Page Source"), sounds);
    chkDownloadManagerSounds = new QCheckBox(QStringLiteral("Download Manager"), sounds);
    chkPageToolsSounds = new QCheckBox(QStringLiteral("Page Tools"), sounds);
    chkOtherSounds = new QCheckBox(QStringLiteral("Other Sounds"), sounds);
    grid->addWidget(chkSoundsOnOff, 0, 0, 1, 2);
    grid->addWidget(chkTabsSounds, 1, 0);
    grid->addWidget(chkPageSourceSounds, 1, 1);
    grid->addWidget(chkDownloadManagerSounds, 2, 0);
    grid->addWidget(chkPageToolsSounds, 2, 1);
    grid->addWidget(chkOtherSounds, 3, 0);
    column->addWidget(sounds);
    column->addStretch();
    connect(chkSoundsOnOff, &QCheckBox::toggled, this, &frmOptions::soundMasterChanged);
    return page;
}

QWidget *frmOptions::buildPageSourceTab()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    chkDownloadSource = new QCheckBox(QStringLiteral("Download the HTML source for the web page automatically"), page);
    chkColorCodeTags = new QCheckBox(QStringLiteral("ColorCode the HTML tags automatically"), page);
    column->addWidget(chkDownloadSource);
    column->addWidget(chkColorCodeTags);
    cmdChooseFontColor = new QPushButton(QStringLiteral("Choose the color of the font..."), page);
    cmdChooseHTMLTagColor = new QPushButton(QStringLiteral("Choose the color of the HTML tags..."), page);
    for (int i = 0; i < 2; ++i) {
        lblHTMLTagsColor[i] = new QLabel(page);
        lblHTMLTagsColor[i]->setFixedSize(40, 20);
        lblHTMLTagsColor[i]->setFrameStyle(QFrame::Box);
        lblHTMLTagsColor[i]->setAutoFillBackground(true);
        auto *row = new QHBoxLayout;
        row->addWidget(i == 1 ? cmdChooseFontColor : cmdChooseHTMLTagColor);
        row->addWidget(lblHTMLTagsColor[i]);
        row->addStretch();
        column->addLayout(row);
        QPushButton *button = i == 1 ? cmdChooseFontColor : cmdChooseHTMLTagColor;
        connect(button, &QPushButton::clicked, this, [this, i] {
            if (const std::optional<qint32> colour = ChooseColour(this))
                setSample(i, *colour);
        });
    }
    column->addWidget(new QLabel(QStringLiteral("Choose the default save directory:"), page));
    txtDefaultSaveDirectory = new QLineEdit(page);
    txtDefaultSaveDirectory->setReadOnly(true);
    cmdBrowse = new QPushButton(QStringLiteral("Browse..."), page);
    auto *row = new QHBoxLayout;
    row->addWidget(txtDefaultSaveDirectory, 1);
    row->addWidget(cmdBrowse);
    column->addLayout(row);
    column->addStretch();
    connect(cmdBrowse, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> folder =
                BrowseForFolder(this, QStringLiteral("Find a folder to use as Default Save Folder...")))
            txtDefaultSaveDirectory->setText(folder->left(260));
    });
    return page;
}

QWidget *frmOptions::buildLaunchTab()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    chkSplash = new QCheckBox(QStringLiteral("View Splash Screen on Start Up"), page);
    optMaximized = new QRadioButton(QStringLiteral("Launch browser maximized"), page);
    optWindowPos = new QRadioButton(QStringLiteral("Remember window position on exit"), page);
    optLaunchPos = new QRadioButton(QStringLiteral("Always launch browser at this position"), page);
    for (QWidget *w : std::initializer_list<QWidget *>{chkSplash, optMaximized, optWindowPos, optLaunchPos})
        column->addWidget(w);
    column->addWidget(new QLabel(QStringLiteral("Get current window position and height"), page));
    auto *grid = new QGridLayout;
    const struct {
        const char *caption;
        QLineEdit **box;
        const char *button;
        QPushButton **get;
    } rows[] = {{"X:", &txtXPos, "Get X Position", &cmdXPos},
                {"Y:", &txtYPos, "Get Y Position", &cmdYPos},
                {"Height:", &txtWindowHeight, "Get Height", &cmdGetHeight},
                {"Width:", &txtWindowWidth, "Get Width", &cmdGetWidth}};
    for (int r = 0; r < 4; ++r) {
        *rows[r].box = new QLineEdit(page);
        *rows[r].get = new QPushButton(QString::fromLatin1(rows[r].button), page);
        grid->addWidget(new QLabel(QString::fromLatin1(rows[r].caption), page), r, 0);
        grid->addWidget(*rows[r].box, r, 1);
        grid->addWidget(*rows[r].get, r, 2);
    }
    column->addLayout(grid);
    column->addStretch();
    auto get = [this](QLineEdit *box, int (QRect::*part)() const) {
        if (frmTabs *window = ReferenceWindow())
            box->setText(QString::number(float((window->frameGeometry().*part)())));
    };
    connect(cmdXPos, &QPushButton::clicked, this, [=] { get(txtXPos, &QRect::x); });
    connect(cmdYPos, &QPushButton::clicked, this, [=] { get(txtYPos, &QRect::y); });
    connect(cmdGetHeight, &QPushButton::clicked, this, [=] { get(txtWindowHeight, &QRect::height); });
    connect(cmdGetWidth, &QPushButton::clicked, this, [=] { get(txtWindowWidth, &QRect::width); });
    for (QRadioButton *option : {optMaximized, optWindowPos, optLaunchPos})
        connect(option, &QRadioButton::toggled, this, &frmOptions::updateLaunchEnabling);
    return page;
}

QWidget *frmOptions::buildDownloadTab()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    optNeverQueue = new QRadioButton(QStringLiteral("Never queue downloads"), page);
    optNeverQueue->setToolTip(QStringLiteral("This option will cause downloads to be executed right away"));
    optQueue = new QRadioButton(QStringLiteral("Do not prompt but queue downloads"), page);
    optQueue->setToolTip(QStringLiteral("Downloads will be queued in the download manager without prompting the user"));
    optPrompt = new QRadioButton(QStringLiteral("Prompt before queueing download"), page);
    optPrompt->setToolTip(QStringLiteral("The user will get the option of downloading now or queueing the file"));
    for (QRadioButton *option : {optNeverQueue, optQueue, optPrompt}) {
        column->addWidget(option);
        connect(option, &QRadioButton::toggled, this, &frmOptions::updateQueueEnabling);
    }
    auto *header = new QLabel(QStringLiteral("Queue the following file types"), page);
    header->setFrameStyle(QFrame::Box);
    column->addWidget(header);
    lstFileTypes = new QListWidget(page);
    column->addWidget(lstFileTypes, 1);
    txtFileType = new QLineEdit(page);
    cmdDMAddFileType = new QPushButton(QStringLiteral("Add File Type"), page);
    cmdDeleteFileType = new QPushButton(QStringLiteral("Delete File Type"), page);
    auto *row = new QHBoxLayout;
    row->addWidget(txtFileType);
    row->addWidget(cmdDMAddFileType);
    column->addLayout(row);
    auto *deleteRow = new QHBoxLayout;
    deleteRow->addWidget(new QLabel(QStringLiteral("To delete a file type, select a file type and press delete."), page), 1);
    deleteRow->addWidget(cmdDeleteFileType);
    column->addLayout(deleteRow);
    connect(cmdDMAddFileType, &QPushButton::clicked, this, &frmOptions::AddFileType);
    connect(cmdDeleteFileType, &QPushButton::clicked, this, &frmOptions::DeleteFileType);
    return page;
}

QWidget *frmOptions::buildThemesTab()
{
    auto *page = new QWidget;
    auto *frame = new QGroupBox(QStringLiteral("Select a Theme to Use for the Vantorell"), page);
    (new QVBoxLayout(page))->addWidget(frame);
    auto *grid = new QGridLayout(frame);
    lstThemes = new QListWidget(frame);
    lstThemes->addItems({QStringLiteral("Beach Theme [Default]"), QStringLiteral("Space Theme"), QStringLiteral("Winter Theme")});
    grid->addWidget(lstThemes, 0, 0, 1, 5);
    const char *const tips[] = {"Back Button", "Refresh Button", "Stop Button", "Forward Button", "Go Button", "BackGround Image"};
    for (int i = 0; i < 6; ++i) {
        preview[i] = new PictureBox(frame);
        preview[i]->setToolTip(QString::fromLatin1(tips[i]));
        if (i < 5) {
            preview[i]->setFixedSize(32, 32);
            grid->addWidget(preview[i], 1, i);
        } else {
            preview[i]->setFixedSize(300, 70);
            grid->addWidget(preview[i], 2, 0, 1, 5);
        }
    }
    connect(lstThemes, &QListWidget::currentRowChanged, this, &frmOptions::showThemePreview);
    return page;
}

void frmOptions::setSample(int index, qint32 colour)
{
    m_colours[index] = colour;
    QPalette palette = lblHTMLTagsColor[index]->palette();
    palette.setColor(QPalette::Window, ColourFromValue(colour));
    lblHTMLTagsColor[index]->setPalette(palette);
}

void frmOptions::loadFromState()
{
    const ProgramState &s = State();
    OptionsTab->setCurrentIndex(0);
    SSTab2->setCurrentIndex(0);
    cmbCtrlN->setCurrentIndex(int(CtrlNValues.indexOf(s.CtrlNAction))); // -1: nothing selected
    setSample(0, s.TagColor);
    setSample(1, s.FontColor);
    txtDefaultSaveDirectory->setText(s.DefaultSaveDirectory);
    chkColorCodeTags->setChecked(s.AutoColorCode);
    chkDownloadSource->setChecked(s.AutoDownloadSource);
    txtXPos->setText(pixelsText(s.LaunchX));
    txtYPos->setText(pixelsText(s.LaunchY));
    txtWindowHeight->setText(pixelsText(s.LaunchHeight));
    txtWindowWidth->setText(pixelsText(s.LaunchWidth));
    (s.LaunchMaximized ? optMaximized : s.RememberWindowPosition ? optWindowPos : optLaunchPos)->setChecked(true);
    updateLaunchEnabling();
    chkSplash->setChecked(s.LaunchSplashScreen);
    lstFileTypes->addItems(ListFileTypes());
    (s.DownloadQueue && s.DownloadPrompt ? optPrompt : s.DownloadQueue ? optQueue : optNeverQueue)->setChecked(true);
    updateQueueEnabling();
    chkPromptNewWindow->setChecked(s.PopUpPrompt);
    lstThemes->setCurrentRow(qBound(0, int(s.ThemeIndex), 2));
    showThemePreview(lstThemes->currentRow());
    chkTabsSounds->setChecked(s.TabsSounds);
    chkPageSourceSounds->setChecked(s.PageSourceSounds);
    chkDownloadManagerSounds->setChecked(s.DownloadSounds);
    chkPageToolsSounds->setChecked(s.PageToolsSounds);
    chkOtherSounds->setChecked(s.OtherSounds);
    chkSoundsOnOff->setChecked(s.SoundsOn);
    soundMasterChanged(); // also when it did not change: sounds off clears the switches now
}

void frmOptions::soundMasterChanged()
{
    // Takes effect at once and stands even when the dialog is cancelled.
    const bool on = chkSoundsOnOff->isChecked();
    ProgramState &s = State();
    const std::pair<QCheckBox *, bool ProgramState::*> boxes[] = {
        {chkTabsSounds, &ProgramState::TabsSounds},
        {chkPageSourceSounds, &ProgramState::PageSourceSounds},
        {chkDownloadManagerSounds, &ProgramState::DownloadSounds},
        {chkPageToolsSounds, &ProgramState::PageToolsSounds},
        {chkOtherSounds, &ProgramState::OtherSounds}};
    for (const auto &[box, field] : boxes) {
        box->setEnabled(on);
        s.*field = on && box->isChecked();
    }
}

void frmOptions::updateLaunchEnabling()
{
    const bool positions = optLaunchPos->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{txtXPos, txtYPos, txtWindowHeight, txtWindowWidth, cmdXPos, cmdYPos,
                                                      cmdGetHeight, cmdGetWidth})
        w->setEnabled(positions);
}

void frmOptions::updateQueueEnabling()
{
    const bool queueing = !optNeverQueue->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{txtFileType, lstFileTypes, cmdDMAddFileType, cmdDeleteFileType})
        w->setEnabled(queueing);
}

void frmOptions::showThemePreview(int theme)
{
    frmTabs *window = ReferenceWindow();
    for (int i = 0; i < 6; ++i)
        preview[i]->setPicture(window ? window->themePicture(theme, i + 1) : QPixmap());
}

void frmOptions::AddFileType()
{
    const QString title = QStringLiteral("Add File Type");
    if (lstFileTypes->count() >= MaxFileTypeCount) {
        ShowMessage(this, QStringLiteral("There are too many File Types defined, you must remove one before adding another."), title);
        return;
    }
    const QString type = txtFileType->text();
    if (type.isEmpty()) {
        ShowMessage(this, QStringLiteral("You have not typed in a File Type to add."), title);
        return;
    }
    if (type.size() > FileTypeWidth) {
        ShowMessage(this, QStringLiteral("The length of the file type cannot be greater that %1.").arg(FileTypeWidth), title);
        return;
    }
    lstFileTypes->addItem(type);
    txtFileType->clear();
    txtFileType->setFocus();
}

void frmOptions::DeleteFileType()
{
    QListWidgetItem *item = lstFileTypes->currentItem();
    if (!item || !item->isSelected()) {
        ShowMessage(this, QStringLiteral("No File Type selected."), QStringLiteral("Delete a File Type"));
        return;
    }
    delete item;
}

bool frmOptions::fitsOnAScreen(qint16 xTwips, qint16 yTwips, qint16 widthTwips, qint16 heightTwips)
{
    const QRect place(TwipsToPixels(xTwips), TwipsToPixels(yTwips), qMax(1, TwipsToPixels(widthTwips)),
                      qMax(1, TwipsToPixels(heightTwips)));
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().contains(place))
            return true;
    return false;
}

bool frmOptions::SaveSettingsFromDialog()
{
    // The position boxes first: nothing is saved while one of them will not go.
    const std::pair<QLineEdit *, const char *> boxes[] = {
        {txtWindowHeight, "Height"}, {txtWindowWidth, "Width"}, {txtXPos, "X"}, {txtYPos, "Y"}};
    qint16 positions[4] = {};
    for (int i = 0; i < 4; ++i) {
        const std::optional<qint16> twips = twipsFromText(boxes[i].first->text());
        if (!twips) {
            ShowMessage(this, QStringLiteral("The %1 box needs a number of pixels that fits on a screen.").arg(QLatin1String(boxes[i].second)),
                        QStringLiteral("Settings and Preferences"));
            boxes[i].first->setFocus();
            return false;
        }
        positions[i] = *twips;
    }
    // A place of its own must be one some screen can show (0 for a size means the usual one).
    if (!optMaximized->isChecked() && !fitsOnAScreen(positions[2], positions[3], positions[1], positions[0])) {
        ShowMessage(this, QStringLiteral("A window at X %1, Y %2 of %3 x %4 pixels fits on no screen of this desktop.")
                              .arg(txtXPos->text(), txtYPos->text(), txtWindowWidth->text(), txtWindowHeight->text()),
                    QStringLiteral("Settings and Preferences"));
        txtXPos->setFocus();
        return false;
    }
    ProgramState &s = State();
    s.DownloadPrompt = optPrompt->isChecked();
    s.DownloadQueue = optQueue->isChecked() || optPrompt->isChecked();
    QStringList types;
    for (int i = 0; i < lstFileTypes->count(); ++i)
        types << lstFileTypes->item(i)->text();
    ReplaceAllFileTypes(types);
    s.LaunchMaximized = optMaximized->isChecked();
    s.RememberWindowPosition = optWindowPos->isChecked();
    s.LaunchHeight = positions[0];
    s.LaunchWidth = positions[1];
    s.LaunchX = positions[2];
    s.LaunchY = positions[3];
    s.AutoColorCode = chkColorCodeTags->isChecked();
    s.AutoDownloadSource = chkDownloadSource->isChecked();
    s.DefaultSaveDirectory = txtDefaultSaveDirectory->text();
    s.TagColor = m_colours[0];
    s.FontColor = m_colours[1];
    s.PopUpPrompt = chkPromptNewWindow->isChecked();
    const int ctrlN = cmbCtrlN->currentIndex();
    s.CtrlNAction = ctrlN == 1 || ctrlN == 2 ? CtrlNValues[ctrlN] : CtrlNValues[0];
    s.ThemeIndex = qint16(qMax(0, lstThemes->currentRow()));
    if (frmTabs *window = ReferenceWindow())
        window->SetUpTheme(s.ThemeIndex);
    s.LaunchSplashScreen = chkSplash->isChecked();
    s.SoundsOn = chkSoundsOnOff->isChecked();
    s.TabsSounds = chkTabsSounds->isChecked();
    s.PageSourceSounds = chkPageSourceSounds->isChecked();
    s.DownloadSounds = chkDownloadManagerSounds->isChecked();
    s.PageToolsSounds = chkPageToolsSounds->isChecked();
    s.OtherSounds = chkOtherSounds->isChecked();
    SettingsStore store;
    SaveSettings(store);
    return true;
}
