// Where a browser window opens and what it records when it closes: the stored place, kept
// on a screen and met once the window manager has framed the window.
#include "frmTabs.h"

#include "core/Twips.h"
#include "core/modDefenitions.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <climits>

void frmTabs::applyLaunchPlacement()
{
    const ProgramState &state = State();
    // The stored sizes are outer sizes; the frame is known only once the window shows.
    QRect outer(TwipsToPixels(state.LaunchX), TwipsToPixels(state.LaunchY), TwipsToPixels(state.LaunchWidth),
                TwipsToPixels(state.LaunchHeight));
    const QScreen *screen = QGuiApplication::screenAt(outer.center());
    if (!screen) { // off every screen (a monitor unplugged, a typing slip): the nearest one
        int nearest = INT_MAX;
        for (const QScreen *candidate : QGuiApplication::screens()) {
            const QRect area = candidate->availableGeometry();
            const QPoint c = outer.center();
            const int distance = qAbs(qBound(area.left(), c.x(), area.right()) - c.x())
                + qAbs(qBound(area.top(), c.y(), area.bottom()) - c.y());
            if (distance < nearest) {
                nearest = distance;
                screen = candidate;
            }
        }
    }
    if (screen) {
        const QRect area = screen->availableGeometry();
        // A size of 0 or below the minimum opens at a usable size: two thirds of the screen, centred.
        if (PixelsToTwips(outer.width()) < MinimumWidth || PixelsToTwips(outer.height()) < MinimumClientHeight) {
            outer.setSize(QSize(area.width() * 2 / 3, area.height() * 2 / 3));
            outer.moveCenter(area.center());
        }
        // Onto the screen: as much of the window as fits, its top left corner always.
        outer.moveLeft(qMax(area.left(), qMin(outer.left(), area.right() - outer.width() + 1)));
        outer.moveTop(qMax(area.top(), qMin(outer.top(), area.bottom() - outer.height() + 1)));
    }
    move(outer.topLeft());
    if (state.LaunchMaximized) {
        // Placed first all the same: restored, the window comes back to this place and
        // size, and it is not measured from all its controls to find a size of its own.
        resize(outer.size());
        setWindowState(windowState() | Qt::WindowMaximized);
        m_maximisePending = true;
        return;
    }
    setWindowState(windowState() & ~Qt::WindowMaximized);
    m_launchOuterSize = outer.size();
    resize(m_launchOuterSize);
}

void frmTabs::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    fitStoredOuterSize();
    // Without a window manager no frame ever comes: the size stands as it is. Later state
    // changes are the user's own.
    QTimer::singleShot(3000, this, [this] {
        m_launchOuterSize = QSize();
        m_maximisePending = false;
    });
}

bool frmTabs::event(QEvent *event)
{
    // Mapped with the maximised state asked for, the window can still come back from the
    // window manager in its normal state (seen under openbox). Asked once more, now that
    // it is mapped, it is maximised; a user who restores it later is not overruled.
    if (event->type() == QEvent::WindowStateChange && m_maximisePending && isVisible()
        && !(windowState() & Qt::WindowMaximized)) {
        m_maximisePending = false;
        QMetaObject::invokeMethod(this, [this] { setWindowState(windowState() | Qt::WindowMaximized); }, Qt::QueuedConnection);
    }
    // The window manager tells its frame only after the window is mapped; the stored outer
    // size is met once the frame is known, so a restart does not grow the window by it.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        fitStoredOuterSize();
    return QMainWindow::event(event);
}

void frmTabs::fitStoredOuterSize()
{
    if (!m_launchOuterSize.isValid() || !isVisible() || isMaximized())
        return;
    const QSize frame = frameGeometry().size() - size();
    if (frame.isNull() && QGuiApplication::platformName() == QLatin1String("xcb"))
        return; // not framed yet
    const QSize wanted = m_launchOuterSize - frame;
    m_launchOuterSize = QSize();
    resize(wanted);
}

void frmTabs::recordWindowPosition()
{
    ProgramState &state = State();
    const QRect outer = frameGeometry();
    state.LaunchX = StoredTwips(PixelsToTwips(outer.x()));
    state.LaunchY = StoredTwips(PixelsToTwips(outer.y()));
    state.LaunchHeight = StoredTwips(PixelsToTwips(outer.height()));
    state.LaunchWidth = StoredTwips(PixelsToTwips(outer.width()));
}
