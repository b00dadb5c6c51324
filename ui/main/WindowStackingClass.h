#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QWidget>
#include <xcb/xcb.h>

// The order in which the X window manager stacks the windows of every program on the
// screen, told each time it changes.  The window manager raises a window of its own accord
// (one that a program asks it to activate while it has the keyboard already, one whose
// parent or modal child it raises), and the program hears of such a raise by no other
// event.  Tells nothing on other window systems.
class TWindowStacking final : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit TWindowStacking(QObject* parent = nullptr);
    ~TWindowStacking() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // The windows from the bottom up, when they stand otherwise than when last told.
    void changed(const QList<WId>& bottomToTop);

private:
    void watchRootProperties();
    QList<WId> readOrder() const;

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t stackingAtom = XCB_ATOM_NONE;
    QList<WId> told;
};
