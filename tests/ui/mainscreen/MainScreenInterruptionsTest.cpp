// What the main window does when the fieldbus road is cut short: the interface program
// ends, a run cannot be stored, a search meets no interface program.
#include "tests/ui/mainscreen/MainScreenFixture.h"

#include "comm/FieldbusRunSteps.h"
#include "comm/LegacyInstrumentCycle.h"
#include "data/InstrumentManagerClass.h"
#include "data/ProductManagerClass.h"
#include "ui/main/DeviceWindowManagerClass.h"
#include "ui/main/FieldbusStartProgressWindow.h"
#include "ui/main/ProgramObjects.h"
#include "ui/main/RunProcessingWarningWindow.h"
#include "ui/management/ConfigurationHandlerWindow.h"

namespace {

const QString interfaceProgramEnded =
    QStringLiteral("Das Feldbus-Schnittstellenprogramm Bridgmar wurde beendet.\r\n"
                   "Die Kommunikation mit den Zentrifugen wurde daher angehalten.\r\n"
                   "Protokolle für laufende Feldbusgeräte sind unvollständig und\r\n"
                   "haben einen entsprechenden Fehlereintrag erhalten. Bitte\r\n"
                   "starten Sie die Kommunikation erneut.");
const QString unstoredRunsAtTheEnd = QStringLiteral("Nicht alle Laufdaten konnten in der Datenbank gespeichert werden.\r\n"
                                                    "Wird das Programm jetzt beendet, gehen diese Laufdaten verloren.\r\n"
                                                    "Soll das Programm dennoch beendet werden?");

class MainScreenInterruptions : public TMainScreenFixture
{
protected:
    void startFromMenu()
    {
        window->command(QStringLiteral("FmComStart"))->trigger();
        ASSERT_TRUE(window->isCommunicating());
        ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    }

    // The Velocor at address 1 holds a run of PRG002 with one bag, as its run cycle left it.
    static void holdARun()
    {
        tZentrifugendaten& device = ProgramFieldbus->communication().fieldbusDeviceList().front();
        tProzessdaten& run = device.prozessdaten;
        run.productId = ProductManager->getProductIdByBarcode(QStringLiteral("PRG002"));
        run.productKnown = true;
        run.bags[0] = "41220001";
        run.bagCount = 1;
        run.bagsComplete = true;
        device.processStart = device.runStart = encodeDateTime(2026, 3, 5, 7, 50, 0);
        device.cycleStep = CycleStep::holding;
    }

    static TWndRunProcessingWarning& warningWindow()
    {
        return static_cast<TWndRunProcessingWarning&>(*runProcessingWarningDisplay());
    }
};

TEST_F(MainScreenInterruptions, TheEndOfTheInterfaceProgramStopsCommunicationAndStartBringsItBack)
{
    showAndBoot();
    logOnAdministrator();
    startFromMenu();
    window->command(QStringLiteral("TbOpenDevicePanel"))->trigger();
    ASSERT_EQ(window->deviceWindowManager().panelWindows().size(), 2u);

    interfaceEnded();
    whilePolling([&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown.empty(); }));
    });
    EXPECT_EQ(shownTexts(), QStringList{interfaceProgramEnded});
    EXPECT_FALSE(window->isCommunicating());
    EXPECT_EQ(window->statusPanelText(1), QStringLiteral(" Zentrifugen nicht verbunden"));
    EXPECT_TRUE(enabled("FmComStart"));
    EXPECT_FALSE(enabled("FmComStop"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->deviceWindowManager().panelWindows().empty(); }));
    EXPECT_FALSE(bus.sentKey(BroadcastKey::EndCentrifuges)) << "the interface program is gone";

    boxes.shown.clear();
    startFromMenu();
    EXPECT_EQ(launches, 2) << "the start starts the interface program again";
    EXPECT_EQ(window->statusPanelText(1), QStringLiteral(" Kommunikation mit Zentrifugen aktiv"));
    boxes.answer(TMessageAnswer::Yes);
    whilePolling([this] { window->FmComStopClick(); });
    EXPECT_FALSE(window->isCommunicating());
}

// The database refuses the run that the stop ends: the warning window names it, the program
// keeps it, stores it in the first poll cycle of the next start, and asks before an end
// would lose it.
TEST_F(MainScreenInterruptions, ARunTheDatabaseRefusesAtTheStopIsShownKeptAndStoredAtTheNextStart)
{
    showAndBoot();
    logOnAdministrator();
    startFromMenu();
    holdARun();
    setDatabaseReadOnly(true);
    boxes.answer(TMessageAnswer::Yes);
    whilePolling([this] { window->FmComStopClick(); });
    ASSERT_FALSE(window->isCommunicating());
    EXPECT_EQ(ProgramFieldbus->runCycle().getUnstoredRunCount(), 1);
    EXPECT_TRUE(warningWindow().isVisible());
    EXPECT_TRUE(warningWindow().findChild<QLabel*>(QStringLiteral("LabWarningMessage"))
                    ->text()
                    .contains(QStringLiteral("Busadresse 1 (Prozessstart 05.03.2026 07:50)")));

    // No: the program keeps running with the run.
    boxes.shown.clear();
    boxes.answer(TMessageAnswer::No);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(shownTexts(), QStringList{unstoredRunsAtTheEnd});

    // A minute later, the first poll cycle that hands a device to its run cycle stores it.
    setDatabaseReadOnly(false);
    clock.advanceMs(60000);
    boxes.shown.clear();
    startFromMenu();
    whilePolling([] {
        EXPECT_TRUE(QTest::qWaitFor([] { return ProgramFieldbus->runCycle().getUnstoredRunCount() == 0; }));
    });
    ASSERT_EQ(newRunIds().size(), 1u);
    boxes.answer(TMessageAnswer::Yes);
    whilePolling([this] { window->FmComStopClick(); });

    // Nothing left to lose: only the question for the logged-on user.
    boxes.shown.clear();
    boxes.answer(TMessageAnswer::Yes);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(boxes.shown.size(), 1u);
}

// Without fieldbus instruments nothing starts the interface program at the boot: the port
// search starts it, finds it and ends it again.
TEST_F(MainScreenInterruptions, ThePortSearchStartsTheInterfaceProgramItNeedsAndEndsItAgain)
{
    InstrumentManager->startEditing();
    TInstrumentsDataArray fieldbus;
    InstrumentManager->getFieldbusInstruments(fieldbus);
    for (const auto& instrument : fieldbus)
        ASSERT_TRUE(InstrumentManager->deleteEditInstrument(*instrument));
    ASSERT_TRUE(InstrumentManager->commitEditing());
    portOpenCodes = {{2, 0}};
    showAndBoot();
    logOnAdministrator();
    ASSERT_EQ(launches, 0);

    TWndFieldbusStart& searchWindow = window->fieldbusStartWindow();
    dialogs.answer([&](QDialog& shown) {
        auto& configuration = static_cast<TWndConfigurationHandler&>(shown);
        configuration.BtnPortSearch->click();
        EXPECT_EQ(searchWindow.MsgInfoTxt->text(), QStringLiteral("Interface gefunden an COM 2"));
        configuration.BtnCfgAccept->click();
    });
    window->FmConfigurationClick();
    EXPECT_EQ(launches, 1);
    EXPECT_TRUE(bus.sentKey(BroadcastKey::EndInterface));
    EXPECT_FALSE(ProgramFieldbus->communication().isInterfaceStarted());
    EXPECT_EQ(ConfigurationHandler->getConfiguration().systemConfig.activePort, 0);
}

} // namespace
