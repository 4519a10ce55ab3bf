#include "PictureBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <condition_variable>
#include <mutex>
#include <thread>

PictureBox::PictureBox(QWidget *parent, const QString &objectName)
    : QWidget(parent)
{
    setObjectName(objectName);
}

void PictureBox::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

void PictureBox::setBackground(const QColor &colour)
{
    m_background = colour;
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_background.isValid())
        painter.fillRect(rect(), m_background);
    if (!m_picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), m_picture);
    }
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}

namespace {
QString pictureKey(const QString &path, const QSize &size)
{
    return QStringLiteral("kv:%1:%2x%3").arg(path).arg(size.width()).arg(size.height());
}

// Any thread may draw with this: only images, no pixmaps.
QImage renderPicture(const QString &path, const QSize &size)
{
    if (!QFileInfo(path).isFile())
        return QImage();
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid())
            return QImage();
        QImage image(size.isValid() ? size : renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return QImage();
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        return image;
    }
    QImage image(path);
    if (!image.isNull() && size.isValid())
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

// Pictures drawn ahead on a worker thread. Each one is drawn once: by the worker, or by
// the UI thread when it asks before the worker has started on it; when the worker is
// drawing it at that moment, the UI thread waits for it.
class PictureAhead
{
public:
    ~PictureAhead() { stop(); }

    void start(const QList<QPair<QString, QSize>> &pictures)
    {
        stop();
        std::lock_guard lock(m_mutex);
        m_stopping = false;
        m_running = true;
        m_order.clear();
        m_entries.clear();
        for (const auto &[path, size] : pictures) {
            const QString key = pictureKey(path, size);
            if (m_entries.contains(key))
                continue;
            m_entries.insert(key, Entry{path, size});
            m_order.append(key);
        }
        m_worker = std::thread([this] { run(); });
    }

    // Whether the picture was drawn ahead (into image); false leaves the drawing to the caller.
    bool take(const QString &key, QImage *image)
    {
        std::unique_lock lock(m_mutex);
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            return false;
        if (it->state == State::Waiting)
            it->state = State::Taken;
        if (it->state == State::Taken)
            return false;
        // Being drawn: the entry stays until it is taken, so it can be looked at again.
        m_done.wait(lock, [&] { return m_entries.find(key)->state == State::Drawn; });
        it = m_entries.find(key);
        *image = std::move(it->image);
        m_entries.erase(it);
        return true;
    }

    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return !m_running; });
    }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        if (m_worker.joinable())
            m_worker.join();
    }

private:
    enum class State { Waiting, Drawing, Drawn, Taken };
    struct Entry {
        QString path;
        QSize size;
        State state = State::Waiting;
        QImage image;
    };

    void run()
    {
        for (const QString &key : std::as_const(m_order)) {
            QString path;
            QSize size;
            {
                std::lock_guard lock(m_mutex);
                auto it = m_entries.find(key);
                if (m_stopping)
                    break;
                if (it == m_entries.end() || it->state != State::Waiting)
                    continue;
                it->state = State::Drawing;
                path = it->path;
                size = it->size;
            }
            QImage image = renderPicture(path, size);
            std::lock_guard lock(m_mutex);
            auto it = m_entries.find(key);
            it->image = std::move(image);
            it->state = State::Drawn;
            m_done.notify_all();
        }
        std::lock_guard lock(m_mutex);
        m_running = false;
        m_done.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_done;
    QHash<QString, Entry> m_entries;
    QStringList m_order;
    bool m_stopping = false;
    bool m_running = false;
    std::thread m_worker;
};

PictureAhead &pictureAhead()
{
    static PictureAhead ahead;
    return ahead;
}
} // namespace

QPixmap LoadPicture(const QString &path, const QSize &size)
{
    // Pictures are asked for again and again (the lock picture at every page load), so
    // each file is drawn once per size.
    const QString key = pictureKey(path, size);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QImage image;
    if (!pictureAhead().take(key, &image))
        image = renderPicture(path, size);
    QPixmap picture = QPixmap::fromImage(std::move(image));
    if (!picture.isNull())
        QPixmapCache::insert(key, picture);
    return picture;
}

void DrawPicturesAhead(const QList<QPair<QString, QSize>> &pictures)
{
    static const bool stopsWithProgram = [] {
        // The worker is done with, or stopped, before the application goes.
        qAddPostRoutine([] { pictureAhead().stop(); });
        return true;
    }();
    Q_UNUSED(stopsWithProgram);
    pictureAhead().start(pictures);
}

void WaitForPicturesAhead()
{
    pictureAhead().wait();
}
