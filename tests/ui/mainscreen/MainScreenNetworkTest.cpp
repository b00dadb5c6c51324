// The network road driven by the main window: started and stopped from the menu and at the
// boot, its status window and the network centrifuge's windows among the Velocors'.
#include "tests/ui/mainscreen/MainScreenFixture.h"

#include "tests/support/MessageTestKit.h"
#include "tests/support/WindowPictures.h"

#include "comm/BroadcastKey.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/InstrumentManagerClass.h"
#include "ui/main/BusDeviceWindowClass.h"
#include "ui/main/DeviceWindowManagerClass.h"
#include "ui/main/EnhCBox.h"
#include "ui/main/MeridaneDetailWindow.h"
#include "ui/main/MeridanePanelWindow.h"
#include "ui/main/NetworkStatusWindow.h"
#include "ui/management/InstrumentManagementWindow.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <set>

namespace {

class MainScreenNetwork : public TMainScreenFixture
{
protected:
    void startFromMenu()
    {
        window->command(QStringLiteral("FmComStart"))->trigger();
        ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
        ASSERT_TRUE(CommunicationHandler->isCommunicationActive());
    }

    void stopFromMenu()
    {
        boxes.answer(TMessageAnswer::Yes);
        whilePolling([this] { window->FmComStopClick(); });
        boxes.shown.clear();
    }

    void select(const QString& text)
    {
        TEnhComboBox& selection = *window->deviceSelection();
        selection.setCurrentIndex(selection.findText(text));
        ASSERT_EQ(selection.currentText(), text);
    }

    static QString networkSerialNumber()
    {
        TInstrumentInformation instrument;
        instrument.ID = networkInstrumentId();
        EXPECT_TRUE(InstrumentManager->getInstrument(instrument));
        return instrument.SERIAL_NUMBER;
    }

    TDeviceWindowManager& windows() const { return window->deviceWindowManager(); }

    static void releaseClosedWindows()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

TEST_F(MainScreenNetwork, StatusWindowAndPanelFollowTheInstrumentFromStartToStop)
{
    devicesSilent = true;
    showAndBoot();
    logOnAdministrator();
    TWndNetworkStatus& status = window->networkStatusWindow();
    // What the status window's cell shows while it is on the screen, and what its entry
    // holds after each tick, as they change.
    QStringList shown;
    QStringList held;
    afterNetworkTick = [&] {
        const QTableWidgetItem* cell = status.grid().item(0, 2);
        if (status.isVisible() && cell && (shown.isEmpty() || shown.back() != cell->text()))
            shown << cell->text();
        const QString now = TWndNetworkStatus::getDeviceStatusText(status.entries().front().status);
        if (held.isEmpty() || held.back() != now)
            held << now;
    };

    startFromMenu();
    EXPECT_EQ(deviceProgramLaunches, 1);
    EXPECT_EQ(status.entries().size(), 1u);
    EXPECT_EQ(status.grid().item(0, 0)->text(), networkSerialNumber());
    EXPECT_EQ(shown, QStringList({QStringLiteral("Verbinde"), QStringLiteral("Offline")}));
    EXPECT_FALSE(status.isVisible());
    EXPECT_EQ(statusWindowDelays, std::vector<int>{TWndNetworkStatus::closeDelayMs});
    EXPECT_EQ(window->statusPanelText(1), QStringLiteral(" Kommunikation mit Zentrifugen aktiv"));
    EXPECT_TRUE(enabled("FmComStop"));
    EXPECT_FALSE(enabled("FmAppTerminate"));

    // The panels: the network centrifuge's on a cell of its own beside the Velocors'.
    window->command(QStringLiteral("TbOpenDevicePanel"))->trigger();
    ASSERT_EQ(windows().networkPanelWindows().size(), 1u);
    QPointer<TNetworkPanelWindow> panel = windows().networkPanelWindows().front();
    EXPECT_NE(dynamic_cast<TWndPanelMeridane*>(panel.data()), nullptr);
    std::set<std::pair<int, int>> cells{{panel->row(), panel->column()}};
    for (const TBusDevicePanel* busPanel : windows().panelWindows())
        cells.insert({busPanel->gridRow(), busPanel->gridColumn()});
    EXPECT_EQ(cells.size(), 3u);
    EXPECT_FALSE(cells.contains({-1, -1}));
    EXPECT_EQ(panel->Data1Value->text(), QStringLiteral("OFFLINE"));

    // It answers again: connecting, then its values.
    networkDevices.begin()->second->silent = false;
    for (int i = 0; i < 60 && panel->Data1Value->text() == QStringLiteral("OFFLINE"); ++i)
        networkTick();
    ASSERT_GE(held.size(), 3);
    EXPECT_EQ(held.mid(0, 3),
              QStringList({QStringLiteral("Verbinde"), QStringLiteral("Offline"), QStringLiteral("Verbinde")}));
    EXPECT_NE(panel->Data1Value->text(), QStringLiteral("OFFLINE"));
    EXPECT_FALSE(panel->LabStatusMessage->text().isEmpty());
    saveWindowPicture(*window, QStringLiteral("main-window-network-panel"));

    // Becoming the active window, the panel selects its instrument.
    select(QStringLiteral("00000001"));
    window->clientArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(panel->parentWidget()));
    EXPECT_EQ(window->deviceSelection()->currentText(), networkSerialNumber());

    // The user cannot close it; the stop does, ends the devices and tells every device
    // program to end.
    panel->parentWidget()->close();
    EXPECT_TRUE(panel->isVisible());
    TMessageInbox deviceProgram;
    stopFromMenu();
    releaseClosedWindows();
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(TWndNetworkStatus::getDeviceStatusText(status.entries().front().status),
              QStringLiteral("Angehalten"));
    EXPECT_FALSE(status.isVisible());
    EXPECT_FALSE(CommunicationHandler->isCommunicationActive());
    EXPECT_EQ(CommunicationHandler->deviceCount(), 0);
    EXPECT_FALSE(window->isCommunicating());
    EXPECT_EQ(window->statusPanelText(1), QStringLiteral(" Zentrifugen nicht verbunden"));
    const auto ended = deviceProgram.nextWithKey(int(BroadcastKey::EndDeviceProgram));
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->sender, CommunicationHandler->ownHandle());
    EXPECT_EQ(deviceProgramLaunches, 1);
}

// "Status" of the instrument window shows the status window as that window's own: over it
// rather than over every program, and its "Schließen" answers while the instrument window
// holds the input.
TEST_F(MainScreenNetwork, TheStatusWindowShownFromTheInstrumentWindowClosesWithItsButton)
{
    showAndBoot();
    logOnAdministrator();
    startFromMenu();
    TWndNetworkStatus& status = window->networkStatusWindow();
    dialogs.modal = true;
    bool shown = false;
    bool overTheInstrumentWindow = false;
    bool overEveryProgram = true;
    bool closedByItsButton = false;
    dialogs.answer([&](QDialog& dialog) {
        auto& instruments = static_cast<TWndInstrumentManagement&>(dialog);
        ASSERT_TRUE(instruments.BtnStatus->isEnabled());
        instruments.BtnStatus->click();
        shown = status.isVisible();
        overTheInstrumentWindow = status.parentWidget() == &instruments;
        overEveryProgram = status.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        saveWindowPicture(status, QStringLiteral("network-status-from-instruments"));
        // Clicked as a person clicks, through the window system.
        const auto* close = status.findChild<QPushButton*>(QStringLiteral("BtnSchliessen"));
        QTest::mouseClick(status.windowHandle(), Qt::LeftButton, {},
                          close->mapTo(&status, close->rect().center()));
        closedByItsButton = !status.isVisible();
    });
    window->command(QStringLiteral("FmInstrumentManagement"))->trigger();
    EXPECT_EQ(dialogs.shown, QStringList({"WndInstrumentManagement"}));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(overTheInstrumentWindow);
    EXPECT_FALSE(overEveryProgram);
    EXPECT_TRUE(closedByItsButton);
    // Given back, it serves the network road's stop as before.
    EXPECT_EQ(status.parentWidget(), window.get());
    EXPECT_TRUE(status.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    stopFromMenu();
    EXPECT_FALSE(status.isVisible());
}

TEST_F(MainScreenNetwork, TheAutomaticStartOpensTheNetworkPanelWithTheVelocors)
{
    reconfigure([](TProgramConfiguration& stored) {
        stored.systemConfig.comAutostart = true;
        stored.systemConfig.displayStyle = 0;
    });
    showAndBoot();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << "no log-on dialog";
    EXPECT_TRUE(CommunicationHandler->isCommunicationActive());
    EXPECT_EQ(windows().panelWindows().size(), 2u);
    ASSERT_EQ(windows().networkPanelWindows().size(), 1u);
    EXPECT_GE(windows().networkPanelWindows().front()->row(), 0);
    // Nobody was asked about devices of another installation: nobody is there to answer.
    EXPECT_EQ(statusWindowDelays, std::vector<int>{TWndNetworkStatus::closeDelayMs});
}

TEST_F(MainScreenNetwork, TheDetailWindowFollowsTheSelectionAcrossBothRoads)
{
    showAndBoot();
    logOnAdministrator();
    startFromMenu();
    select(networkSerialNumber());
    window->TbOpenDetailedWindowClick();
    TNetworkDetailWindow* networkDetail = windows().networkDetailedWindow();
    ASSERT_NE(networkDetail, nullptr);
    EXPECT_NE(dynamic_cast<TWndDetailMeridane*>(networkDetail), nullptr);
    EXPECT_EQ(windows().detailedWindow(), nullptr);
    EXPECT_EQ(windows().displayedInstrumentId(), networkInstrumentId());
    EXPECT_TRUE(networkDetail->isRegistered());

    // A Velocor chosen: its detail window takes the place of the network one, and back.
    select(QStringLiteral("00000001"));
    window->CbDeviceSelectChange();
    EXPECT_NE(windows().detailedWindow(), nullptr);
    EXPECT_EQ(windows().networkDetailedWindow(), nullptr);
    select(networkSerialNumber());
    window->CbDeviceSelectChange();
    releaseClosedWindows();
    EXPECT_EQ(windows().detailedWindow(), nullptr);
    ASSERT_NE(windows().networkDetailedWindow(), nullptr);
    EXPECT_EQ(windows().displayedInstrumentId(), networkInstrumentId());

    // The stop closes it.
    QPointer<TNetworkDetailWindow> detail = windows().networkDetailedWindow();
    stopFromMenu();
    releaseClosedWindows();
    EXPECT_TRUE(detail.isNull());
    EXPECT_FALSE(windows().detailedWindowIsOnScreen());
}

} // namespace
