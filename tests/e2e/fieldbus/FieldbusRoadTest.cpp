// The fieldbus road with the real programs: this test plays the main program. Its
// fieldbus part starts the real Bridgmar, which starts one real Velocor per bus address on
// a private X server; the test drives a Velocor's keys as a person would and follows what
// the poll makes of it in the centrifuge records.
#include "tests/support/FieldbusRoadHarness.h"
#include "tests/support/ScriptedMessageBoxes.h"

#include "comm/SetupManagerCatalogueClass.h"
#include "data/DatabaseHandlerClass.h"
#include "tests/support/DatabaseFiles.h"

#include <gtest/gtest.h>

namespace {

// Generous for a loaded two-core machine. The two start sequences take most of it: each
// reads 35 values of every centrifuge through the programs' receive intervals (some 25 to
// 30 s); a passing run takes about 90 s.
constexpr int testBudgetMs = 150000;
// How far a cycle may start off its grid point on a busy machine.
constexpr qint64 gridToleranceMs = 300;

class FieldbusRoad : public ::testing::Test, protected TFieldbusRoadHarness
{
protected:
    void SetUp() override
    {
        startRoad(testBudgetMs);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(handler.openDatabase(files.copyOfTemplate()));
        instruments.load();
        createCommunication(catalogue, runCycle, instruments);
    }

    void TearDown() override { endRoad(); }

    DatabaseFiles files;
    TDatabaseHandler handler;
    TSetupManager setups{handler};
    TScriptedMessageBoxes boxes;
    TSetupManagerCatalogue catalogue{setups};
    TTwoVelocors instruments{setups};
    TWaitingRunCycle runCycle;
};

TEST_F(FieldbusRoad, StartsPollsFollowsARunLosesAndRecoversACentrifugeAndStopsCleanly)
{
    // The start: Bridgmar, two Velocors, every centrifuge read once, then the poll.
    comm->startBusCommunication();
    ASSERT_EQ(launches, 1);
    ASSERT_TRUE(runsProgram(bridgmar, QStringLiteral("bridgmar")));
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    ASSERT_TRUE(comm->pollCycle().isPolling());
    EXPECT_EQ(layer.getBusInterfaceVersion(), "0934V01");
    const std::vector<QString> startSteps = {
        "Bussystem wird gestartet! / Verbinde mit Leitstation ...",
        "shown",
        "Lese Konfiguration ein ...",
        "Lese Software ID ein ...",
        "Ermittle Gerätezustand ...",
        "Lade Gerätewerte ...",
        "hidden",
    };
    EXPECT_EQ(progress.events, startSteps);
    EXPECT_DOUBLE_EQ(progress.gauge, 100);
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
    const auto lost = waitForCycle([](const TCycle& c) { return c.device(2).lost; }, 30000);
    ASSERT_TRUE(lost) << "address 2 was not given up";
    EXPECT_EQ(lost->sentTo(2), QByteArrayList(3, "02Z0"));
    EXPECT_FALSE(lost->device(1).lost);
    EXPECT_TRUE(lost->sentTo(1).contains("01Z0"));
    EXPECT_TRUE(lost->device(1).runActive);

    // A restart of communication brings it back: Bridgmar stays and starts new Velocors.
    ASSERT_TRUE(stopAndWait(20000)) << "the stop did not end";
    EXPECT_FALSE(comm->pollCycle().isPolling());
    EXPECT_TRUE(waitFor([&] { return !anyRunning(firstCentrifuges); }, 20000))
        << "a Velocor outlived the stop";
    EXPECT_TRUE(runsProgram(bridgmar, QStringLiteral("bridgmar")));
    comm->startBusCommunication();
    EXPECT_EQ(launches, 1);
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    ASSERT_TRUE(comm->pollCycle().isPolling());
    const std::set<qint64> secondCentrifuges = velocorProcesses();
    EXPECT_EQ(secondCentrifuges.size(), 2u);
    const auto recovered = waitForCycle(
        [](const TCycle& c) { return !c.device(2).lost && c.sentTo(2).contains("02W100"); }, 30000);
    ASSERT_TRUE(recovered) << "address 2 was not polled again";
    EXPECT_FALSE(recovered->device(1).lost);

    // A clean stop and the program's close leave nothing running.
    ASSERT_TRUE(stopAndWait(20000)) << "the stop did not end";
    comm->endInterfaceProgram();
    EXPECT_TRUE(waitFor(
        [&] { return !runsProgram(bridgmar, QStringLiteral("bridgmar")) && !anyRunning(seenCentrifuges); },
        20000))
        << "a program outlived the close";
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
