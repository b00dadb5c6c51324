/*
 * Tells from a window's Qt flags whether it asks for a title bar with no border icons. On X11 it
 * writes the Motif hints property, so that the window manager offers nothing but moving. The
 * property is written through the XCB connection and flushed at once; without a connection or the
 * atom, the window is left as it is.
 */
#include "ui/main/BorderIcons.h"

#include "ui/main/X11Connection.h"

namespace {

// The window manager hints of the Motif window manager, which X window managers read.
struct TMotifWmHints
{
    quint32 flags;
    quint32 functions;
    quint32 decorations;
    qint32 inputMode;
    quint32 status;
};

constexpr quint32 hintsFunctions = 1;
constexpr quint32 hintsDecorations = 2;
constexpr quint32 functionMove = 4;
constexpr quint32 decorationBorder = 2;
constexpr quint32 decorationTitle = 8;

} // namespace

bool hasBorderWithoutIcons(const QWidget& window)
{
    const Qt::WindowFlags flags = window.windowFlags();
    return flags.testFlag(Qt::CustomizeWindowHint) && flags.testFlag(Qt::WindowTitleHint) &&
           !(flags & (Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint));
}

void allowOnlyMoving(QWidget& window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const xcb_atom_t atom = x11Atom(connection, "_MOTIF_WM_HINTS");
    if (atom == XCB_ATOM_NONE)
        return;
    // The flags announce both the functions and the decorations fields. The functions field then
    // allows only moving, and the decorations field only border and title.
    const TMotifWmHints hints{hintsFunctions | hintsDecorations, functionMove, decorationBorder | decorationTitle, 0, 0};
    // Format 32 with sizeof(hints) / 4 items sends the five fields as five 32-bit values.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), atom, atom, 32,
                        sizeof(hints) / 4, &hints);
    xcb_flush(connection);
}
