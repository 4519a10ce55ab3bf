// A browser window's downloads: the file types it queues instead of fetching, the files the
// engine hands it, and the Download Manager's commands.
#include "frmTabs.h"
#include "core/text/TypedAddress.h"

#include "BrowserSession.h"
#include "downloads/DownloadDialog.h"
#include "downloads/DownloadManagerTab.h"
#include "core/downloads/DownloadName.h"
#include "core/downloads/DownloadStamps.h"
#include "core/downloads/FileTypeTable.h"
#include "ui/MessageBox.h"
#include "ui/SoundCues.h"
#include "downloads/frmPrompForQueue.h"
#include "core/settings/modDefenitions.h"

namespace {
// The name the server itself gives (Content-Disposition), as it gave it: our own rules make
// it a plain name, and say so when nothing of it can be used.
std::string attachmentName(WebKitURIResponse *response, const std::string &suggested)
{
    // Starts from the engine's suggestion and replaces it only when the header parses and has a
    // filename parameter. With no headers, no Content-Disposition or no filename in it, the
    // suggestion comes back unchanged.
    SoupMessageHeaders *headers = webkit_uri_response_get_http_headers(response);
    GHashTable *params = nullptr;
    std::string name = suggested;
    if (headers && soup_message_headers_get_content_disposition(headers, nullptr, &params) && params) {
        if (const char *given = static_cast<const char *>(g_hash_table_lookup(params, "filename")))
            name = given;
    }
    // The table belongs to us once libsoup has filled it. It goes only now because the name found
    // points into it and had to be copied to the string first.
    if (params)
        g_hash_table_destroy(params);
    return name;
}
}

// Makes an empty list on first use, so callers need no check. The reference points into this
// window: a callback that runs later must first see that the window is alive and then call this
// again.
DownloadEntries &frmTabs::downloads()
{
    if (!downloadList)
        downloadList.emplace(); // a later window's own list, never stored
    return *downloadList;
}

// Replaces the whole list, so the tab rereads everything with Refresh instead of being told of
// single rows. Without a value the list is unset, and downloads() starts an empty one when next
// asked.
void frmTabs::SetDownloadList(const std::optional<DownloadEntries> &entries)
{
    downloadList = entries;
    if (m_downloadTab)
        m_downloadTab->Refresh();
}

// Appends without looking for the same address, so queueing it twice gives two rows. The tab hears
// of it as position, rows removed, rows added: a third entry is reported as 2, 0, 1.
void frmTabs::addDownloadEntry(const std::string &priority, const std::string &uri)
{
    DownloadEntries &list = downloads();
    list.push_back(DownloadEntry{priority, uri, AddedStamp(std::time(nullptr)), ""});
    BrowserSession::instance().SettingsChanged();
    if (m_downloadTab)
        m_downloadTab->Changed(int(list.size()) - 1, 0, 1);
}

// True means the address was dealt with here, and that includes a refusal, which shows only in the
// status bar. False means that the policy does not queue it.
bool frmTabs::InterceptDownload(const std::string &uri, bool userInitiated)
{
    switch (WB.Policy().ForQueue(uri, userInitiated)) {
    case NavigationPolicy::Queue::NotQueued:
        return false;
    case NavigationPolicy::Queue::Refused:
        setStatus(WB.Policy().RefusedText());
        return true;
    case NavigationPolicy::Queue::Ask:
        askToQueue(uri, userInitiated);
        return true;
    }
    return false;
}

void frmTabs::askToQueue(const std::string &uri, bool userInitiated)
{
    // With the prompt switched off the entry is added at once with priority 1, and neither a token
    // nor the silencing function is taken from the policy.
    if (!::State().DownloadPrompt) {
        addDownloadEntry("1", uri);
        setStatus("Queued in the Download Manager: " + uri);
        PlayCue(CueCategory::Downloads, "/requestDownload.wav");
        return;
    }
    // The answer comes after this method has returned, so the callback owns the token for as long
    // as the question is open. It lets go of it first, even if the window has gone by then; that
    // is why the lambda is mutable.
    std::shared_ptr<void> token = WB.Policy().Prompt();
    std::weak_ptr<char> alive = m_life.Token();
    auto silence = WB.Policy().SilencePage();
    frmPrompForQueue::Ask(*this, uri, false, !userInitiated, [this, alive, token, uri, silence](const frmPrompForQueue::Answer &answer) mutable {
        token.reset();
        if (alive.expired())
            return;
        if (answer.doNotAskAgain)
            silence();
        // Any other result queues and fetches nothing, though the wish not to be asked again has
        // been honoured by then.
        if (answer.result == "OK") {
            addDownloadEntry(answer.priority, uri);
            setStatus("Queued in the Download Manager: " + uri);
            PlayCue(CueCategory::Downloads, "/requestDownload.wav");
        } else if (answer.result == "NOW") {
            DownloadNow(uri);
        }
    });
}

void frmTabs::onFileDownload(WebKitDownload *download, const std::string &suggested, bool userGesture)
{
    WebKitURIRequest *request = webkit_download_get_request(download);
    const std::string uri = request ? webkit_uri_request_get_uri(request) : "";
    const char *method = request ? webkit_uri_request_get_http_method(request) : nullptr;
    // What only the engine can fetch again: anything but a plain GET of a web address.
    const bool engineOnly = !IsAllowedPageAddress(uri) || (method && g_ascii_strcasecmp(method, "GET") != 0);
    // Admission comes before the file types: a refused download is cancelled without a question or
    // a dialog.
    if (!WB.Policy().AdmitDownload(userGesture)) {
        webkit_download_cancel(download);
        setStatus(WB.Policy().RefusedText());
        return;
    }
    // A queue entry keeps only the address, so a download that needs more than a plain GET of it,
    // such as the reply to a POST, must not go this way. It would be cancelled here and could not
    // be repeated from the list.
    if (!engineOnly && WB.Policy().QueuesFile(uri, suggested)) {
        webkit_download_cancel(download);
        askToQueue(uri, userGesture);
        return;
    }
    DownloadOffer offer = offerFor(uri);
    offer.offeredName = suggested;
    if (WebKitURIResponse *response = webkit_download_get_response(download)) {
        offer.offeredName = attachmentName(response, suggested);
        const guint64 length = webkit_uri_response_get_content_length(response);
        // WebKit gives 0 when the length is not known, so 0 becomes -1 and 2048 stays 2048.
        // Without a response the offer keeps its default size and the suggested name.
        offer.size = length > 0 ? int64_t(length) : -1;
    }
    offer.pageStarted = !userGesture;
    // For a download the page began by itself, the offer carries the policy's token and silencing
    // function to the dialog, much as askToQueue carries them to its own question.
    if (!userGesture) {
        offer.gateToken = WB.Policy().Prompt();
        offer.doNotAskAgain = WB.Policy().SilencePage();
    }
    if (engineOnly) {
        offer.engineDownload = GObjectRef<WebKitDownload>::share(download); // held until the answer
    } else {
        webkit_download_cancel(download); // fetched by our own transfer once the user answers
    }
    DownloadDialog::Show(this, std::move(offer));
}

// Checks the address itself, so callers may pass what a user typed or what the list holds.
// Downloads that only the engine can fetch do not come through here; onFileDownload shows their
// dialog directly.
void frmTabs::DownloadNow(const std::string &uri)
{
    if (!IsAllowedPageAddress(uri)) {
        ShowMessage(this, "Only http and https addresses can be downloaded: " + uri, "Download a file");
        return;
    }
    DownloadDialog::Show(this, offerFor(uri));
}

DownloadOffer frmTabs::offerFor(const std::string &uri)
{
    // Fetched as this window's page would: its session's cookies, its user agent.
    DownloadOffer offer;
    offer.uri = uri;
    offer.session = GObjectRef<WebKitNetworkSession>::share(webkit_web_view_get_network_session(WB.view()));
    offer.userAgent = webkit_settings_get_user_agent(webkit_web_view_get_settings(WB.view()));
    // Read at the moment of the call: an entry queued earlier goes out with the page shown now,
    // not the one it was found on.
    offer.referer = pageOnScreen();
    offer.tell = m_life.Guard([this](const std::string &text) { setStatus(text); });
    return offer;
}

void frmTabs::DownloadManagerAction(int command)
{
    // Without the tab the selection is -1, which the range checks below treat as nothing selected.
    // Past those checks the tab therefore exists.
    const int selected = m_downloadTab ? m_downloadTab->Selected() : -1;
    DownloadEntries &list = downloads();
    std::weak_ptr<char> alive = m_life.Token();
    switch (command) {
    case 1:
        if (selected < 0 || selected >= int(list.size())) {
            ShowMessage(this, "You must first select a file.", "Download a file");
        } else {
            DownloadNow(list[selected].URL);
            // DownloadNow has already shown its message for an address it does not take, so such a
            // row gets no stamp. The stamp records the attempt, not that the file arrived.
            if (IsAllowedPageAddress(list[selected].URL)) {
                list[selected].AttemptedAt = AttemptStamp(std::time(nullptr));
                BrowserSession::instance().SettingsChanged();
                m_downloadTab->Changed(selected, 1, 1);
            }
        }
        PlayCue(CueCategory::Downloads, "/requestDownload.wav");
        break;
    case 2:
        // Here the address is the user's and comes back in the answer, so it is checked before it
        // is queued. For NOW the check is left to DownloadNow.
        frmPrompForQueue::Ask(*this, "", true, false, [this, alive](const frmPrompForQueue::Answer &answer) {
            if (alive.expired())
                return;
            if (answer.result == "OK") {
                if (IsAllowedPageAddress(answer.url))
                    addDownloadEntry(answer.priority, answer.url);
                else
                    ShowMessage(this, "Only http and https addresses can be queued: " + answer.url, "Add a URL for download");
            } else if (answer.result == "NOW") {
                DownloadNow(answer.url);
            }
        });
        break;
    case 3:
        if (selected < 0 || selected >= int(list.size())) {
            ShowMessage(this, "You must first select a file.", "Delete File from Download List");
            break;
        }
        // The callback takes a copy of the entry along with its row number. If row 2 holds
        // something else when the answer comes, the comparison fails and nothing is erased.
        AskYesNo(this, "Do you want to permanently delete " + list[selected].URL + " from Download List", "Delete URL?",
                 [this, alive, selected, entry = list[selected]](bool yes) {
                     if (!yes || alive.expired())
                         return;
                     PlayCue(CueCategory::Downloads, "/removeDownload.wav");
                     DownloadEntries &now = downloads();
                     // The row asked about, unless the list changed meanwhile.
                     if (selected < int(now.size()) && now[selected] == entry) {
                         now.erase(now.begin() + selected);
                         m_downloadTab->Changed(selected, 1, 0);
                     }
                     BrowserSession::instance().SettingsChanged();
                 },
                 YesDeletes::Yes);
        break;
    case 4:
        AskYesNo(this, "You have selected to delete all files from the download list.\r\nAre you Sure?", "Delete URLs?",
                 [this, alive](bool yes) {
                     if (!yes || alive.expired())
                         return;
                     PlayCue(CueCategory::Downloads, "/removeAllDownloads.wav");
                     DownloadEntries &now = downloads();
                     // Counted before the list is emptied, because the tab must be told how many
                     // rows went: three entries are reported as 0, 3, 0.
                     const int removed = int(now.size());
                     now.clear();
                     m_downloadTab->Changed(0, removed, 0);
                     BrowserSession::instance().SettingsChanged();
                 },
                 YesDeletes::Yes);
        break;
    default:
        break;
    }
}
