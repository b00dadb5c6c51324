#pragma once

#include "data/RegistryHandlerClass.h"

#include <QRect>
#include <QWidget>

// Window placements as the registry keeps them (top and left of the frame, client size,
// state 0 normal, 1 minimised, 2 maximised).
TWindowPlacement placementOf(const QWidget& window);
// Puts the window's frame at the placement's position, framed by the window manager yet or
// not, the window in the placement's state, and gives it the placement's size unless
// `withSize` is false (a window of fixed size).
void applyPlacement(QWidget& window, const TWindowPlacement& placement, bool withSize);
// A placement whose top edge lies above the screen's available area, or of which too little
// is on it to be taken hold of (a screen that is gone, a window dragged away), moved back
// onto it as far as its size allows; any other placement as it is.
TWindowPlacement placementOnScreen(const TWindowPlacement& placement, const QRect& available);
