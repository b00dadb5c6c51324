#include "ui/main/WindowPlacements.h"

#include <QWindow>
#include <algorithm>

namespace {

enum TStoredWindowState : std::int32_t
{
    storedNormal = 0,
    storedMinimized = 1,
    storedMaximized = 2
};

Qt::WindowStates windowStateOf(std::int32_t stored)
{
    switch (stored) {
    case storedMinimized:
        return Qt::WindowMinimized;
    case storedMaximized:
        return Qt::WindowMaximized;
    default:
        return Qt::WindowNoState;
    }
}

std::int32_t storedStateOf(Qt::WindowStates states)
{
    if (states & Qt::WindowMinimized)
        return storedMinimized;
    if (states & Qt::WindowMaximized)
        return storedMaximized;
    return storedNormal;
}

} // namespace

TWindowPlacement placementOf(const QWidget& window)
{
    return {window.y(), window.x(), window.width(), window.height(), storedStateOf(window.windowState())};
}

// The stored place is the frame's.  Qt knows no frame until the window manager has framed the
// window, and `move` alone would put the client area there: the window would open higher by
// its title bar at every start.  A native window, once made, is told that the place includes
// its frame.
void applyPlacement(QWidget& window, const TWindowPlacement& placement, bool withSize)
{
    const QPoint frame(placement.left, placement.top);
    window.move(frame);
    if (withSize)
        window.resize(placement.width, placement.height);
    if (QWindow* handle = window.windowHandle())
        handle->setFramePosition(frame);
    window.setWindowState(windowStateOf(placement.state));
}

TWindowPlacement placementOnScreen(const TWindowPlacement& placement, const QRect& available)
{
    // Enough of a window to see it and drag it back by its title bar.
    constexpr int gripWidth = 100;
    constexpr int gripHeight = 50;
    const QRect shown = QRect(placement.left, placement.top, placement.width, placement.height) & available;
    if (placement.top >= available.top() && shown.width() >= std::min(gripWidth, placement.width) &&
        shown.height() >= std::min(gripHeight, placement.height))
        return placement;
    TWindowPlacement onScreen = placement;
    onScreen.left =
        std::clamp(placement.left, available.left(),
                   std::max(available.left(), available.left() + available.width() - placement.width));
    onScreen.top =
        std::clamp(placement.top, available.top(),
                   std::max(available.top(), available.top() + available.height() - placement.height));
    return onScreen;
}
