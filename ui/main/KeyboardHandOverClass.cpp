#include "ui/main/KeyboardHandOverClass.h"

#include "ui/main/WindowsInFront.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

TKeyboardHandOver::TKeyboardHandOver(QObject* parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TKeyboardHandOver::handOverIfKeyboardLeft);
}

TKeyboardHandOver::~TKeyboardHandOver()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

QWidget* TKeyboardHandOver::nextWindowAfter(QWidget* owner)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    while (owner && !owner->isVisible())
        owner = windowOpenedOver(*owner);
    return owner;
}

// The closing window is still the focus window here: the window system moves the keyboard
// only after the window has gone.  A hide that the window system made (minimising) is left
// to it.
bool TKeyboardHandOver::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Hide || event->spontaneous() || !watched->isWidgetType())
        return false;
    const auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || !window->windowHandle() ||
        window->windowHandle() != QGuiApplication::focusWindow())
        return false;
    closedOver = windowOpenedOver(*window);
    awaitingFocus = true;
    focusDeadline.setRemainingTime(handOverWaitMs);
    // A modal loop that ends lets go of the focus window without telling; the window
    // system's word comes later.
    QTimer::singleShot(0, this, &TKeyboardHandOver::handOverIfKeyboardLeft);
    return false;
}

// Only the keyboard that left the program is brought back: a window of the program that
// took it keeps it.  A hidden focus window is the closed one, of which the window system
// has not yet told.
void TKeyboardHandOver::handOverIfKeyboardLeft()
{
    const QWindow* focus = QGuiApplication::focusWindow();
    if (!awaitingFocus || (focus && !focus->isVisible()))
        return;
    awaitingFocus = false;
    if (focus || focusDeadline.hasExpired())
        return;
    if (QWidget* next = nextWindowAfter(closedOver))
        next->activateWindow();
}
