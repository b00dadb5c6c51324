/*
 * Drives the manager of bus device windows that links the device selection, the configuration and
 * the MDI client area. It opens a panel for each device whose configuration has a window class and
 * lays the panels on a grid. Or it opens a single detail window that replaces them, follows the
 * selection and stores the chosen display style in the configuration. The tests also cover
 * refreshes at the end of a poll cycle, which redraw only marked records and clear their marks.
 * Further tests check what happens when windows close, when the bus records vanish and when the
 * manager is destroyed.
 */
#include "tests/ui/devicewindows/DeviceWindowsFixture.h"

#include "comm/FieldbusRunSteps.h"
#include "ui/main/TarvexSDetailWindow.h"
#include "ui/main/VK4DetailWindow.h"

#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

// The installed Velocor K4 at bus address 1, a Velocor K2 at 3, two Tarvex S at 4 and 6
// and a centrifuge at 5 whose configuration no window serves.  The device selection
// names them by serial number.
class DeviceWindowManager : public TDeviceWindowsFixture
{
protected:
    void SetUp() override
    {
        TDeviceWindowsFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The fixture's own device at bus address 1 gets a serial number so that the selection can
        // name it.
        device().serialNumber = QStringLiteral("SN-0001");
        // The grid order and the window classes below assume this device is a Velocor K4.
        ASSERT_EQ(device().deviceConfig.NAME, vk4);
        addCentrifuge(3, vk2);
        addCentrifuge(4, tarvexS);
        // Velocor K9 is none of the served configurations, so this device never gets a window.
        addCentrifuge(5, QStringLiteral("Velocor K9"));
        addCentrifuge(6, tarvexS);
        // Every device is in the product step, whose panel status text is Produktkennung.
        for (tZentrifugendaten& record : bus.devices)
            switchOn(record, CycleStep::product);
    }

    // Dereferences the result of find without a check; call it only with an address added in
    // SetUp.
    tZentrifugendaten& at(qint32 busAddress) { return *fieldbus.find(busAddress); }

    TBusDevicePanel* panelOf(qint32 busAddress) const
    {
        // Returns the first panel at that address, or nullptr when it has none or its panel was
        // closed.
        for (TBusDevicePanel* panel : manager->panelWindows()) {
            if (panel->busAddress() == busAddress)
                return panel;
        }
        return nullptr;
    }

    qint32 storedDisplayStyle() const
    {
        // Reads the display style as stored in the configuration: 0 after panels open, 1 after the
        // detail window opens.
        return ConfigurationHandler->getConfiguration().systemConfig.displayStyle;
    }
};

TEST_F(DeviceWindowManager, EveryServedDeviceGetsAPanelOnTheGrid)
{
    manager->openPanelWindows();
    const std::vector<TBusDevicePanel*> panels = manager->panelWindows();
    // Five devices but four panels: the device at address 5 has none.
    ASSERT_EQ(panels.size(), 4u);
    const QString classes[] = {QStringLiteral("WndPanelVK4"), QStringLiteral("WndPanelVK2"),
                               QStringLiteral("WndPanelTarvexS"), QStringLiteral("WndPanelTarvexS")};
    const QSize cell = panels[0]->size();
    // As many panels fit in a row as whole cells fit in the viewport width; with three per row the
    // fourth panel lands at row 1, column 0.
    const int perRow = clientArea.viewport()->width() / cell.width();
    for (std::size_t i = 0; i < panels.size(); ++i) {
        SCOPED_TRACE(i);
        TBusDevicePanel& panel = *panels[i];
        EXPECT_EQ(panel.objectName(), classes[i]);
        EXPECT_EQ(panel.gridRow(), int(i) / perRow);
        EXPECT_EQ(panel.gridColumn(), int(i) % perRow);
        EXPECT_EQ(panel.pos(), QPoint(panel.gridColumn() * cell.width(), panel.gridRow() * cell.height()));
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(panel.Statusmeldung->text(), QStringLiteral("Produktkennung"));
    }
    // The second panel belongs to address 3, titled by serial number under style 0.
    EXPECT_EQ(panels[1]->windowTitle(), QStringLiteral("Fabriknummer: SN-0003"));
    EXPECT_EQ(storedDisplayStyle(), 0);
    savePicture(clientArea, QStringLiteral("panels"));

    // The device without a window class counts as shown: opening again adds nothing.
    manager->showAllFieldbusPanelWindows();
    EXPECT_EQ(manager->panelWindows().size(), 4u);
}

TEST_F(DeviceWindowManager, APanelClosedByTheProgramFreesItsSlotAndCellForTheNext)
{
    manager->openPanelWindows();
    TBusDevicePanel* second = panelOf(3);
    ASSERT_NE(second, nullptr);
    const QPoint place = second->pos();
    // The user has no way to close it.
    EXPECT_FALSE(second->close());
    EXPECT_TRUE(second->isVisible());

    second->closeByProgram();
    // Closed windows are deleted later; this releases them before panelOf looks again.
    releaseClosedWindows();
    EXPECT_EQ(panelOf(3), nullptr);
    // The freed cell can be taken by the next panel.
    EXPECT_FALSE(manager->panelGrid().isTaken(1, 0));

    manager->showAllFieldbusPanelWindows();
    TBusDevicePanel* again = panelOf(3);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pos(), place);
    // The reopened panel returns to slot 1 and to its old position.
    EXPECT_EQ(manager->panelWindows()[1], again);
}

TEST_F(DeviceWindowManager, APanelThatFindsNoCellKeepsTheDefaultPlace)
{
    // An area of 200 by 80 holds no full cell, so each panel gets column and row -1 and stays
    // where it opened.
    clientArea.resize(200, 80);
    manager->openPanelWindows();
    for (TBusDevicePanel* panel : manager->panelWindows()) {
        EXPECT_EQ(panel->gridColumn(), -1);
        EXPECT_EQ(panel->gridRow(), -1);
    }
    manager->closeAllPanelWindows();
    releaseClosedWindows();
    EXPECT_TRUE(manager->panelWindows().empty());
}

TEST_F(DeviceWindowManager, TheDetailWindowReplacesThePanelsAndFollowsTheSelection)
{
    manager->openPanelWindows();
    // Opening the detail window closes the panels and stores style 1.
    manager->openDetailedWindow(QStringLiteral("SN-0001"));
    releaseClosedWindows();
    EXPECT_TRUE(manager->panelWindows().empty());
    TBusDeviceWindow* detail = manager->detailedWindow();
    ASSERT_NE(dynamic_cast<TWndDetailVK4*>(detail), nullptr);
    EXPECT_EQ(detail->busAddress(), 1);
    EXPECT_EQ(manager->displayedInstrumentId(), device().instrumentId);
    EXPECT_EQ(storedDisplayStyle(), 1);
    EXPECT_EQ(detail->Statusmeldung->text(), QStringLiteral("Einlesen der Produktkennung"));
    savePicture(*detail, QStringLiteral("detail-vk4-product"));

    // Shown already: only the panels would close, and the style is not stored again.
    ConfigurationHandler->setDisplayStyle(0);
    // Opening again while the detail window is shown changes neither the window nor the stored
    // style.
    manager->openDetailedWindow(QStringLiteral("SN-0004"));
    EXPECT_EQ(manager->detailedWindow(), detail);
    EXPECT_EQ(storedDisplayStyle(), 0);

    // Another model: the window of its class takes over.
    manager->changeDeviceSelection(QStringLiteral("SN-0004"));
    auto* tarvex = dynamic_cast<TWndDetailTarvexS*>(manager->detailedWindow());
    ASSERT_NE(tarvex, nullptr);
    EXPECT_EQ(tarvex->busAddress(), 4);
    releaseClosedWindows();
    EXPECT_EQ(clientArea.subWindowList().size(), 1);

    // The same model: the same window shows the other device.
    manager->changeDeviceSelection(QStringLiteral("SN-0006"));
    EXPECT_EQ(manager->detailedWindow(), tarvex);
    EXPECT_EQ(tarvex->busAddress(), 6);
    EXPECT_EQ(tarvex->windowTitle(), QStringLiteral("Fabriknummer: SN-0006"));
    EXPECT_EQ(manager->displayedInstrumentId(), at(6).instrumentId);

    // Opening the panels closes the detail window and brings back all four.
    manager->openPanelWindows();
    releaseClosedWindows();
    EXPECT_FALSE(manager->detailedWindowIsOnScreen());
    EXPECT_EQ(manager->panelWindows().size(), 4u);
}

TEST_F(DeviceWindowManager, AStyleThatCannotBeSavedIsToldAndTheWindowsOpenAnyway)
{
    // Removing the data folder makes storing the style fail, which is reported in an error box.
    QDir(dataFolder()).removeRecursively();
    manager->openDetailedWindow(QStringLiteral("SN-0001"));
    EXPECT_TRUE(manager->detailedWindowIsOnScreen());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Error);
    EXPECT_EQ(boxes.shown[0].text,
              QStringLiteral("Die gewählte Darstellung der Gerätefenster konnte nicht\r\n"
                             "in der Konfigurationsdatei gespeichert werden."));
}

TEST_F(DeviceWindowManager, TheSelectionOpensNothingAndAnUnknownEntryNothingAtAll)
{
    // Changing the selection opens no window by itself.
    manager->changeDeviceSelection(QStringLiteral("SN-0004"));
    EXPECT_FALSE(manager->detailedWindowIsOnScreen());
    EXPECT_TRUE(manager->panelWindows().empty());
    // An unknown entry opens nothing, and neither does a device without a window class.
    manager->openDetailedWindow(QStringLiteral("unbekannt"));
    EXPECT_FALSE(manager->detailedWindowIsOnScreen());
    manager->openDetailedWindow(QStringLiteral("SN-0005"));
    EXPECT_FALSE(manager->detailedWindowIsOnScreen());
}

TEST_F(DeviceWindowManager, AnActivatedPanelSelectsItsDevice)
{
    manager->openPanelWindows();
    // Clears earlier selections so that only the one from the activation is counted.
    selectedDevices.clear();
    // Activation by instrument id makes the panel the active sub-window and selects bus address 4.
    manager->setFocusOnPanelWindow(at(4).instrumentId);
    EXPECT_EQ(clientArea.activeSubWindow(), panelOf(4));
    EXPECT_EQ(selectedDevices, QList<qint32>{4});
}

TEST_F(DeviceWindowManager, TheCycleEndRefreshesOnlyPolledDevices)
{
    manager->openPanelWindows();
    takeWordPage(at(3), 0, 2, 1200);
    takeWordPage(at(4), 0, 2, 1300);
    // Both devices have new speeds, but only the one at 3 is marked as polled.
    at(3).cycleStep = at(4).cycleStep = CycleStep::processStarted;
    at(3).refreshMark = true;
    // Address 5 is marked but has no panel.
    at(5).refreshMark = true;
    manager->refreshFieldbusPanelWindows();
    EXPECT_FALSE(manager->isRefreshRunning());
    EXPECT_EQ(panelOf(3)->valueText(QStringLiteral("Wert1Value")), QStringLiteral("1200"));
    // Not polled in this cycle: still what it showed when it opened.
    EXPECT_EQ(panelOf(4)->valueText(QStringLiteral("Wert1Value")), QStringLiteral("0"));
    EXPECT_FALSE(at(3).refreshMark);
    // A device without a panel keeps its mark.
    EXPECT_TRUE(at(5).refreshMark);

    manager->openDetailedWindow(QStringLiteral("SN-0004"));
    at(4).refreshMark = true;
    manager->refreshFieldbusDetailedWindow();
    EXPECT_EQ(manager->detailedWindow()->valueText(QStringLiteral("Wert1Value")), QStringLiteral("1300"));
    // After the detail refresh no record keeps its mark, including the one at 5.
    for (const tZentrifugendaten& record : bus.devices)
        EXPECT_FALSE(record.refreshMark) << record.busAddress;
}

TEST_F(DeviceWindowManager, WindowsOutliveTheRecordsOfAStoppedCommunication)
{
    manager->openPanelWindows();
    manager->openDetailedWindow(QStringLiteral("SN-0001"));
    TBusDeviceWindow* detail = manager->detailedWindow();
    const QString shown = detail->valueText(QStringLiteral("Wert1Value"));
    // Drops every record while the windows still hold their bus addresses.
    bus.devices.clear();
    manager->refreshFieldbusDetailedWindow();
    detail->Fenster_aktualisieren();
    detail->BtnBarcodeEingabeClick();
    detail->BtnSperreAufhebenClick();
    // The refreshes and button clicks find no record and change nothing: the old value stays and
    // no bag input opens.
    EXPECT_EQ(detail->valueText(QStringLiteral("Wert1Value")), shown);
    EXPECT_FALSE(bagInput.isVisible());
    manager->closeDetailedWindow();
    releaseClosedWindows();
    EXPECT_FALSE(manager->detailedWindowIsOnScreen());
}

TEST_F(DeviceWindowManager, TheBagWindowClosesWithTheWindowOfItsDevice)
{
    // The bags step shows the barcode button on these panels.
    at(3).cycleStep = CycleStep::bags;
    at(4).cycleStep = CycleStep::bags;
    manager->openPanelWindows();
    TBusDevicePanel* panel = panelOf(3);
    ASSERT_TRUE(panel->BtnBarcodeEingabe->isVisibleTo(panel));
    panel->BtnBarcodeEingabe->click();
    ASSERT_TRUE(bagInput.isVisible());
    EXPECT_EQ(bagInput.boundBusAddress(), 3);

    // Closing another device's panel leaves the bag window open.
    panelOf(4)->closeByProgram();
    EXPECT_TRUE(bagInput.isVisible());
    // Closing the panel of the bound device closes the bag window too.
    panel->closeByProgram();
    EXPECT_FALSE(bagInput.isVisible());
}

TEST_F(DeviceWindowManager, DestroyingTheManagerTakesItsWindowsAlong)
{
    manager->openPanelWindows();
    // Destroying the manager removes every sub-window it opened.
    manager.reset();
    EXPECT_TRUE(clientArea.subWindowList().isEmpty());
}

} // namespace
