/*
 * Converts between twips measured from the tab control's corner and the page's own pixels, and
 * reports each move or resize of the page so its controls can be placed again.
 */
#include "ToolTab.h"

#include "core/Twips.h"

#include <QTabWidget>

QPoint ToolTab::tabOrigin() const
{
    // The page need not be a direct child of the tab control, so the nearest one above it is
    // searched for; without one the offset is zero.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(w))
            return mapTo(tabs, QPoint(0, 0));
    return QPoint(0, 0);
}

void ToolTab::place(QWidget *control, double left, double top, double width, double height) const
{
    const QPoint origin = tabOrigin();
    // A left of 20 pixels on a page starting at 3 becomes 17.
    control->setGeometry(TwipsToPixels(left) - origin.x(), TwipsToPixels(top) - origin.y(),
                         qMax(0, TwipsToPixels(width)), qMax(0, TwipsToPixels(height)));
}

QRectF ToolTab::twipsRect(const QWidget *control) const
{
    const QRect r = control->geometry().translated(tabOrigin());
    return QRectF(PixelsToTwips(r.x()), PixelsToTwips(r.y()), PixelsToTwips(r.width()), PixelsToTwips(r.height()));
}

void ToolTab::moveEvent(QMoveEvent *)
{
    emit pageGeometryChanged();
}

void ToolTab::resizeEvent(QResizeEvent *)
{
    emit pageGeometryChanged();
}
