#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// Where a window that stays on top of the program's others (the text viewer) stands among
// its dialogs.  Shown while a modal window is open, it belongs to that window: the modal
// window does not block it, so its buttons work and a click into it brings no other window
// up.  A dialog or question opened after it would have its buttons covered by it, with a
// click there reaching only the window, which that dialog blocks: while such a dialog is open
// the window stands among the program's ordinary windows, where the window manager keeps it
// below the dialog, and it takes its place on top again once the last of them is answered.
// Dialogs opened over the window itself (its save and print dialogs) stand above it always.
class TOnTopStanding final : public QObject
{
    Q_OBJECT

public:
    // Watches the application's windows for as long as `window` lives.
    explicit TOnTopStanding(QWidget& window);
    ~TOnTopStanding() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void shown();
    void otherShown(QWidget& other);
    void otherHidden(const QWidget& other);
    void takePlace();
    bool waitsForAnAnswer(const QWidget& other) const;

    QWidget& window;
    // The modal window it was shown over.
    QPointer<QWidget> owner;
    // The dialogs opened since it showed, still open.
    QList<QPointer<QWidget>> givenWayTo;
};
