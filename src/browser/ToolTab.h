// A page of the window's tab control. Its controls are placed in twips measured from the
// tab control's own corner, as the window's layout gives them.
#pragma once

#include <QRectF>
#include <QWidget>

class ToolTab : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Stretches this tab's controls to the tab control's size (all in twips).
    virtual void layOut(double clientWidth, double tbWidth, double tbHeight, double sbHeight) = 0;

    // Place and read a control of this tab in twips relative to the tab control.
    void place(QWidget *control, double left, double top, double width, double height) const;
    QRectF twipsRect(const QWidget *control) const;

    // Design places: the strip at (120, 360), the working control at (840, 360).
    static constexpr double StripLeft = 120;
    static constexpr double StripTop = 360;
    static constexpr double WorkLeft = 840;
    static constexpr double WorkTop = 360;

signals:
    // The tab control moved or sized this page: its controls need placing again.
    void pageGeometryChanged();

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPoint tabOrigin() const;
};
