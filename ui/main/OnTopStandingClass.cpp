#include "ui/main/OnTopStandingClass.h"

#include "ui/main/WindowsInFront.h"
#include "ui/main/X11Connection.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

TOnTopStanding::TOnTopStanding(QWidget& window) : QObject(&window), window(window)
{
    qApp->installEventFilter(this);
}

TOnTopStanding::~TOnTopStanding()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

// A window's show is told before the window manager is asked to show it: the window knows
// its place before it comes up, and a dialog comes up above a window that has left the top
// layer for it.
bool TOnTopStanding::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType())
        return false;
    auto* other = static_cast<QWidget*>(watched);
    if (!other->isWindow())
        return false;
    if (other == &window) {
        if (type == QEvent::Show)
            shown();
    } else if (type == QEvent::Show) {
        otherShown(*other);
    } else {
        otherHidden(*other);
    }
    return false;
}

// Shown anew, it stands above the dialogs that were open before it, and belongs to the one
// on top.
void TOnTopStanding::shown()
{
    givenWayTo.clear();
    QWidget* const modal = QApplication::activeModalWidget();
    owner = modal && !opensOver(*modal, window) ? modal : nullptr;
    belongTo(owner);
    standOnTop(true);
}

void TOnTopStanding::otherShown(QWidget& other)
{
    if (window.isVisible() && waitsForAnAnswer(other)) {
        givenWayTo << &other;
        standOnTop(false);
    }
}

void TOnTopStanding::otherHidden(const QWidget& other)
{
    if (!window.isVisible())
        return;
    if (&other == owner) {
        owner = nullptr;
        belongTo(nullptr);
    }
    if (givenWayTo.isEmpty())
        return;
    givenWayTo.removeIf([](const QPointer<QWidget>& dialog) { return !dialog || !dialog->isVisible(); });
    if (givenWayTo.isEmpty())
        standOnTop(true);
}

// Without a modal window to belong to, it belongs to the window it was made for.
void TOnTopStanding::belongTo(QWidget* over)
{
    if (!over && window.parentWidget())
        over = window.parentWidget()->window();
    // Its native window, made now when it has none yet.
    window.winId();
    QWindow& handle = *window.windowHandle();
    QWindow* const parent = over ? over->windowHandle() : nullptr;
    if (handle.transientParent() == parent)
        return;
    handle.setTransientParent(parent);
    tellTransientParent(handle);
}

bool TOnTopStanding::waitsForAnAnswer(const QWidget& other) const
{
    return (other.isModal() || asksThePerson(other)) && !opensOver(other, window);
}

void TOnTopStanding::standOnTop(bool onTop)
{
    QWindow* handle = window.windowHandle();
    if (handle && staysOnTop(window) != onTop)
        handle->setFlags(handle->flags().setFlag(Qt::WindowStaysOnTopHint, onTop));
}
