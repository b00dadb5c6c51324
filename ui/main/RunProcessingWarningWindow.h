#pragma once

#include "comm/RunProcessingWarningDisplayClass.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>
#include <optional>

// The warning that downloaded runs could not be stored for more than a day, or that
// fieldbus runs could not be stored.  Created once at program start and hidden until the
// real-time data manager or the fieldbus run cycle shows it.
//
// It is the one sign that a run is not in the database, so it stands in front of the
// program's windows, modal or not, clicked into or moved, until the person closes it, and
// stays usable while a modal window is open; it never takes the keyboard from a person typing
// elsewhere in the program.  It covers none of what the person opens after it: a question or
// the log-on or end dialog comes first until it is answered; beside a window opened after it
// (a management window, a file or print dialog) it stays in sight, or, where the screen has
// no room, lies below it, and goes back to its place once those windows are closed.  It
// shows its whole text, however many runs it names: the window grows with the text and
// scrolls what the screen has no room for.
class TWndRunProcessingWarning final : public QWidget, public TRunProcessingWarningDisplay
{
    Q_OBJECT

public:
    explicit TWndRunProcessingWarning(QWidget* parent = nullptr);
    ~TWndRunProcessingWarning() override;

    bool isWarningVisible() const override { return isVisible(); }
    // In front again where it stands, without the keyboard.
    void bringWarningToFront() override;
    // The whole text, lines joined by CR LF; a shown window keeps its place and stacking.
    void setWarningMessage(const QString& text) override;
    // Centred on the screen (beside another window shown unasked), in front, not modal,
    // without the keyboard.
    void showWarning() override;

    void BtnCloseWindowClick() { hide(); }

protected:
    // Follows the windows the program opens, closes, and the person clicks into or moves, to
    // stay in front of them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitToText();
    void keepOnScreen();
    void followFrontWindow();
    void followFrontWindowSoon();
    const QWidget* askingWindow() const;
    void noteOpenedAfter(QObject* watched, const QEvent* event);
    QList<QRect> framesToLeaveFree(const QWidget* asking);
    bool standsBeside(const QList<QRect>& taken);
    void returnToItsPlace();
    void belongToWorkingWindow();
    void giveWay();
    bool changesFrontWindow(const QObject* watched, const QEvent* event) const;
    bool isClickOrMove(const QObject* watched, const QEvent* event) const;
    bool isBuriedIn(const QList<WId>& bottomToTop) const;

    QLabel* ImgWarningMessage;
    QScrollArea* ScrWarningMessage;
    QLabel* LabWarningMessage;
    QPushButton* BtnCloseWindow;
    bool followPending = false;
    // The window it stands in front of.
    QPointer<QWidget> owner;
    // The windows the person opened since it showed.
    QList<QPointer<QWidget>> openedAfter;
    // Where it stood before it moved beside a window opened after it, while it stands there.
    std::optional<QPoint> placeBeforeGivingWay;
};
