/*
 * Drives the main window's menu and toolbar commands end to end through the shared main-screen
 * fixture. Each test boots the window, sometimes after changing the stored configuration or the
 * database, usually logs on an administrator, and then triggers commands. Answers for the dialogs
 * and message boxes are queued before the command that shows them, and the texts and dialog names
 * that were shown are compared afterwards. Results are read from the window's state, the recorded
 * bus traffic and the globally shared managers. A test that starts communication stops it again
 * inside whilePolling, because the stop only completes on a tick of the poll.
 */
#include "tests/ui/mainscreen/MainScreenFixture.h"

#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/LegacyImportFiles.h"
#include "tests/support/PcUsers.h"
#include "tests/support/RecordingHelpViewer.h"
#include "tests/support/RecordingRequestTarget.h"
#include "tests/support/ScriptedFileDialogs.h"
#include "tests/support/StoredRuns.h"

#include "data/ConfigurationHandlerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "ui/main/BusDeviceWindowClass.h"
#include "ui/main/DeviceWindowManagerClass.h"
#include "ui/evaluation/AccessHistoryWindow.h"
#include "ui/evaluation/RunManagementWindow.h"
#include "ui/main/EnhCBox.h"
#include "ui/main/FieldbusStartProgressWindow.h"
#include "ui/main/WorkspaceWindow.h"
#include "ui/management/ConfigurationHandlerWindow.h"
#include "ui/management/InstrumentManagementWindow.h"
#include "ui/management/ResultCodeManagementWindow.h"

#include <QDir>
#include <QFile>

namespace {

// The stop question exactly as the message boxes record it, with CRLF line ends; any change of
// wording fails the stop comparisons.
const QString stopQuestion = QStringLiteral("Soll die Kommunikation mit den Zentrifugen nun unterbrochen\r\n"
                                            "werden? Wenn Quorlane Plus aktuell Protokolle für laufende\r\n"
                                            "Feldbusgeräte erstellt, dann sind diese unvollständig und\r\n"
                                            "erhalten einen entsprechenden Fehlereintrag!");

// Adds helpers over the fixture for counting communication starts and reading the device selector.
class MainScreenCommands : public TMainScreenFixture
{
protected:
    // Counts the recorded bus events equal to the start telegram "send 110 1,2". The tests expect
    // one per start, so two starts give 2 whatever other traffic was recorded.
    int startSequences() const { return int(std::count(busEvents.begin(), busEvents.end(), QStringLiteral("send 110 1,2"))); }

    // Returns the selector's item texts in display order, which is what the naming-style and
    // sort-order checks compare; an empty selector gives an empty list.
    QStringList deviceEntries() const
    {
        QStringList entries;
        for (int i = 0; i < window->deviceSelection()->count(); ++i)
            entries << window->deviceSelection()->itemText(i);
        return entries;
    }
};

// Covers the start from the menu, a refused second start and refused close, a No and then a Yes to
// the stop question, and a restart.
TEST_F(MainScreenCommands, StartsAndStopsCommunicationFromTheMenu)
{
    showAndBoot();
    // `launches` counts starts of the interface program; it stays 1 later, so a new communication
    // start reuses the program started at boot.
    EXPECT_EQ(launches, 1) << "the interface program is started at the boot";
    logOnAdministrator();

    window->command(QStringLiteral("FmComStart"))->trigger();
    // gtest evaluates a streamed failure message only when the check fails, so front() is read
    // only when a box was actually shown.
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(startSequences(), 1);
    EXPECT_TRUE(intervalTimer.isActive()) << "the poll was not armed";
    EXPECT_EQ(window->statusPanelText(1), QStringLiteral(" Kommunikation mit Zentrifugen aktiv"));
    EXPECT_TRUE(enabled("FmComStop"));
    // While communication runs, starting again, the workspace and ending the program are all
    // disabled.
    for (const char* command : {"FmComStart", "FmWorkspace", "FmAppTerminate"})
        EXPECT_FALSE(enabled(command)) << command;
    // By serial number, the two Velocors and the network centrifuge.
    EXPECT_EQ(deviceEntries().size(), 3);
    // The start selects the first entry of the filled selector.
    EXPECT_EQ(window->deviceSelection()->currentIndex(), 0);
    EXPECT_TRUE(window->deviceSelection()->isEnabled());

    // The detail window of the selected device; the stop closes it.
    EXPECT_TRUE(enabled("TbOpenDetailedWindow"));
    // After the detail window opens, the stored display style is expected to be 1.
    window->command(QStringLiteral("TbOpenDetailedWindow"))->trigger();
    EXPECT_TRUE(window->deviceWindowManager().detailedWindowIsOnScreen());
    EXPECT_EQ(ConfigurationHandler->getConfiguration().systemConfig.displayStyle, 1);

    // No second start while one runs, and no end of the program.
    window->FmComStartClick();
    EXPECT_EQ(startSequences(), 1);
    // The close is refused while communicating, and no message box is shown for the refusal.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(boxes.shown.empty());

    // No keeps it running; Yes stops it at the poll's next tick.
    boxes.answer(TMessageAnswer::No);
    // With No queued, the stop is abandoned and communication keeps running, so no polling is
    // needed here.
    window->FmComStopClick();
    EXPECT_TRUE(window->isCommunicating());
    boxes.answer(TMessageAnswer::Yes);
    // The stop only completes on the poll's next tick, so the click runs inside whilePolling. The
    // question is asked on both attempts, which gives the two identical texts checked below.
    whilePolling([this] { window->FmComStopClick(); });
    EXPECT_EQ(shownTexts(), QStringList({stopQuestion, stopQuestion}));
    EXPECT_FALSE(window->isCommunicating());
    EXPECT_TRUE(bus.sentKey(BroadcastKey::EndCentrifuges));
    // The detail window closes asynchronously after the stop, so the check waits for it instead of
    // testing once.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->deviceWindowManager().detailedWindowIsOnScreen(); }));
    EXPECT_TRUE(ProgramFieldbus->communication().fieldbusDeviceList().empty());
    EXPECT_EQ(window->statusPanelText(1), QStringLiteral(" Zentrifugen nicht verbunden"));
    for (const char* command : {"FmComStart", "FmWorkspace", "FmAppTerminate"})
        EXPECT_TRUE(enabled(command)) << command;
    EXPECT_FALSE(enabled("FmComStop"));

    // A new start reads the centrifuges again, with the same interface program.
    window->FmComStartClick();
    // The second start sends the start telegram again (count 2) without launching the interface
    // program again (still 1).
    EXPECT_EQ(startSequences(), 2);
    EXPECT_EQ(launches, 1);
    EXPECT_TRUE(window->isCommunicating());
    boxes.answer(TMessageAnswer::Yes);
    whilePolling([this] { window->FmComStopClick(); });

    // The close logs off and ends the interface program.
    boxes.answer(TMessageAnswer::Yes);
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(bus.sentKey(BroadcastKey::EndInterface));
    EXPECT_EQ(ProgramFieldbus, nullptr);
}

// Another program holds the database exclusively while communication starts with four
// fieldbus centrifuges.  The start asks the catalogue for each and waits for the lock at most
// once: the setup manager answers what the boot read already, and whatever held the lock at
// a first question the boot left open holds it at the others too.
TEST_F(MainScreenCommands, AStartUnderAnotherProgramsLockWaitsForItOnce)
{
    // Adds centrifuges at bus addresses 3 and 4 as copies of the one at address 1, each with its
    // own serial number and description. Together with 1 and 2 that makes the four fieldbus
    // devices counted later.
    for (qint32 address = 3; address <= 4; ++address) {
        TInstrumentInformation added;
        added.ID = InstrumentManager->getInstrumentIdByBusAddress(1);
        ASSERT_TRUE(InstrumentManager->getInstrument(added));
        added.ID = 0;
        // For address 3 this yields serial "00000003" and description "Velocor K4 Bus 3".
        added.SERIAL_NUMBER = QStringLiteral("0000000%1").arg(address);
        added.DESCRIPTION = QStringLiteral("Velocor K4 Bus %1").arg(address);
        added.FIELDBUS_ADDRESS = address;
        ASSERT_TRUE(DatabaseHandler->addInstrument(added));
        // Indexing creates the bus double's entry for this address, so a centrifuge answers there
        // during the start.
        bus.centrifuges[address];
    }
    // Reloads the instrument list so the boot and the start see the two rows just added.
    ASSERT_TRUE(InstrumentManager->loadInstruments());
    showAndBoot();
    logOnAdministrator();
    constexpr int lockWaitMs = 1000;
    // Limits every database lock wait to 1000 ms while this scope lasts.
    const TLockWaitScope wait(*DatabaseHandler, lockWaitMs);
    {
        THeldDatabaseLock lock(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
        ASSERT_TRUE(lock.isHeld());
        // The difference is compared with one full wait: a single timed-out wait adds at most 1000
        // ms, while a second would push it toward 2000 and fail.
        const qint64 waitedBefore = DatabaseHandler->getLockWaitedMs();
        window->FmComStartClick();
        EXPECT_LE(DatabaseHandler->getLockWaitedMs() - waitedBefore, lockWaitMs) << "waited more than once";
    }
    EXPECT_TRUE(window->isCommunicating());
    EXPECT_EQ(ProgramFieldbus->communication().fieldbusDeviceList().size(), 4u);
    boxes.answer(TMessageAnswer::Yes);
    whilePolling([this] { window->FmComStopClick(); });
}

TEST_F(MainScreenCommands, AutomaticStartWithoutAUser)
{
    // The stored configuration is rewritten before boot: communication starts automatically, and
    // device name style 2 names entries by address.
    reconfigure([](TProgramConfiguration& stored) {
        stored.systemConfig.comAutostart = true;
        stored.systemConfig.deviceNameStyle = 2;
    });
    showAndBoot();
    // No log-on dialog is shown, so the start happens without any user.
    EXPECT_TRUE(dialogs.shown.isEmpty()) << "no log-on dialog";
    EXPECT_TRUE(window->isCommunicating());
    EXPECT_EQ(window->statusPanelText(1), QStringLiteral(" Kommunikation mit Zentrifugen aktiv"));
    // Bus addresses and the network centrifuge's address, sorted.
    EXPECT_EQ(deviceEntries(), QStringList({"1", "127.0.0.1", "2"}));
    // With nobody logged on, the right to stop is not held.
    EXPECT_FALSE(enabled("FmComStop")) << "nobody holds the right";
    // By the stored display style: a panel per Velocor.
    EXPECT_EQ(window->deviceWindowManager().panelWindows().size(), 2u);

    // The detail window of the selected device; the panels closing for it leave the
    // selection alone.
    const QString selected = window->deviceSelection()->currentText();
    // Opening the detail window closes the panels asynchronously, hence the wait for an empty
    // panel list before checking the selection.
    window->TbOpenDetailedWindowClick();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->deviceWindowManager().panelWindows().empty(); }));
    EXPECT_TRUE(window->deviceWindowManager().detailedWindowIsOnScreen());
    EXPECT_EQ(window->deviceSelection()->currentText(), selected);

    // A panel that becomes active selects its device.
    window->setDeviceListOnFieldbusDevice(&ProgramFieldbus->communication().fieldbusDeviceList().back());
    EXPECT_EQ(window->deviceSelection()->currentText(), QStringLiteral("2"));
    // The network centrifuge sits at index 1 in the sorted list shown above.
    window->setDeviceListOnNetworkDevice(networkInstrumentId());
    EXPECT_EQ(window->deviceSelection()->currentIndex(), 1);
}

TEST_F(MainScreenCommands, ThePortSearchFindsTheInterfaceForTheConfigurationWhileCommunicationIsStopped)
{
    // COM 2 is in use by another program, the interface answers on COM 3.
    portOpenCodes = {{2, 5}, {3, 0}, {4, 0}};
    showAndBoot();
    logOnAdministrator();
    // The search asks the interface program started at the boot, once it has greeted.
    ASSERT_TRUE(QTest::qWaitFor([] { return ProgramFieldbus->telegramLayer().interfaceHandle() != 0; }));
    TWndFieldbusStart& searchWindow = window->fieldbusStartWindow();
    // The scripted answer runs while the modal configuration window is open and operates its
    // controls directly.
    dialogs.answer([&](QDialog& shown) {
        auto& configuration = static_cast<TWndConfigurationHandler&>(shown);
        // Its buttons answer under the modal configuration window.
        EXPECT_EQ(searchWindow.parentWidget(), &configuration);
        ASSERT_TRUE(configuration.BtnPortSearch->isEnabled());
        configuration.BtnPortSearch->click();
        EXPECT_TRUE(searchWindow.isVisible());
        EXPECT_EQ(searchWindow.MsgInfoTxt->text(), QStringLiteral("Interface gefunden an COM 3"));
        EXPECT_EQ(configuration.DdOptPort->currentText(), QStringLiteral("COM 3"));
        configuration.BtnCfgAccept->click();
    });
    window->FmConfigurationClick();
    ASSERT_EQ(dialogs.shown, QStringList({"WndConfigurationHandler"}));
    const TSystemConfig& system = ConfigurationHandler->getConfiguration().systemConfig;
    // The search found COM 2 and COM 3, and activePort 1 indexes "COM 3" in that list.
    EXPECT_EQ(system.portNames, QStringList({"COM 2", "COM 3"}));
    EXPECT_EQ(system.activePort, 1);
    EXPECT_EQ(searchWindow.parentWidget(), window.get());
    EXPECT_FALSE(searchWindow.isVisible());

    // The answer to the search started nothing: communication starts as before, and while
    // it runs no search is offered.
    EXPECT_FALSE(window->isCommunicating());
    window->FmComStartClick();
    ASSERT_TRUE(window->isCommunicating());
    dialogs.answer([](QDialog& shown) {
        auto& configuration = static_cast<TWndConfigurationHandler&>(shown);
        // While communication runs, the port search is disabled in the configuration window.
        EXPECT_FALSE(configuration.BtnPortSearch->isEnabled());
        configuration.BtnCfgCancel->click();
    });
    window->FmConfigurationClick();
    boxes.answer(TMessageAnswer::Yes);
    whilePolling([this] { window->FmComStopClick(); });
    EXPECT_FALSE(window->isCommunicating());
}

TEST_F(MainScreenCommands, TimeChangesWithinThreeSecondsAskTheClocksOnce)
{
    reconfigure([](TProgramConfiguration& stored) { stored.systemConfig.autoTimeAdjustment = true; });
    TRecordingRequestTarget devices;
    InstrumentManager->setDeviceRequestTarget(&devices);
    bootWithoutLogOn();
    // Each case gives the second the clock is set to and the total number of device requests
    // expected so far.
    struct Case
    {
        int second;
        size_t requests;
    };
    // The second notice 2 s after the first is the same change; 4 s after it is another.
    for (const Case& c : {Case{10, 1}, Case{12, 1}, Case{16, 2}}) {
        clock.set(encodeDateTime(2026, 3, 5, 9, 0, c.second));
        window->WMTimeChange();
        EXPECT_EQ(devices.raised.size(), c.requests) << c.second;
    }
    // The recording target is local to this test, so it is detached before it goes out of scope.
    InstrumentManager->setDeviceRequestTarget(nullptr);
}

TEST_F(MainScreenCommands, HelpOpensTheHelpPageOrSaysWhichFileIsMissing)
{
    bootWithoutLogOn();
    TRecordingHelpViewer help;
    window->command(QStringLiteral("FmProgramHelp"))->trigger();
    const QString helpFile = ConfigurationHandler->getHelpFileName();
    // The viewer is asked for the help file with a bare '#' appended.
    EXPECT_EQ(help.opened, QStringList{helpFile + u'#'});
    EXPECT_TRUE(boxes.shown.empty());

    // With the file removed, the second request opens nothing and instead shows a box naming the
    // file that was looked for.
    ASSERT_TRUE(QFile::remove(helpFile));
    window->FmProgramHelpClick();
    EXPECT_EQ(help.opened.size(), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Die Datei mit der Online-Hilfe wurde nicht gefunden.")));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("Datei: ") + helpFile));
}

TEST_F(MainScreenCommands, InformationOpensForAnybody)
{
    // No user is logged on, which shows the information command needs no rights.
    bootWithoutLogOn();
    EXPECT_TRUE(enabled("FmProgramInfo"));
    window->command(QStringLiteral("FmProgramInfo"))->trigger();
    EXPECT_EQ(dialogs.shown, QStringList({"WndInformation"}));
}

TEST_F(MainScreenCommands, TheInstrumentAndResultCodeWindowsOpenFromTheMenu)
{
    bootWithoutLogOn();
    logOnAdministrator();
    // No answers are queued, so each window closes unanswered, which the comment below takes as
    // "Abbrechen".
    for (const char* command : {"FmInstrumentManagement", "FmResultCodeManagement"})
        window->command(QLatin1String(command))->trigger();
    EXPECT_EQ(dialogs.shown, QStringList({"WndInstrumentManagement", "WndResultCodeManagement"}));
    // Each was closed as "Abbrechen".
    EXPECT_FALSE(InstrumentManager->isEditing());
    EXPECT_FALSE(ResultCodeManager->isEditing());
    EXPECT_TRUE(boxes.shown.empty());
}

// The window is made once: a period chosen at one opening is there at the next.
TEST_F(MainScreenCommands, AccessHistoryKeepsItsPeriodFromOneOpeningToTheNext)
{
    showAndBoot();
    logOnAdministrator();
    ASSERT_TRUE(enabled("FmLogOnHistory"));
    dialogs.answer([](QDialog& dialog) {
        auto& history = dynamic_cast<TWndAccessHistory&>(dialog);
        // Replaces the date picker with a function that always accepts 1 March 2026.
        history.setCalendar([](const QPoint&, TDateTime, TDateTime& accepted) {
            accepted = encodeDate(2026, 3, 1);
            return true;
        });
        history.BtnStartDateSelect->click();
        history.BtnCloseWindow->click();
    });
    QString shownStart;
    // The second opening only reads the start date label; it would show 01.03.2026 only if the
    // same window object kept its state.
    dialogs.answer([&](QDialog& dialog) {
        shownStart = dynamic_cast<TWndAccessHistory&>(dialog).PanStartDateInfo->text();
    });
    window->command(QStringLiteral("FmLogOnHistory"))->trigger();
    window->command(QStringLiteral("FmLogOnHistory"))->trigger();
    EXPECT_EQ(dialogs.shown, QStringList({"WndAccessHistory", "WndAccessHistory"}));
    // The date is shown as day.month.year.
    EXPECT_EQ(shownStart, QStringLiteral("01.03.2026"));
}

// A tool button takes its action's state at every change of it, the enabling by rights
// included: the hints stand through log-on, a change of the rights and log-off.
TEST_F(MainScreenCommands, ToolButtonsKeepTheirHintsThroughLogOnRightsAndLogOff)
{
    // The object name of each tool button, with the tooltip it must keep.
    const std::pair<const char*, const char*> hints[] = {
        {"TbLogOnUser", "Anwender am System anmelden"},
        {"TbLogOffUser", "Angemeldeten Anwender abmelden"},
        {"TbConfiguration", "Aufrufen des Konfigurationsfensters"},
        {"TbWorkspace", "Einrichten eines Arbeitsbereichs"},
        {"TbComStart", "Kommunikation mit den Zentrifugen starten"},
        {"TbComStop", "Kommunikation anhalten"},
        {"TbOpenDevicePanel", "Zentrifugenübersicht anzeigen"},
        {"TbOpenDetailedWindow", "Zentrifugendetails anzeigen"},
        {"CbDeviceSelect", "Zentrifugenauswahl"},
        {"TbProgramInfo", "Programminformation anzeigen"},
        {"TbProgramHelp", "Online Hilfe anzeigen"},
    };
    // SCOPED_TRACE adds the phase and the button name to failure messages. An ASSERT_NE failure
    // returns only from the lambda, which skips the remaining buttons of that phase.
    const auto expectHints = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const auto& [name, hint] : hints) {
            SCOPED_TRACE(name);
            const auto* button = window->findChild<QWidget*>(QLatin1String(name));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->toolTip(), QString::fromUtf8(hint));
        }
    };
    // Checked before boot as well, right after the window is built.
    expectHints("built");
    showAndBoot();
    logOnAdministrator();
    expectHints("administrator logged on");

    // Another user with fewer rights: the items change their state, not their hints.
    const QString password = QStringLiteral("Rechte#Wechsel1");
    // The user is created with a time just before the clock's current time.
    addUser(pcUser(QStringLiteral("weniger"), password, clock.now() - 1));
    window->FmLogOffUserClick();
    answerLogOn(QStringLiteral("weniger"), password);
    window->FmLogOnUserClick();
    ASSERT_TRUE(UserManager->isUserLoggedOn());
    // Confirms that the rights really differ: configuration is disabled for this user.
    ASSERT_FALSE(enabled("FmConfiguration"));
    expectHints("user with fewer rights logged on");

    window->FmLogOffUserClick();
    expectHints("logged off");
}

// The window is kept: the period, the three check boxes and the pattern filter chosen at
// one opening are there at the next.
TEST_F(MainScreenCommands, RunManagementKeepsItsPeriodAndFiltersFromOneOpeningToTheNext)
{
    showAndBoot();
    logOnAdministrator();
    dialogs.answer([](QDialog& dialog) {
        auto& runs = dynamic_cast<TWndRunManagement&>(dialog);
        // Makes the start-date picker always accept 1 March 2026 without showing a calendar.
        runs.setCalendar([](const QPoint&, TDateTime, TDateTime& accepted) {
            accepted = encodeDate(2026, 3, 1);
            return true;
        });
        runs.BtnStartDateSelect1->click();
        // Clicking toggles each of the three check boxes, so all three end up checked.
        for (QCheckBox* box : {runs.CbPendingLogFile, runs.CbPendingExportFile, runs.CbCentrifugeError})
            box->click();
        runs.EdBagRegEx->setText(QStringLiteral("^12"));
        // Turning the pattern filter on disables the pattern edit, which the second opening
        // checks.
        runs.BtnBagFilter->click();
        runs.BtnCloseWindow->click();
    });
    QStringList period;
    std::vector<bool> ticked;
    QString pattern;
    bool patternFilterOn = false;
    dialogs.answer([&](QDialog& dialog) {
        auto& runs = dynamic_cast<TWndRunManagement&>(dialog);
        period = {runs.PanStartDateInfo1->text(), runs.PanEndDateInfo2->text()};
        for (QCheckBox* box : {runs.CbPendingLogFile, runs.CbPendingExportFile, runs.CbCentrifugeError})
            ticked.push_back(box->isChecked());
        pattern = runs.EdBagRegEx->text();
        // The filter counts as on only if the button is checked, the edit is locked and the search
        // manager has the barcode filter enabled.
        patternFilterOn = runs.BtnBagFilter->isChecked() && !runs.EdBagRegEx->isEnabled() &&
                          runs.searchManager().bags().isBarcodeFilterOn();
    });
    window->command(QStringLiteral("FmEvaluateRunData"))->trigger();
    window->command(QStringLiteral("FmEvaluateRunData"))->trigger();
    EXPECT_EQ(dialogs.shown, QStringList({"WndRunManagement", "WndRunManagement"}));
    // The start date is the one chosen at the first opening; the end date was not changed.
    EXPECT_EQ(period, QStringList({"01.03.2026", "05.03.2026"}));
    EXPECT_EQ(ticked, std::vector<bool>(3, true));
    EXPECT_EQ(pattern, QStringLiteral("^12"));
    EXPECT_TRUE(patternFilterOn);
}

// The window is kept: it opens on the page last chosen, and its port box shows what the last
// search found even though the search's result was not applied.
TEST_F(MainScreenCommands, TheConfigurationOpensAgainOnItsLastPageWithTheLastSearchsPorts)
{
    portOpenCodes = {{2, 5}, {3, 0}, {4, 0}};
    showAndBoot();
    logOnAdministrator();
    ASSERT_TRUE(QTest::qWaitFor([] { return ProgramFieldbus->telegramLayer().interfaceHandle() != 0; }));
    dialogs.answer([](QDialog& shown) {
        auto& configuration = static_cast<TWndConfigurationHandler&>(shown);
        // Selects the "Proben" page by a recursive search of the tree; it reopens as node 8 with
        // its full path as the header.
        configuration.TvCfgDetailSelect->setCurrentItem(
            configuration.TvCfgDetailSelect->findItems(QStringLiteral("Proben"), Qt::MatchRecursive).front());
        configuration.BtnPortSearch->click();
        // Cancelling discards the configuration change but keeps the window and its port list.
        configuration.BtnCfgCancel->click();
    });
    int node = -1;
    QString header;
    QStringList ports;
    QString port;
    dialogs.answer([&](QDialog& shown) {
        auto& configuration = static_cast<TWndConfigurationHandler&>(shown);
        node = configuration.selectedNode();
        header = configuration.PanCfgDetailHeader->text();
        for (int i = 0; i < configuration.DdOptPort->count(); ++i)
            ports << configuration.DdOptPort->itemText(i);
        port = configuration.DdOptPort->currentText();
        configuration.BtnCfgCancel->click();
    });
    window->FmConfigurationClick();
    window->FmConfigurationClick();
    EXPECT_EQ(dialogs.shown, QStringList({"WndConfigurationHandler", "WndConfigurationHandler"}));
    EXPECT_EQ(node, 8);
    EXPECT_EQ(header, QStringLiteral("Zentrifuge / Barcodes / Proben"));
    // The ports found by the search are still listed, with COM 3 selected, even though the dialog
    // was cancelled.
    EXPECT_EQ(ports, QStringList({"COM 2", "COM 3"}));
    EXPECT_EQ(port, QStringLiteral("COM 3"));
    // Cancelled: the configuration itself still names no port.
    EXPECT_EQ(ConfigurationHandler->getConfiguration().systemConfig.activePort, -1);
}

// "Trennen" keeps the workspace's system files in a backup folder beside it, and both the
// question and the answer say so.
TEST_F(MainScreenCommands, DisconnectingAWorkspaceSaysWhereItsFilesWent)
{
    showAndBoot();
    logOnAdministrator();
    // The workspace folder lies under "netz", beside which the backup folder will be created.
    const QString workspace = dir.filePath(QStringLiteral("netz/arbeitsbereich/"));
    ASSERT_TRUE(QDir().mkpath(workspace));
    dialogs.answer([&](QDialog& shown) {
        auto& workspaceWindow = static_cast<TWndWorkspace&>(shown);
        // Sets the folder directly, so no folder dialog is shown.
        workspaceWindow.chooseFolder(workspace);
        // Exporting enables the workspace, as the assertion below confirms.
        workspaceWindow.BtnNetzExport->click();
        workspaceWindow.BtnCloseWindow->click();
    });
    window->FmWorkspaceClick();
    ASSERT_TRUE(RegistryHandler->isWorkspaceEnabled());
    // Clears the boxes from the export, so that only the disconnect's question and result are
    // compared.
    boxes.shown.clear();

    boxes.answer(TMessageAnswer::Yes);
    dialogs.answer([](QDialog& shown) { static_cast<TWndWorkspace&>(shown).BtnNetzTrennen->click(); });
    window->FmWorkspaceClick();
    const QStringList backups = QDir(dir.filePath(QStringLiteral("netz")))
                                    .entryList({QStringLiteral("arbeitsbereich_Sicherung_*")}, QDir::Dirs);
    ASSERT_EQ(backups.size(), 1);
    // The message shows the path with native separators, so the expected text is built the same
    // way.
    const QString backup = QDir::toNativeSeparators(dir.filePath(QStringLiteral("netz/") + backups.front()));
    EXPECT_EQ(shownTexts(), QStringList({"Mit dem Auftrennen der Verbindung zum ausgelagerten\r\n"
                                         "Arbeitsbereich werden dort alle Systemdateien in einen\r\n"
                                         "Sicherungsordner neben dem Arbeitsbereich verschoben!\r\n"
                                         "Soll dieses ausgeführt werden?",
                                         "Die Systemdateien wurden erfolgreich in den Sicherungsordner\r\n"
                                         "verschoben. Es wird nun kein exportierter Arbeitsbereich mehr\r\n"
                                         "verwaltet.\r\n\r\nSicherungsordner: " +
                                             backup}));
    EXPECT_FALSE(RegistryHandler->isWorkspaceEnabled());
    // The workspace's data file was moved into the backup folder.
    EXPECT_TRUE(QFile::exists(backup + QStringLiteral("/Quorlane.data")));
}

// A new installation has no codes and no instruments: their windows take them from old files.
TEST_F(MainScreenCommands, ANewInstallationTakesItsCodesAndInstrumentsFromOldFiles)
{
    // Empties both result tables and the instrument table, so both windows start with nothing and
    // offer an import.
    for (const char* table : {"RUN_RESULTS", "BAG_RESULTS", "INSTRUMENTS"})
        alterDatabase(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    reconfigure([](TProgramConfiguration&) {});
    showAndBoot();
    logOnAdministrator();
    const QString codesFile = dir.filePath(QStringLiteral("Befunde.cfg"));
    const QString instrumentsFile = dir.filePath(QStringLiteral("Geraete.net"));
    for (const auto& [name, content] :
         {std::pair{codesFile, cfgFileWithRunCodes({{QStringLiteral("RRC101"), QStringLiteral("Alt 1")},
                                                    {QStringLiteral("RRC102"), QStringLiteral("Alt 2")}})},
          std::pair{instrumentsFile,
                    netFileOfVersion2({QStringLiteral("Alt 1"), QStringLiteral("Alt 2")})}}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Scripted file dialogs answer in order: the codes file first, then the instruments file. This
    // matches the order of the two commands below.
    TScriptedFileDialogs files;
    files.answer(codesFile);
    files.answer(instrumentsFile);
    dialogs.answer([](QDialog& shown) {
        auto& codes = static_cast<TWndResultCodeManagement&>(shown);
        EXPECT_TRUE(codes.BtnResultImport->isEnabled());
        codes.BtnResultImport->click();
        codes.BtnApplyChanges->click();
    });
    dialogs.answer([](QDialog& shown) {
        auto& instruments = static_cast<TWndInstrumentManagement&>(shown);
        EXPECT_TRUE(instruments.BtnImport->isEnabled());
        instruments.BtnImport->click();
        instruments.BtnApplyChanges->click();
    });
    window->command(QStringLiteral("FmResultCodeManagement"))->trigger();
    window->command(QStringLiteral("FmInstrumentManagement"))->trigger();
    // The streamed text is evaluated only on failure, that is, only when a box was shown.
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    QStringList codes;
    ResultCodeManager->getRunResultBarcodes(codes);
    EXPECT_EQ(codes, QStringList({"RRC101", "RRC102"}));
    TInstrumentsDataArray instruments;
    InstrumentManager->getFieldbusInstruments(instruments);
    ASSERT_EQ(instruments.size(), 2u);
    // The second imported instrument carries the description "Alt 2" from the old file.
    EXPECT_EQ(instruments[1]->DESCRIPTION, QStringLiteral("Alt 2"));
}

// "Befund" needs the main window's password dialog for the findings release.
TEST_F(MainScreenCommands, RunManagementGivesFindingsWithTheMainWindowsRelease)
{
    showAndBoot();
    logOnAdministrator();
    std::unique_ptr<TResultTable> first;
    ASSERT_TRUE(DatabaseHandler->executeQuery(QStringLiteral("SELECT (SELECT MIN([ID]) FROM [INSTRUMENTS]) AS I, "
                                                             "(SELECT MIN([ID]) FROM [PRODUCTS]) AS P"),
                                              {}, first));
    // Stores one run at the clock's current time, so the search finds it.
    storeRun(*DatabaseHandler,
             {.instrument = first->fieldAsInteger(u"I"), .product = first->fieldAsInteger(u"P"), .processStart = clock.now()});
    bool findingsEnabled = false;
    dialogs.answer([&](QDialog& dialog) {
        auto& runs = dynamic_cast<TWndRunManagement&>(dialog);
        // The findings button becomes usable once the search has listed the run.
        runs.BtnExecuteSearch1->click();
        findingsEnabled = runs.BtnAddResultCode->isEnabled();
        runs.BtnAddResultCode->click();
        runs.BtnCloseWindow->click();
    });
    window->command(QStringLiteral("FmEvaluateRunData"))->trigger();
    EXPECT_TRUE(findingsEnabled);
    // The findings selector opens from inside the run management window, so it is recorded second.
    EXPECT_EQ(dialogs.shown, QStringList({"WndRunManagement", "WndFindingsSelector"}));
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace

