#pragma once

#include "platform/Clock.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

// Where the start of the program stands: the boot timer runs (booting), the program is to
// end after the start-up errors (ended), or the boot succeeded (booted).
enum class TBootState
{
    Booting,
    Ended,
    Booted
};

// The main window: the frame of the device windows.  Its first show runs the boot; 2.5 s
// later the walk over the start-up errors shows their messages over it and either ends the
// program or completes the start.
class TWndMainScreen : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int defaultBootDelayMs = 2500;

    explicit TWndMainScreen(const TClock& clock = systemClock(), QWidget* parent = nullptr);

    static QString buildApplicationTitle();

    // Only before the first show.
    void setBootDelay(int ms) { bootDelayMs = ms; }
    TBootState bootState() const { return state; }
    QString statusPanelText(int panel) const;
    QMdiArea* clientArea() const { return mdiArea; }

    void FormShow();
    void bootDelayTimerEvent();
    void completeBootSequence();
    void clockPulseTimerEvent();
    void FormClose();

signals:
    // The program is to end after fatal start-up errors; the program body ends the event
    // loop, without this window's close handler.
    void bootFailed();
    // In place of the log-on dialog and of the automatic communication start, which
    // connect here.
    void logOnRequested();
    void communicationStartRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void restorePlacement();
    QTimer* createTimer(const char* name, int intervalMs, void (TWndMainScreen::*handler)());
    static void releaseTimer(QPointer<QTimer>& timer);

    const TClock& clock;
    QMdiArea* mdiArea;
    QLabel* clockPanel;
    QLabel* statePanel;
    QPointer<QTimer> bootDelayTimer;
    QPointer<QTimer> clockPulseTimer;
    int bootDelayMs = defaultBootDelayMs;
    TBootState state = TBootState::Booting;
    bool shown = false;
    bool closed = false;
};
