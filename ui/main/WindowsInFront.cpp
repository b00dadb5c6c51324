#include "ui/main/WindowsInFront.h"

#include <QApplication>
#include <QMainWindow>
#include <QVariant>
#include <QWidget>

namespace {

constexpr char standingInFrontProperty[] = "quorlaneStandsInFront";

} // namespace

void markStandingInFront(QWidget& window)
{
    window.setProperty(standingInFrontProperty, true);
}

bool standsInFront(const QWidget& window)
{
    return window.property(standingInFrontProperty).toBool();
}

QWidget* shownMainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && qobject_cast<QMainWindow*>(window))
            return window;
    }
    return nullptr;
}

QWidget* frontWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return shownMainWindow();
}

QWidget* widgetOf(const QWindow* window)
{
    if (!window)
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}
