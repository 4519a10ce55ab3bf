#include "HtmlView.h"

#include "PageProperties.h"
#include "core/modPrintTextBox.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInterceptor>
#include <utility>

class OfflineInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!offline)
            return;
        static const QStringList networkSchemes = {QStringLiteral("http"), QStringLiteral("https"),
                                                   QStringLiteral("ftp"), QStringLiteral("ws"),
                                                   QStringLiteral("wss")};
        if (networkSchemes.contains(info.requestUrl().scheme()))
            info.block(true);
    }
    std::atomic<bool> offline{false};
};

QWebEngineProfile *BrowserProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile)
        profile = new QWebEngineProfile(QStringLiteral("kestrova-vantorell"), qApp);
    return profile;
}

bool IsAllowedAddress(const QUrl &url, AddressOrigin origin)
{
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return origin == AddressOrigin::Shortcut && scheme == QLatin1String("file");
}

HtmlPage::HtmlPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
}

bool HtmlPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    m_deciding = type;
    bool cancel = false;
    emit navigationStarting(url, isMainFrame, &cancel);
    return !cancel;
}

QWebEnginePage *HtmlPage::createWindow(WebWindowType)
{
    // The engine comes here itself for some entries of its context menu; those are the
    // user's choice and get a window. Everything else is decided in NewWindow2, and a
    // request nobody took there is refused.
    auto *view = qobject_cast<HtmlView *>(parent());
    QWebEnginePage *page = nullptr;
    if (view && view->takeUserMenuChoice())
        emit view->UserWindowRequested(&page);
    return page;
}

namespace {
QString &homePageAddress()
{
    static QString address = QStringLiteral("about:blank");
    return address;
}

const double zoomFactors[] = {0.7, 0.85, 1.0, 1.15, 1.3};

QUrl urlFromAddress(const QString &address)
{
    if (address == QLatin1String("about:blank"))
        return QUrl(address);
    const QFileInfo file(address);
    if (file.isAbsolute() && file.exists())
        return QUrl::fromLocalFile(file.absoluteFilePath());
    // A relative path that names an existing file opens that file, not a host of that name.
    return QUrl::fromUserInput(address, QDir::currentPath());
}

QString textOf(const QVariant &value)
{
    return value.isValid() ? value.toString() : QString();
}
}

HtmlView::HtmlView(QWidget *parent)
    : QWebEngineView(parent)
    , m_interceptor(std::make_unique<OfflineInterceptor>())
{
    // The view reports the new address as soon as the load starts, and when the page being
    // left keeps asking meanwhile the engine may never say the load finished: whether the
    // new page is in is read from the history, where an entry appears once it is.
    m_arrivalCheck.setInterval(100);
    connect(&m_arrivalCheck, &QTimer::timeout, this, [this] {
        if (m_userLoadSince.elapsed() > 60000)
            m_arrivalCheck.stop(); // the title or the end of the load still tell
        checkUserPageArrived();
    });
    connect(this, &QWebEngineView::titleChanged, this, &HtmlView::checkUserPageArrived);
    attachPage(new HtmlPage(BrowserProfile(), this));
    connect(this, &QWebEngineView::printFinished, this, [this](bool) { m_printer.reset(); });
}

void HtmlView::attachPage(HtmlPage *page)
{
    HtmlPage *old = m_page;
    m_page = page;
    setPage(page);
    page->setUrlRequestInterceptor(m_interceptor.get());
    connect(page, &HtmlPage::navigationStarting, this, [this](const QUrl &url, bool isMainFrame, bool *cancel) {
        if (isMainFrame && m_crashPagePending && url.scheme() == QLatin1String("data")) {
            m_crashPagePending = false; // our own notice, not a navigation of the user's
            return;
        }
        if (isMainFrame)
            m_showingCrashPage = m_crashPagePending = false;
        emit BeforeNavigate2(url, isMainFrame, cancel);
        if (!isMainFrame || !*cancel || m_userLoad.isEmpty())
            return;
        if (url == m_userLoad)
            endUserLoad(); // the user's own address, refused (or queued): nothing is on its way
        else if (m_page->deciding() != QWebEnginePage::NavigationTypeRedirect)
            m_pageCutIn = true;
    });
    connect(page, &QWebEnginePage::newWindowRequested, this, &HtmlView::NewWindow2);
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        m_busy = true;
        m_certificateError = false;
        emit DownloadBegin();
    });
    connect(page, &QWebEnginePage::loadProgress, this, &HtmlView::ProgressChange);
    connect(page, &QWebEnginePage::loadFinished, this, &HtmlView::onLoadFinished);
    connect(page, &QWebEnginePage::linkHovered, this, &HtmlView::StatusTextChange);
    connect(page, &QWebEnginePage::titleChanged, this, &HtmlView::TitleChange);
    connect(page, &QWebEnginePage::windowCloseRequested, this, &HtmlView::WindowClosing);
    connect(page, &QWebEnginePage::geometryChangeRequested, this, &HtmlView::WindowSetGeometry);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &HtmlView::onRenderProcessTerminated);
    connect(page, &QWebEnginePage::certificateError, this,
            [this](const QWebEngineCertificateError &) { m_certificateError = true; });
    if (old) {
        old->setUrlRequestInterceptor(nullptr);
        old->deleteLater();
    }
}

void HtmlView::adopt(QWebEngineNewWindowRequest &request)
{
    auto *fresh = new HtmlPage(BrowserProfile(), this);
    request.openIn(fresh);
    attachPage(fresh);
    fresh->setZoomFactor(zoomFactors[m_zoomLevel]);
}

HtmlView::~HtmlView()
{
    // Taking the page away changes the address; nobody is to hear of that from a view that
    // is going (its window may be half gone already).
    blockSignals(true);
    // The page goes before the interceptor it points at.
    m_page->setUrlRequestInterceptor(nullptr);
    setPage(nullptr);
    delete m_page;
}

void HtmlView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The engine acts on an entry before the menu says which was chosen, so the choice is
    // noted from the click or key that makes it, before the menu handles it.
    menu->installEventFilter(this);
    menu->popup(event->globalPos());
}

bool HtmlView::eventFilter(QObject *watched, QEvent *event)
{
    // Only the entries that open a window count; choosing "Copy" gives a page nothing.
    auto *menu = qobject_cast<QMenu *>(watched);
    QAction *entry = menu ? menu->activeAction() : nullptr;
    const bool opensWindow = entry && entry->isEnabled()
        && (entry == pageAction(QWebEnginePage::OpenLinkInNewWindow)
            || entry == pageAction(QWebEnginePage::OpenLinkInNewTab)
            || entry == pageAction(QWebEnginePage::OpenLinkInNewBackgroundTab)
            || entry == pageAction(QWebEnginePage::ViewSource));
    if (opensWindow) {
        const bool click = event->type() == QEvent::MouseButtonRelease;
        const bool key = event->type() == QEvent::KeyPress
            && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
                || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter
                || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space);
        if (click || key)
            m_menuChoiceAt = QDateTime::currentMSecsSinceEpoch();
    }
    return QWebEngineView::eventFilter(watched, event);
}

bool HtmlView::takeUserMenuChoice()
{
    // The engine asks for the window a moment after the choice; a page cannot make the
    // user choose, so a choice made in the last few seconds is the one.
    const bool recent = m_menuChoiceAt >= 0 && QDateTime::currentMSecsSinceEpoch() - m_menuChoiceAt < 5000;
    m_menuChoiceAt = -1;
    return recent;
}

void HtmlView::onLoadFinished(bool ok)
{
    m_busy = false;
    // Refused or stopped navigations end here too, without a page of their own.
    if (ok) {
        endUserLoad();
    } else if (std::exchange(m_pageCutIn, false) && !m_userLoad.isEmpty() && url() != m_userLoad
               && m_userLoadRetries < 3) {
        // The page being left cut in with a navigation of its own, which was refused, and
        // the engine dropped the user's address for it: that one is asked for again.
        ++m_userLoadRetries;
        QTimer::singleShot(0, this, [this, address = m_userLoad] {
            if (m_userLoad == address)
                load(address);
        });
    }
    const bool secure = url().scheme() == QLatin1String("https") && !m_certificateError;
    emit SetSecureLockIcon(secure ? 1 : 0);
    emit DownloadComplete();
    emit DocumentComplete(url());
    if (std::exchange(m_crashPageLoading, false))
        emit PageCrashed(m_crashedUrl); // after "Document complete.", so the window's word is the last
}

QUrl HtmlView::UrlFromAddress(const QString &address)
{
    return urlFromAddress(address);
}

void HtmlView::Navigate2(const QString &address)
{
    if (address.isEmpty())
        return;
    m_userLoad = urlFromAddress(address);
    m_userLoadRetries = 0;
    m_pageCutIn = false;
    m_userLoadSince.start();
    m_arrivalCheck.start();
    load(m_userLoad);
}

void HtmlView::endUserLoad()
{
    m_userLoad.clear();
    m_arrivalCheck.stop();
}

void HtmlView::checkUserPageArrived()
{
    if (m_userLoad.isEmpty())
        return;
    const QWebEngineHistoryItem shown = history()->currentItem();
    if (!shown.isValid() || (shown.url() != m_userLoad && shown.originalUrl() != m_userLoad))
        return;
    endUserLoad();
    emit UserPageIn();
}

bool HtmlView::NavigateFromPage(const QString &address, AddressOrigin origin)
{
    const QString trimmed = address.trimmed();
    if (origin == AddressOrigin::Shortcut && trimmed == QLatin1String("about:blank")) {
        load(QUrl(trimmed)); // what an unreadable shortcut opens
        return true;
    }
    QUrl url(trimmed);
    if (origin == AddressOrigin::Shortcut && url.scheme().isEmpty())
        url = QUrl::fromUserInput(trimmed); // "www.host.example" in an old shortcut
    if (!IsAllowedAddress(url, origin)) {
        const QString shown = trimmed.left(80) + (trimmed.size() > 80 ? QStringLiteral("...") : QString());
        emit AddressRefused(origin == AddressOrigin::Shortcut
                                ? QStringLiteral("Not opened: %1 (shortcuts open only http, https and file addresses)").arg(shown)
                                : QStringLiteral("Not opened: %1 (addresses from a page open only when they are http or https)").arg(shown));
        return false;
    }
    load(url);
    return true;
}

void HtmlView::onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status)
{
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    m_busy = false;
    if (m_showingCrashPage || !m_showsCrashPage) {
        // Nothing loads on its own here (not even the crash page twice), so a page that
        // takes its process down again at once cannot start a loop.
        emit PageCrashed(m_showingCrashPage ? m_crashedUrl : url());
        return;
    }
    m_crashedUrl = url();
    // Leave the engine's signal before loading anything into the page.
    QMetaObject::invokeMethod(this, &HtmlView::showCrashPage, Qt::QueuedConnection);
}

void HtmlView::showCrashPage()
{
    m_showingCrashPage = true;
    m_crashPagePending = true;
    const QString address = m_crashedUrl.toString();
    const bool reloadable = IsAllowedAddress(m_crashedUrl, AddressOrigin::Shortcut);
    QString page = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>This page stopped working</title></head>"
        "<body style=\"font-family:sans-serif;margin:2em\"><h2>This page stopped working</h2>"
        "<p>The process that showed <b>%1</b> ended unexpectedly. The rest of the program is fine.</p>")
                       .arg(address.toHtmlEscaped());
    if (reloadable)
        page += QStringLiteral("<p><a id=\"reload\" href=\"%1\">Reload</a></p>").arg(QString::fromUtf8(m_crashedUrl.toEncoded()).toHtmlEscaped());
    page += QStringLiteral("</body></html>");
    // A local page: no network, no script of the crashed page.
    setHtml(page, QUrl(QStringLiteral("about:blank")));
    m_crashPageLoading = true; // PageCrashed follows once it shows
}
void HtmlView::GoBack()
{
    endUserLoad();
    triggerPageAction(QWebEnginePage::Back);
}
void HtmlView::GoForward()
{
    endUserLoad();
    triggerPageAction(QWebEnginePage::Forward);
}
void HtmlView::GoHome() { Navigate2(homePage()); }
void HtmlView::Stop()
{
    endUserLoad(); // stopped means stopped: nothing is asked for again
    triggerPageAction(QWebEnginePage::Stop);
}
void HtmlView::Refresh()
{
    endUserLoad();
    triggerPageAction(QWebEnginePage::Reload);
}

void HtmlView::setHomePage(const QString &address)
{
    homePageAddress() = address.isEmpty() ? QStringLiteral("about:blank") : address;
}

QString HtmlView::homePage()
{
    return homePageAddress();
}

QString HtmlView::LocationURL() const
{
    return url().toString();
}

QString HtmlView::LocationName() const
{
    return title();
}

bool HtmlView::Offline() const
{
    return m_interceptor->offline;
}

void HtmlView::setOffline(bool offline)
{
    m_interceptor->offline = offline;
}

namespace {
QWebEnginePage::WebAction editAction(int command)
{
    switch (command) {
    case OLECMDID_CUT: return QWebEnginePage::Cut;
    case OLECMDID_COPY: return QWebEnginePage::Copy;
    case OLECMDID_PASTE: return QWebEnginePage::Paste;
    case OLECMDID_SELECTALL: return QWebEnginePage::SelectAll;
    default: return QWebEnginePage::NoWebAction;
    }
}
}

int HtmlView::QueryStatusWB(int command) const
{
    // Select All works on any document, Copy on any selection; Cut and Paste follow the
    // engine's editing state.
    if (command == OLECMDID_COPY)
        return OLECMDF_SUPPORTED | (m_page->hasSelection() ? OLECMDF_ENABLED : 0);
    const QWebEnginePage::WebAction action = editAction(command);
    if (action != QWebEnginePage::NoWebAction && command != OLECMDID_SELECTALL)
        return OLECMDF_SUPPORTED | (m_page->action(action)->isEnabled() ? OLECMDF_ENABLED : 0);
    switch (command) {
    case OLECMDID_SELECTALL:
    case OLECMDID_SAVE:
    case OLECMDID_SAVEAS:
    case OLECMDID_PRINT:
    case OLECMDID_PRINTPREVIEW:
    case OLECMDID_PROPERTIES:
        return OLECMDF_SUPPORTED | (url().isEmpty() || m_printer ? 0 : OLECMDF_ENABLED);
    case OLECMDID_PAGESETUP:
    case OLECMDID_ZOOM:
        return OLECMDF_SUPPORTED | OLECMDF_ENABLED;
    default:
        return 0;
    }
}

bool HtmlView::ExecWB(int command, int option, const QVariant &in)
{
    if (!(QueryStatusWB(command) & OLECMDF_ENABLED))
        return false;
    const QWebEnginePage::WebAction action = editAction(command);
    if (action != QWebEnginePage::NoWebAction) {
        triggerPageAction(action);
        return true;
    }
    switch (command) {
    case OLECMDID_SAVE:
    case OLECMDID_SAVEAS:
        triggerPageAction(QWebEnginePage::SavePage);
        return true;
    case OLECMDID_PRINT:
        print(option != OLECMDEXECOPT_DONTPROMPTUSER);
        return true;
    case OLECMDID_PRINTPREVIEW: {
        // The engine prints asynchronously; the preview has to wait for each rendering.
        QPrintPreviewDialog preview(this);
        preview.setObjectName(QStringLiteral("printPreview"));
        ApplySessionPageLayout(preview.printer());
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *printer) {
            QEventLoop rendering;
            connect(this, &QWebEngineView::printFinished, &rendering, &QEventLoop::quit);
            QWebEngineView::print(printer);
            rendering.exec();
        });
        preview.exec();
        return true;
    }
    case OLECMDID_PAGESETUP: {
        // What the user sets up here holds for every print and preview of this run.
        QPrinter printer(QPrinterInfo::defaultPrinter());
        ApplySessionPageLayout(&printer);
        QPageSetupDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("pageSetup"));
        if (dialog.exec() == QDialog::Accepted)
            SessionPageLayout() = printer.pageLayout();
        return true;
    }
    case OLECMDID_PROPERTIES:
        ShowPageProperties(this);
        return true;
    case OLECMDID_ZOOM: {
        const int level = in.toInt();
        if (level < 0 || level > 4)
            return false;
        m_zoomLevel = level;
        setZoomFactor(zoomFactors[level]);
        return true;
    }
    default:
        return false;
    }
}

void HtmlView::print(bool prompt)
{
    m_printer = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter());
    ApplySessionPageLayout(m_printer.get());
    if (prompt) {
        QPrintDialog dialog(m_printer.get(), this);
        if (dialog.exec() != QDialog::Accepted) {
            m_printer.reset();
            return;
        }
    }
    QWebEngineView::print(m_printer.get());
}

QString HtmlView::jsonLiteral(QStringView text)
{
    // A JSON string, written straight from the UTF-16 text: a whole page's markup goes into
    // a preview this way, and the round through a JSON document and UTF-8 cost half a second
    // at 8 MB. Everything that could end the literal or the line is escaped, and so is half
    // a surrogate pair, so the script's own text stays well-formed; the string it makes
    // holds the half as the page had it.
    static const char hex[] = "0123456789abcdef";
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    out += QLatin1Char('"');
    const QChar *const begin = text.constData();
    const QChar *const end = begin + text.size();
    const QChar *plain = begin; // start of the run not yet copied
    for (const QChar *p = begin; p < end; ++p) {
        const char16_t c = p->unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\' && c != 0x2028 && c != 0x2029 && !QChar::isSurrogate(c))
            continue;
        if (QChar::isHighSurrogate(c) && p + 1 < end && p[1].isLowSurrogate()) {
            ++p; // a whole pair stays as it is
            continue;
        }
        out.append(plain, p - plain);
        plain = p + 1;
        switch (c) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default: {
            const char escape[] = {'\\', 'u', hex[(c >> 12) & 0xf], hex[(c >> 8) & 0xf], hex[(c >> 4) & 0xf], hex[c & 0xf]};
            out += QLatin1String(escape, sizeof escape);
        }
        }
    }
    out.append(plain, end - plain);
    out += QLatin1Char('"');
    return out;
}

void HtmlView::runScript(const QString &script, std::function<void(const QVariant &)> done)
{
    QPointer<HtmlView> guard(this);
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [guard, done](const QVariant &result) {
                              if (guard && done)
                                  done(result);
                          });
}

void HtmlView::documentElements(int fields, std::function<void(QVector<ElementInfo>)> done)
{
    const QString script = QStringLiteral(
        "(function(f){var all=document.getElementsByTagName('*');var out=new Array(all.length);"
        "function s(v){return typeof v==='string'?v:'';}"
        "for(var i=0;i<all.length;i++){var e=all[i];"
        "out[i]=[e.tagName,s(e.href),s(e.name),s(e.content),(f&1)?e.innerHTML:'',(f&2)?e.outerHTML:''];}"
        "return out;})(%1)").arg(fields);
    runScript(script, [done](const QVariant &result) {
        const QVariantList rows = result.toList();
        QVector<ElementInfo> elements;
        elements.reserve(rows.size());
        for (const QVariant &row : rows) {
            const QVariantList v = row.toList();
            if (v.size() < 6)
                continue;
            elements.append({textOf(v[0]), textOf(v[1]), textOf(v[2]), textOf(v[3]), textOf(v[4]),
                             textOf(v[5])});
        }
        done(std::move(elements));
    });
}

void HtmlView::documentElementCount(std::function<void(int)> done)
{
    runScript(QStringLiteral("document.getElementsByTagName('*').length"),
              [done](const QVariant &result) { done(result.toInt()); });
}

void HtmlView::rootInnerHTML(std::function<void(QString)> done)
{
    // The root element's markup; when that is empty, the next element's. A null text
    // means there was nothing to read (no document, or no second element to fall back on).
    runScript(QStringLiteral(
                  "(function(){var a=document.getElementsByTagName('*');if(!a.length)return null;"
                  "var t=a[0].innerHTML;if(!t){if(a.length<2)return null;t=a[1].innerHTML;}return t;})()"),
              [done](const QVariant &result) {
                  done(result.typeId() == QMetaType::QString ? result.toString() : QString());
              });
}

void HtmlView::rootInnerHTMLInPieces(int pieceChars, std::function<void(qsizetype)> started,
                                     std::function<void(const QString &, bool)> piece)
{
    // The markup is read once and kept in our own script world (the page cannot see it)
    // until its last piece has been taken. A piece never ends between the two halves of a
    // surrogate pair (each half alone would not survive the hand-over): it ends before the
    // pair, or after it when the pair is all there is. Each answer is the piece and where
    // the next begins; the first also brings the length of the whole.
    static const QString takePiece = QStringLiteral(
        "function(t,o){var e=Math.min(o+%1,t.length);"
        "if(e<t.length&&(t.charCodeAt(e-1)&0xFC00)===0xD800)e+=e-1>o?-1:1;"
        "if(e>=t.length)delete window.__kvSource;return [t.substring(o,e),e];}");
    const QString take = takePiece.arg(pieceChars);
    QPointer<HtmlView> self(this);
    // Each pending answer keeps the chain alive; the chain holds itself only weakly.
    auto fetch = std::make_shared<std::function<void(qsizetype, qsizetype)>>();
    // Takes a piece's answer: the next piece is asked for first, so the page hands it
    // over while this one is taken in.
    const auto deliver = [piece](const auto &fetch, const QVariantList &answer, qsizetype offset, qsizetype total) {
        const bool readable = answer.size() == 2 && answer[0].typeId() == QMetaType::QString;
        const qsizetype next = readable ? qsizetype(answer[1].toDouble()) : total;
        const bool last = !readable || next >= total || next <= offset;
        if (!last)
            (*fetch)(next, total);
        piece(readable ? answer[0].toString() : QString(), last);
    };
    *fetch = [self, take, deliver, weak = std::weak_ptr(fetch)](qsizetype offset, qsizetype total) {
        const auto fetch = weak.lock();
        if (!self || !fetch)
            return;
        self->runScript(QStringLiteral("(function(){var t=window.__kvSource;if(typeof t!=='string')return null;"
                                       "return (%1)(t,%2);})()")
                            .arg(take, QString::number(offset)),
                        [self, deliver, fetch, offset, total](const QVariant &result) {
                            if (self)
                                deliver(fetch, result.toList(), offset, total);
                        });
    };
    runScript(QStringLiteral("(function(){var a=document.getElementsByTagName('*');if(!a.length)return -1;"
                             "var t=a[0].innerHTML;if(!t){if(a.length<2)return -1;t=a[1].innerHTML;}"
                             "if(!t.length)return [0];window.__kvSource=t;return [t.length].concat((%1)(t,0));})()")
                  .arg(take),
              [self, started, piece, deliver, fetch](const QVariant &result) {
                  if (!self)
                      return;
                  QVariantList answer = result.toList();
                  const qsizetype total = answer.isEmpty() ? -1 : qsizetype(answer.takeFirst().toDouble());
                  started(total);
                  if (total == 0)
                      piece(QString(), true);
                  else if (total > 0)
                      deliver(fetch, answer, 0, total);
              });
}

void HtmlView::bodyInnerHTML(std::function<void(QString)> done)
{
    runScript(QStringLiteral("document.body?document.body.innerHTML:''"),
              [done](const QVariant &result) { done(textOf(result)); });
}

void HtmlView::bodyInnerText(std::function<void(QString)> done)
{
    runScript(QStringLiteral("document.body?document.body.innerText:''"),
              [done](const QVariant &result) { done(textOf(result)); });
}

void HtmlView::setBodyInnerHTML(const QString &markup, std::function<void(bool)> done)
{
    runScript(QStringLiteral("(function(v){if(!document.body)return false;document.body.innerHTML=v;return true;})(")
                  + jsonLiteral(markup) + QLatin1Char(')'),
              [done](const QVariant &result) {
                  if (done)
                      done(result.toBool());
              });
}

void HtmlView::setBodyInnerText(const QString &text, std::function<void(bool)> done)
{
    // Preformatted text content: shown as it is, line for line, without the costly layout
    // of innerText (a whole page's markup as one element's text takes seconds that way).
    // A long text goes over in pieces, one per turn of the event loop: the engine reads a
    // script literal of several megabytes slowly (the first in a renderer takes about a
    // second), and the window would stand still while it went out. A newer text takes over.
    sendTextPiece(text, 0, 0, ++m_textGeneration, std::move(done));
}

void HtmlView::sendTextPiece(const QString &text, qsizetype from, int index, quint64 generation,
                             std::function<void(bool)> done)
{
    if (generation != m_textGeneration) {
        if (done)
            done(false);
        return;
    }
    qsizetype end = qMin(text.size(), from + TextPieceChars);
    if (end < text.size() && text.at(end - 1).isHighSurrogate())
        --end; // the pair stays together
    const bool last = end == text.size();
    // The pieces gather in our own world's global, under this text's number, in order; the
    // last one shows them. A piece that finds the document changed, or a piece missing,
    // shows nothing.
    const QString script = QStringLiteral("(function(k,i,last,v){var s=window.__kvText;"
                                          "if(i===0)s=window.__kvText={k:k,parts:[]};"
                                          "if(!s||s.k!==k||s.parts.length!==i)return false;"
                                          "s.parts.push(v);if(!last)return true;window.__kvText=null;"
                                          "if(!document.body)return false;var p=document.createElement('pre');"
                                          "p.style.whiteSpace='pre';p.style.margin='0';p.textContent=s.parts.join('');"
                                          "document.body.replaceChildren(p);return true;})(%1,%2,%3,")
                                .arg(generation)
                                .arg(index)
                                .arg(last ? QLatin1String("true") : QLatin1String("false"))
        + jsonLiteral(QStringView(text).mid(from, end - from)) + QLatin1Char(')');
    if (last) {
        runScript(script, [done](const QVariant &result) {
            if (done)
                done(result.toBool());
        });
        return;
    }
    runScript(script, {});
    QTimer::singleShot(0, this, [this, text, end, index, generation, done = std::move(done)]() mutable {
        sendTextPiece(text, end, index + 1, generation, std::move(done));
    });
}
