// The Settings and Preferences dialog, driven as a user would.
#include "browser/PictureBox.h"
#include "browser/WebBrowserTab.h"
#include "browser/WindowFixture.h"
#include "core/BuildSetting.h"
#include "core/SettingsStore.h"
#include "core/modSaveSettings.h"
#include "downloads/FileTypeTable.h"
#include "settings/frmOptions.h"
#include "support/GuiTest.h"
#include "support/ModalDriver.h"

#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

// Checks the settings dialog by setting its widgets and then looking at State(), at a dialog
// opened afterwards and at an open window. A dialog takes its starting values from State() and the
// file type table when built, so tests prepare those first; SaveSettingsFromDialog() writes the
// choices back and returns false when it refuses them. The sound switch is the exception, as it
// changes State() without a save. Refusals appear in modal message boxes, which nextMessage()
// answers while the action that raised them is still running.
class TestOptions : public QObject {
    Q_OBJECT

    static QString nextMessage(const std::function<void()> &action)
    {
        QString text;
        // The handler is registered before the action because a modal box keeps the action from
        // returning until it is closed. The result is the box's title and text, or an empty string
        // if none appeared.
        OnNextModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            text = box ? box->windowTitle() + ": " + box->text() : QString("not a message box");
            if (box)
                box->button(QMessageBox::Ok)->click();
        });
        action();
        return text;
    }

private slots:
    void initTestCase()
    {
        SetAppPathOverride(StageDir());
        OverrideBuildSetting(BuildSetting::MakerSiteURL, "about:blank");
    }
    void init()
    {
        FreshSession();
        // Files saved by an earlier test would otherwise be read back by LoadSettings and hide the
        // defaults.
        for (StoreApp app : {StoreApp::InitializeVariables, StoreApp::DownloadList, StoreApp::SoundOptions})
            QFile::remove(SettingsStore::filePath(AppPath(), app));
        SettingsStore store;
        LoadSettings(store, {}); // the defaults, as a first start has them
    }
    void cleanup() { FreshSession(); }

    void fileTypeLimitsAndMessages()
    {
        QStringList types;
        for (int i = 0; i < 99; ++i)
            types << QString(".t%1").arg(i);
        ReplaceAllFileTypes(types);
        frmOptions dialog;
        QCOMPARE(dialog.lstFileTypes->count(), 99);
        dialog.txtFileType->setText("0123456789"); // exactly ten: the hundredth
        dialog.AddFileType();
        QCOMPARE(dialog.lstFileTypes->count(), 100);
        QCOMPARE(dialog.txtFileType->text(), QString());
        // At 100 entries the full-table message wins over the checks of the text: empty, one
        // character and eleven all get it.
        for (const QString &text : {QString(), QString("x"), QString(11, 'y')}) {
            dialog.txtFileType->setText(text);
            QCOMPARE(nextMessage([&] { dialog.AddFileType(); }),
                     QString("Add File Type: There are too many File Types defined, you must remove one before adding another."));
        }
        QCOMPARE(dialog.lstFileTypes->count(), 100);

        // Back to 99 entries, so the length check is reached; eleven characters is one too many.
        dialog.lstFileTypes->setCurrentRow(0);
        dialog.DeleteFileType();
        dialog.txtFileType->setText(QString(11, 'y'));
        QCOMPARE(nextMessage([&] { dialog.AddFileType(); }),
                 QString("Add File Type: The length of the file type cannot be greater that 10."));
        dialog.txtFileType->clear();
        QCOMPARE(nextMessage([&] { dialog.AddFileType(); }), QString("Add File Type: You have not typed in a File Type to add."));
        dialog.lstFileTypes->clearSelection();
        dialog.lstFileTypes->setCurrentItem(nullptr);
        QCOMPARE(nextMessage([&] { dialog.DeleteFileType(); }), QString("Delete a File Type: No File Type selected."));
    }

    void blanksMatchEverythingAndDeletionsStayDeleted()
    {
        ReplaceAllFileTypes({".zip", ".exe"});
        {
            frmOptions dialog;
            dialog.optQueue->setChecked(true);
            // Three spaces count as a type, while an empty box is refused as nothing typed.
            dialog.txtFileType->setText("   ");
            dialog.AddFileType();
            // Row 0 is .zip, so .exe and the blank type are what gets saved.
            dialog.lstFileTypes->setCurrentRow(0);
            dialog.DeleteFileType();
            QVERIFY(dialog.SaveSettingsFromDialog());
        }
        // No .html type was added; the blank entry alone makes this address match.
        QVERIFY(MatchesFileType("http://127.0.0.1/anything.html"));
        QVERIFY(State().DownloadQueue);
        QVERIFY(!State().DownloadPrompt);
        frmOptions reopened;
        QCOMPARE(reopened.lstFileTypes->count(), 2);
        // Entries are padded with spaces to ten characters: .exe is four and gets six.
        QCOMPARE(reopened.lstFileTypes->item(0)->text(), QString(".exe      "));
        QVERIFY(reopened.optQueue->isChecked());
        QVERIFY(reopened.txtFileType->isEnabled());
        reopened.optNeverQueue->setChecked(true);
        QVERIFY(!reopened.lstFileTypes->isEnabled());
    }

    void ctrlNTextsAndPositionsInPixels()
    {
        State().CtrlNAction = "OpenWebSite";
        // With neither a maximised start nor a remembered position set, the dialog picks the fixed
        // launch position and enables its controls.
        State().LaunchMaximized = false;
        State().RememberWindowPosition = false;
        // Stored positions have fifteen units to the pixel, so 1500 shows as 100. On the way back
        // 100.5 x 15 is 1507.5, saved as 1508.
        State().LaunchX = 1500;
        {
            frmOptions dialog;
            QCOMPARE(dialog.cmbCtrlN->currentText(), QString("Opens a new window with a prompt for a new URL"));
            QCOMPARE(dialog.txtXPos->text(), QString("100"));
            QVERIFY(dialog.optLaunchPos->isChecked());
            QVERIFY(dialog.cmdXPos->isEnabled());
            dialog.txtXPos->setText("100.5");
            QVERIFY(dialog.SaveSettingsFromDialog());
        }
        QCOMPARE(State().CtrlNAction, QString("OpenWebSite"));
        QCOMPARE(State().LaunchX, qint16(1508));

        State().CtrlNAction = "Something else";
        frmOptions dialog;
        QCOMPARE(dialog.cmbCtrlN->currentIndex(), -1);
        dialog.txtYPos->setText("lots");
        QCOMPARE(nextMessage([&] { QVERIFY(!dialog.SaveSettingsFromDialog()); }),
                 QString("Settings and Preferences: The Y box needs a number of pixels that fits on a screen."));
        QCOMPARE(State().CtrlNAction, QString("Something else")); // nothing was saved
        // 99999 pixels would be 1,499,985 stored units, far beyond the 32,767 that a qint16 such
        // as LaunchX can hold.
        dialog.txtYPos->setText("99999");
        QVERIFY(!nextMessage([&] { dialog.SaveSettingsFromDialog(); }).isEmpty());
        dialog.txtYPos->setText("2");
        QVERIFY(dialog.SaveSettingsFromDialog());
        // Saving with no choice in the box replaces the unknown action with OpenBlank.
        QCOMPARE(State().CtrlNAction, QString("OpenBlank"));

        // In range for the store, yet on no screen: refused, and said so.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        dialog.optMaximized->setChecked(false);
        dialog.optLaunchPos->setChecked(true);
        dialog.txtXPos->setText(QString::number(area.right() + 500));
        // 2000 pixels are 30,000 units and still fit a qint16, so this value gets as far as the
        // check against the screens.
        dialog.txtYPos->setText("2000");
        dialog.txtWindowWidth->setText("400");
        dialog.txtWindowHeight->setText("300");
        QCOMPARE(nextMessage([&] { QVERIFY(!dialog.SaveSettingsFromDialog()); }),
                 QString("Settings and Preferences: A window at X %1, Y 2000 of 400 x 300 pixels fits on no screen of this desktop.")
                     .arg(area.right() + 500));
        // The size stays 400 x 300; moving the position back onto the screen is enough for the
        // save to go through.
        dialog.txtXPos->setText("10");
        dialog.txtYPos->setText("10");
        QVERIFY(dialog.SaveSettingsFromDialog());
    }

    void theSoundSwitchActsAtOnce()
    {
        State().SoundsOn = false;
        State().TabsSounds = State().OtherSounds = true;
        {
            frmOptions dialog; // opened with sounds off, then cancelled
            QVERIFY(dialog.chkTabsSounds->isChecked());
            // The box keeps its tick but is greyed out, since the main switch is off.
            QVERIFY(!dialog.chkTabsSounds->isEnabled());
            dialog.reject();
        }
        // Cancelling does not restore the group flags: with the main switch off they end up false.
        QVERIFY(!State().TabsSounds);
        QVERIFY(!State().OtherSounds);
        QVERIFY(!State().SoundsOn);

        State().SoundsOn = true;
        State().TabsSounds = true;
        State().OtherSounds = false;
        frmOptions dialog;
        dialog.chkSoundsOnOff->click();
        QVERIFY(!State().TabsSounds);
        // Switching back on restores the group that was ticked; OtherSounds was off before and
        // stays off.
        dialog.chkSoundsOnOff->click();
        QVERIFY(State().TabsSounds);
        QVERIFY(!State().OtherSounds);
        dialog.reject();
        QVERIFY(State().TabsSounds);
    }

    void thePreviewChangesNothingUntilSaved()
    {
        auto *window = new frmTabs;
        window->show();
        const QImage beach = window->webBrowserTab->picBack->picture().toImage();
        {
            frmOptions dialog;
            dialog.lstThemes->setCurrentRow(1);
            // The theme row is also the theme's index, so row 1 is compared with themePicture(1,
            // 1).
            QCOMPARE(dialog.preview[0]->picture().toImage(), window->themePicture(1, 1).toImage());
            dialog.reject();
        }
        QCOMPARE(State().ThemeIndex, qint16(0));
        QCOMPARE(window->webBrowserTab->picBack->picture().toImage(), beach);
        frmOptions dialog;
        dialog.lstThemes->setCurrentRow(2);
        QVERIFY(dialog.SaveSettingsFromDialog());
        QCOMPARE(State().ThemeIndex, qint16(2));
        // An open window takes the new picture during the save, with no restart.
        QCOMPARE(window->webBrowserTab->picBack->picture().toImage(), window->themePicture(2, 1).toImage());
    }

    void everySettingComesBackAfterARestart()
    {
        {
            frmOptions dialog;
            dialog.cmbCtrlN->setCurrentIndex(1);
            dialog.chkPromptNewWindow->setChecked(false);
            dialog.chkDownloadSource->setChecked(true);
            dialog.chkColorCodeTags->setChecked(false);
            dialog.chkSplash->setChecked(false);
            dialog.optWindowPos->setChecked(true);
            dialog.optPrompt->setChecked(true);
            dialog.txtFileType->setText(".iso");
            dialog.AddFileType();
            dialog.lstThemes->setCurrentRow(1);
            dialog.chkPageToolsSounds->setChecked(false);
            QVERIFY(dialog.SaveSettingsFromDialog());
        }
        // Clears the values in memory, so what the next dialog shows has to come from the store.
        ResetState();
        SettingsStore store;
        LoadSettings(store, {});
        frmOptions dialog;
        QCOMPARE(dialog.cmbCtrlN->currentIndex(), 1);
        QVERIFY(!dialog.chkPromptNewWindow->isChecked());
        QVERIFY(dialog.chkDownloadSource->isChecked());
        QVERIFY(!dialog.chkColorCodeTags->isChecked());
        QVERIFY(!dialog.chkSplash->isChecked());
        QVERIFY(dialog.optWindowPos->isChecked());
        QVERIFY(dialog.optPrompt->isChecked());
        QCOMPARE(dialog.lstFileTypes->item(0)->text(), QString(".iso      "));
        QCOMPARE(dialog.lstThemes->currentRow(), 1);
        QVERIFY(!dialog.chkPageToolsSounds->isChecked());
        // The stored .iso is lower case and padded, yet it matches: neither case nor the trailing
        // spaces count.
        QVERIFY(MatchesFileType("http://127.0.0.1/disc.ISO"));
        QCOMPARE(State().CtrlNAction, QString("OpenCurrent"));
    }
};

KV_GUI_TEST_MAIN(TestOptions)
#include "test_options.moc"
