// The main window's commands: which are enabled, communication start and stop, the
// device selection, the windows they open, and the wait for the file a change of data
// folder opened.
#include "ui/main/MainScreenWindow.h"

#include "ui/main/GuardedHandlers.h"

#include "comm/CommunicationHandlerClass.h"
#include "data/CollectedErrorsClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/MasterDataClass.h"
#include "data/UserManagerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/evaluation/AccessHistoryWindow.h"
#include "ui/evaluation/RunManagementWindow.h"
#include "ui/main/BusDeviceWindowClass.h"
#include "ui/main/DatabaseRefusalTexts.h"
#include "ui/main/DeviceWindowManagerClass.h"
#include "ui/main/EnhCBox.h"
#include "ui/main/FieldbusStartProgressWindow.h"
#include "ui/main/HelpViewerClass.h"
#include "ui/main/InformationWindow.h"
#include "ui/main/ProgramFieldbusClass.h"
#include "ui/main/ProgramNetworkClass.h"
#include "ui/main/WaitCursorClass.h"
#include "ui/main/WorkspaceWindow.h"
#include "ui/management/ConfigurationHandlerWindow.h"
#include "ui/management/InstrumentManagementWindow.h"
#include "ui/management/ProductManagementWindow.h"
#include "ui/management/ResultCodeManagementWindow.h"
#include "ui/management/UserManagementWindow.h"

#include <QFontMetrics>
#include <QTimer>
#include <optional>

namespace {

// The room the tool bar's buttons take beside the device selection.
constexpr int toolBarButtonsWidth = 260;
constexpr int listMargin = 30;

// While a modal window is open only its own windows take input: a window it shows is lent
// to it for that time, so that its buttons answer, and stays over it without standing over
// every other program.  Given back, the window is hidden.
class TLentWindow
{
public:
    TLentWindow(QWidget& lent, QWidget& borrower)
        : window(lent), owner(lent.parentWidget()), ownFlags(lent.windowFlags())
    {
        window.setParent(&borrower, ownFlags & ~Qt::WindowStaysOnTopHint);
    }
    ~TLentWindow() { window.setParent(owner, ownFlags); }
    TLentWindow(const TLentWindow&) = delete;
    TLentWindow& operator=(const TLentWindow&) = delete;

private:
    QWidget& window;
    QWidget* owner;
    Qt::WindowFlags ownFlags;
};

// The window of that type that the main window keeps from its first opening on, so that what
// it holds stays for the next showing.
template <class TWindow>
TWindow& keptWindow(const QWidget& mainWindow, const std::function<TWindow*()>& create)
{
    auto* window = mainWindow.findChild<TWindow*>(QString(), Qt::FindDirectChildrenOnly);
    return window ? *window : *create();
}

} // namespace

bool TWndMainScreen::isCommunicating() const
{
    return (ProgramFieldbus && ProgramFieldbus->isBusInterfaceFound()) ||
           (CommunicationHandler && CommunicationHandler->isCommunicationActive());
}

void TWndMainScreen::initializeWindowItems()
{
    const bool loggedOn = UserManager->isUserLoggedOn();
    const bool communicating = isCommunicating();
    FmLogOnUser->setEnabled(!loggedOn);
    FmChangeUserPassword->setEnabled(loggedOn);
    FmLogOnHistory->setEnabled(hasRight(UserRight::userManagement));
    FmLogOffUser->setEnabled(loggedOn);
    FmConfiguration->setEnabled(hasRight(UserRight::configuration));
    FmWorkspace->setEnabled(hasRight(UserRight::workspace) && !communicating);
    FmComStart->setEnabled(hasRight(UserRight::communicationStart) && !communicating);
    FmComStop->setEnabled(hasRight(UserRight::communicationStop) && communicating);
    FmInstrumentManagement->setEnabled(hasRight(UserRight::instrumentManagement));
    FmUserManagement->setEnabled(hasRight(UserRight::userManagement));
    FmProductManagement->setEnabled(hasRight(UserRight::productManagement));
    FmResultCodeManagement->setEnabled(hasRight(UserRight::resultCodeManagement));
    FmEvaluateRunData->setEnabled(hasRight(UserRight::runManagement));
    FmProgramInfo->setEnabled(true);
    FmProgramHelp->setEnabled(true);
    const bool deviceWindows = loggedOn && communicating;
    TbOpenDevicePanel->setEnabled(deviceWindows);
    TbOpenDetailedWindow->setEnabled(deviceWindows);
    CbDeviceSelect->setEnabled(deviceWindows && CbDeviceSelect->count() > 0);
}

void TWndMainScreen::setMenuItems(quint8 flags)
{
    FmComStart->setEnabled((flags & MenuItemFlag::start) && hasRight(UserRight::communicationStart));
    FmComStop->setEnabled((flags & MenuItemFlag::stop) && hasRight(UserRight::communicationStop));
    const bool deviceWindows = flags & MenuItemFlag::stop;
    TbOpenDevicePanel->setEnabled(deviceWindows);
    TbOpenDetailedWindow->setEnabled(deviceWindows);
    CbDeviceSelect->setEnabled(deviceWindows);
    FmWorkspace->setEnabled((flags & MenuItemFlag::workspace) && hasRight(UserRight::workspace));
    FmAppTerminate->setEnabled(flags & MenuItemFlag::terminate);
}

// Communication -----------------------------------------------------------------------------

void TWndMainScreen::FmComStartClick()
{
    runGuarded(QStringLiteral("Starten der Kommunikation"), [this] {
        reportUserActivity();
        // The start waits with the event loop running: a second start must not begin
        // inside it.
        if (communicationStarting || isCommunicating())
            return;
        setMenuItems(0);
        if (!startCommunication(false)) {
            setMenuItems(MenuItemFlag::notCommunicating);
            return;
        }
        communicationStarted();
        setMenuItems(MenuItemFlag::communicating);
    });
}

// Both roads; no close and no second start may begin inside their waits.
bool TWndMainScreen::startCommunication(bool atStartUp)
{
    communicationStarting = true;
    struct TStartEnd
    {
        bool& flag;
        ~TStartEnd() { flag = false; }
    } startEnd{communicationStarting};
    ProgramFieldbus->communication().startBusCommunication();
    network->communication().startNetworkCommunication(atStartUp);
    return isCommunicating();
}

// No device window opens here: the tool bar's commands open them.
void TWndMainScreen::communicationStarted()
{
    setCommunicationState(true);
    Geraeteauswahl_einrichten();
    deviceWindows->initializeDisplayedInstrumentId(CbDeviceSelect->currentText());
}

void TWndMainScreen::FmComStopClick()
{
    runGuarded(QStringLiteral("Anhalten der Kommunikation"), [this] {
        reportUserActivity();
        const QString fieldbusRuns =
            InstrumentManager->hasFieldbusInstruments()
                ? messageLines({QStringLiteral("Soll die Kommunikation mit den Zentrifugen nun unterbrochen"),
                                QStringLiteral("werden? Wenn Quorlane Plus aktuell Protokolle für laufende"),
                                QStringLiteral("Feldbusgeräte erstellt, dann sind diese unvollständig und"),
                                QStringLiteral("erhalten einen entsprechenden Fehlereintrag!")})
                : messageLines({QStringLiteral("Soll die Kommunikation mit den Zentrifugen nun unterbrochen"),
                                QStringLiteral("werden? Aktiver Datenaustausch wird noch vollständig beendet.")});
        if (askConfirmation(fieldbusRuns) != TMessageAnswer::Yes)
            return;
        closeDeviceWindows();
        network->communication().stopNetworkCommunication();
        ProgramFieldbus->communication().stopBusCommunication();
        // The stop ends at the poll's next tick; until then the bus counts as connected and
        // no new start may begin.
        pumpEventsWithTimeout([] { return !ProgramFieldbus->isBusInterfaceFound(); }, stopTimeoutMs);
        communicationStopped();
    });
}

void TWndMainScreen::communicationStopped()
{
    setCommunicationState(false);
    CbDeviceSelect->clear();
    setMenuItems(MenuItemFlag::notCommunicating);
}

// The bus has stopped with its interface program, its runs stored; the network road stops
// with it, as at "Stopp", so that "Start" starts both again.  A start in hand finishes
// first: its waits would meet the network road stopped under them.
void TWndMainScreen::interfaceProgramEnded()
{
    if (communicationStarting) {
        QTimer::singleShot(interfaceEndRetryMs, this, [this] {
            runGuarded(QStringLiteral("Anhalten der Kommunikation"), [this] { interfaceProgramEnded(); });
        });
        return;
    }
    closeDeviceWindows();
    if (isCommunicating())
        network->communication().stopNetworkCommunication();
    communicationStopped();
    showError(messageLines({QStringLiteral("Das Feldbus-Schnittstellenprogramm Bridgmar wurde beendet."),
                            QStringLiteral("Die Kommunikation mit den Zentrifugen wurde daher angehalten."),
                            QStringLiteral("Protokolle für laufende Feldbusgeräte sind unvollständig und"),
                            QStringLiteral("haben einen entsprechenden Fehlereintrag erhalten. Bitte"),
                            QStringLiteral("starten Sie die Kommunikation erneut.")}));
}

// A refresh that runs finishes on its windows first; the windows keep no record, so the
// stop may free the records while they are still being released.
void TWndMainScreen::closeDeviceWindows()
{
    deviceWindows->waitWhileRefreshRunning();
    switch (ConfigurationHandler->getConfiguration().systemConfig.displayStyle) {
    case 0:
        deviceWindows->closeAllPanelWindows();
        break;
    case 1:
        deviceWindows->closeDetailedWindow();
        break;
    default:
        break;
    }
    deviceWindows->clearAllPanelWindowPositions();
}

// Device windows ------------------------------------------------------------------------------

void TWndMainScreen::TbOpenDevicePanelClick()
{
    runGuarded(QStringLiteral("Öffnen der Zentrifugenübersicht"), [this] {
        reportUserActivity();
        deviceWindows->openPanelWindows();
    });
}

void TWndMainScreen::TbOpenDetailedWindowClick()
{
    runGuarded(QStringLiteral("Öffnen der Zentrifugendetails"), [this] {
        reportUserActivity();
        // The panels that close for it may select their devices on their way out.
        const QString selection = CbDeviceSelect->currentText();
        deviceWindows->openDetailedWindow(selection);
        selectDeviceText(selection);
    });
}

void TWndMainScreen::CbDeviceSelectChange()
{
    runGuarded(QStringLiteral("Wechseln der Zentrifugenauswahl"), [this] {
        reportUserActivity();
        deviceWindows->changeDeviceSelection(CbDeviceSelect->currentText());
    });
}

// Windows ----------------------------------------------------------------------------------

void TWndMainScreen::FmWorkspaceClick()
{
    runGuarded(QStringLiteral("Öffnen des Arbeitsbereichs"), [this] {
        reportUserActivity();
        TWndWorkspace window(this);
        showWithRight(window, [&] { return window.execute(); }, [&] { window.closeByAutoLogOff(); });
    });
}

// Kept: it opens again on the page last chosen, its port box with the last search's ports.
void TWndMainScreen::FmConfigurationClick()
{
    runGuarded(QStringLiteral("Öffnen der Konfiguration"), [this] {
        reportUserActivity();
        auto& window = keptWindow<TWndConfigurationHandler>(
            *this, [this] { return new TWndConfigurationHandler(this); });
        // The search probes the serial ports only while communication is stopped, and lives
        // for this showing.
        std::optional<TFieldbusPortSearch> search;
        const struct TSearchEnd
        {
            TWndConfigurationHandler& window;
            ~TSearchEnd() { window.setPortSearch(nullptr); }
        } searchEnd{window};
        if (!isCommunicating()) {
            search.emplace(ProgramFieldbus->portSearch(*fieldbusStart));
            window.setPortSearch(&*search);
        }
        {
            const TLentWindow searchWindow(*fieldbusStart, window);
            showWithRight(window, [&] { return window.execute(); }, [&] { window.closeByAutoLogOff(); });
        }
        // The interface's answer to the search starts no communication: the program may
        // start it, and end, as before.
        if (search)
            ProgramFieldbus->telegramLayer().clearBusInterfaceFound();
    });
}

// The management windows work on the database alone; the configuration, workspace,
// information and access-history windows open without this check.  A database that another
// program holds (its lock) is there: the windows open at once on the lists read from it, and
// say so when the lock refuses what they read or write.
bool TWndMainScreen::isDatabaseReachable()
{
    const TLockRefusalWatch lock(*DatabaseHandler);
    bool usable = false;
    {
        const TLockWaitScope noWait(*DatabaseHandler, 0);
        usable = DatabaseHandler->isDatabaseUsable();
    }
    if (usable || lock.refused())
        return true;
    showError(messageLines({QStringLiteral("Die Software hat aktuell keinen Zugriff auf die Datenbank. Bitte"),
                            QStringLiteral("prüfen Sie, ob das aktuelle Datenverzeichnis existiert und die"),
                            QStringLiteral("Software über Schreibrechte verfügt.")}));
    return false;
}

// After the database was opened on another file, what the program still holds of the file
// before must not be edited, logged on with or stored by: written back by its ids, it would
// change other rows of this file.  The open or the reload the database refused is tried once
// more, waiting once for another program's lock; otherwise the person is told why and that
// the program goes on trying.
bool TWndMainScreen::catchUpWithDataFolder()
{
    if (MasterData->isCurrent())
        return true;
    bool current = false;
    {
        const TWaitCursor waiting;
        current = reloadDueKeepingCodes(DatabaseHandler->getLockWait());
    }
    if (!current)
        showError(dataFolderNotReadText(MasterData->wasLastRefusedByLock()));
    return current;
}

// What the operation in hand collected stays for it to read: a tick runs inside whatever
// modal loop is open.
bool TWndMainScreen::reloadDueKeepingCodes(int firstLockWaitMs)
{
    TCollectedErrors before;
    before.takeFromCollector();
    const bool current = MasterData->reloadDue(firstLockWaitMs);
    before.restoreToCollector();
    return current;
}

void TWndMainScreen::FmInstrumentManagementClick()
{
    runGuarded(QStringLiteral("Öffnen der Geräteverwaltung"), [this] {
        reportUserActivity();
        if (!isDatabaseReachable())
            return;
        TWndInstrumentManagement window(programInstrumentWindowLinks(&networkStatusWindow()), this);
        // Its "Status" shows the network status window as its own.
        const TLentWindow statusWindow(networkStatusWindow(), window);
        showWithRight(window, [&] { return window.execute(); }, [&] { window.closeByAutoLogOff(); });
    });
}

void TWndMainScreen::FmUserManagementClick()
{
    runGuarded(QStringLiteral("Öffnen der Anwenderverwaltung"), [this] {
        reportUserActivity();
        if (!isDatabaseReachable())
            return;
        TWndUserManagement window(this, clock);
        showWithRight(window, [&] { return window.execute(); }, [&] { window.closeByAutoLogOff(); });
    });
}

void TWndMainScreen::FmProductManagementClick()
{
    runGuarded(QStringLiteral("Öffnen der Herstellungsvorgabenverwaltung"), [this] {
        reportUserActivity();
        if (!isDatabaseReachable())
            return;
        TWndProductManagement window(this);
        showWithRight(window, [&] { return window.execute(); }, [&] { window.closeByAutoLogOff(); });
    });
}

void TWndMainScreen::FmResultCodeManagementClick()
{
    runGuarded(QStringLiteral("Öffnen der Befundcodeverwaltung"), [this] {
        reportUserActivity();
        if (!isDatabaseReachable())
            return;
        TWndResultCodeManagement window(this);
        showWithRight(window, [&] { return window.execute(); }, [&] { window.closeByAutoLogOff(); });
    });
}

void TWndMainScreen::FmEvaluateRunDataClick()
{
    runGuarded(QStringLiteral("Öffnen der Laufauswertung"), [this] {
        reportUserActivity();
        if (!isDatabaseReachable())
            return;
        // Kept: the period, the check boxes and the pattern filter stay for the next showing.
        auto& window = keptWindow<TWndRunManagement>(*this, [this] {
            auto* created = new TWndRunManagement(this, clock);
            created->setFindingsRelease(passwordWindow(),
                                        [this](qint32 event) { reportUserAccessError(event); });
            return created;
        });
        showWithRight(window, [&] { return window.execute(); }, [&] { window.reject(); });
    });
}

// Kept, so that a period chosen stays for the next showing.  It reads only the access
// history and opens without the database check.
void TWndMainScreen::FmLogOnHistoryClick()
{
    runGuarded(QStringLiteral("Öffnen der Anmeldehistorie"), [this] {
        auto& window =
            keptWindow<TWndAccessHistory>(*this, [this] { return new TWndAccessHistory(this, clock); });
        showWithRight(
            window, [&] { return window.execute(); }, [&] { window.reject(); });
    });
}

void TWndMainScreen::FmProgramInfoClick()
{
    runGuarded(QStringLiteral("Anzeigen der Programminformation"), [this] {
        reportUserActivity();
        TWndInformation window(this);
        window.execute();
    });
}

void TWndMainScreen::FmProgramHelpClick()
{
    runGuarded(QStringLiteral("Öffnen der Hilfe"), [this] {
        reportUserActivity();
        showHelpTopic(QString());
    });
}

// Device selection ---------------------------------------------------------------------------

QString TWndMainScreen::deviceText(const QString& serialNumber, const QString& description,
                                   const QString& address) const
{
    switch (ConfigurationHandler->getConfiguration().getDeviceNameStyle()) {
    case 0:
        return serialNumber;
    case 1:
        return description;
    default:
        return address;
    }
}

void TWndMainScreen::Geraeteauswahl_einrichten()
{
    QStringList list;
    Geraeteauswahl_bilden(list);
    CbDeviceSelect->clear();
    CbDeviceSelect->addItems(list);
    CbDeviceSelect->setFixedWidth(Listenweite_bestimmen(list));
    CbDeviceSelect->setCurrentIndex(list.isEmpty() ? -1 : 0);
    CbDeviceSelect->setEnabled(!list.isEmpty());
}

void TWndMainScreen::Geraeteauswahl_bilden(QStringList& list) const
{
    list.clear();
    TInstrumentsDataArray instruments;
    InstrumentManager->getFieldbusInstruments(instruments);
    for (const auto& instrument : instruments)
        list << deviceText(instrument->SERIAL_NUMBER, instrument->DESCRIPTION,
                           QString::number(instrument->FIELDBUS_ADDRESS));
    InstrumentManager->getNetworkInstruments(instruments);
    for (const auto& instrument : instruments)
        list << deviceText(instrument->SERIAL_NUMBER, instrument->DESCRIPTION, instrument->IP_ADDRESS);
    list.sort(Qt::CaseInsensitive);
}

int TWndMainScreen::Listenweite_bestimmen(const QStringList& list) const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& text : list)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return std::min(widest, width() - toolBarButtonsWidth) + listMargin;
}

void TWndMainScreen::selectDeviceText(const QString& text)
{
    const int index = CbDeviceSelect->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0)
        CbDeviceSelect->setCurrentIndex(index);
}

void TWndMainScreen::setDeviceListOnFieldbusDevice(const tZentrifugendaten* device)
{
    if (device)
        selectDeviceText(deviceText(device->serialNumber, device->description, QString::number(device->busAddress)));
}

void TWndMainScreen::setDeviceListOnNetworkDevice(qint64 instrumentId)
{
    if (instrumentId == 0)
        return;
    TInstrumentInformation instrument;
    instrument.ID = instrumentId;
    if (InstrumentManager->getInstrument(instrument))
        selectDeviceText(deviceText(instrument.SERIAL_NUMBER, instrument.DESCRIPTION, instrument.IP_ADDRESS));
}
