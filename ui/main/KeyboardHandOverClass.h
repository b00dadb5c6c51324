#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

// When one of the program's windows that has the keyboard closes, the keyboard goes back to
// the window it was opened over: the modal window still open, else its parent.  The window
// manager would otherwise choose, and may hand the keyboard to a helper program's window
// that came up meanwhile (Bridgmar's, a Velocor's), so that the main window's shortcuts do
// nothing until the user clicks into it.  A window of the program that did not have the
// keyboard takes nothing from another program when it closes, nor does one whose keyboard
// went to another window of the program.
class TKeyboardHandOver : public QObject
{
    Q_OBJECT

public:
    // The window system tells where the keyboard went a moment after the close; what it
    // tells later is the user's doing.
    static constexpr int handOverWaitMs = 2000;

    // Watches every window of the application for the lifetime of this object.
    explicit TKeyboardHandOver(QObject* parent = nullptr);
    ~TKeyboardHandOver() override;

    // The window that is to have the keyboard once a window opened over `owner` has gone:
    // the modal window on top, else the first of `owner` and its parents that is shown.
    static QWidget* nextWindowAfter(QWidget* owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handOverIfKeyboardLeft();

    // The parent of the window that closed with the keyboard, until the window system has
    // told where the keyboard went.
    QPointer<QWidget> closedOver;
    bool awaitingFocus = false;
    QDeadlineTimer focusDeadline;
};
