#include "frmSplash.h"

#include "BuildSettings.h"
#include "browser/BrowserSession.h"
#include "browser/PictureBox.h"
#include "browser/frmTabs.h"
#include "core/AppPath.h"
#include "core/BuildSetting.h"
#include "core/Twips.h"
#include "core/modDefenitions.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {
const QColor Blue(0, 0, 255);
}

QStringList frmSplash::creditBlocks()
{
    const QString indent = QStringLiteral("     ");
    return {QStringLiteral("Kestrova Vantorell Credits"),
            QStringLiteral("Software Designers:\r\n") + indent + QStringLiteral("Maren Solvik\r\n") + indent
                + QStringLiteral("Tobias Renholt"),
            QStringLiteral("Lead Programmer:\r\n") + indent + QStringLiteral("Ilka Brandvoll"),
            QStringLiteral("Lead Artist:\r\n") + indent + QStringLiteral("Jonas Ekdahl"),
            QStringLiteral("Help File Editor:\r\n") + indent + QStringLiteral("Petra Lindqvist"),
            QStringLiteral("END")};
}

QLabel *frmSplash::label(const QString &text, const QString &family, double points, bool bold, const QColor &colour,
                         int leftTwips, int topTwips)
{
    auto *l = new QLabel(text, this);
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    l->adjustSize();
    l->move(TwipsToPixels(leftTwips), TwipsToPixels(topTwips));
    l->installEventFilter(this);
    return l;
}

frmSplash::frmSplash(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(TwipsToPixels(7215), TwipsToPixels(5400));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    // A missing picture is simply no picture.
    m_background = LoadPicture(DataPath() + QStringLiteral("/Images/PelmarDock.gif"), size());

    lblCompanyProduct = label(QStringLiteral("Kestrova"), QStringLiteral("Arial"), 18, true, Blue, 840, 3720);
    lblProductName = label(QStringLiteral("Vantorell"), QStringLiteral("Arial"), 36, true, Blue, 2520, 3480);
    lblVersion = label(QStringLiteral("Version: ") + QStringLiteral(KV_VERSION_TEXT), QStringLiteral("Arial"), 12, true,
                       Qt::black, 840, 4320);
    lblNotice = label(QStringLiteral("Kestrova Software"), QStringLiteral("Arial"), 8.25, true, Blue, 2760, 4200);
    lblNotice->setAlignment(Qt::AlignRight);
    lblWarning = label(QStringLiteral("Visit the Kestrova web site for more great software!"), QStringLiteral("Arial"),
                       10.5, true, QColor(0, 0, 128), 750, 5040);
    QFont underlined = lblWarning->font();
    underlined.setUnderline(true);
    lblWarning->setFont(underlined);
    lblWarning->adjustSize();
    lblWarning->setCursor(Qt::PointingHandCursor);

    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setScaledContents(true);
    imgLogo->setGeometry(TwipsToPixels(6360), TwipsToPixels(3720), TwipsToPixels(735), TwipsToPixels(705));
    imgLogo->setPixmap(LoadPicture(DataPath() + QStringLiteral("/Images/kestrova-vantorell.svg"), imgLogo->size() * 2));
    imgLogo->setCursor(Qt::PointingHandCursor);
    imgLogo->installEventFilter(this);

    lblCredits = new QLabel(this);
    lblCredits->setObjectName(QStringLiteral("lblCredits"));
    lblCredits->setStyleSheet(QStringLiteral("background: white; border: 1px solid black;"));
    lblCredits->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lblCredits->setGeometry(TwipsToPixels(4680), TwipsToPixels(360), TwipsToPixels(2295), TwipsToPixels(3015));
    lblCredits->hide();

    tmrOff = new QTimer(this);
    tmrOff->setSingleShot(true);
    tmrOff->setInterval(3000);
    connect(tmrOff, &QTimer::timeout, this, &QDialog::close);
    Timer1 = new QTimer(this);
    Timer1->setInterval(700);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::creditsTick);
    if (State().SplashAutoClose)
        tmrOff->start();
}

frmSplash::~frmSplash() = default;

frmSplash *frmSplash::Present()
{
    auto *splash = new frmSplash;
    splash->show();
    return splash;
}

void frmSplash::showCredits()
{
    lblCredits->show();
    if (!Timer1->isActive())
        Timer1->start();
    tmrOff->stop();
}

void frmSplash::creditsTick()
{
    if (!m_creditsBuilt) {
        m_credits = creditBlocks();
        m_creditsBuilt = true;
    }
    const QString entry = m_credits.value(m_position);
    if (entry != QLatin1String("END")) {
        lblCredits->setText(lblCredits->text() + entry + QStringLiteral("\r\n\r\n"));
        ++m_position;
        return;
    }
    if (State().SplashAutoClose)
        tmrOff->start();
    m_position = 0;
    lblCredits->clear();
}

void frmSplash::openMakerSite()
{
    auto *window = new frmTabs;
    window->GoToMakerSite();
    window->show();
    close();
}

void frmSplash::keyPressEvent(QKeyEvent *)
{
    close();
}

void frmSplash::mousePressEvent(QMouseEvent *)
{
    close();
}

bool frmSplash::eventFilter(QObject *watched, QEvent *event)
{
    // A press on one of these labels is theirs: passed on, it would reach the window's
    // own press handler and close the screen before the release could act.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        return true;
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == imgLogo)
            showCredits();
        else if (watched == lblWarning)
            openMakerSite();
        else if (watched == lblCompanyProduct || watched == lblProductName || watched == lblVersion || watched == lblNotice)
            close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmSplash::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!m_background.isNull())
        painter.drawPixmap(rect(), m_background);
}

void frmSplash::done(int result)
{
    m_creditsBuilt = false;
    m_position = 0;
    QDialog::done(result);
    // However it closes, the first browser window is what the user sees next (a new one
    // stands in when the first has gone), unless a closing browser window closed it.
    if (!property("closedByBrowser").toBool())
        ShowFirstBrowserWindow();
}
