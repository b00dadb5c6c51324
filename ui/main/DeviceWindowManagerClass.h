#pragma once

#include "comm/FieldbusPollCycleClass.h"
#include "comm/Net_type.h"
#include "ui/main/BusDeviceDisplayClass.h"
#include "ui/main/BusDevicePanelClass.h"
#include "ui/main/NetworkDetailWindowClass.h"
#include "ui/main/NetworkPanelWindowClass.h"
#include "ui/main/PanelGridClass.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QMdiArea;
class QMdiSubWindow;
class TConfigurationHandler;
class TDeviceErrorMessageHandler;
class TDeviceRequestTarget;
class TFieldbusDeviceAccess;
class TInstrumentManager;
class TProductManager;
class TRealtimeDataManager;
class TRegistryHandler;
class TSetupManager;
class TUserManager;
class TWndBeutelInput;
class TWndPassword;
class TWndTextMessage;

// What the network device windows work with besides what the bus windows share.
struct TNetworkWindowParts
{
    TRealtimeDataManager& realtimeData;
    // The communication handler, which raises the unlock request on the device.
    TDeviceRequestTarget& requests;
    const TInstrumentManager& instruments;
    // The window style of an instrument's device type chooses its window classes.
    const TSetupManager& setups;
    const TProductManager& products;
    const TRegistryHandler& registry;
    const TDeviceErrorMessageHandler& errorTexts;
    // The main window's `setDeviceListOnNetworkDevice`: a panel that becomes active selects
    // its instrument.
    std::function<void(qint64 instrumentId)> selectDevice;
};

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
    // Without it no network window opens.
    std::optional<TNetworkWindowParts> network = std::nullopt;
};

// The bookkeeping of the device windows in the main window's client area: one panel per
// fieldbus device and per network instrument on a grid, or one detail window for the
// selected device; which window class serves a device; the refresh of the fieldbus windows
// at the end of every poll cycle; and closing, which only the program does.  The main
// window owns it and hands it to the poll cycle.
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

    // The selected device's instrument; a network instrument wins over a fieldbus record.
    void initializeDisplayedInstrumentId(const QString& selection);
    qint64 displayedInstrumentId() const { return displayed; }
    tZentrifugendaten* getFieldbusDevicePointerForDevice(const QString& text) const;
    // 0 for none.
    qint64 getNetworkInstrumentIdForDevice(const QString& text) const;

    void createFieldbusDetailedWindow(const tZentrifugendaten* record);
    bool fieldbusDetailedWindowMatching(const tZentrifugendaten& record) const;
    void updateFieldbusDetailedWindow(const tZentrifugendaten& record);
    void switchFieldbusDetailedWindow(const tZentrifugendaten& record);
    void createNetworkDetailedWindow(qint64 instrumentId);
    bool networkDetailedWindowMatching(qint64 instrumentId) const;
    void updateNetworkDetailedWindow(qint64 instrumentId);
    void switchNetworkDetailedWindow(qint64 instrumentId);
    bool detailedWindowIsOnScreen() const { return !detail.isNull() || !networkDetail.isNull(); }
    TBusDeviceWindow* detailedWindow() const { return detail; }
    TNetworkDetailWindow* networkDetailedWindow() const { return networkDetail; }
    // Asks the detail window to close; it goes once the event loop releases it.
    void closeDetailedWindow();

    void showAllFieldbusPanelWindows();
    void showAllNetworkPanelWindows();
    void closeAllPanelWindows();
    // The open panels, in slot order.
    std::vector<TBusDevicePanel*> panelWindows() const;
    std::vector<TNetworkPanelWindow*> networkPanelWindows() const;
    bool fieldbusPanelWindowVisible(const tZentrifugendaten& record) const;
    bool networkPanelWindowVisible(qint64 instrumentId) const;
    void setFocusOnPanelWindow(qint64 instrumentId);

    bool getVacantPanelWindowPosition(int panelWidth, int panelHeight, int& row, int& column);
    void clearPanelWindowPosition(int column, int row) { grid.clear(column, row); }
    void clearAllPanelWindowPositions() { grid.clearAll(); }
    const TPanelGrid& panelGrid() const { return grid; }

    // At the end of each poll cycle, by the display style.
    void refreshFieldbusPanelWindows() override;
    void refreshFieldbusDetailedWindow() override;
    // A warning box, shown from the event loop rather than inside the poll's cycle.
    void reportLostDevice(const QString& message) override;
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
        QPointer<TNetworkPanelWindow> networkWindow;
    };

    // The windows of one kind that the slots hold, in slot order.
    template <class Window>
    std::vector<Window*> windowsInSlots(QPointer<Window> TPanelSlot::*reference) const;
    std::size_t getArrayIndexForPanelWindow();
    TPanelSlot* slotOf(qint64 instrumentId);
    bool hasNetworkInstruments() const;
    void removeFieldbusPanelWindow(qint64 instrumentId);
    void removeNetworkPanelWindow(const QWidget* panel);
    void networkDetailedWindowDestroyed(const QWidget* window);
    // The detail window closes and is forgotten at once: another takes its place.
    void replaceDetailedWindow();
    QMdiSubWindow* addToClientArea(TBusDeviceWindow* window);
    // In a frame without border icons that only the program closes.
    QMdiSubWindow* addToClientArea(TNetworkDeviceWindow* window);
    TNetworkWindowLinks networkWindowLinks();
    // The window style of the instrument's device type, -1 when it cannot be read.
    qint32 networkWindowStyle(qint64 instrumentId) const;
    void panelActivated(QMdiSubWindow* window);
    void storeDisplayStyle(qint32 style);

    TDeviceWindowLinks windowLinks;
    std::vector<TPanelSlot> panelWindowSlots;
    TPanelGrid grid;
    QPointer<TBusDeviceWindow> detail;
    QPointer<TNetworkDetailWindow> networkDetail;
    qint64 displayed = 0;
    bool refreshRunning = false;
};
