// A clickable picture that stretches its image to its own size.
#pragma once

#include <QPixmap>
#include <QWidget>

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr, const QString &objectName = QString());
    void setPicture(const QPixmap &picture);
    QPixmap picture() const { return m_picture; }
    void setBackground(const QColor &colour);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap m_picture;
    QColor m_background;
    bool m_pressed = false;
};

// Loads a picture file (SVG or any image format) at the given pixel size; missing or
// unreadable files give a null pixmap.
QPixmap LoadPicture(const QString &path, const QSize &size = QSize());

// Starts drawing these pictures (file, pixel size as LoadPicture is asked for it) on a
// worker thread, for LoadPicture to hand over when they are asked for. Pictures asked
// for before the worker has reached them are drawn by the asker as usual.
void DrawPicturesAhead(const QList<QPair<QString, QSize>> &pictures);
// Until the worker has finished (for tests).
void WaitForPicturesAhead();
