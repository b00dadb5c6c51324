/*
 * Keeps the device windows in the main window's client area: either one detail window for the
 * selected device, or one panel per device. Each window shows a fieldbus centrifuge record or a
 * network instrument. Fieldbus windows are bus subwindows chosen by the record's device model.
 * Network windows are chosen by their device type's window style and wrapped in a frame that only
 * the program closes. Panels are tracked in a slot list keyed by instrument id, and the two detail
 * kinds in guarded pointers that destroy callbacks clear. The poll cycle's refresh methods redraw
 * only records carrying a refresh mark, holding a flag that waitWhileRefreshRunning waits on.
 */
#include "ui/main/DeviceWindowManagerClass.h"

#include "data/ConfigurationHandlerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/SetupManagerClass.h"
#include "platform/EventWait.h"
#include "platform/MessageBoxes.h"
#include "ui/main/FieldbusDeviceAccessClass.h"
#include "ui/main/GuardedHandlers.h"
#include "ui/main/MeridaneDetailWindow.h"
#include "ui/main/MeridanePanelWindow.h"
#include "ui/main/OrvaneDetailWindow.h"
#include "ui/main/OrvanePanelWindow.h"
#include "ui/main/TarvexSDetailWindow.h"
#include "ui/main/TarvexSPanelWindow.h"
#include "ui/main/VK2DetailWindow.h"
#include "ui/main/VK2PanelWindow.h"
#include "ui/main/VK4DetailWindow.h"
#include "ui/main/VK4PanelWindow.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QTimer>
#include <algorithm>

namespace {

// The window classes by the device configuration's name; none for any other name.
template <class Window, class VK2Window, class VK4Window, class TarvexSWindow>
Window* createWindow(const tZentrifugendaten& record, TDeviceWindowManager& manager)
{
    // A name that maps to no model becomes -1, which no case takes, so it falls through to the
    // null return that callers treat as no window.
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

// The window style of a network instrument's device type names its window classes.
constexpr qint32 orvaneWindowStyle = 4;
constexpr qint32 meridaneWindowStyle = 5;

// Style -1, which networkWindowStyle gives for an unknown instrument, or any style besides these
// two, shows a warning and returns null, once per call.
template <class Window, class OrvaneWindow, class MeridaneWindow>
Window* createNetworkWindow(qint32 windowStyle, const TNetworkWindowLinks& links)
{
    switch (windowStyle) {
    case orvaneWindowStyle:
        return new OrvaneWindow(links);
    case meridaneWindowStyle:
        return new MeridaneWindow(links);
    default:
        showWarning(QStringLiteral("Für das gewählte Gerät ist kein gültiger Fenstertyp hinterlegt!"));
        return nullptr;
    }
}

// The frame of a network window: like the bus windows, it has no border icons and only
// the program closes it.
class TNetworkWindowFrame final : public QMdiSubWindow
{
public:
    // Deletes itself on close, and with it the network window that setWidget made its child.
    TNetworkWindowFrame() : QMdiSubWindow(nullptr, deviceWindowFlags) { setAttribute(Qt::WA_DeleteOnClose); }

    void closeByProgram()
    {
        closeAllowed = true;
        close();
    }

protected:
    // Ignoring the event stops a user's close at the frame; closeByProgram sets the flag before
    // closing.
    void closeEvent(QCloseEvent* event) override
    {
        if (closeAllowed)
            QMdiSubWindow::closeEvent(event);
        else
            event->ignore();
    }

private:
    bool closeAllowed = false;
};

// A network window that is not in such a frame is closed directly.
void closeByProgram(TNetworkDeviceWindow* window)
{
    if (auto* frame = dynamic_cast<TNetworkWindowFrame*>(window->parentWidget()))
        frame->closeByProgram();
    else
        window->close();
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

// Every activation change in the client area goes to panelActivated, including the null window Qt
// reports when none is active.
TDeviceWindowManager::TDeviceWindowManager(const TDeviceWindowLinks& links) : windowLinks(links)
{
    connect(&windowLinks.clientArea, &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow* window) { panelActivated(window); });
}

TDeviceWindowManager::~TDeviceWindowManager()
{
    // Windows still in the client area no longer report to this manager, nor does the
    // client area when they go.
    disconnect(&windowLinks.clientArea, nullptr, this, nullptr);
    // Gathered as QPointers: a window already deleted, by the event loop or along with another one
    // on this list, reads as null, and deleting null does nothing.
    std::vector<QPointer<QWidget>> windows{detail.data()};
    if (networkDetail)
        windows.emplace_back(networkDetail->parentWidget());
    for (const TPanelSlot& slot : panelWindowSlots) {
        windows.emplace_back(slot.window.data());
        if (slot.networkWindow)
            windows.emplace_back(slot.networkWindow->parentWidget());
    }
    // Slots and pointers are emptied before the deletes, so a dying window that calls back into
    // this manager finds nothing left to clear.
    panelWindowSlots.clear();
    detail = nullptr;
    networkDetail = nullptr;
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}

qint32 TDeviceWindowManager::deviceNameStyle() const
{
    return windowLinks.configuration.getConfiguration().systemConfig.deviceNameStyle;
}

// Tool-bar commands ---------------------------------------------------------------------------

void TDeviceWindowManager::openDetailedWindow(const QString& selection)
{
    // Panels close first, even when the detail window is already up; that window then stays, and
    // the stored style is left unchanged.
    closeAllPanelWindows();
    if (detailedWindowIsOnScreen())
        return;
    clearAllPanelWindowPositions();
    createFieldbusDetailedWindow(getFieldbusDevicePointerForDevice(selection));
    // A network detail window opens only when the selection gave no fieldbus window.
    if (!detailedWindowIsOnScreen() && hasNetworkInstruments())
        createNetworkDetailedWindow(getNetworkInstrumentIdForDevice(selection));
    storeDisplayStyle(1);
}

void TDeviceWindowManager::openPanelWindows()
{
    closeDetailedWindow();
    showAllFieldbusPanelWindows();
    showAllNetworkPanelWindows();
    // displayed, set when a detail window last showed a device or by
    // initializeDisplayedInstrumentId, picks the panel that gets the focus.
    setFocusOnPanelWindow(displayed);
    storeDisplayStyle(0);
}

void TDeviceWindowManager::changeDeviceSelection(const QString& selection)
{
    // Fieldbus devices win: a network instrument is looked up only when no fieldbus record matches
    // the text, and id 0 means no instrument.
    if (const tZentrifugendaten* record = getFieldbusDevicePointerForDevice(selection)) {
        if (detailedWindowIsOnScreen())
            updateFieldbusDetailedWindow(*record);
        if (fieldbusPanelWindowVisible(*record))
            setFocusOnPanelWindow(record->instrumentId);
        return;
    }
    const qint64 instrumentId = getNetworkInstrumentIdForDevice(selection);
    if (instrumentId == 0)
        return;
    if (detailedWindowIsOnScreen())
        updateNetworkDetailedWindow(instrumentId);
    if (networkPanelWindowVisible(instrumentId))
        setFocusOnPanelWindow(instrumentId);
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
    // Checked after the fieldbus lookup, a network match overrides it; with neither match,
    // displayed keeps its value.
    if (const qint64 instrumentId = getNetworkInstrumentIdForDevice(selection))
        displayed = instrumentId;
}

tZentrifugendaten* TDeviceWindowManager::getFieldbusDevicePointerForDevice(const QString& text) const
{
    // A missing device list gives null; otherwise the result is the first record that matches
    // under the current name style, as a pointer into that list.
    tFieldbusDeviceList* devices = windowLinks.fieldbus.deviceList();
    if (!devices)
        return nullptr;
    const qint32 style = deviceNameStyle();
    const auto found = std::find_if(devices->begin(), devices->end(), [&](const tZentrifugendaten& record) {
        return deviceMatchesSelection(record, style, text);
    });
    return found == devices->end() ? nullptr : &*found;
}

qint64 TDeviceWindowManager::getNetworkInstrumentIdForDevice(const QString& text) const
{
    if (!windowLinks.network)
        return 0;
    const TInstrumentManager& instruments = windowLinks.network->instruments;
    // The name style says which instrument field the selection text holds: 0 serial number, 1
    // description, 2 IP address. Any other style, or no network part, gives 0.
    switch (deviceNameStyle()) {
    case 0:
        return instruments.getInstrumentIdBySerialNumber(text);
    case 1:
        return instruments.getInstrumentIdByDescription(text);
    case 2:
        return instruments.getInstrumentIdByIpAddress(text);
    default:
        return 0;
    }
}

bool TDeviceWindowManager::hasNetworkInstruments() const
{
    return windowLinks.network && windowLinks.network->instruments.hasNetworkInstruments();
}

// Dereferences windowLinks.network without a check, so callers need the network part present; an
// unknown instrument gives -1.
qint32 TDeviceWindowManager::networkWindowStyle(qint64 instrumentId) const
{
    TInstrumentInformation instrument;
    instrument.ID = instrumentId;
    if (!windowLinks.network->instruments.getInstrument(instrument))
        return -1;
    return windowLinks.network->setups.getDeviceWindowStyle(instrument.DEVICETYPE_ID);
}

// Built anew on each call. Its lambdas capture this manager, so a network window's grid cell,
// panel removal and destruction land in the same grid and slot list the fieldbus windows use.
TNetworkWindowLinks TDeviceWindowManager::networkWindowLinks()
{
    const TNetworkWindowParts& parts = *windowLinks.network;
    return TNetworkWindowLinks{
        parts.realtimeData,
        parts.requests,
        parts.instruments,
        windowLinks.users,
        parts.products,
        windowLinks.configuration,
        parts.registry,
        parts.errorTexts,
        windowLinks.password,
        windowLinks.textMessage,
        windowLinks.reportUserAccessError,
        [this](int panelWidth, int panelHeight, int& row, int& column) {
            return getVacantPanelWindowPosition(panelWidth, panelHeight, row, column);
        },
        [this](int column, int row) { clearPanelWindowPosition(column, row); },
        [this](QWidget* panel) { removeNetworkPanelWindow(panel); },
        parts.selectDevice,
        [this](QWidget* window) { networkDetailedWindowDestroyed(window); }};
}

// Detail window -----------------------------------------------------------------------------

void TDeviceWindowManager::createFieldbusDetailedWindow(const tZentrifugendaten* record)
{
    // A null record, or a model with no window class, leaves detail and displayed as they were.
    if (!record)
        return;
    TBusDeviceDetail* window = createDetail(*record, *this);
    if (!window)
        return;
    // The pointer is stored first. The window is added and shown at its adjusted size and centred
    // by that size, and only then bound to the record and drawn.
    detail = window;
    addToClientArea(window);
    window->centreInClientArea();
    window->Fenster_einrichten(*record);
    displayed = record->instrumentId;
}

bool TDeviceWindowManager::fieldbusDetailedWindowMatching(const tZentrifugendaten& record) const
{
    // busDeviceModelOf gives an optional, so an unknown name never matches; with a network detail
    // up, detail is null and nothing matches either.
    return detail && busDeviceModelOf(record.deviceConfig.NAME) == detail->model();
}

void TDeviceWindowManager::updateFieldbusDetailedWindow(const tZentrifugendaten& record)
{
    if (fieldbusDetailedWindowMatching(record)) {
        switchFieldbusDetailedWindow(record);
        return;
    }
    // A different model, or a network window in place, means the old window is closed and a new
    // one built.
    replaceDetailedWindow();
    createFieldbusDetailedWindow(&record);
}

// The closed window stays until the event loop releases it; the new one takes its place.
void TDeviceWindowManager::replaceDetailedWindow()
{
    // Clearing both pointers here matters because the destroy callbacks compare against the stored
    // pointer: the old window's later destruction then leaves the new one registered.
    closeDetailedWindow();
    detail = nullptr;
    networkDetail = nullptr;
}

void TDeviceWindowManager::switchFieldbusDetailedWindow(const tZentrifugendaten& record)
{
    displayed = record.instrumentId;
    // The same window is reused for another device of the same model; Fenster_einrichten rebinds
    // it to the new record.
    if (detail)
        detail->Fenster_einrichten(record);
}

void TDeviceWindowManager::closeDetailedWindow()
{
    // Only closes; the pointers are cleared later by the destroy callbacks, or at once by
    // replaceDetailedWindow.
    if (detail)
        detail->closeByProgram();
    if (networkDetail)
        closeByProgram(networkDetail);
}

void TDeviceWindowManager::createNetworkDetailedWindow(qint64 instrumentId)
{
    if (instrumentId == 0 || !windowLinks.network)
        return;
    TInstrumentInformation instrument;
    instrument.ID = instrumentId;
    // An unknown instrument ends here with no window and no warning, before networkWindowStyle is
    // asked.
    if (!windowLinks.network->instruments.getInstrument(instrument))
        return;
    TNetworkDetailWindow* window = createNetworkWindow<TNetworkDetailWindow, TWndDetailOrvane, TWndDetailMeridane>(
        networkWindowStyle(instrumentId), networkWindowLinks());
    if (!window)
        return;
    networkDetail = window;
    QMdiSubWindow* frame = addToClientArea(window);
    const QWidget* area = windowLinks.clientArea.viewport();
    // Centred in the viewport by the frame's adjusted size: a 1000×800 viewport and a 400×300
    // frame put the corner at (300, 250).
    frame->move(area->width() / 2 - frame->width() / 2, area->height() / 2 - frame->height() / 2);
    window->setInstrumentIdForWindow(instrumentId);
    // Shown only after the instrument id is set, unlike bus windows, which addToClientArea shows
    // at once.
    frame->show();
    displayed = instrumentId;
}

bool TDeviceWindowManager::networkDetailedWindowMatching(qint64 instrumentId) const
{
    if (instrumentId == 0 || !networkDetail)
        return false;
    // The window's class must be the one the instrument's style calls for; an Orvane window
    // showing a Meridane instrument does not match and is rebuilt.
    switch (networkWindowStyle(instrumentId)) {
    case orvaneWindowStyle:
        return dynamic_cast<TWndDetailOrvane*>(networkDetail.data()) != nullptr;
    case meridaneWindowStyle:
        return dynamic_cast<TWndDetailMeridane*>(networkDetail.data()) != nullptr;
    default:
        return false;
    }
}

void TDeviceWindowManager::updateNetworkDetailedWindow(qint64 instrumentId)
{
    if (networkDetailedWindowMatching(instrumentId)) {
        switchNetworkDetailedWindow(instrumentId);
        return;
    }
    replaceDetailedWindow();
    createNetworkDetailedWindow(instrumentId);
}

void TDeviceWindowManager::switchNetworkDetailedWindow(qint64 instrumentId)
{
    displayed = instrumentId;
    if (networkDetail)
        networkDetail->setInstrumentIdForWindow(instrumentId);
}

void TDeviceWindowManager::networkDetailedWindowDestroyed(const QWidget* window)
{
    if (networkDetail.data() == window)
        networkDetail = nullptr;
}

void TDeviceWindowManager::detailedWindowDestroyed(const TBusDeviceWindow& window)
{
    if (detail == &window)
        detail = nullptr;
}

void TDeviceWindowManager::refreshFieldbusDetailedWindow()
{
    // The flag stays set for the whole refresh and is released by the guard's destructor.
    const TRefreshRunning running(refreshRunning);
    runGuarded(refreshAction(), [this] {
        const tZentrifugendaten* record =
            detail ? windowLinks.fieldbus.find(detail->busAddress().value_or(-1)) : nullptr;
        if (record && record->refreshMark)
            detail->Fenster_aktualisieren();
    });
    // Outside the guarded block, every device's mark is cleared whether or not its window was
    // drawn, so the next refresh sees only marks set after this point.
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
        // An instrument id already held by a slot counts as shown, so a device gets no second
        // panel.
        if (fieldbusPanelWindowVisible(record))
            continue;
        // Kept as an index, because getArrayIndexForPanelWindow may append and move the vector.
        const std::size_t index = getArrayIndexForPanelWindow();
        if (TBusDevicePanel* window = createPanel(record, *this)) {
            panelWindowSlots[index].window = window;
            addToClientArea(window);
            window->Fenster_einrichten(record);
        }
        // Set even when no window class exists for the model, so that device counts as shown too.
        panelWindowSlots[index].instrumentId = record.instrumentId;
    }
}

void TDeviceWindowManager::showAllNetworkPanelWindows()
{
    if (!hasNetworkInstruments())
        return;
    TInstrumentsDataArray instruments;
    windowLinks.network->instruments.getNetworkInstruments(instruments);
    for (const auto& instrument : instruments) {
        if (networkPanelWindowVisible(instrument->ID))
            continue;
        // The slot counts the instrument as shown also without a window: its warning
        // comes once.
        const std::size_t index = getArrayIndexForPanelWindow();
        panelWindowSlots[index].instrumentId = instrument->ID;
        TNetworkPanelWindow* window = createNetworkWindow<TNetworkPanelWindow, TWndPanelOrvane, TWndPanelMeridane>(
            networkWindowStyle(instrument->ID), networkWindowLinks());
        if (!window)
            continue;
        panelWindowSlots[index].networkWindow = window;
        QMdiSubWindow* frame = addToClientArea(window);
        window->setInstrumentIdForWindow(instrument->ID);
        // Shown, the panel takes its cell on the grid.
        frame->show();
    }
}

std::size_t TDeviceWindowManager::getArrayIndexForPanelWindow()
{
    // Reuses the first slot whose id is 0, or else appends: ids [5, 0, 7] give index 1, and ids
    // [5, 7] give a new index 2. Id 0 is thus kept for free slots.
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
    // Both kinds share the slot list, keyed by instrument id; "visible" means a slot holds the id,
    // whether or not its window exists.
    return networkPanelWindowVisible(record.instrumentId);
}

bool TDeviceWindowManager::networkPanelWindowVisible(qint64 instrumentId) const
{
    return std::any_of(panelWindowSlots.begin(), panelWindowSlots.end(),
                       [&](const TPanelSlot& slot) { return slot.instrumentId == instrumentId; });
}

template <class Window>
std::vector<Window*> TDeviceWindowManager::windowsInSlots(QPointer<Window> TPanelSlot::*reference) const
{
    std::vector<Window*> windows;
    for (const TPanelSlot& slot : panelWindowSlots) {
        // A QPointer reads null once its window is gone, so destroyed windows drop out here.
        if (slot.*reference)
            windows.push_back(slot.*reference);
    }
    return windows;
}

std::vector<TBusDevicePanel*> TDeviceWindowManager::panelWindows() const
{
    return windowsInSlots(&TPanelSlot::window);
}

std::vector<TNetworkPanelWindow*> TDeviceWindowManager::networkPanelWindows() const
{
    return windowsInSlots(&TPanelSlot::networkWindow);
}

void TDeviceWindowManager::setFocusOnPanelWindow(qint64 instrumentId)
{
    // Id 0 marks a free slot and focuses nothing.
    if (instrumentId == 0)
        return;
    for (const TPanelSlot& slot : panelWindowSlots) {
        if (slot.instrumentId != instrumentId)
            continue;
        if (slot.window)
            windowLinks.clientArea.setActiveSubWindow(slot.window);
        // A network panel's subwindow is its frame, which is the window's parent.
        if (slot.networkWindow)
            windowLinks.clientArea.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(slot.networkWindow->parentWidget()));
    }
}

void TDeviceWindowManager::closeAllPanelWindows()
{
    // Walks copied lists, since a closing window clears its slot through the destroy callbacks,
    // which may change panelWindowSlots.
    for (TBusDevicePanel* window : panelWindows())
        window->closeByProgram();
    for (TNetworkPanelWindow* window : networkPanelWindows())
        closeByProgram(window);
}

void TDeviceWindowManager::panelWindowDestroyed(const TBusDevicePanel& panel)
{
    // Frees the panel's grid cell, then its slot, so the id counts as not shown at the next
    // showAllFieldbusPanelWindows.
    clearPanelWindowPosition(panel.gridColumn(), panel.gridRow());
    removeFieldbusPanelWindow(panel.instrumentId());
}

void TDeviceWindowManager::removeFieldbusPanelWindow(qint64 instrumentId)
{
    if (TPanelSlot* slot = slotOf(instrumentId))
        *slot = TPanelSlot{};
}

void TDeviceWindowManager::removeNetworkPanelWindow(const QWidget* panel)
{
    // Network panels are matched by widget address, not by instrument id.
    for (TPanelSlot& slot : panelWindowSlots) {
        if (slot.networkWindow.data() == panel)
            slot = TPanelSlot{};
    }
}

bool TDeviceWindowManager::getVacantPanelWindowPosition(int panelWidth, int panelHeight, int& row,
                                                        int& column)
{
    const QWidget* area = windowLinks.clientArea.viewport();
    // takeVacantCell finds and claims a cell. With none free, the result is false, and row and
    // column keep what the caller passed.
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
            // Unlike the detail refresh, only the marks of panels that were redrawn are cleared; a
            // record without a panel keeps its mark.
            tZentrifugendaten* record = windowLinks.fieldbus.find(window->busAddress().value_or(-1));
            if (!record || !record->refreshMark)
                continue;
            window->Fenster_aktualisieren();
            record->refreshMark = false;
        }
    });
}

void TDeviceWindowManager::reportLostDevice(const QString& message)
{
    // Queued with zero delay, so the warning box opens from the event loop after the caller has
    // returned. The message is copied into the lambda, and Qt drops the call if this manager is
    // destroyed first.
    QTimer::singleShot(0, this, [message] {
        runGuarded(QStringLiteral("Melden einer nicht antwortenden Zentrifuge"), [&] { showWarning(message); });
    });
}

void TDeviceWindowManager::waitWhileRefreshRunning() const
{
    // Pumps events so the running refresh can finish, until the flag drops or refreshWaitLimitMs
    // has passed.
    if (refreshRunning)
        pumpEventsUntil([this] { return !refreshRunning; }, QDeadlineTimer(refreshWaitLimitMs));
}

// The client area -------------------------------------------------------------------------

QMdiSubWindow* TDeviceWindowManager::addToClientArea(TBusDeviceWindow* window)
{
    // A bus window is its own subwindow, so it is added, shown here, and returned as the frame.
    windowLinks.clientArea.addSubWindow(window);
    window->adjustSize();
    window->show();
    return window;
}

QMdiSubWindow* TDeviceWindowManager::addToClientArea(TNetworkDeviceWindow* window)
{
    // Wrapped in a frame that only the program closes, and left hidden; each caller shows it once
    // the instrument id is set.
    auto* frame = new TNetworkWindowFrame;
    frame->setWidget(window);
    windowLinks.clientArea.addSubWindow(frame);
    frame->adjustSize();
    return frame;
}

void TDeviceWindowManager::panelActivated(QMdiSubWindow* window)
{
    runGuarded(QStringLiteral("Auswählen des Geräts"), [this, window] {
        // Network panels are checked first, through the frame's widget. A null window from Qt
        // fails both casts and selects nothing.
        if (auto* networkPanel = window ? dynamic_cast<TNetworkPanelWindow*>(window->widget()) : nullptr) {
            networkPanel->FormActivate();
            return;
        }
        const auto* panel = qobject_cast<TBusDevicePanel*>(window);
        if (!panel || !windowLinks.selectDevice)
            return;
        // The device is looked up again by bus address; an unbound panel or a missing record
        // selects nothing.
        if (const tZentrifugendaten* record = windowLinks.fieldbus.find(panel->busAddress().value_or(-1)))
            windowLinks.selectDevice(*record);
    });
}
