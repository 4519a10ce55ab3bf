#include "frmSnowScreenSaver.h"

#include "core/Twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

void DisableCAD(bool)
{
    // The system key combinations are the desktop's business here.
}

frmSnowScreenSaver::frmSnowScreenSaver(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool)
{
    setObjectName(QStringLiteral("frmSnowScreenSaver"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::BlankCursor);
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 800, 600);
    setGeometry(screen);

    Label1 = new QLabel(QStringLiteral("Click On Screen to DeActivate"), this);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("color: white; background: black;"));
    Label1->setFont(QFont(QStringLiteral("Garamond"), 12));
    Label1->installEventFilter(this);

    m_canvas = QImage(screen.size(), QImage::Format_RGB32);
    m_canvas.fill(Qt::black);
    DisableCAD(true);
    m_model = std::make_unique<SnowModel>(int(PixelsToTwips(screen.width())), int(PixelsToTwips(screen.height())),
                                          QRandomGenerator::global()->generate());
    tmrSnow = new QTimer(this);
    tmrSnow->setInterval(1);
    connect(tmrSnow, &QTimer::timeout, this, &frmSnowScreenSaver::tick);
    tmrSnow->start();
    setMouseTracking(true);
    tick();
}

void frmSnowScreenSaver::tick()
{
    const QRgb black = qRgb(0, 0, 0);
    m_model->tick([this, black](int x, int y, int grey) {
        const int px = TwipsToPixels(x), py = TwipsToPixels(y);
        if (px >= 0 && py >= 0 && px < m_canvas.width() && py < m_canvas.height())
            m_canvas.setPixel(px, py, grey == 0 ? black : qRgb(grey, grey, grey));
    });
    update();
    Label1->raise();
}

void frmSnowScreenSaver::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.drawImage(event->rect(), m_canvas, event->rect());
}

void frmSnowScreenSaver::resizeEvent(QResizeEvent *)
{
    Label1->setGeometry(0, 0, width(), Label1->sizeHint().height());
}

void frmSnowScreenSaver::end()
{
    if (m_ending)
        return;
    m_ending = true;
    tmrSnow->stop();
    DisableCAD(false);
    close();
}

void frmSnowScreenSaver::mousePressEvent(QMouseEvent *) { end(); }
void frmSnowScreenSaver::mouseReleaseEvent(QMouseEvent *) { end(); }
void frmSnowScreenSaver::keyPressEvent(QKeyEvent *) { end(); }

bool frmSnowScreenSaver::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label1) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
            end();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
