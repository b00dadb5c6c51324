#pragma once

#include "comm/FieldbusPollCycleClass.h"
#include "comm/Net_type.h"
#include "ui/main/BusDeviceDisplayClass.h"
#include "ui/main/BusDevicePanelClass.h"
#include "ui/main/PanelGridClass.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QMdiArea;
class QMdiSubWindow;
class TConfigurationHandler;
class TFieldbusDeviceAccess;
class TUserManager;
class TWndBeutelInput;
class TWndPassword;
class TWndTextMessage;

// What the device windows work with besides their records.
struct TDeviceWindowLinks
{
    // The main window's client area, where the windows open.
    QMdiArea& clientArea;
    TFieldbusDeviceAccess& fieldbus;
    // The device name style, and the display style that the two tool-bar commands store.
    TConfigurationHandler& configuration;
    // The centrifuge release checks the typed name and password.
    TUserManager& users;
    TWndBeutelInput& bagInput;
    TWndTextMessage& textMessage;
    TWndPassword& password;
    // The main window's `reportUserAccessError` (event): it may set the password dialog's
    // result to Rejected, which ends the release loop.
    std::function<void(qint32 event)> reportUserAccessError;
    // The main window's `setDeviceListOnFieldbusDevice`: a panel that becomes active
    // selects its device in the tool bar's device selection.
    std::function<void(const tZentrifugendaten& device)> selectDevice;
};

// The bookkeeping of the fieldbus device windows in the main window's client area: one
// panel per device on a grid, or one detail window for the selected device; which window
// class serves a device; the refresh at the end of every poll cycle; and closing, which
// only the program does.  The main window owns it and hands it to the poll cycle.
class TDeviceWindowManager final : public QObject, public TFieldbusDeviceWindows
{
    Q_OBJECT

public:
    // How long a window's close and the communication stop wait for a running refresh,
    // which never waits itself.
    static constexpr int refreshWaitLimitMs = 5000;

    explicit TDeviceWindowManager(const TDeviceWindowLinks& links);
    ~TDeviceWindowManager() override;
    TDeviceWindowManager(const TDeviceWindowManager&) = delete;
    TDeviceWindowManager& operator=(const TDeviceWindowManager&) = delete;

    // The tool-bar commands, after the main window has reported the user's activity;
    // `selection` is the device selection's text.
    // `TbOpenDetailedWindowClick`: the panels close; the selected device's detail window
    // opens unless one is shown; then display style 1 is stored.
    void openDetailedWindow(const QString& selection);
    // `TbOpenDevicePanelClick`: the detail window closes, every device gets its panel and
    // display style 0 is stored.
    void openPanelWindows();
    // `CbDeviceSelectChange`: the open detail window shows the device, its panel gets the
    // focus; nothing opens.
    void changeDeviceSelection(const QString& selection);

    void initializeDisplayedInstrumentId(const QString& selection);
    qint64 displayedInstrumentId() const { return displayed; }
    tZentrifugendaten* getFieldbusDevicePointerForDevice(const QString& text) const;

    void createFieldbusDetailedWindow(const tZentrifugendaten* record);
    bool fieldbusDetailedWindowMatching(const tZentrifugendaten& record) const;
    void updateFieldbusDetailedWindow(const tZentrifugendaten& record);
    void switchFieldbusDetailedWindow(const tZentrifugendaten& record);
    bool detailedWindowIsOnScreen() const { return !detail.isNull(); }
    TBusDeviceWindow* detailedWindow() const { return detail; }
    // Asks the detail window to close; it goes once the event loop releases it.
    void closeDetailedWindow();

    void showAllFieldbusPanelWindows();
    void closeAllPanelWindows();
    // The open panels, in slot order.
    std::vector<TBusDevicePanel*> panelWindows() const;
    bool fieldbusPanelWindowVisible(const tZentrifugendaten& record) const;
    void setFocusOnPanelWindow(qint64 instrumentId);

    bool getVacantPanelWindowPosition(int panelWidth, int panelHeight, int& row, int& column);
    void clearPanelWindowPosition(int column, int row) { grid.clear(column, row); }
    void clearAllPanelWindowPositions() { grid.clearAll(); }
    const TPanelGrid& panelGrid() const { return grid; }

    // At the end of each poll cycle, by the display style.
    void refreshFieldbusPanelWindows() override;
    void refreshFieldbusDetailedWindow() override;
    bool isRefreshRunning() const { return refreshRunning; }
    // Before a window closes and before the communication stops.
    void waitWhileRefreshRunning() const;

    // What the windows reach through the manager.
    const TDeviceWindowLinks& links() const { return windowLinks; }
    qint32 deviceNameStyle() const;
    // From the destructors of the windows.
    void panelWindowDestroyed(const TBusDevicePanel& panel);
    void detailedWindowDestroyed(const TBusDeviceWindow& window);

private:
    struct TPanelSlot
    {
        // 0 marks a free slot; a device without a window class keeps its slot with its id.
        qint64 instrumentId = 0;
        QPointer<TBusDevicePanel> window;
    };

    std::size_t getArrayIndexForPanelWindow();
    TPanelSlot* slotOf(qint64 instrumentId);
    void removeFieldbusPanelWindow(qint64 instrumentId);
    QMdiSubWindow* addToClientArea(TBusDeviceWindow* window);
    void panelActivated(QMdiSubWindow* window);
    void storeDisplayStyle(qint32 style);

    TDeviceWindowLinks windowLinks;
    std::vector<TPanelSlot> panelWindowSlots;
    TPanelGrid grid;
    QPointer<TBusDeviceWindow> detail;
    qint64 displayed = 0;
    bool refreshRunning = false;
};
