// The snow screen saver: the whole screen black, 325 flakes falling, ended by any click
// or key (moving the mouse does not end it).
#pragma once

#include "SnowModel.h"

#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QTimer;

// Tells the system a screen saver runs; nothing on this platform.
void DisableCAD(bool flag);

class frmSnowScreenSaver : public QWidget {
    Q_OBJECT
public:
    explicit frmSnowScreenSaver(QWidget *parent = nullptr);
    static constexpr int TickMs = 16;
    static constexpr int RepaintMs = 33;

    QLabel *Label1 = nullptr;
    QTimer *tmrSnow = nullptr;
    SnowModel *model() const { return m_model.get(); }
    const QImage &canvas() const { return m_canvas; }

    void tick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void end();

    void flush();

    std::unique_ptr<SnowModel> m_model;
    QImage m_canvas;
    bool m_ending = false;
    // What the ticks since the last repaint changed: per screen column, the rows from
    // top to bottom (top > bottom: nothing). Flakes fall straight down, so a column's
    // span is all a flake touches.
    std::vector<int> m_dirtyTop, m_dirtyBottom;
    QTimer *m_repaint = nullptr;
    std::vector<QRect> m_spans; // changed since the last paint
    QRect m_spanBounds;
    double m_twipsPerPixel = 15;
};
