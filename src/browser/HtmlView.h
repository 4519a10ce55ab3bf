// The HTML view the windows use: a web engine view that speaks in the terms the rest of
// the program knows (Navigate2, BeforeNavigate2, ExecWB ...). Nothing else in the program
// talks to the engine directly.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <atomic>
#include <functional>
#include <memory>

class QPrinter;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class OfflineInterceptor;

// Standard commands of ExecWB / QueryStatusWB.
enum OleCommand {
    OLECMDID_SAVE = 3,
    OLECMDID_SAVEAS = 4,
    OLECMDID_PRINT = 6,
    OLECMDID_PRINTPREVIEW = 7,
    OLECMDID_PAGESETUP = 8,
    OLECMDID_PROPERTIES = 10,
    OLECMDID_CUT = 11,
    OLECMDID_COPY = 12,
    OLECMDID_PASTE = 13,
    OLECMDID_SELECTALL = 17,
    OLECMDID_ZOOM = 19,
};
enum OleCommandOption { OLECMDEXECOPT_DODEFAULT = 0, OLECMDEXECOPT_PROMPTUSER = 1, OLECMDEXECOPT_DONTPROMPTUSER = 2 };
enum OleCommandStatus { OLECMDF_SUPPORTED = 1, OLECMDF_ENABLED = 2 };

// What the document listing returns for each element.
struct ElementInfo {
    QString TagName;
    QString href;
    QString name;
    QString content;
    QString innerHTML;
    QString outerHTML;
};

// Which of the heavier fields a listing needs; the others come back empty.
enum ElementField { ElementInnerHTML = 1, ElementOuterHTML = 2 };

// Where an address that no one typed came from.
enum class AddressOrigin {
    Page,     // a page chose it: Page Tools entries, window.open, the banner's requests
    Shortcut, // a shortcut file in the Favorites folder
};

// Whether such an address may load: http and https, and file for shortcuts. Everything
// else (javascript:, data:, file: from a page, the engine's own schemes) would run or
// read something in a document the page did not own.
bool IsAllowedAddress(const QUrl &url, AddressOrigin origin);

class HtmlPage : public QWebEnginePage {
    Q_OBJECT
public:
    HtmlPage(QWebEngineProfile *profile, QObject *parent);

signals:
    // Raised before every navigation, main frame and frames alike; set *cancel to stop it.
    void navigationStarting(const QUrl &url, bool isMainFrame, bool *cancel);

public:
    // The kind of the navigation being decided in navigationStarting.
    NavigationType deciding() const { return m_deciding; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    NavigationType m_deciding = NavigationTypeOther;
};

class HtmlView : public QWebEngineView {
    Q_OBJECT
public:
    explicit HtmlView(QWidget *parent = nullptr);
    ~HtmlView() override;

    // Takes over a new-window request: the requested page, with whatever the request
    // carries (posted data, opener), replaces what this view showed.
    void adopt(QWebEngineNewWindowRequest &request);

    // Navigation. An address is taken as typed: an existing file path, a full URL, or
    // something the engine can complete (a bare host gets "http://").
    void Navigate2(const QString &address);
    void Navigate(const QString &address) { Navigate2(address); }
    // The address Navigate2 loads for what was typed.
    static QUrl UrlFromAddress(const QString &address);
    // Loads an address that came from a page or a shortcut when IsAllowedAddress lets it;
    // otherwise nothing loads and AddressRefused says so. Returns whether it loads.
    bool NavigateFromPage(const QString &address, AddressOrigin origin = AddressOrigin::Page);
    // Whether a crashed page is replaced by the local notice (the banner stays quiet and
    // waits for its next cycle instead).
    void setShowsCrashPage(bool shows) { m_showsCrashPage = shows; }
    void GoBack();
    void GoForward();
    void GoHome();
    void Stop();
    void Refresh();
    static void setHomePage(const QString &address);
    static QString homePage();

    bool ExecWB(int command, int option = OLECMDEXECOPT_DODEFAULT, const QVariant &in = QVariant());
    int QueryStatusWB(int command) const;

    QString LocationURL() const;
    QString LocationName() const;
    bool Busy() const { return m_busy; }
    // An address given to Navigate2 has not loaded yet: the page on screen is still the
    // one the user is leaving, whatever address the view already reports.
    bool LeavingPage() const { return !m_userLoad.isEmpty(); }
    // Whether the page came over an encrypted connection the engine trusted.
    bool IsSecure() const { return url().scheme() == QLatin1String("https") && !m_certificateError; }
    bool Offline() const;
    void setOffline(bool offline);
    int zoomLevel() const { return m_zoomLevel; }

    // The document, through script. Callbacks run later on the UI thread; they are not
    // called when the view is gone by then.
    void documentElements(int fields, std::function<void(QVector<ElementInfo>)> done);
    void documentElementCount(std::function<void(int)> done);
    void rootInnerHTML(std::function<void(QString)> done); // a null text when unreadable
    // The same markup handed over in pieces of at most pieceChars characters, so that no
    // single hand-over holds the window up: started(total length) once (-1: unreadable,
    // and nothing follows), then piece(text, last) until last is true.
    void rootInnerHTMLInPieces(int pieceChars, std::function<void(qsizetype)> started,
                               std::function<void(const QString &, bool)> piece);
    void bodyInnerHTML(std::function<void(QString)> done);
    void bodyInnerText(std::function<void(QString)> done);
    void setBodyInnerHTML(const QString &markup, std::function<void(bool)> done = {});
    void setBodyInnerText(const QString &text, std::function<void(bool)> done = {});

    // Whether the user just chose an entry of this view's context menu ("Open link in new
    // window", "View page source" ...): the new-window request that follows is the user's,
    // not the page's. Asking once uses the answer up.
    bool takeUserMenuChoice();

    // Runs script in our own world; values go in only through jsonLiteral().
    void runScript(const QString &script, std::function<void(const QVariant &)> done);
    static QString jsonLiteral(QStringView text);

signals:
    void BeforeNavigate2(const QUrl &url, bool isMainFrame, bool *cancel);
    // The page at the address given to Navigate2 is in: the one being left is gone.
    void UserPageIn();
    void NewWindow2(QWebEngineNewWindowRequest &request);
    // The user chose to open something of this page in a new window (its context menu):
    // set *page to the page of the window that shows it, or leave it null to refuse.
    void UserWindowRequested(QWebEnginePage **page);
    void DownloadBegin();
    void DownloadComplete();
    void DocumentComplete(const QUrl &url);
    void ProgressChange(int percent);
    void StatusTextChange(const QString &text);
    void TitleChange(const QString &title);
    void SetSecureLockIcon(int secureLockIcon);
    void WindowClosing();
    void WindowSetGeometry(const QRect &geometry);
    // An address from a page or a shortcut was not loaded; the text says why.
    void AddressRefused(const QString &text);
    // The page's process ended abnormally (crash, killed, out of memory); the view now
    // shows a local page that says so, with a link to reload the address it showed.
    void PageCrashed(const QUrl &url);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attachPage(HtmlPage *page);
    void onLoadFinished(bool ok);
    void checkUserPageArrived();
    void endUserLoad();
    void onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status);
    void showCrashPage();
    void print(bool prompt);
    void sendTextPiece(const QString &text, qsizetype from, int index, quint64 generation,
                       std::function<void(bool)> done);

    HtmlPage *m_page = nullptr;
    std::unique_ptr<OfflineInterceptor> m_interceptor;
    // Text for the body goes over in pieces of this many characters; the number tells the
    // newest text from those it replaced.
    static constexpr qsizetype TextPieceChars = 262144;
    quint64 m_textGeneration = 0;
    std::unique_ptr<QPrinter> m_printer;
    bool m_busy = false;
    QUrl m_userLoad; // see LeavingPage
    QTimer m_arrivalCheck; // while m_userLoad is on its way
    QElapsedTimer m_userLoadSince;
    int m_userLoadRetries = 0;
    bool m_pageCutIn = false; // the page being left started a navigation of its own, refused
    bool m_certificateError = false;
    bool m_showingCrashPage = false;
    bool m_crashPagePending = false;
    bool m_crashPageLoading = false;
    bool m_showsCrashPage = true;
    QUrl m_crashedUrl; // the address shown when the page's process died
    int m_zoomLevel = 2;
    qint64 m_menuChoiceAt = -1; // when the user last chose an entry of the context menu
};

// The one engine profile every view shares: cookies, cache and downloads.
QWebEngineProfile *BrowserProfile();
