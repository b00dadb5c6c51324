#pragma once

#include <QWidget>

// Whether a window's flags ask for a title bar without border icons (no system menu, no
// close, minimise or maximise box).
bool hasBorderWithoutIcons(const QWidget& window);

// Tells the X window manager that the window can only be moved: no close, minimise or
// maximise box and no resizing.  Qt leaves every function to the window manager when a
// title bar has none of these boxes, and window managers then show all three.  Does
// nothing on other window systems.
void allowOnlyMoving(QWidget& window);
