#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <optional>

class QWidget;
class QWindow;

// The program's windows that stand in front of the one the user works in without belonging
// to it (the log-off countdown, the run-storage warning): a message box never belongs to
// one of them, nor does the keyboard go back to one when a window closes.
void markStandingInFront(QWidget& window);
bool standsInFront(const QWidget& window);

// Windows that ask the person something and wait for the answer: message boxes, file and
// print dialogs, the log-on and password dialog, the end's wait for its access-history entry.
// What stands in front of the program's windows gives way to them.
bool asksThePerson(const QWidget& window);
// The file and print dialogs, in which a person may look around for a while: what stands in
// front stays in sight beside them rather than giving way.
bool isFileOrPrintDialog(const QWidget& window);
// Whether the window stands in the window manager's layer of windows that stay on top of
// the others, as it was last asked to.
bool staysOnTop(const QWidget& window);
// Makes the window belong to `owner` (to none without one), telling the window manager at
// once, and puts it into that layer or takes it out.
void belongAndStandOnTop(QWidget& window, QWidget* owner, bool onTop);

// The program's main window while it is shown, else none.
QWidget* shownMainWindow();
// The window the user works in as far as the program decides it: the modal window on top,
// else the shown main window, else none.
QWidget* frontWindow();
// The window the person works in, to stand in front of: the active window of the program
// (or, while another program has the keyboard, `current` while it shows, else the front
// window; while a modal window is open, only it or a window opened over it), passing over
// windows that ask or stand in front to the window they were opened over.
QWidget* workingWindow(QWidget* current);
// The window this one was opened over (its parent's, or the one it belongs to); none for
// the main window.
QWidget* windowOpenedOver(const QWidget& window);
// Whether the window is `over` or was opened over it, at one or more removes.
bool opensOver(const QWidget& window, const QWidget& over);
// The program's widget whose native window this is; none for another.
QWidget* widgetOf(const QWindow* window);

// Where a window that shows unasked goes: centred on `screen`, or, when that would cover one
// of `taken`, the first place beside one of them (below, above, right, left) that covers none
// and stays on the screen; none when there is no such place.  Frames with their title bars.
std::optional<QPoint> placeClearOf(const QRect& frame, const QList<QRect>& taken, const QRect& screen);
// Places for the frames one below the other in their order, centred on `screen` as a column.
QList<QPoint> columnOf(const QList<QRect>& frames, const QRect& screen);
// A window that shows unasked and wants to be read whole (the text viewer with a message of
// the run cycle): it and the windows that stand in front are placed clear of each other.
void markShownUnasked(QWidget& window, bool unasked);
bool isShownUnasked(const QWidget& window);
// The windows other than this one that show unasked or stand in front, shown.
QList<QWidget*> shownUnaskedBeside(const QWidget& window);
// Moves the window to placeClearOf() the others shown unasked or standing in front, on its
// screen; when there is no room beside them, they and it below them go into a columnOf().
void placeClearOfUnasked(QWidget& window);
