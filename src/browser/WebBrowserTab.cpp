/*
 * Sets up a toolbar of picture buttons and an address line above an HTML view. The constructor
 * gives the buttons their fixed places, and layOut() later fits the address line, the go button,
 * the toolbar and the view to the sizes it is given. setToolBarShown() only records where the view
 * starts, so the view itself moves at the next layOut().
 */
#include "WebBrowserTab.h"

#include "HtmlView.h"
#include "PictureBox.h"
#include "core/Twips.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace {
constexpr double ButtonWidth = 375;
constexpr double ButtonHeight = 345;
constexpr double ToolBarHeight = 360;
constexpr double AddressLeft = 2640;
}

WebBrowserTab::WebBrowserTab(QWidget *parent)
    : ToolTab(parent)
{
    setObjectName(QStringLiteral("tabWebBrowser"));
    // Made before the addPicture() calls, which use it as the parent.
    frmToolBar = new QWidget(this);
    frmToolBar->setObjectName(QStringLiteral("frmToolBar"));
    picOnline = addPicture(QStringLiteral("picOnline"), QStringLiteral("Browser is currently OnLine"), 0);
    picSecure = addPicture(QStringLiteral("picSecure"), QString(), 420);
    picBack = addPicture(QStringLiteral("picBack"), QStringLiteral("Go Back to the previous page"), 900);
    picRefresh = addPicture(QStringLiteral("picRefresh"), QStringLiteral("Refresh the current page"), 1320);
    picStop = addPicture(QStringLiteral("picStop"), QStringLiteral("Stop loading the current page"), 1740);
    picForward = addPicture(QStringLiteral("picForward"), QStringLiteral("Go Forward"), 2160);
    txtURL = new QLineEdit(frmToolBar);
    txtURL->setObjectName(QStringLiteral("txtURL"));
    // The width of 4000 is a first value that layOut() replaces; the go button starts 100 twips
    // after it.
    txtURL->setGeometry(TwipsToPixels(AddressLeft), 0, TwipsToPixels(4000), TwipsToPixels(ButtonHeight));
    txtURL->installEventFilter(this);
    picGo = addPicture(QStringLiteral("picGo"), QStringLiteral("Go to the URL Specified"), AddressLeft + 4100);

    WB = new HtmlView(this);
    WB->setObjectName(QStringLiteral("WB"));
}

PictureBox *WebBrowserTab::addPicture(const QString &name, const QString &toolTip, double left)
{
    auto *picture = new PictureBox(frmToolBar, name);
    picture->setToolTip(toolTip);
    picture->setCursor(Qt::PointingHandCursor);
    picture->setGeometry(TwipsToPixels(left), 0, TwipsToPixels(ButtonWidth), TwipsToPixels(ButtonHeight));
    return picture;
}

bool WebBrowserTab::eventFilter(QObject *watched, QEvent *event)
{
    // Focus selects the whole address, so typing replaces it; deferred past the click
    // that brought the focus, which would otherwise place the caret.
    if (watched == txtURL && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtURL, [this] { txtURL->selectAll(); });
    // The event is passed on, so the line edit still handles its focus as usual.
    return ToolTab::eventFilter(watched, event);
}

void WebBrowserTab::setToolBarShown(bool shown)
{
    frmToolBar->setVisible(shown);
    // Hiding the toolbar starts the view at 360 instead of 720, and layOut() then makes it 360
    // twips taller.
    m_viewTop = shown ? ViewTop : ToolBarTop;
}

void WebBrowserTab::layOut(double clientWidth, double tbWidth, double tbHeight, double sbHeight)
{
    const double viewWidth = clientWidth - 2 * ViewLeft;
    // With tbHeight 6000, the toolbar shown and sbHeight 300, this is 6000 - 720 - 150 = 5130.
    const double viewHeight = tbHeight - m_viewTop - sbHeight / 2;
    place(WB, ViewLeft, m_viewTop, viewWidth, viewHeight);
    const double addressWidth = tbWidth / 1.5;
    // The address line and go button are children of the toolbar, so they are set in its
    // coordinates; place() is for children of the page.
    txtURL->resize(TwipsToPixels(addressWidth), txtURL->height());
    // Keeps the gap of 100 twips: for tbWidth 9000 the address is 6000 wide, and from 2640 the
    // button lands at about 8740.
    picGo->move(TwipsToPixels(PixelsToTwips(txtURL->x()) + addressWidth + 100), picGo->y());
    place(frmToolBar, ToolBarLeft, ToolBarTop, tbWidth - 2 * ToolBarLeft, ToolBarHeight);
}
