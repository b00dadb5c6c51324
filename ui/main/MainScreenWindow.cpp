#include "ui/main/MainScreenWindow.h"

#include "ui/main/GuardedHandlers.h"

#include "comm/AsciiImportHandlerClass.h"
#include "comm/CommunicationHandlerClass.h"
#include "comm/DeviceErrorMessageHandlerClass.h"
#include "comm/FieldbusPollCycleClass.h"
#include "comm/RealtimeDataManagerClass.h"
#include "data/AccessHistoryManagerClass.h"
#include "data/BagScheduleManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/MasterDataClass.h"
#include "data/ProductManagerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/SetupManagerClass.h"
#include "data/UserManagerClass.h"
#include "platform/MessageBoxes.h"
#include "platform/PostedMessage.h"
#include "platform/TimeChangeWatch.h"
#include "ui/main/BagDataInputWindow.h"
#include "ui/main/BootErrorWalkClass.h"
#include "ui/main/BootManagerClass.h"
#include "ui/main/BusDeviceWindowClass.h"
#include "ui/main/DeviceWindowManagerClass.h"
#include "ui/main/EnhCBox.h"
#include "ui/main/FieldbusStartProgressWindow.h"
#include "ui/main/KeyboardHandOverClass.h"
#include "ui/main/ProgramEndWaitWindow.h"
#include "ui/main/ProgramFieldbusClass.h"
#include "ui/main/ProgramNetworkClass.h"
#include "ui/main/ProgramObjects.h"
#include "ui/main/ProgramRunWindowsClass.h"
#include "ui/main/TextMessageWindow.h"
#include "ui/main/UserLogOffWindow.h"
#include "ui/main/UserPasswordWindow.h"
#include "ui/main/WaitCursorClass.h"
#include "ui/main/WindowPlacements.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QWindow>
#include <exception>
#include <utility>

namespace {

const QString notAllRunsStored =
    QStringLiteral("Nicht alle Laufdaten konnten in der Datenbank gespeichert werden.");

QString keptAccessEntryFileText(const TKeptAccessEntryFiles::TFileNote& note)
{
    const QString heading = QStringLiteral("Eine Datei unter den gesicherten Einträgen der Anmeldehistorie");
    if (note.setAside)
        return messageLines(
            {heading, QStringLiteral("ist kein solcher Eintrag und wurde in keine Datenbank übernommen"),
             QStringLiteral("(%1). Sie liegt nun zur Prüfung unter:").arg(note.reason),
             QDir::toNativeSeparators(note.place)});
    return messageLines(
        {heading,
         QStringLiteral("kann zurzeit nicht gelesen werden (%1). Sie bleibt liegen und").arg(note.reason),
         QStringLiteral("wird beim nächsten Programmstart wieder gelesen:"),
         QDir::toNativeSeparators(note.place)});
}

QLabel* addStatusPanel(QStatusBar* bar, int width, Qt::Alignment alignment, int stretch)
{
    auto* panel = new QLabel(bar);
    panel->setMinimumWidth(width);
    panel->setAlignment(alignment | Qt::AlignVCenter);
    bar->addPermanentWidget(panel, stretch);
    return panel;
}

// The pictures of the commands, drawn here: a coloured tile with a sign, by image index.
QIcon commandIcon(int image)
{
    struct TPicture
    {
        QColor colour;
        const char* sign;
    };
    static const TPicture pictures[] = {
        {QColor(0x2e, 0x7d, 0x32), "D"},  // 0 detail window
        {QColor(0x2e, 0x7d, 0x32), "#"},  // 1 panels
        {QColor(0x15, 0x65, 0xc0), "i"},  // 2 information
        {QColor(0x15, 0x65, 0xc0), "?"},  // 3 help
        {QColor(0x38, 0x8e, 0x3c), "▶"},  // 4 start
        {QColor(0xc6, 0x28, 0x28), "■"},  // 5 stop
        {QColor(0x5d, 0x40, 0x37), "→"},  // 6 log on
        {QColor(0x5d, 0x40, 0x37), "←"},  // 7 log off
        {QColor(0x54, 0x6e, 0x7a), "K"},  // 8 configuration
        {QColor(0x54, 0x6e, 0x7a), "A"},  // 9 workspace
        {QColor(0x6a, 0x1b, 0x9a), "*"},  // 10 password
        {QColor(0x6a, 0x1b, 0x9a), "H"},  // 11 log-on history
    };
    const TPicture& picture = pictures[image];
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(picture.colour);
    painter.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString::fromUtf8(picture.sign));
    return QIcon(pixmap);
}

} // namespace

TWndMainScreen::TWndMainScreen(const TClock& clock, QWidget* parent)
    : QMainWindow(parent),
      clock(clock),
      mdiArea(new QMdiArea(this)),
      password(new TWndPassword(this)),
      userLogOff(new TWndUserLogOff(this)),
      textMessage(new TWndTextMessage(this)),
      fieldbusStart(new TWndFieldbusStart(this)),
      bagInput(new TWndBeutelInput(fieldbusAccess, this)),
      runWindows(std::make_unique<TProgramRunWindows>(*textMessage, *bagInput, runProcessingWarningDisplay())),
      deviceWindows(std::make_unique<TDeviceWindowManager>(TDeviceWindowLinks{
          *mdiArea, fieldbusAccess, *ConfigurationHandler, *UserManager, *bagInput, *textMessage, *password,
          [this](qint32 event) { reportUserAccessError(event); },
          // Panels that the program closes for the detail window activate one another on
          // their way out: the selection stays the detail window's.
          [this](const tZentrifugendaten& device) {
              if (!deviceWindows->detailedWindowIsOnScreen())
                  setDeviceListOnFieldbusDevice(&device);
          },
          TNetworkWindowParts{*RealtimeDataManager, *CommunicationHandler, *InstrumentManager, *SetupManager,
                              *ProductManager, *RegistryHandler, *DeviceErrorMessageHandler,
                              [this](qint64 instrumentId) {
                                  if (!deviceWindows->detailedWindowIsOnScreen())
                                      setDeviceListOnNetworkDevice(instrumentId);
                              }}})),
      network(std::make_unique<TProgramNetwork>(*this)),
      timeChangeWatch(new TTimeChangeWatch(this))
{
    setObjectName(QStringLiteral("WndMainScreen"));
    setWindowTitle(QStringLiteral("Quorlane Control"));
    QFont tahoma = font();
    tahoma.setFamily(QStringLiteral("Tahoma"));
    setFont(tahoma);
    resize(716, 533);
    setMinimumSize(450, 250);
    setCentralWidget(mdiArea);
    new TKeyboardHandOver(this);
    createCommands();
    createToolBar();
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("MainStatusBar"));
    bar->setSizeGripEnabled(false);
    clockPanel = addStatusPanel(bar, 50, Qt::AlignHCenter, 0);
    clockPanel->setText(QStringLiteral("00:00"));
    statePanel = addStatusPanel(bar, 50, Qt::AlignLeft, 1);
    connect(timeChangeWatch, &TTimeChangeWatch::timeChanged, this,
            [this] { runGuarded(QStringLiteral("Verarbeiten der Zeitumstellung"), [this] { WMTimeChange(); }); });
    createProgramFieldbus({*fieldbusStart, *deviceWindows, *runWindows, fieldbusAccess}, *this);
    // Told inside the poll's timer: the windows and the network road follow from the loop.
    ProgramFieldbus->communication().OnInterfaceEnded = [this] {
        QTimer::singleShot(0, this, [this] {
            runGuarded(QStringLiteral("Anhalten der Kommunikation"), [this] { interfaceProgramEnded(); });
        });
    };
}

// The fieldbus road refers to this window's forms: it goes with them, also when the
// program ends without the close handler.
TWndMainScreen::~TWndMainScreen()
{
    releaseProgramFieldbusOf(*this);
    // Its windows live in the client area.
    deviceWindows.reset();
}

QString TWndMainScreen::buildApplicationTitle()
{
    return QStringLiteral("Quorlane Plus V2.10.2") + QStringLiteral(" Demo");
}

TWndNetworkStatus& TWndMainScreen::networkStatusWindow() const
{
    return network->statusWindow();
}

QString TWndMainScreen::statusPanelText(int panel) const
{
    return (panel == 0 ? clockPanel : statePanel)->text();
}

QAction* TWndMainScreen::command(const QString& name) const
{
    const auto found = commands.find(name);
    return found == commands.end() ? nullptr : found->second;
}

// Menus and tool bar ------------------------------------------------------------------

// A command that waits for the file opened runs only once the program has read it, whichever
// way it is given (menu, tool bar, keys).
QAction* TWndMainScreen::addCommand(const char* name, const QString& caption, const QKeySequence& shortcut,
                                    int image, void (TWndMainScreen::*handler)(), TCommandWait wait)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    if (image >= 0)
        action->setIcon(commandIcon(image));
    action->setEnabled(false);
    if (wait == TCommandWait::ForTheFile)
        waitingForTheFile.push_back(action);
    connect(action, &QAction::triggered, this, [this, handler, wait] {
        bool current = wait == TCommandWait::None;
        if (!current)
            runGuarded(QStringLiteral("Lesen des gewählten Datenverzeichnisses"),
                       [&] { current = catchUpWithDataFolder(); });
        if (current)
            (this->*handler)();
    });
    commands[action->objectName()] = action;
    return action;
}

// Every item follows its rights; those that work on the lists read from the data folder's
// file wait for the file after a change of folder.
void TWndMainScreen::createCommands()
{
    QMenuBar* bar = menuBar();
    QMenu* program = bar->addMenu(QStringLiteral("&Programm"));
    program->setObjectName(QStringLiteral("FmProgram"));
    FmLogOnUser =
        addCommand("FmLogOnUser", QStringLiteral("&Anmelden"), QKeySequence(QStringLiteral("Ctrl+I")), 6,
                   &TWndMainScreen::FmLogOnUserClick, TCommandWait::ForTheFile);
    FmChangeUserPassword = addCommand("FmChangeUserPassword", QStringLiteral("Kenn&wort ändern"),
                                      QKeySequence(QStringLiteral("Ctrl+N")), 10,
                                      &TWndMainScreen::FmChangeUserPasswordClick, TCommandWait::ForTheFile);
    FmLogOnHistory = addCommand("FmLogOnHistory", QStringLiteral("An&meldehistorie"),
                                QKeySequence(QStringLiteral("Ctrl+M")), 11,
                                &TWndMainScreen::FmLogOnHistoryClick, TCommandWait::ForTheFile);
    FmLogOffUser = addCommand("FmLogOffUser", QStringLiteral("A&bmelden"), QKeySequence(QStringLiteral("Ctrl+O")),
                              7, &TWndMainScreen::FmLogOffUserClick);
    FmConfiguration = addCommand("FmConfiguration", QStringLiteral("&Konfiguration"),
                                 QKeySequence(QStringLiteral("Ctrl+S")), 8,
                                 &TWndMainScreen::FmConfigurationClick, TCommandWait::ForTheFile);
    FmWorkspace = addCommand("FmWorkspace", QStringLiteral("A&rbeitsbereich"),
                             QKeySequence(QStringLiteral("Ctrl+W")), 9, &TWndMainScreen::FmWorkspaceClick);
    FmComStart = addCommand("FmComStart", QStringLiteral("&Start"), QKeySequence(QStringLiteral("Ctrl+R")), 4,
                            &TWndMainScreen::FmComStartClick, TCommandWait::ForTheFile);
    FmComStop = addCommand("FmComStop", QStringLiteral("Sto&pp"), QKeySequence(QStringLiteral("Ctrl+H")), 5,
                           &TWndMainScreen::FmComStopClick);
    FmAppTerminate = addCommand("FmAppTerminate", QStringLiteral("Been&den"),
                                QKeySequence(QStringLiteral("Ctrl+X")), -1, &TWndMainScreen::FmAppTerminateClick);
    FmAppTerminate->setEnabled(true);
    program->addActions({FmLogOnUser, FmChangeUserPassword, FmLogOnHistory, FmLogOffUser});
    program->addSeparator();
    program->addActions({FmConfiguration, FmWorkspace});
    program->addSeparator();
    program->addActions({FmComStart, FmComStop});
    program->addSeparator();
    program->addAction(FmAppTerminate);

    QMenu* management = bar->addMenu(QStringLiteral("&Verwaltung"));
    management->setObjectName(QStringLiteral("FmManagement"));
    FmInstrumentManagement =
        addCommand("FmInstrumentManagement", QStringLiteral("&Geräte"), {}, -1,
                   &TWndMainScreen::FmInstrumentManagementClick, TCommandWait::ForTheFile);
    FmUserManagement = addCommand("FmUserManagement", QStringLiteral("&Anwender"), {}, -1,
                                  &TWndMainScreen::FmUserManagementClick, TCommandWait::ForTheFile);
    FmProductManagement = addCommand("FmProductManagement", QStringLiteral("&Herstellungsvorgaben"), {}, -1,
                                     &TWndMainScreen::FmProductManagementClick, TCommandWait::ForTheFile);
    FmResultCodeManagement =
        addCommand("FmResultCodeManagement", QStringLiteral("&Befundcodes"), {}, -1,
                   &TWndMainScreen::FmResultCodeManagementClick, TCommandWait::ForTheFile);
    management->addActions({FmInstrumentManagement, FmUserManagement, FmProductManagement, FmResultCodeManagement});

    QMenu* evaluation = bar->addMenu(QStringLiteral("&Auswertung"));
    evaluation->setObjectName(QStringLiteral("FmAuswertung"));
    FmEvaluateRunData = addCommand("FmEvaluateRunData", QStringLiteral("&Zentrifugationsdaten"), {}, -1,
                                   &TWndMainScreen::FmEvaluateRunDataClick, TCommandWait::ForTheFile);
    evaluation->addAction(FmEvaluateRunData);

    QMenu* help = bar->addMenu(QStringLiteral("&Hilfe"));
    help->setObjectName(QStringLiteral("FmHelpMenu"));
    FmProgramInfo = addCommand("FmProgramInfo", QStringLiteral("&Programminfo"),
                               QKeySequence(QStringLiteral("Ctrl+A")), 2, &TWndMainScreen::FmProgramInfoClick);
    FmProgramHelp = addCommand("FmProgramHelp", QStringLiteral("&Inhalt"), QKeySequence(QStringLiteral("F1")), 3,
                               &TWndMainScreen::FmProgramHelpClick);
    help->addActions({FmProgramInfo, FmProgramHelp});

    TbOpenDevicePanel = addCommand("TbOpenDevicePanel", QStringLiteral("Zentrifugenübersicht anzeigen"), {}, 1,
                                   &TWndMainScreen::TbOpenDevicePanelClick);
    TbOpenDetailedWindow = addCommand("TbOpenDetailedWindow", QStringLiteral("Zentrifugendetails anzeigen"), {},
                                      0, &TWndMainScreen::TbOpenDetailedWindowClick);
}

// The hint is the action's: a tool button takes its action's hint again at every change of
// the action (enabling by rights included).  Menus show no hints.
void TWndMainScreen::addToolButton(QAction* action, const char* name, const QString& hint)
{
    action->setToolTip(hint);
    TbMainToolBar->addAction(action);
    TbMainToolBar->widgetForAction(action)->setObjectName(QLatin1String(name));
}

void TWndMainScreen::createToolBar()
{
    TbMainToolBar = addToolBar(QStringLiteral("TbMainToolBar"));
    TbMainToolBar->setObjectName(QStringLiteral("TbMainToolBar"));
    TbMainToolBar->setMovable(false);
    TbMainToolBar->setIconSize(QSize(24, 24));
    addToolButton(FmLogOnUser, "TbLogOnUser", QStringLiteral("Anwender am System anmelden"));
    addToolButton(FmLogOffUser, "TbLogOffUser", QStringLiteral("Angemeldeten Anwender abmelden"));
    TbMainToolBar->addSeparator();
    addToolButton(FmConfiguration, "TbConfiguration", QStringLiteral("Aufrufen des Konfigurationsfensters"));
    addToolButton(FmWorkspace, "TbWorkspace", QStringLiteral("Einrichten eines Arbeitsbereichs"));
    TbMainToolBar->addSeparator();
    addToolButton(FmComStart, "TbComStart", QStringLiteral("Kommunikation mit den Zentrifugen starten"));
    addToolButton(FmComStop, "TbComStop", QStringLiteral("Kommunikation anhalten"));
    TbMainToolBar->addSeparator();
    addToolButton(TbOpenDevicePanel, "TbOpenDevicePanel", QStringLiteral("Zentrifugenübersicht anzeigen"));
    addToolButton(TbOpenDetailedWindow, "TbOpenDetailedWindow", QStringLiteral("Zentrifugendetails anzeigen"));
    CbDeviceSelect = new TEnhComboBox(TbMainToolBar);
    CbDeviceSelect->setObjectName(QStringLiteral("CbDeviceSelect"));
    CbDeviceSelect->setToolTip(QStringLiteral("Zentrifugenauswahl"));
    CbDeviceSelect->setFixedWidth(57);
    CbDeviceSelect->setAutoDropDownWidth(true);
    CbDeviceSelect->setDropDownWidth(90);
    CbDeviceSelect->setEnabled(false);
    // Only a choice of the user's; the program's own selections change no window.
    connect(CbDeviceSelect, &QComboBox::activated, this, &TWndMainScreen::CbDeviceSelectChange);
    TbMainToolBar->addWidget(CbDeviceSelect);
    TbMainToolBar->addSeparator();
    addToolButton(FmProgramInfo, "TbProgramInfo", QStringLiteral("Programminformation anzeigen"));
    addToolButton(FmProgramHelp, "TbProgramHelp", QStringLiteral("Online Hilfe anzeigen"));
}

// Boot ----------------------------------------------------------------------------------

// The first show runs before the window system has the window: the placement it restores
// is then taken as the frame's, as it was saved, not as the client area's.
void TWndMainScreen::setVisible(bool visible)
{
    if (visible && !shown) {
        shown = true;
        runGuarded(QStringLiteral("Programmstart"), [this] { FormShow(); });
    }
    QMainWindow::setVisible(visible);
}

void TWndMainScreen::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (watchingFirstExpose || !windowHandle())
        return;
    watchingFirstExpose = true;
    windowHandle()->installEventFilter(this);
}

// A second start of the program asks for this window: it comes to the front as it was left,
// with the dialog or message it holds open over it.
void TWndMainScreen::bringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void TWndMainScreen::FormShow()
{
    setWindowTitle(buildApplicationTitle());
    TBootManager::setUserLocale();
    ConfigurationHandler->buildInstallationId();
    // The window's placement is the registry stage's; the stages after it read the
    // database and the master data and change nothing the window shows: they follow once
    // the window is on the screen, well before the boot messages.
    BootManager->executeRegistryStage();
    if (BootManager->isRegistryReady())
        restorePlacement();
    UserManager->setNotifyWindow(this);
    // The access history outlives this window.
    AccessHistoryManager->OnGivenUp =
        [window = QPointer<TWndMainScreen>(this)](const TAccessHistoryInformation& entry, int errorCode) {
            if (window)
                window->tellAccessEntryLost(entry.LOGGED_EVENT, errorCode);
        };
    AccessHistoryManager->OnFileTold =
        [window = QPointer<TWndMainScreen>(this)](const TKeptAccessEntryFiles::TFileNote& note) {
            if (window)
                window->tellKeptAccessEntryFile(keptAccessEntryFileText(note));
        };
    clockPanel->setText(formatDateTime(u"hh:nn", clock.now()));
    setCommunicationState(false);
    // The boot messages come over the window once it is on the screen.
    bootDelayTimer = createTimer("bootDelayTimer", QStringLiteral("Programmstart"), bootDelayMs,
                                 &TWndMainScreen::bootDelayTimerEvent);
}

bool TWndMainScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        // Once the first picture of the window is drawn.
        QTimer::singleShot(0, this, [this] {
            runGuarded(QStringLiteral("Programmstart"), [this] { executeBootStages(); });
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

// The boot's stages after the registry, once: after the window's first expose, or at the
// boot timer's tick when that comes first (a window that is not exposed, a test's delay of
// 0).  A window closed in the meantime has released the boot manager.
void TWndMainScreen::executeBootStages()
{
    if (bootStagesRun || !BootManager)
        return;
    bootStagesRun = true;
    BootManager->executeBootSequence();
}

void TWndMainScreen::restorePlacement()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const TWindowPlacement& stored = RegistryHandler->getMainWindowPlacement();
    applyPlacement(*this, screen ? placementOnScreen(stored, screen->availableGeometry()) : stored, true);
}

QTimer* TWndMainScreen::createTimer(const char* name, const QString& failedAction, int intervalMs,
                                    void (TWndMainScreen::*handler)())
{
    // Owned by the window, so that no tick reaches a window that is gone.
    auto* timer = new QTimer(this);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(intervalMs);
    connect(timer, &QTimer::timeout, this,
            [this, failedAction, handler] { runGuarded(failedAction, [this, handler] { (this->*handler)(); }); });
    timer->start();
    return timer;
}

void TWndMainScreen::releaseTimer(QPointer<QTimer>& timer)
{
    if (!timer)
        return;
    timer->stop();
    // A timer may be released from its own tick.
    timer->deleteLater();
    timer = nullptr;
}

void TWndMainScreen::bootDelayTimerEvent()
{
    releaseTimer(bootDelayTimer);
    executeBootStages();
    const bool booted = TBootErrorWalk(*BootManager).run();
    delete BootManager;
    BootManager = nullptr;
    tellKeptAccessEntryFilesOfTheBoot();
    if (!booted) {
        // Nothing is saved or released on this road: the process ends.
        state = TBootState::Ended;
        emit bootFailed();
        return;
    }
    state = TBootState::Booted;
    clockPulseTimer = createTimer("clockPulseTimer", QStringLiteral("Aktualisieren der Uhrzeit"), 1000,
                                  &TWndMainScreen::clockPulseTimerEvent);
    catchUpTimer = createTimer("catchUpTimer", QStringLiteral("Lesen des gewählten Datenverzeichnisses"), 1000,
                               &TWndMainScreen::catchUpTimerEvent);
    runMinuteImports();
    // Files left to look at are looked at again by the next import or start.
    AsciiImportHandler->removeValueFilesOfEndedImports();
    // A run that is not stored now stays kept, in memory and in its file beside the
    // database, for the poll cycles and the program's end to try again.
    static_cast<void>(ProgramFieldbus->runCycle().keptRuns().restoreKeptRuns());
    startInterfaceProgramAtBoot();
    initializeWindowItems();
    completeBootSequence();
}

// Started early, so that it has greeted by the time communication starts.  A failed start
// shows later as the missing greeting.
void TWndMainScreen::startInterfaceProgramAtBoot()
{
    TFieldbusTelegramLayer& layer = ProgramFieldbus->telegramLayer();
    layer.clearInterfaceHandle();
    layer.clearCentrifugesStarted();
    if (InstrumentManager->hasFieldbusInstruments())
        ProgramFieldbus->communication().startInterfaceProgram();
}

void TWndMainScreen::completeBootSequence()
{
    TFieldbusTelegramLayer& layer = ProgramFieldbus->telegramLayer();
    layer.resetReceivePath();
    layer.setPollingMode(true);
    if (!ConfigurationHandler->getConfiguration().systemConfig.comAutostart) {
        FmLogOnUserClick();
        return;
    }
    // The device windows show without a user.
    if (!startCommunication(true))
        return;
    communicationStarted();
    switch (ConfigurationHandler->getConfiguration().systemConfig.displayStyle) {
    case 0:
        TbOpenDevicePanelClick();
        break;
    case 1:
        TbOpenDetailedWindowClick();
        break;
    default:
        break;
    }
}

void TWndMainScreen::setCommunicationState(bool active)
{
    statePanel->setText(active ? QStringLiteral(" Kommunikation mit Zentrifugen aktiv")
                               : QStringLiteral(" Zentrifugen nicht verbunden"));
}

// Clock and notices -------------------------------------------------------------------------

void TWndMainScreen::clockPulseTimerEvent()
{
    clockPulseTimer->stop();
    const TDateTime now = clock.now();
    clockPanel->setText(formatDateTime(u"hh:nn", now));
    runMinuteImports();
    // One second past the next full minute.
    clockPulseTimer->setInterval((61 - decodeDateTime(now).second) * 1000);
    clockPulseTimer->start();
}

// Every second, so that after a workspace change the program works on the file it opened as
// soon as another program lets go of it: the open and the loads still due, without a wait.
void TWndMainScreen::catchUpTimerEvent()
{
    if (!MasterData->isCurrent())
        reloadDueKeepingCodes(0);
}

// The imports write what the program holds by its ids: not while the database is closed for
// a workspace change, nor into a file whose lists are not read yet.  Their files wait.
void TWndMainScreen::runMinuteImports()
{
    if (!MasterData->isCurrent())
        return;
    UserManager->runAutomaticUserImport();
    BagScheduleManager->importBagScheduleFile();
}

void TWndMainScreen::WMTimeChange()
{
    const TDateTime now = clock.now();
    if (std::abs(now - lastTimeChange) <= timeChangeRepeatDays)
        return;
    lastTimeChange = now;
    // The request is written into the instruments' rows by their ids.
    if (ConfigurationHandler->getConfiguration().systemConfig.autoTimeAdjustment && MasterData->isCurrent())
        InstrumentManager->requestDeviceClockUpdate(0);
}

bool TWndMainScreen::event(QEvent* event)
{
    if (event->type() != TPostedMessage::eventType())
        return QMainWindow::event(event);
    const auto* message = static_cast<TPostedMessage*>(event);
    if (message->msg == WM_USER) {
        runGuarded(QStringLiteral("Verarbeiten der automatischen Abmeldung"),
                [&] { handleAutoLogOffMessage(message->wParam, message->lParam); });
    }
    return true;
}

// End of the program --------------------------------------------------------------------------

void TWndMainScreen::FmAppTerminateClick()
{
    close();
}

void TWndMainScreen::closeEvent(QCloseEvent* event)
{
    bool allowed = false;
    runGuarded(QStringLiteral("Beenden des Programms"), [&] {
        allowed = FormCloseQuery();
        if (allowed)
            FormClose();
    });
    if (allowed)
        event->accept();
    else
        event->ignore();
}

// The end asks for the logged-on user first and then for runs it would lose; what it says of
// runs kept for the next start comes once it is sure to end, and so does the user's
// log-off in the access history.
bool TWndMainScreen::FormCloseQuery()
{
    if (closed)
        return true;
    if (isCommunicating() || communicationStarting)
        return false;
    const bool userLoggedOn = UserManager->isUserLoggedOn();
    if (userLoggedOn && !confirmEndWithUserLoggedOn())
        return false;
    const TRunsAtEnd runs = storeRunsBeforeEnd();
    if (runs == TRunsAtEnd::Lost && !confirmEndLosingRuns())
        return false;
    if (!writeAccessHistoryAtEnd())
        return false;
    if (runs == TRunsAtEnd::KeptForNextStart)
        tellRunsAreStoredAtNextStart();
    return true;
}

bool TWndMainScreen::confirmEndWithUserLoggedOn()
{
    return askConfirmation(
               messageLines({QStringLiteral("Es ist noch ein Anwender angemeldet. Soll das Programm"),
                             QStringLiteral("dennoch beendet werden?")})) == TMessageAnswer::Yes;
}

// A run kept in its file beside the database is stored at the next start: the end loses
// nothing.  Only runs kept in memory alone would be lost.
TWndMainScreen::TRunsAtEnd TWndMainScreen::storeRunsBeforeEnd()
{
    if (!ProgramFieldbus)
        return TRunsAtEnd::AllStored;
    TKeptRunStore& kept = ProgramFieldbus->runCycle().keptRuns();
    if (storeKeptRunsAtEnd(kept))
        return TRunsAtEnd::AllStored;
    return kept.areKeptRunsSaved() ? TRunsAtEnd::KeptForNextStart : TRunsAtEnd::Lost;
}

// Enter keeps the runs: only "Ja" ends the program.
bool TWndMainScreen::confirmEndLosingRuns()
{
    return askConfirmation(
               messageLines(
                   {notAllRunsStored,
                    QStringLiteral("Wird das Programm jetzt beendet, gehen diese Laufdaten verloren."),
                    QStringLiteral("Soll das Programm dennoch beendet werden?")}),
               TMessageButtons::YesNo, TMessageAnswer::No) == TMessageAnswer::Yes;
}

void TWndMainScreen::tellRunsAreStoredAtNextStart()
{
    showInformation(messageLines(
        {notAllRunsStored,
         QStringLiteral("Sie sind gesichert und werden beim nächsten Programmstart gespeichert.")}));
}

// Runs kept in their files are stored at the next start anyway, so only runs that memory
// alone holds are worth waiting for another connection's lock; the wait cursor shows that
// wait.
bool TWndMainScreen::storeKeptRunsAtEnd(TKeptRunStore& kept)
{
    if (kept.areKeptRunsSaved())
        return kept.storeKeptRuns(TKeptRunStore::TLockWait::Brief);
    const TWaitCursor waiting;
    return kept.storeKeptRuns(TKeptRunStore::TLockWait::Wait);
}

// The end's log-off goes into the access history as every entry does, after those the
// database refused before.  While another connection holds the database's lock, the end
// waits for them in a window that says so, rather than freezing; the person may end at
// once, since each is in its file for the next start.  Once they are written, or the person
// ends, the user is logged off: no automatic log-off follows while the end still tells
// something.  A user whom the automatic log-off took during the end's questions has that
// log-off and no other.
bool TWndMainScreen::writeAccessHistoryAtEnd()
{
    const qint64 userId = UserManager->getCurrentUserId();
    // Whether the database took it is the wait's to find out, with the entries before it.
    if (UserManager->isUserLoggedOn())
        AccessHistoryManager->logAccessEvent(aeLogOffAtProgramEnd, 0, userId);
    TWndProgramEndWait wait(userId, this);
    if (wait.execute() == QDialog::Rejected) {
        // The program goes on, and the user, when still logged on, with it.
        AccessHistoryManager->withdrawKeptEntry(aeLogOffAtProgramEnd, userId);
        return false;
    }
    UserManager->logOffUser();
    return true;
}

void TWndMainScreen::tellKeptAccessEntryFile(const QString& text)
{
    if (state == TBootState::Booting)
        keptAccessEntryFilesOfTheBoot << text;
    else
        showWarning(text);
}

void TWndMainScreen::tellKeptAccessEntryFilesOfTheBoot()
{
    for (const QString& text : std::exchange(keptAccessEntryFilesOfTheBoot, {}))
        showWarning(text);
}

void TWndMainScreen::tellAccessEntryLost(qint32 eventCode, int errorCode)
{
    showWarning(
        messageLines({QStringLiteral("Der Eintrag \"%1\" konnte nicht in der Anmeldehistorie gespeichert")
                          .arg(TAccessHistoryManager::eventText(eventCode)),
                      QStringLiteral("werden und fehlt dort. Der Fehlercode lautet: %1").arg(errorCode)}));
}

void TWndMainScreen::FormClose()
{
    if (closed)
        return;
    closed = true;
    // A placement that cannot be saved does not keep the program from ending.
    static_cast<void>(RegistryHandler->saveMainWindowPlacement(placementOf(*this)));
    releaseTimer(clockPulseTimer);
    releaseTimer(catchUpTimer);
    releaseTimer(bootDelayTimer);
    // No device window outlives the record it shows.
    deviceWindows->closeDetailedWindow();
    deviceWindows->closeAllPanelWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (ProgramFieldbus) {
        ProgramFieldbus->communication().removeListOfFieldbusDevices();
        ProgramFieldbus->communication().endInterfaceProgram();
    }
    releaseProgramObjects();
}
