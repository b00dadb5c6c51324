#include "ui/main/OnTopStandingClass.h"

#include "ui/main/WindowsInFront.h"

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
    takePlace();
}

void TOnTopStanding::otherShown(QWidget& other)
{
    if (window.isVisible() && waitsForAnAnswer(other)) {
        givenWayTo << &other;
        takePlace();
    }
}

void TOnTopStanding::otherHidden(const QWidget& other)
{
    if (!window.isVisible() || (&other != owner && givenWayTo.isEmpty()))
        return;
    if (&other == owner)
        owner = nullptr;
    givenWayTo.removeIf([](const QPointer<QWidget>& dialog) { return !dialog || !dialog->isVisible(); });
    takePlace();
}

// Without a modal window to belong to, it belongs to the window it was made for; on top
// unless a dialog opened after it is still open.
void TOnTopStanding::takePlace()
{
    QWidget* over = owner;
    if (!over && window.parentWidget())
        over = window.parentWidget()->window();
    belongAndStandOnTop(window, over, givenWayTo.isEmpty());
}

bool TOnTopStanding::waitsForAnAnswer(const QWidget& other) const
{
    return (other.isModal() || asksThePerson(other)) && !opensOver(other, window);
}
