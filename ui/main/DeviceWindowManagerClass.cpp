#include "ui/main/DeviceWindowManagerClass.h"

#include "data/ConfigurationHandlerClass.h"
#include "platform/EventWait.h"
#include "platform/MessageBoxes.h"
#include "ui/main/FieldbusDeviceAccessClass.h"
#include "ui/main/GuardedHandlers.h"
#include "ui/main/TarvexSDetailWindow.h"
#include "ui/main/TarvexSPanelWindow.h"
#include "ui/main/VK2DetailWindow.h"
#include "ui/main/VK2PanelWindow.h"
#include "ui/main/VK4DetailWindow.h"
#include "ui/main/VK4PanelWindow.h"

#include <QMdiArea>
#include <algorithm>

namespace {

// The window classes by the device configuration's name; none for any other name.
template <class Window, class VK2Window, class VK4Window, class TarvexSWindow>
Window* createWindow(const tZentrifugendaten& record, TDeviceWindowManager& manager)
{
    switch (busDeviceModelOf(record.deviceConfig.NAME).value_or(TBusDeviceModel(-1))) {
    case TBusDeviceModel::VK2:
        return new VK2Window(manager);
    case TBusDeviceModel::VK4:
        return new VK4Window(manager);
    case TBusDeviceModel::TarvexS:
        return new TarvexSWindow(manager);
    }
    return nullptr;
}

TBusDevicePanel* createPanel(const tZentrifugendaten& record, TDeviceWindowManager& manager)
{
    return createWindow<TBusDevicePanel, TWndPanelVK2, TWndPanelVK4, TWndPanelTarvexS>(record, manager);
}

TBusDeviceDetail* createDetail(const tZentrifugendaten& record, TDeviceWindowManager& manager)
{
    return createWindow<TBusDeviceDetail, TWndDetailVK2, TWndDetailVK4, TWndDetailTarvexS>(record, manager);
}

// The refresh runs in the poll cycle's timer: what fails in a window is told, and the
// polling goes on.
QString refreshAction()
{
    return QStringLiteral("Aktualisieren der Gerätefenster");
}

// Sets the flag for the time of the refresh, also when a window throws.
class TRefreshRunning
{
public:
    explicit TRefreshRunning(bool& flag) : running(flag) { running = true; }
    ~TRefreshRunning() { running = false; }
    TRefreshRunning(const TRefreshRunning&) = delete;
    TRefreshRunning& operator=(const TRefreshRunning&) = delete;

private:
    bool& running;
};

} // namespace

TDeviceWindowManager::TDeviceWindowManager(const TDeviceWindowLinks& links) : windowLinks(links)
{
    connect(&windowLinks.clientArea, &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow* window) { panelActivated(window); });
}

TDeviceWindowManager::~TDeviceWindowManager()
{
    // Windows still in the client area no longer report to this manager.
    std::vector<QPointer<TBusDeviceWindow>> windows{detail};
    for (const TPanelSlot& slot : panelWindowSlots)
        windows.emplace_back(slot.window);
    panelWindowSlots.clear();
    detail = nullptr;
    for (const QPointer<TBusDeviceWindow>& window : windows)
        delete window.data();
}

qint32 TDeviceWindowManager::deviceNameStyle() const
{
    return windowLinks.configuration.getConfiguration().systemConfig.deviceNameStyle;
}

// Tool-bar commands ---------------------------------------------------------------------------

void TDeviceWindowManager::openDetailedWindow(const QString& selection)
{
    closeAllPanelWindows();
    if (detailedWindowIsOnScreen())
        return;
    clearAllPanelWindowPositions();
    createFieldbusDetailedWindow(getFieldbusDevicePointerForDevice(selection));
    storeDisplayStyle(1);
}

void TDeviceWindowManager::openPanelWindows()
{
    closeDetailedWindow();
    showAllFieldbusPanelWindows();
    setFocusOnPanelWindow(displayed);
    storeDisplayStyle(0);
}

void TDeviceWindowManager::changeDeviceSelection(const QString& selection)
{
    const tZentrifugendaten* record = getFieldbusDevicePointerForDevice(selection);
    if (!record)
        return;
    if (detailedWindowIsOnScreen())
        updateFieldbusDetailedWindow(*record);
    if (fieldbusPanelWindowVisible(*record))
        setFocusOnPanelWindow(record->instrumentId);
}

void TDeviceWindowManager::storeDisplayStyle(qint32 style)
{
    try {
        windowLinks.configuration.setDisplayStyle(style);
    } catch (const EConfigurationFileError&) {
        // The style holds for this session; the file keeps the previous one.
        showError(messageLines({QStringLiteral("Die gewählte Darstellung der Gerätefenster konnte nicht"),
                                QStringLiteral("in der Konfigurationsdatei gespeichert werden.")}));
    }
}

void TDeviceWindowManager::initializeDisplayedInstrumentId(const QString& selection)
{
    if (const tZentrifugendaten* record = getFieldbusDevicePointerForDevice(selection))
        displayed = record->instrumentId;
}

tZentrifugendaten* TDeviceWindowManager::getFieldbusDevicePointerForDevice(const QString& text) const
{
    tFieldbusDeviceList* devices = windowLinks.fieldbus.deviceList();
    if (!devices)
        return nullptr;
    const qint32 style = deviceNameStyle();
    const auto found = std::find_if(devices->begin(), devices->end(), [&](const tZentrifugendaten& record) {
        return deviceMatchesSelection(record, style, text);
    });
    return found == devices->end() ? nullptr : &*found;
}

// Detail window -----------------------------------------------------------------------------

void TDeviceWindowManager::createFieldbusDetailedWindow(const tZentrifugendaten* record)
{
    if (!record)
        return;
    TBusDeviceDetail* window = createDetail(*record, *this);
    if (!window)
        return;
    detail = window;
    addToClientArea(window);
    window->centreInClientArea();
    window->Fenster_einrichten(*record);
    displayed = record->instrumentId;
}

bool TDeviceWindowManager::fieldbusDetailedWindowMatching(const tZentrifugendaten& record) const
{
    return detail && busDeviceModelOf(record.deviceConfig.NAME) == detail->model();
}

void TDeviceWindowManager::updateFieldbusDetailedWindow(const tZentrifugendaten& record)
{
    if (fieldbusDetailedWindowMatching(record)) {
        switchFieldbusDetailedWindow(record);
        return;
    }
    closeDetailedWindow();
    // The closed window stays until the event loop releases it; the new one takes its place.
    detail = nullptr;
    createFieldbusDetailedWindow(&record);
}

void TDeviceWindowManager::switchFieldbusDetailedWindow(const tZentrifugendaten& record)
{
    displayed = record.instrumentId;
    if (detail)
        detail->Fenster_einrichten(record);
}

void TDeviceWindowManager::closeDetailedWindow()
{
    if (detail)
        detail->closeByProgram();
}

void TDeviceWindowManager::detailedWindowDestroyed(const TBusDeviceWindow& window)
{
    if (detail == &window)
        detail = nullptr;
}

void TDeviceWindowManager::refreshFieldbusDetailedWindow()
{
    const TRefreshRunning running(refreshRunning);
    runGuarded(refreshAction(), [this] {
        const tZentrifugendaten* record =
            detail ? windowLinks.fieldbus.find(detail->busAddress().value_or(-1)) : nullptr;
        if (record && record->refreshMark)
            detail->Fenster_aktualisieren();
    });
    if (tFieldbusDeviceList* devices = windowLinks.fieldbus.deviceList()) {
        for (tZentrifugendaten& record : *devices)
            record.refreshMark = false;
    }
}

// Panels ------------------------------------------------------------------------------------

void TDeviceWindowManager::showAllFieldbusPanelWindows()
{
    tFieldbusDeviceList* devices = windowLinks.fieldbus.deviceList();
    if (!devices)
        return;
    for (const tZentrifugendaten& record : *devices) {
        if (fieldbusPanelWindowVisible(record))
            continue;
        const std::size_t index = getArrayIndexForPanelWindow();
        if (TBusDevicePanel* window = createPanel(record, *this)) {
            panelWindowSlots[index].window = window;
            addToClientArea(window);
            window->Fenster_einrichten(record);
        }
        panelWindowSlots[index].instrumentId = record.instrumentId;
    }
}

std::size_t TDeviceWindowManager::getArrayIndexForPanelWindow()
{
    const auto free = std::find_if(panelWindowSlots.begin(), panelWindowSlots.end(),
                                   [](const TPanelSlot& slot) { return slot.instrumentId == 0; });
    if (free != panelWindowSlots.end())
        return std::size_t(free - panelWindowSlots.begin());
    panelWindowSlots.emplace_back();
    return panelWindowSlots.size() - 1;
}

TDeviceWindowManager::TPanelSlot* TDeviceWindowManager::slotOf(qint64 instrumentId)
{
    const auto found =
        std::find_if(panelWindowSlots.begin(), panelWindowSlots.end(),
                     [&](const TPanelSlot& slot) { return slot.instrumentId == instrumentId; });
    return found == panelWindowSlots.end() ? nullptr : &*found;
}

bool TDeviceWindowManager::fieldbusPanelWindowVisible(const tZentrifugendaten& record) const
{
    return std::any_of(panelWindowSlots.begin(), panelWindowSlots.end(),
                       [&](const TPanelSlot& slot) { return slot.instrumentId == record.instrumentId; });
}

std::vector<TBusDevicePanel*> TDeviceWindowManager::panelWindows() const
{
    std::vector<TBusDevicePanel*> windows;
    for (const TPanelSlot& slot : panelWindowSlots) {
        if (slot.window)
            windows.push_back(slot.window);
    }
    return windows;
}

void TDeviceWindowManager::setFocusOnPanelWindow(qint64 instrumentId)
{
    if (instrumentId == 0)
        return;
    for (const TPanelSlot& slot : panelWindowSlots) {
        if (slot.instrumentId == instrumentId && slot.window)
            windowLinks.clientArea.setActiveSubWindow(slot.window);
    }
}

void TDeviceWindowManager::closeAllPanelWindows()
{
    for (TBusDevicePanel* window : panelWindows())
        window->closeByProgram();
}

void TDeviceWindowManager::panelWindowDestroyed(const TBusDevicePanel& panel)
{
    clearPanelWindowPosition(panel.gridColumn(), panel.gridRow());
    removeFieldbusPanelWindow(panel.instrumentId());
}

void TDeviceWindowManager::removeFieldbusPanelWindow(qint64 instrumentId)
{
    if (TPanelSlot* slot = slotOf(instrumentId))
        *slot = TPanelSlot{};
}

bool TDeviceWindowManager::getVacantPanelWindowPosition(int panelWidth, int panelHeight, int& row,
                                                        int& column)
{
    const QWidget* area = windowLinks.clientArea.viewport();
    const auto cell = grid.takeVacantCell(panelWidth, panelHeight, area->width(), area->height());
    if (!cell)
        return false;
    row = cell->row;
    column = cell->column;
    return true;
}

void TDeviceWindowManager::refreshFieldbusPanelWindows()
{
    const TRefreshRunning running(refreshRunning);
    runGuarded(refreshAction(), [this] {
        for (TBusDevicePanel* window : panelWindows()) {
            tZentrifugendaten* record = windowLinks.fieldbus.find(window->busAddress().value_or(-1));
            if (!record || !record->refreshMark)
                continue;
            window->Fenster_aktualisieren();
            record->refreshMark = false;
        }
    });
}

void TDeviceWindowManager::waitWhileRefreshRunning() const
{
    if (refreshRunning)
        pumpEventsUntil([this] { return !refreshRunning; }, QDeadlineTimer(refreshWaitLimitMs));
}

// The client area -------------------------------------------------------------------------

QMdiSubWindow* TDeviceWindowManager::addToClientArea(TBusDeviceWindow* window)
{
    windowLinks.clientArea.addSubWindow(window);
    window->adjustSize();
    window->show();
    return window;
}

void TDeviceWindowManager::panelActivated(QMdiSubWindow* window)
{
    runGuarded(QStringLiteral("Auswählen des Geräts"), [this, window] {
        const auto* panel = qobject_cast<TBusDevicePanel*>(window);
        if (!panel || !windowLinks.selectDevice)
            return;
        if (const tZentrifugendaten* record = windowLinks.fieldbus.find(panel->busAddress().value_or(-1)))
            windowLinks.selectDevice(*record);
    });
}
