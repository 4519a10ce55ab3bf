// The dialog of one download: the file's own name, where it comes from, and the question
// what to do with it. Nothing is fetched before the user answers Open or Save. Then it shows
// progress, speed and time left, and lets the user pause and resume, retry (continuing
// where the server allows), cancel, open the file or its folder. Every way of closing it
// while the file is coming cancels the transfer: nothing runs on unseen.
#pragma once

#include "ui/Lifetime.h"
#include "Transfer.h"

#include <functional>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/window.h>
#include <memory>
#include <webkit/webkit.h>

struct DownloadOffer {
    std::string uri;
    std::string offeredName;            // the server's or the page's name, as offered
    int64_t size = -1;
    GObjectRef<WebKitNetworkSession> session; // whose cookies go with our own transfer
    std::string userAgent;
    std::string referer;
    // What only the engine can fetch (a POST's answer, blob: and data: addresses): held
    // until the answer, then given its destination or cancelled.
    GObjectRef<WebKitDownload> engineDownload;
    bool pageStarted = false;           // no user gesture: offer "Do not ask again"
    std::shared_ptr<void> gateToken;    // the window's request gate, while the question is open
    std::function<void()> doNotAskAgain;
    // Puts a text into the window's status bar: how a download saved without asking goes.
    std::function<void(const std::string &)> tell;
};

class DownloadDialog : public Gtk::Window {
public:
    DownloadDialog(Gtk::Window *parent, DownloadOffer offer);
    ~DownloadDialog() override;

    // Opens a dialog for the offer. Dialogs delete themselves when closed.
    static DownloadDialog *Show(Gtk::Window *parent, DownloadOffer offer);
    // Shows a finished file in the desktop's file manager (FileManager1, then the
    // desktop's handler for the folder, then xdg-open with the folder as its argument).
    static void ShowInFolder(const std::string &path);
    // The program ends: every transfer still under way is stopped and its partial file removed.
    static void CancelAllOpen();

    Gtk::Label lblFile, lblNote, lblQuestion, lblSize, lblSpeed, lblStatus;
    Gtk::ProgressBar progress;
    Gtk::CheckButton chkSilence{"Do _not ask again for this page", true};
    Gtk::CheckButton chkAlways{"_Always save files of this type to the download folder", true};
    Gtk::Button cmdOpen{"_Open", true}, cmdSave{"_Save...", true}, cmdPause{"_Pause", true}, cmdRetry{"_Retry", true},
        cmdOpenFolder{"Open _Folder", true}, cmdCancel{"Cancel"};

private:
    // A download the user started, of a type saved without asking: it goes straight into
    // the download folder, the window's status bar tells how it goes, and the dialog shows
    // only if it fails.
    void saveQuietly();
    bool m_quiet = false;
    enum class Stage { Asking, Choosing, Fetching, Done, Failed, Cancelled };
    void answerOpen();
    void answerSave();
    void begin(const std::string &target);
    void beginOwn(const std::string &target, const std::string &cookies);
    void beginEngine(const std::string &target);
    void releaseQuestion();
    void showProgress();
    bool tick();
    void showDone();
    void showFailure(const std::string &text);
    void cancelAll();
    void setStage(Stage stage);
    int64_t received() const;
    int64_t total() const;

    DownloadOffer m_offer;
    std::string m_name;
    std::string m_target;
    bool m_open = false; // hand the file to the desktop once it is here
    Stage m_stage = Stage::Asking;
    std::unique_ptr<Transfer> m_transfer;
    std::string m_enginePartial;
    int64_t m_engineReceived = 0;
    int64_t m_engineTotal = -1;
    sigc::connection m_ticker;
    std::vector<std::pair<int64_t, int64_t>> m_samples; // (ms, bytes) of the last seconds
    LifeGuard m_life;
    Gtk::Box m_content{Gtk::Orientation::VERTICAL, 8};
    Gtk::Box m_buttons{Gtk::Orientation::HORIZONTAL, 8};
};
