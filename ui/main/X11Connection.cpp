/*
 * Small helpers over the X connection that Qt already holds: one returns that connection, or null
 * on other platforms; one looks up atoms by name; and one sets or removes a window's
 * WM_TRANSIENT_FOR property.
 */
#include "ui/main/X11Connection.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <cstring>

xcb_connection_t* x11Connection()
{
    // Only the xcb platform has an X connection.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t x11Atom(xcb_connection_t* connection, const char* name)
{
    // A blocking round trip; with only_if_exists set to 0 the server creates the atom when it is
    // missing, and xcb allocates the reply, which is freed here.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

void tellTransientParent(const QWindow& window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const auto own = xcb_window_t(window.winId());
    if (const QWindow* parent = window.transientParent()) {
        const auto parentWindow = xcb_window_t(parent->winId());
        // Sets one 32-bit window id; a window without a parent has any earlier value removed
        // instead.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, own, XCB_ATOM_WM_TRANSIENT_FOR,
                            XCB_ATOM_WINDOW, 32, 1, &parentWindow);
    } else {
        xcb_delete_property(connection, own, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    // Flushed so the request reaches the server now rather than waiting in xcb's buffer.
    xcb_flush(connection);
}
