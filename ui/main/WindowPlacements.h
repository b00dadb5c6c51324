#pragma once

#include "data/RegistryHandlerClass.h"

#include <QWidget>

// Window placements as the registry keeps them (top, left, client size, state 0 normal,
// 1 minimised, 2 maximised).
TWindowPlacement placementOf(const QWidget& window);
// Puts the window at the placement's position and state, and gives it the placement's
// size unless `withSize` is false (a window of fixed size).
void applyPlacement(QWidget& window, const TWindowPlacement& placement, bool withSize);
