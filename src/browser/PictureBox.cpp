#include "PictureBox.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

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
QPixmap renderPicture(const QString &path, const QSize &size);
}

QPixmap LoadPicture(const QString &path, const QSize &size)
{
    // Pictures are asked for again and again (the lock picture at every page load), so
    // each file is drawn once per size.
    const QString key = QStringLiteral("kv:%1:%2x%3").arg(path).arg(size.width()).arg(size.height());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QPixmap picture = renderPicture(path, size);
    if (!picture.isNull())
        QPixmapCache::insert(key, picture);
    return picture;
}

namespace {
QPixmap renderPicture(const QString &path, const QSize &size)
{
    if (!QFileInfo(path).isFile())
        return QPixmap();
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid())
            return QPixmap();
        QPixmap pixmap(size.isValid() ? size : renderer.defaultSize());
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        return pixmap;
    }
    QPixmap pixmap(path);
    if (!pixmap.isNull() && size.isValid())
        pixmap = pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return pixmap;
}
}
