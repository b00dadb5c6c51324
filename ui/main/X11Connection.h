#pragma once

#include <xcb/xcb.h>

class QWindow;

// The program's connection to the X server; nil on other window systems (the tests'
// offscreen one).
xcb_connection_t* x11Connection();

// The atom of that name, XCB_ATOM_NONE when the server gives none.
xcb_atom_t x11Atom(xcb_connection_t* connection, const char* name);

// Tells the X window manager which window this one belongs to (its transient parent) now:
// Qt tells it only when the window is shown.  Does nothing on other window systems.
void tellTransientParent(const QWindow& window);
