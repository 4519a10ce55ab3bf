#include "frmSnowScreenSaver.h"

#include "core/Twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <climits>
#include <cmath>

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

    m_twipsPerPixel = TwipsPerPixel();
    m_canvas = QImage(screen.size(), QImage::Format_RGB32);
    m_canvas.fill(Qt::black);
    DisableCAD(true);
    m_model = std::make_unique<SnowModel>(int(PixelsToTwips(screen.width())), int(PixelsToTwips(screen.height())),
                                          QRandomGenerator::global()->generate());
    m_dirtyTop.assign(size_t(screen.width()), INT_MAX);
    m_dirtyBottom.assign(size_t(screen.width()), -1);
    tmrSnow = new QTimer(this);
    // The shortest period the system's timers deliver in practice: on the desktop this
    // saver was made for that is a tick every 15.6 ms, and the flakes' speeds are meant
    // for it. A literal 1 ms here made them fall sixteen times as fast, at a whole core.
    tmrSnow->setInterval(TickMs);
    tmrSnow->setTimerType(Qt::PreciseTimer);
    connect(tmrSnow, &QTimer::timeout, this, &frmSnowScreenSaver::tick);
    tmrSnow->start();
    // The screen shows what changed thirty times a second, however often it ticks:
    // only the dots that moved are drawn again, not the whole screen.
    m_repaint = new QTimer(this);
    m_repaint->setInterval(RepaintMs);
    connect(m_repaint, &QTimer::timeout, this, &frmSnowScreenSaver::flush);
    m_repaint->start();
    setMouseTracking(true);
    tick();
}

void frmSnowScreenSaver::tick()
{
    // Thousands of dots a tick: the screen's scale is asked for once, not for each dot.
    // The dots go straight into the picture's rows (it is 32 bits a pixel).
    const QRgb black = qRgb(0, 0, 0);
    const double perPixel = m_twipsPerPixel;
    uchar *const rows = m_canvas.bits();
    const qsizetype stride = m_canvas.bytesPerLine();
    const int width = m_canvas.width(), height = m_canvas.height();
    m_model->tick([this, black, perPixel, rows, stride, width, height](int x, int y, int grey) {
        const int px = int(std::lround(x / perPixel)), py = int(std::lround(y / perPixel));
        if (px >= 0 && py >= 0 && px < width && py < height) {
            reinterpret_cast<QRgb *>(rows + py * stride)[px] = grey == 0 ? black : qRgb(grey, grey, grey);
            m_dirtyTop[size_t(px)] = qMin(m_dirtyTop[size_t(px)], py);
            m_dirtyBottom[size_t(px)] = qMax(m_dirtyBottom[size_t(px)], py);
        }
    });
}

void frmSnowScreenSaver::flush()
{
    // One rectangle around all that changed goes to the screen (the display takes one
    // large update far more easily than hundreds of thin ones), but only the columns
    // that changed are drawn into it: the rest of the window keeps what it shows.
    QRect bounds;
    for (size_t x = 0; x < m_dirtyTop.size(); ++x) {
        if (m_dirtyTop[x] > m_dirtyBottom[x])
            continue;
        const QRect span(int(x), m_dirtyTop[x], 1, m_dirtyBottom[x] - m_dirtyTop[x] + 1);
        m_spans.push_back(span);
        bounds |= span;
        m_dirtyTop[x] = INT_MAX;
        m_dirtyBottom[x] = -1;
    }
    if (bounds.isEmpty())
        return;
    m_spanBounds |= bounds;
    update(m_spanBounds);
}

void frmSnowScreenSaver::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!m_spans.empty() && m_spanBounds.contains(event->region().boundingRect())) {
        for (const QRect &span : m_spans)
            painter.drawImage(span, m_canvas, span);
    } else {
        // Shown, uncovered or resized: all that is asked for.
        for (const QRect &part : event->region())
            painter.drawImage(part, m_canvas, part);
    }
    m_spans.clear();
    m_spanBounds = QRect();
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
