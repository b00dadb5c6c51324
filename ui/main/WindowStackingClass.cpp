#include "ui/main/WindowStackingClass.h"

#include "ui/main/X11Connection.h"

#include <QCoreApplication>
#include <cstdlib>

namespace {

// More windows than a desktop of the program and its instruments ever has.
constexpr std::uint32_t mostWindows = 4096;

} // namespace

TWindowStacking::TWindowStacking(QObject* parent) : QObject(parent), connection(x11Connection())
{
    if (!connection)
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    stackingAtom = x11Atom(connection, "_NET_CLIENT_LIST_STACKING");
    if (!screen || stackingAtom == XCB_ATOM_NONE) {
        connection = nullptr;
        return;
    }
    root = screen->root;
    watchRootProperties();
    told = readOrder();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TWindowStacking::~TWindowStacking()
{
    if (QCoreApplication* application = QCoreApplication::instance(); application && connection)
        application->removeNativeEventFilter(this);
}

// Added to what the program hears of the root window already: setting the mask replaces
// this connection's whole choice.
void TWindowStacking::watchRootProperties()
{
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr);
    const std::uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    std::free(attributes);
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

QList<WId> TWindowStacking::readOrder() const
{
    QList<WId> order;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, stackingAtom, XCB_ATOM_WINDOW, 0, mostWindows), nullptr);
    if (!reply)
        return order;
    if (reply->format == 32) {
        const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_window_t));
        for (int at = 0; at < count; ++at)
            order << WId(windows[at]);
    }
    std::free(reply);
    return order;
}

// The window manager writes the order again after every restack, also one that changed
// nothing (a window raised that was on top already): only a change is told, so that a
// window that raises itself on being told hears nothing of its own raise.
bool TWindowStacking::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
    if (notify->window != root || notify->atom != stackingAtom)
        return false;
    QList<WId> order = readOrder();
    if (order != told) {
        told = order;
        emit changed(told);
    }
    return false;
}
