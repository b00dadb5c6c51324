/*
 * Opens real panel and detail windows of each bus device model in an MDI client area and checks
 * what they show for a holding run. It also checks how the detail window's three progress bars
 * split once per run, what a lost centrifuge or a device error does to the display, and how a
 * locked centrifuge is released. Each test binds a window to a record with Fenster_einrichten,
 * changes the record and calls Fenster_aktualisieren to redraw. Run times come from phaseStart,
 * kept in days like now(), so one second is 1/86400. Several tests also save a picture of the
 * window.
 */
#include "tests/ui/devicewindows/DeviceWindowsFixture.h"

#include "comm/FieldbusRunSteps.h"
#include "ui/main/TarvexSDetailWindow.h"
#include "ui/main/TarvexSPanelWindow.h"
#include "ui/main/VK2DetailWindow.h"
#include "ui/main/VK2PanelWindow.h"
#include "ui/main/VK4DetailWindow.h"
#include "ui/main/VK4PanelWindow.h"

#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Adds window opening and a holding-run record to the shared fixture.
class BusDeviceWindow : public TDeviceWindowsFixture
{
protected:
    // A window of the class in the client area, bound to the record.
    template <class Window>
    Window& open(const tZentrifugendaten& record)
    {
        // The window is built on the fixture's manager and handed to the client area, whose
        // sub-window becomes its parent.
        auto* window = new Window(*manager);
        clientArea.addSubWindow(window);
        window->adjustSize();
        window->show();
        // The record is bound only after the window is sized and shown; the bar widths checked
        // later are those of this laid-out window.
        window->Fenster_einrichten(record);
        return *window;
    }

    // Holding at 3000 rpm and 4 °C; with phase times, the run checks expect 120 s of
    // acceleration, the hold to end 600 s after the start and 180 s of braking, and the run
    // has turned for 300 s.
    tZentrifugendaten& holdingCentrifuge(qint32 busAddress, const QString& configuration, bool phaseTimes)
    {
        tZentrifugendaten& record = addCentrifuge(busAddress, configuration);
        // The holding step, which a run without phase times names in words as Enddrehzahl
        // erreicht.
        switchOn(record, CycleStep::holding);
        // Page 1 word 2 is the set speed and page 0 word 2 the actual one; with both at 3000 the
        // acceleration bar reads full.
        takeWordPage(record, 1, 2, 3000);
        takeWordPage(record, 0, 2, 3000);
        takeWordPage(record, 0, 5, 7);
        takeWordPage(record, 0, 7, 4);
        // Page 1 word 7 is the set temperature, matching the actual 4 on page 0 word 7.
        takeWordPage(record, 1, 7, 4);
        // The set profiles 9 and 3 on page 1 words 0 and 1; they split the bars when no phase
        // times are given.
        takeWordPage(record, 1, 0, 9);
        takeWordPage(record, 1, 1, 3);
        if (phaseTimes) {
            record.checks.expectedAccelerationTime = 120;
            record.checks.holdEnd = 600;
            record.checks.brakingTime = 180;
            // The hold lasts from the end of acceleration at 120 s to the hold end at 600 s, hence
            // 480.
            record.checks.holdTime = 480;
            // phaseStart is in days like now(), so 300/86400 puts the run's start 300 s in the
            // past.
            record.checks.phaseStart = now() - 300.0 / 86400;
        }
        // Marks the record as polled so a refresh through the manager redraws it.
        record.refreshMark = true;
        return record;
    }

    static int barWidth(const TALProgressBar* bar)
    {
        // A hidden bar counts as width 0; isVisibleTo the parent widget does not depend on whether
        // the window itself is on screen.
        return bar->isVisibleTo(bar->parentWidget()) ? bar->width() : 0;
    }
};

TEST_F(BusDeviceWindow, EachModelShowsARunInItsWindows)
{
    struct Case
    {
        const char* name;
        QString configuration;
        // Returns the common base class so one loop body checks all six window classes.
        std::function<TBusDeviceWindow&(const tZentrifugendaten&)> open;
    };
    const Case cases[] = {
        {"panel-vk2", vk2,
         [this](const tZentrifugendaten& r) -> TBusDeviceWindow& { return open<TWndPanelVK2>(r); }},
        {"panel-vk4", vk4,
         [this](const tZentrifugendaten& r) -> TBusDeviceWindow& { return open<TWndPanelVK4>(r); }},
        {"panel-tarvexs", tarvexS,
         [this](const tZentrifugendaten& r) -> TBusDeviceWindow& { return open<TWndPanelTarvexS>(r); }},
        {"detail-vk2", vk2,
         [this](const tZentrifugendaten& r) -> TBusDeviceWindow& { return open<TWndDetailVK2>(r); }},
        {"detail-vk4", vk4,
         [this](const tZentrifugendaten& r) -> TBusDeviceWindow& { return open<TWndDetailVK4>(r); }},
        {"detail-tarvexs", tarvexS,
         [this](const tZentrifugendaten& r) -> TBusDeviceWindow& { return open<TWndDetailTarvexS>(r); }},
    };
    // Each case gets its own bus address, since the records of earlier cases stay on the bus.
    qint32 address = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tZentrifugendaten& record = holdingCentrifuge(address++, c.configuration, true);
        TBusDeviceWindow& window = c.open(record);
        EXPECT_EQ(window.valueText(QStringLiteral("Wert1Value")), QStringLiteral("3000"));
        EXPECT_EQ(window.valueText(QStringLiteral("Wert3Value")), QStringLiteral("4"));
        EXPECT_FALSE(window.Statusmeldung->isVisibleTo(&window));
        EXPECT_FALSE(window.Fehlermeldung->isVisibleTo(&window));
        // 300 s of 600 turned, and 180 s of braking to come.
        EXPECT_TRUE(window.TimeProgress->isVisibleTo(&window));
        // Remaining time 600 - 300 + 180 = 480 s, shown as 00:08:00.
        EXPECT_EQ(window.TimeProgress->text(), QStringLiteral("00:08:00"));
        // With phase times the run is shown by the time progress, not named in words.
        EXPECT_FALSE(window.Laufmeldung->isVisibleTo(&window));
        savePicture(window, QStringLiteral("%1-holding").arg(QLatin1String(c.name)));
    }
}

TEST_F(BusDeviceWindow, TheDetailBarsSplitOnceForARun)
{
    tZentrifugendaten& record = holdingCentrifuge(10, vk4, true);
    auto& window = open<TWndDetailVK4>(record);
    // The three widths, 48, 189 and 71, roughly keep the 120:480:180 ratio of acceleration, hold
    // and braking.
    EXPECT_EQ(barWidth(window.AccProgress), 48);
    EXPECT_EQ(barWidth(window.HoldProgress), 189);
    EXPECT_EQ(barWidth(window.DecProgress), 71);
    EXPECT_EQ(window.AccProgress->position(), 3000);
    // 300 of 480 s is 62.5 %, which rounds to 62.
    EXPECT_EQ(window.HoldProgress->position(), 62); // 300 of 480 s held, rounded half to even

    // Fixed while the run lasts, even when the run checks' times change.
    record.checks.brakingTime = 20;
    // Moving to braking fills the hold bar to 100 while the split stays as it was.
    record.cycleStep = CycleStep::braking;
    window.Fenster_aktualisieren();
    EXPECT_EQ(barWidth(window.DecProgress), 71);
    EXPECT_EQ(window.HoldProgress->position(), 100);

    // Unloading ends the run: the bars and the remaining time disappear and the status names the
    // step.
    record.cycleStep = CycleStep::unloadingUser;
    window.Fenster_aktualisieren();
    EXPECT_EQ(barWidth(window.AccProgress), 0);
    EXPECT_FALSE(window.TimeProgress->isVisibleTo(&window));
    EXPECT_EQ(window.Statusmeldung->text(), QStringLiteral("Einlesen der Anwenderkennung für das Entladen"));

    // The next run splits anew.
    record.cycleStep = CycleStep::holding;
    window.Fenster_aktualisieren();
    EXPECT_EQ(barWidth(window.DecProgress), 31);
}

TEST_F(BusDeviceWindow, WithoutPhaseTimesTheRunIsNamedInWords)
{
    // Without phase times holdEnd stays unset, so the windows have no times to draw.
    tZentrifugendaten& record = holdingCentrifuge(10, vk2, false);
    auto& panel = open<TWndPanelVK2>(record);
    auto& detail = open<TWndDetailVK2>(record);
    EXPECT_TRUE(panel.Laufmeldung->isVisibleTo(&panel));
    // The panel and the detail window name the same holding step in different words.
    EXPECT_EQ(panel.Laufmeldung->text(), QStringLiteral("Enddrehzahl erreicht"));
    EXPECT_FALSE(panel.TimeProgress->isVisibleTo(&panel));
    EXPECT_TRUE(detail.Laufmeldung->isVisibleTo(&detail));
    EXPECT_EQ(detail.Laufmeldung->text(), QStringLiteral("Zentrifuge läuft auf Enddrehzahl"));
    EXPECT_EQ(barWidth(detail.AccProgress), 0);

    // The next run knows the end of its hold only: the set profiles split the bars.
    record.cycleStep = CycleStep::unloadingUser;
    detail.Fenster_aktualisieren();
    // Only the hold end is known, with no acceleration or braking time, so the set profiles 9 and
    // 3 split the bars and acceleration takes 62 pixels.
    record.checks.holdEnd = 600;
    record.checks.phaseStart = now();
    record.cycleStep = CycleStep::accelerating;
    detail.Fenster_aktualisieren();
    EXPECT_FALSE(detail.Laufmeldung->isVisibleTo(&detail));
    EXPECT_EQ(barWidth(detail.AccProgress), 62);
    // Without a braking time the remaining time is not counted and shows dashes.
    EXPECT_EQ(detail.TimeProgress->text(), QStringLiteral("--:--:--"));
}

// A centrifuge that does not answer tells nothing of its run: both windows say it is lost,
// and the remaining time stops until it answers again.
TEST_F(BusDeviceWindow, ALostCentrifugeStopsTheRemainingTimeUntilItAnswers)
{
    tZentrifugendaten& record = holdingCentrifuge(10, vk4, true);
    auto& panel = open<TWndPanelVK4>(record);
    auto& detail = open<TWndDetailVK4>(record);
    // The hold position before the loss, kept to compare with afterwards.
    const int heldBefore = detail.HoldProgress->position();

    record.lost = true;
    // Moves the run's start a minute earlier, as if a minute passed while the centrifuge was lost.
    record.checks.phaseStart -= 60.0 / 86400;
    for (TBusDeviceWindow* window : {static_cast<TBusDeviceWindow*>(&panel), static_cast<TBusDeviceWindow*>(&detail)}) {
        window->Fenster_aktualisieren();
        EXPECT_EQ(window->valueText(QStringLiteral("Wert1Value")), QStringLiteral("LOST"));
        EXPECT_TRUE(window->TimeProgress->isVisibleTo(window));
        // The remaining time stays visible but shows dashes while the centrifuge is lost.
        EXPECT_EQ(window->TimeProgress->text(), QStringLiteral("--:--:--"));
    }
    // The hold bar keeps its position during the loss.
    EXPECT_EQ(detail.HoldProgress->position(), heldBefore);
    savePicture(panel, QStringLiteral("panel-vk4-lost"));
    savePicture(detail, QStringLiteral("detail-vk4-lost"));

    // It answers again a minute later: the run goes on where the clock stands.
    record.lost = false;
    panel.Fenster_aktualisieren();
    detail.Fenster_aktualisieren();
    EXPECT_EQ(panel.TimeProgress->text(), QStringLiteral("00:07:00"));
    EXPECT_EQ(detail.TimeProgress->text(), QStringLiteral("00:07:00"));
    EXPECT_GT(detail.HoldProgress->position(), heldBefore);
}

// The poll clears a lost centrifuge's flag before it asks it again and sets it once the last
// try has gone unanswered: a window opened between the two shows it lost from its first
// paint, not its last run values.
TEST_F(BusDeviceWindow, AWindowOpenedWhileTheLostCentrifugeIsAskedAgainShowsItLost)
{
    tZentrifugendaten& record = holdingCentrifuge(10, vk4, true);
    // A lostSince a minute back while lost is false is the span between clearing the flag and the
    // next answer.
    record.lostSince = now() - 60.0 / 86400;
    record.lost = false;
    auto& panel = open<TWndPanelVK4>(record);
    auto& detail = open<TWndDetailVK4>(record);
    for (TBusDeviceWindow* window :
         {static_cast<TBusDeviceWindow*>(&panel), static_cast<TBusDeviceWindow*>(&detail)}) {
        // Both windows show LOST and dashes from their first fill, without any refresh.
        EXPECT_EQ(window->valueText(QStringLiteral("Wert1Value")), QStringLiteral("LOST"));
        EXPECT_EQ(window->valueText(QStringLiteral("Wert3Value")), QStringLiteral("--"));
        EXPECT_EQ(window->TimeProgress->text(), QStringLiteral("--:--:--"));
    }
    // The hold bar starts empty instead of at the run's 300 s.
    EXPECT_EQ(detail.HoldProgress->position(), 0);
    savePicture(detail, QStringLiteral("detail-vk4-asked-again"));

    // Its answer ends the loss.
    record.lostSince = 0;
    detail.Fenster_aktualisieren();
    EXPECT_EQ(detail.valueText(QStringLiteral("Wert1Value")), QStringLiteral("3000"));
}

TEST_F(BusDeviceWindow, AnErrorReplacesTheStatusAndTheRunDisplay)
{
    tZentrifugendaten& record = holdingCentrifuge(10, vk4, true);
    auto& panel = open<TWndPanelVK4>(record);
    // Bits 9 and 10 of the second status word, imbalance and system check, which the panel names
    // Systemcheck Fehler.
    answerStatus(record, (1u << 9) | (1u << 10), readyBit);
    panel.Fenster_aktualisieren();
    EXPECT_TRUE(panel.Fehlermeldung->isVisibleTo(&panel));
    EXPECT_EQ(panel.Fehlermeldung->text(), QStringLiteral("Systemcheck Fehler"));
    EXPECT_FALSE(panel.Statusmeldung->isVisibleTo(&panel));
    // The error also hides the remaining time.
    EXPECT_FALSE(panel.TimeProgress->isVisibleTo(&panel));
    savePicture(panel, QStringLiteral("panel-vk4-error"));
}

TEST_F(BusDeviceWindow, DeviceMessagesOpenInTheTextViewer)
{
    tZentrifugendaten& record = holdingCentrifuge(10, vk4, false);
    auto& panel = open<TWndPanelVK4>(record);
    // The message button stays hidden while the record holds no messages.
    EXPECT_FALSE(panel.BtnMeldung->isVisibleTo(&panel));
    // Two run error kinds, 51 and 2, each add one line to record.messages; the refresh then shows
    // the button.
    recordRunErrorKind(*context, record, 51, 1, true, 0);
    recordRunErrorKind(*context, record, 2, 1, true, 0);
    panel.Fenster_aktualisieren();
    ASSERT_TRUE(panel.BtnMeldung->isVisibleTo(&panel));
    panel.BtnMeldung->click();
    EXPECT_TRUE(textMessage.isVisible());
    // The viewer lists exactly the record's messages, in their order.
    EXPECT_EQ(textMessage.lines(), record.messages);
    EXPECT_EQ(textMessage.lines().size(), 2);
}

// Starts each test with a locked Velocor K4 at bus address 10 and its detail window open.
class CentrifugeRelease : public BusDeviceWindow
{
protected:
    void SetUp() override
    {
        BusDeviceWindow::SetUp();
        // After a fatal failure in the base SetUp the rest is skipped, since the fixture cannot be
        // used.
        if (HasFatalFailure())
            return;
        locked = &addCentrifuge(10, vk4);
        switchOn(*locked, CycleStep::locked);
        // A release sets pollCounter to pollLimit; starting from 1 makes that change visible.
        locked->pollCounter = 1;
        window = &open<TWndDetailVK4>(*locked);
    }

    void answerPassword(const QString& name, const QString& typed)
    {
        // Queues a handler for the next dialog shown; it treats that dialog as the password dialog
        // and presses OK with the given name and password.
        dialogs.answer([name, typed](QDialog& dialog) {
            auto& passwordDialog = static_cast<TWndPassword&>(dialog);
            passwordDialog.EdUserName->setText(name);
            passwordDialog.EdPassword->setText(typed);
            passwordDialog.BtnOk->click();
        });
    }

    void expectReleased(bool released)
    {
        EXPECT_EQ(locked->checks.released, released);
        // Released means pollCounter has jumped to pollLimit and the release button is hidden;
        // otherwise both stay as SetUp left them.
        EXPECT_EQ(locked->pollCounter, released ? locked->pollLimit : 1);
        EXPECT_EQ(window->BtnSperreAufheben->isVisibleTo(window), !released);
    }

    tZentrifugendaten* locked = nullptr;
    TBusDeviceWindow* window = nullptr;
};

TEST_F(CentrifugeRelease, AUserWithTheRightReleasesAtOnce)
{
    EXPECT_EQ(window->Statusmeldung->text(), QStringLiteral("Zentrifuge für die Nutzung gesperrt"));
    ASSERT_TRUE(window->BtnSperreAufheben->isVisibleTo(window));
    savePicture(*window, QStringLiteral("detail-vk4-locked"));
    // The logged-on user already holds the right, so no password is asked.
    logOnAdministrator();
    window->BtnSperreAufheben->click();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    expectReleased(true);
}

TEST_F(CentrifugeRelease, OthersReleaseWithTheNameAndPasswordOfAUserWithTheRight)
{
    logOnAdministrator();
    // The password is read while logged on; the user then logs off so that a dialog is needed.
    const QString password = administratorPassword;
    UserManager->logOffUser();
    answerPassword(QStringLiteral("Administrator"), password);
    window->BtnSperreAufheben->click();
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("WndPassword")});
    expectReleased(true);
}

TEST_F(CentrifugeRelease, AFailedCheckIsReportedAndCanEndTheLoop)
{
    answerPassword(QStringLiteral("Administrator"), QStringLiteral("falsch"));
    window->BtnSperreAufheben->click();
    // The wrong password reports access error 310, the dialog appears once and the centrifuge
    // stays locked.
    EXPECT_EQ(reportedAccessErrors, QList<qint32>{310});
    EXPECT_EQ(dialogs.shown.size(), 1);
    expectReleased(false);
}

} // namespace
