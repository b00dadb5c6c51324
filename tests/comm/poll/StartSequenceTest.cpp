/*
 * Drives the fieldbus start through a simulated bus and checks its recorded events, telegrams,
 * message boxes and poll timer. A start launches the interface program unless it already runs,
 * announces the partners, and then walks every centrifuge through the configuration, software id,
 * state and value stages, with pauses around each stage. It then releases or inhibits each device
 * and starts polling. Further tests cover an interface started at boot, a program that failed or
 * ended, a missing interface, an unanswering device with the user's choice, incompatible software,
 * and an installation without fieldbus instruments.
 */
#include "tests/support/SimulatedFieldbus.h"

#include <gtest/gtest.h>

namespace {

// The texts are compared verbatim, including their CR LF line breaks.
const QString interfaceMissing = QStringLiteral("Das Programm konnte die Kommunikation mit dem externen\r\n"
                                                "Leitinterface nicht aufbauen. Bitte prüfen Sie die\r\n"
                                                "Anschlüsse und die Spannungsversorgung.");
// Shown as a second box when the user aborts after a device did not answer.
const QString communicationProblems = QStringLiteral("Es traten Kommunikationsprobleme mit einer oder\r\n"
                                                     "mehreren Zentrifugen im Netzwerk auf. Überprüfen\r\n"
                                                     "Sie die Netzwerkkonfiguration und starten Sie die\r\n"
                                                     "Kommunikation erneut.");

// The events without the 64 value-page requests, which are counted on their own.
std::vector<QString> withoutPageRequests(const std::vector<QString>& events)
{
    std::vector<QString> kept;
    for (const QString& event : events) {
        // "telegram " takes nine characters and the hex address two, so the command starts at
        // index 11. For "telegram 03W01F", mid(11, 2) gives "W0" and the event is dropped;
        // "telegram 03V" is kept.
        if (!(event.startsWith(QStringLiteral("telegram ")) && event.mid(11, 2) == QStringLiteral("W0")))
            kept.push_back(event);
    }
    return kept;
}

} // namespace

TEST(FieldbusStart, BringsUpTwoCentrifugesAndStartsPolling)
{
    TSimulatedFieldbus f;
    f.addCentrifuge(3);
    // The monitoring mode shows up below as the inhibiting F0 telegram to address 12, where
    // address 3 gets F1.
    f.addCentrifuge(12, OperationMode::Monitoring);
    f.bus.centrifuges[3].statusWord1 = 0x0C00;  // ready, lid open
    f.bus.centrifuges[12].pages[16 + 2] = 3000; // set speed
    f.configuration.flowControlConfig.logLoadingUser = true;

    f.comm.startBusCommunication();

    // A single launch happens, and it passes the bus's own handle to the launcher.
    EXPECT_EQ(f.launchedWith, std::vector<MessageHandle>{f.bus.ownHandle()});
    EXPECT_EQ(f.layer.interfaceHandle(), TSimulatedInterface::handle);
    // Bus addresses appear in hex in the telegrams, so 12 is written as 0C. Each stage is enclosed
    // by 250 ms pauses, and the launch is followed by a 1000 ms pause.
    const std::vector<QString> expected = {
        "send 101",
        "pause 1000",
        "send 110 3,12",
        "progress Bussystem wird gestartet! / Verbinde mit Leitstation ...",
        "progress shown",
        "telegram SV",
        "progress Lese Konfiguration ein ...",
        "pause 250",
        "telegram 03K",
        "telegram 0CK",
        "pause 250",
        "progress Lese Software ID ein ...",
        "pause 250",
        "telegram 03V",
        "telegram 0CV",
        "pause 250",
        "progress Ermittle Gerätezustand ...",
        "pause 250",
        "telegram 03Z0",
        "telegram 0CZ0",
        "pause 250",
        "progress Lade Gerätewerte ...",
        "pause 250",
        "pause 250",
        // Released for logging, inhibited for monitoring.
        "telegram 03F1",
        "telegram 0CF0",
        "progress hidden",
    };
    EXPECT_EQ(withoutPageRequests(f.events), expected);
    for (const int address : {3, 12}) {
        SCOPED_TRACE(address);
        const QByteArrayList sent = f.bus.payloadsTo(address);
        const QByteArray hexAddress = withHexAddress("aa", address);
        // Each device gets 3 + 32 + 1 = 36 payloads: K, V and Z0, then the 32 value pages W000 to
        // W01F, then the single F telegram.
        EXPECT_EQ(sent.count(), 3 + 32 + 1);
        EXPECT_TRUE(sent.contains(hexAddress + "W000"));
        EXPECT_TRUE(sent.contains(hexAddress + "W01F"));
        const tZentrifugendaten& device = f.device(address);
        // The expected ids are 103 and 112 for addresses 3 and 12.
        EXPECT_EQ(device.instrumentId, 100 + address);
        EXPECT_EQ(device.deviceTypeName, "Velocor K4");
        EXPECT_EQ(device.configurationText, "k4");
        EXPECT_EQ(device.softwareIdText, "0493V30");
        EXPECT_TRUE(device.softwareCompatible);
    }
    EXPECT_EQ(f.device(3).lidState, LidState::Open);
    EXPECT_EQ(f.device(12).lidState, LidState::Closed);
    EXPECT_EQ(f.device(12).sollwerte.speed, 3000);
    // With a fresh launch the run cycle starts at step 1; with the program already started at boot
    // it starts at step 2, as the next test shows.
    EXPECT_EQ(f.runCycle.firstStep, 1);
    EXPECT_EQ(f.runCycle.setUp, (std::vector<int>{3, 12}));
    EXPECT_DOUBLE_EQ(f.progress.gauge, 100);

    EXPECT_TRUE(f.boxes.shown.empty());
    EXPECT_TRUE(f.intervalTimer.isActive());
    // Polling runs on a 2000 ms interval timer.
    EXPECT_EQ(f.intervalTimer.interval, 2000);
    EXPECT_TRUE(f.layer.isPollingMode());
    EXPECT_TRUE(f.layer.isBusInterfaceFound());
}

TEST(FieldbusStart, AnInterfaceStartedAtBootIsWaitedForAndNeverStartedTwice)
{
    TSimulatedFieldbus f;
    f.addCentrifuge(5);
    // Without its own greeting, the program launched below only greets when greetSoon is called,
    // so the start must wait for that greeting.
    f.greetsAfterLaunch = false;
    f.comm.startInterfaceProgram();
    ASSERT_EQ(f.launchedWith.size(), 1u);
    EXPECT_TRUE(f.comm.isInterfaceStarted());

    // The greeting comes while the start waits for it.
    f.bus.greetSoon();
    f.comm.startBusCommunication();
    // Still one launch: the start uses the program that was started at boot.
    EXPECT_EQ(f.launchedWith.size(), 1u);
    EXPECT_EQ(f.runCycle.firstStep, 2);
    ASSERT_TRUE(f.intervalTimer.isActive());

    f.comm.stopBusCommunication();
    // The stop takes effect only at the next poll tick, so one cycle is run before the timer is
    // expected to be off.
    f.runPollCycle();
    ASSERT_FALSE(f.intervalTimer.isActive());
    f.comm.startBusCommunication();
    // Restarting after the stop also launches nothing, because the program still runs.
    EXPECT_EQ(f.launchedWith.size(), 1u);
    EXPECT_TRUE(f.intervalTimer.isActive());
}

// Whether the program could not be started at the boot or ended since, the start tries
// again, and names the program when it does not run.
TEST(FieldbusStart, AnInterfaceProgramThatFailedOrEndedIsStartedAgainOrNamed)
{
    struct Case
    {
        const char* name;
        bool startedAtBoot;
        bool startsAgain;
    };
    const Case cases[] = {
        {"failed at the boot, starts now", false, true},
        {"ended after the boot, starts now", true, true},
        {"failed at the boot and now", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSimulatedFieldbus f;
        f.addCentrifuge(5);
        const TInterfaceLauncher working = f.launcher;
        // The failing launcher still records its caller, so launchedWith counts attempts rather
        // than successes: two per case.
        const TInterfaceLauncher failing = [&](MessageHandle starter, std::function<void()>) {
            f.launchedWith.push_back(starter);
            return qint64(0);
        };
        f.launcher = c.startedAtBoot ? working : failing;
        EXPECT_EQ(f.comm.startInterfaceProgram(), c.startedAtBoot);
        if (c.startedAtBoot) {
            f.settle();
            // Ending the program after it greeted leaves it not started, the same state as a
            // failed boot launch.
            f.interfaceEnded();
        }
        EXPECT_FALSE(f.comm.isInterfaceStarted());

        f.launcher = c.startsAgain ? working : failing;
        f.comm.startBusCommunication();
        EXPECT_EQ(f.launchedWith.size(), 2u);
        EXPECT_EQ(f.intervalTimer.isActive(), c.startsAgain);
        if (c.startsAgain) {
            EXPECT_TRUE(f.boxes.shown.empty());
        } else {
            ASSERT_EQ(f.boxes.shown.size(), 1u);
            EXPECT_EQ(f.boxes.shown[0].text,
                      "Das Feldbus-Schnittstellenprogramm Bridgmar konnte nicht\r\n"
                      "gestartet werden. Ohne dieses Programm ist keine Kommunikation\r\n"
                      "mit den Zentrifugen am Feldbus möglich.");
            // When the program cannot run, nothing at all reaches the bus.
            EXPECT_TRUE(f.bus.sent.empty());
        }
    }
}

TEST(FieldbusStart, WithoutTheInterfaceItFailsWithTheInterfaceMessage)
{
    TSimulatedFieldbus f;
    f.addCentrifuge(4);
    // No greeting ever comes, so the start fails with the interfaceMissing text.
    f.greetsAfterLaunch = false;

    f.comm.startBusCommunication();

    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].kind, TMessageKind::Error);
    EXPECT_EQ(f.boxes.shown[0].text, interfaceMissing);
    // Nothing went out: without a greeted partner a message would reach every program.
    EXPECT_TRUE(f.bus.sent.empty());
    EXPECT_FALSE(f.intervalTimer.isActive());
    EXPECT_TRUE(f.comm.fieldbusDeviceList().empty());
    EXPECT_TRUE(f.layer.isPollingMode());
    EXPECT_EQ(f.events.back(), "progress hidden");
}

TEST(FieldbusStart, ADeviceThatDoesNotAnswerIsNamedAndTheUserDecides)
{
    struct Case
    {
        const char* name;
        TMessageAnswer answer;
        bool started;
    };
    const Case cases[] = {
        {"OK goes on with the other devices", TMessageAnswer::Ok, true},
        {"Abort fails the start", TMessageAnswer::Cancel, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSimulatedFieldbus f;
        for (const int address : {2, 7, 9})
            f.addCentrifuge(address);
        f.bus.centrifuges[7].unanswered = {"K"};
        // Presets the button the user presses in the OK/Cancel box.
        f.boxes.answer(c.answer);

        f.comm.startBusCommunication();

        ASSERT_FALSE(f.boxes.shown.empty());
        EXPECT_EQ(f.boxes.shown[0].kind, TMessageKind::Error);
        EXPECT_EQ(f.boxes.shown[0].text, "Bei der Abfrage der Geräte traten Probleme auf.\r\n"
                                         "Dieses Problem betrifft das Gerät: 7.");
        EXPECT_EQ(f.boxes.shown[0].buttons, TMessageButtons::OkCancel);
        EXPECT_EQ(f.bus.countTo(7, "07K"), 3);
        EXPECT_EQ(f.intervalTimer.isActive(), c.started);
        EXPECT_TRUE(f.layer.isPollingMode());
        if (c.started) {
            EXPECT_EQ(f.boxes.shown.size(), 1u);
            // With OK, device 7 stays in the setup with an empty configuration text, while the
            // other devices continue normally.
            EXPECT_EQ(f.device(7).configurationText, "");
            EXPECT_EQ(f.device(9).configurationText, "k4");
            EXPECT_EQ(f.runCycle.setUp, (std::vector<int>{2, 7, 9}));
        } else {
            ASSERT_EQ(f.boxes.shown.size(), 2u);
            EXPECT_EQ(f.boxes.shown[1].text, communicationProblems);
            // After Cancel the start ends before the software-id stage, so address 2 never gets a
            // V request.
            EXPECT_EQ(f.bus.countTo(2, "02V"), 0);
            EXPECT_TRUE(f.comm.fieldbusDeviceList().empty());
            EXPECT_FALSE(f.layer.isBusInterfaceFound());
        }
    }
}

TEST(FieldbusStart, IncompatibleSoftwareIsReportedAfterTheStart)
{
    TSimulatedFieldbus f;
    f.addCentrifuge(3);
    f.addCentrifuge(4);
    // A software id other than the "0493V30" the other devices report marks device 4 incompatible.
    // The start still completes and ends with a warning box.
    f.bus.centrifuges[4].softwareId = "0493V29";

    f.comm.startBusCommunication();

    EXPECT_TRUE(f.intervalTimer.isActive());
    EXPECT_FALSE(f.device(4).softwareCompatible);
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].kind, TMessageKind::Warning);
    EXPECT_EQ(f.boxes.shown[0].text, "Während der Prüfung der Zentrifugen wurde Software gefunden,\r\n"
                                     "die nicht vollständig kompatibel ist. Bitte prüfen Sie die\r\n"
                                     "Softwareversionen in der Programmkonfiguration!");
}

TEST(FieldbusStart, WithoutFieldbusInstrumentsNothingHappens)
{
    TSimulatedFieldbus f;
    // Without fieldbus instruments neither the start nor the stop launches a program or records
    // any event.
    f.comm.startBusCommunication();
    f.comm.stopBusCommunication();
    EXPECT_TRUE(f.launchedWith.empty());
    EXPECT_TRUE(f.events.empty());
    EXPECT_FALSE(f.intervalTimer.isActive());
}
