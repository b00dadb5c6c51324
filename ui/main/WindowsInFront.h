#pragma once

class QWidget;
class QWindow;

// The program's windows that stand in front of the one the user works in without belonging
// to it (the log-off countdown, the run-storage warning): a message box never belongs to
// one of them, nor does the keyboard go back to one when a window closes.
void markStandingInFront(QWidget& window);
bool standsInFront(const QWidget& window);

// The program's main window while it is shown, else none.
QWidget* shownMainWindow();
// The window the user works in as far as the program decides it: the modal window on top,
// else the shown main window, else none.
QWidget* frontWindow();
// The program's widget whose native window this is; none for another.
QWidget* widgetOf(const QWindow* window);
