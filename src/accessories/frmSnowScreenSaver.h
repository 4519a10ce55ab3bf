// The snow screen saver: the whole screen black, 325 flakes falling, ended by any click
// or key (moving the mouse does not end it).
#pragma once

#include "SnowModel.h"

#include <QImage>
#include <QWidget>
#include <memory>

class QLabel;
class QTimer;

// Tells the system a screen saver runs; nothing on this platform.
void DisableCAD(bool flag);

class frmSnowScreenSaver : public QWidget {
    Q_OBJECT
public:
    explicit frmSnowScreenSaver(QWidget *parent = nullptr);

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

    std::unique_ptr<SnowModel> m_model;
    QImage m_canvas;
    bool m_ending = false;
};
