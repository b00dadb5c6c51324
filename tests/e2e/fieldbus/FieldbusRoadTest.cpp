// The fieldbus road with the real programs: the program's main window starts Bridgmar at
// its boot and communication from its menu; Bridgmar starts one real Velocor per bus
// address on a private X server; the test drives a Velocor's keys as a person would and
// follows what the poll makes of it in the centrifuge records.
#include "tests/support/FieldbusRoadHarness.h"

#include <gtest/gtest.h>

namespace {

// Generous for a loaded two-core machine. The boot and the two start sequences take most
// of it: each reads 35 values of every centrifuge through the programs' receive intervals
// (some 25 to 30 s).
constexpr int testBudgetMs = 240000;
// How far a cycle may start off its grid point on a busy machine.
constexpr qint64 gridToleranceMs = 300;

class FieldbusRoad : public TFieldbusRoadHarness
{
protected:
    void SetUp() override
    {
        TFieldbusRoadHarness::SetUp();
        if (HasFatalFailure())
            return;
        startRoadWithMainWindow(testBudgetMs);
    }
};

TEST_F(FieldbusRoad, StartsPollsFollowsARunLosesAndRecoversACentrifugeAndStopsCleanly)
{
    // Bridgmar is started at the boot; the start from the menu starts two Velocors, reads
    // every centrifuge once and polls them.
    ASSERT_EQ(launches, 1);
    startFromMenu();
    ASSERT_EQ(launches, 1);
    ASSERT_TRUE(runsProgram(bridgmar, QStringLiteral("bridgmar")));
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    ASSERT_TRUE(comm->pollCycle().isPolling());
    EXPECT_EQ(ProgramFieldbus->telegramLayer().getBusInterfaceVersion(), "0934V01");
    EXPECT_EQ(window->statusPanelText(1), QStringLiteral(" Kommunikation mit Zentrifugen aktiv"));
    EXPECT_TRUE(window->command(QStringLiteral("FmComStop"))->isEnabled());
    EXPECT_FALSE(window->command(QStringLiteral("FmComStart"))->isEnabled());
    // A panel per Velocor, then the detail window of the selected one, each shown after a
    // poll has refreshed it (a switched-off centrifuge is asked every fifth cycle).
    window->command(QStringLiteral("TbOpenDevicePanel"))->trigger();
    ASSERT_TRUE(waitForCycle([](const TCycle&) { return true; }, 30000)) << "no poll cycle ended";
    saveWindowPicture(*window, QStringLiteral("main-window-panels"));
    window->command(QStringLiteral("TbOpenDetailedWindow"))->trigger();
    ASSERT_TRUE(waitForCycle([](const TCycle&) { return true; }, 30000)) << "no poll cycle ended";
    saveWindowPicture(*window, QStringLiteral("main-window-detail"));
    for (const int address : {1, 2}) {
        SCOPED_TRACE(address);
        const tZentrifugendaten* record = device(address);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->deviceTypeName, "Velocor K4");
        EXPECT_EQ(record->deviceConfig.NAME, "Velocor K4/Velocor K7");
        EXPECT_EQ(record->configurationText, "k6");
        EXPECT_EQ(record->softwareIdText, "0815V99");
        EXPECT_TRUE(record->softwareCompatible);
        // Velocor's set values, read from its value pages.
        EXPECT_EQ(record->sollwerte.speed, 1100);
        EXPECT_EQ(record->sollwerte.bucketIdentification, 8205);
        EXPECT_TRUE(record->status.switchedOff);
    }
    const std::set<qint64> firstCentrifuges = velocorProcesses();
    ASSERT_EQ(firstCentrifuges.size(), 2u);
    const std::vector<TVelocorWindow> shown = waitForVelocorWindows(firstCentrifuges, 30000);
    ASSERT_EQ(shown.size(), 2u) << "the Velocor windows were not shown";
    const TVelocorWindow& atAddress1 = shown[0];
    const TVelocorWindow& atAddress2 = shown[1];

    // A run at address 1, keyed in at its panel, followed over the next polls.
    const auto switchedOn = pressUntilSeen(atAddress1, 1, PanelKey::switchOn, 30000);
    ASSERT_TRUE(switchedOn) << "switching on was not seen";
    EXPECT_EQ(switchedOn->device(1).lidState, LidState::Open);
    EXPECT_TRUE(switchedOn->device(2).switchedOff) << "the window was not the one of address 1";
    ASSERT_TRUE(pressUntilSeen(atAddress1, 1, PanelKey::closeLid, 30000)) << "the closed lid was not seen";
    ASSERT_TRUE(pressUntilSeen(atAddress1, 1, PanelKey::startRun, 30000)) << "the run was not seen";
    const auto running =
        waitForCycle([](const TCycle& c) { return c.device(1).runActive && c.device(1).speed > 0; }, 30000);
    ASSERT_TRUE(running) << "the run did not turn";
    const auto faster =
        waitForCycle([&](const TCycle& c) { return c.device(1).speed > running->device(1).speed; }, 30000);
    ASSERT_TRUE(faster) << "the speed did not rise";
    saveWindowPicture(*window, QStringLiteral("main-window-detail-running"));
    EXPECT_TRUE(faster->device(1).runActive);
    EXPECT_FALSE(faster->device(2).runActive);

    // Every cycle so far started on the 2000 ms grid of the first.
    ASSERT_GE(cycles.size(), 4u);
    for (size_t i = 1; i < cycles.size(); ++i) {
        SCOPED_TRACE(i);
        const qint64 spacing = cycles[i].startMs - cycles[i - 1].startMs;
        const qint64 periods = std::max<qint64>(1, (spacing + 1000) / 2000);
        EXPECT_LE(std::abs(spacing - periods * 2000), gridToleranceMs) << spacing << " ms";
    }

    // Address 2's Velocor vanishes between two cycles: three tries, then it is lost, while
    // address 1 is polled as before.
    killAfterCycle = atAddress2.process;
    const size_t beforeLoss = cycles.size();
    const auto lost = waitForCycle([](const TCycle& c) { return c.device(2).lost; }, 30000);
    ASSERT_TRUE(lost) << "address 2 was not given up";
    EXPECT_EQ(lost->sentTo(2), QByteArrayList(3, "02Z0"));
    EXPECT_FALSE(lost->device(1).lost);
    EXPECT_TRUE(std::any_of(cycles.begin() + std::ptrdiff_t(beforeLoss), cycles.end(),
                            [](const TCycle& c) { return c.sentTo(1).contains("01Z0"); }));
    EXPECT_TRUE(lost->device(1).runActive);
    // The user hears of it once.
    ASSERT_TRUE(waitFor([&] { return !boxes.shown.empty(); }, 10000)) << "nobody was told";
    EXPECT_EQ(boxes.shown.front().text, QStringLiteral("Bei der Abfrage der Geräte traten Probleme auf.\r\n"
                                                       "Dieses Problem betrifft das Gerät: 2."));
    boxes.shown.clear();

    // A restart of communication brings it back: Bridgmar stays and starts new Velocors.
    ASSERT_TRUE(stopAndWait()) << "the stop did not end";
    EXPECT_EQ(window->statusPanelText(1), QStringLiteral(" Zentrifugen nicht verbunden"));
    EXPECT_TRUE(waitFor([&] { return !anyRunning(firstCentrifuges); }, 20000))
        << "a Velocor outlived the stop";
    EXPECT_TRUE(runsProgram(bridgmar, QStringLiteral("bridgmar")));
    startFromMenu();
    EXPECT_EQ(launches, 1);
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    ASSERT_TRUE(comm->pollCycle().isPolling());
    const std::set<qint64> secondCentrifuges = velocorProcesses();
    EXPECT_EQ(secondCentrifuges.size(), 2u);
    const auto recovered = waitForCycle(
        [](const TCycle& c) { return !c.device(2).lost && c.sentTo(2).contains("02Z0"); }, 30000);
    ASSERT_TRUE(recovered) << "address 2 was not polled again";
    EXPECT_FALSE(recovered->device(1).lost);

    // A clean stop and the program's close leave nothing running.
    ASSERT_TRUE(stopAndWait()) << "the stop did not end";
    boxes.answer(TMessageAnswer::Yes);
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(waitFor(
        [&] { return !runsProgram(bridgmar, QStringLiteral("bridgmar")) && !anyRunning(seenCentrifuges); },
        20000))
        << "a program outlived the close";
    // Only the question whether to end with the administrator logged on.
    EXPECT_EQ(boxes.shown.size(), 1u);
}

} // namespace
