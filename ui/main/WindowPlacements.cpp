#include "ui/main/WindowPlacements.h"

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

void applyPlacement(QWidget& window, const TWindowPlacement& placement, bool withSize)
{
    window.move(placement.left, placement.top);
    if (withSize)
        window.resize(placement.width, placement.height);
    window.setWindowState(windowStateOf(placement.state));
}
