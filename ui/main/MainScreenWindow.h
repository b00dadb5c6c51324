#pragma once

#include "comm/Net_type.h"
#include "platform/Clock.h"
#include "platform/DayCountDateTime.h"
#include "ui/main/FieldbusDeviceAccessClass.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QDialog;
class TDeviceWindowManager;
class TEnhComboBox;
class TKeptRunStore;
class TProgramNetwork;
class TProgramRunWindows;
class TWndBeutelInput;
class TWndFieldbusStart;
class TTimeChangeWatch;
class TWndInformation;
class TWndNetworkStatus;
class TWndPassword;
class TWndTextMessage;
class TWndUserLogOff;
class TWndWorkspace;

// Where the start of the program stands: the boot timer runs (booting), the program is to
// end after the start-up errors (ended), or the boot succeeded (booted).
enum class TBootState
{
    Booting,
    Ended,
    Booted
};

// The privilege bits that the main window's commands ask for.
namespace UserRight {
inline constexpr quint32 communicationStart = 0x1;
inline constexpr quint32 communicationStop = 0x2;
inline constexpr quint32 instrumentManagement = 0x10;
inline constexpr quint32 userManagement = 0x20;
inline constexpr quint32 productManagement = 0x40;
inline constexpr quint32 resultCodeManagement = 0x80;
inline constexpr quint32 workspace = 0x1000;
inline constexpr quint32 configuration = 0x7F0000;
inline constexpr quint32 runManagement = 0x10000000;
} // namespace UserRight

// The flags of `setMenuItems`.
namespace MenuItemFlag {
inline constexpr quint8 start = 0x1;
inline constexpr quint8 stop = 0x2;
inline constexpr quint8 workspace = 0x4;
inline constexpr quint8 terminate = 0x8;
inline constexpr quint8 communicating = stop;
inline constexpr quint8 notCommunicating = start | workspace | terminate;
} // namespace MenuItemFlag

// Whether a command waits, after a change of data folder, until the program has read the
// lists of the file opened: it works on what the program holds of the file (users,
// instruments, products, result codes, runs, the access history's names) and would otherwise
// log on with, edit or store by the ids of the file before.
enum class TCommandWait
{
    None,
    ForTheFile
};

// The main window: the frame of the device windows, its menus and tool bar, the log-on,
// log-off and password change, the clock, and the start and stop of communication.  Its
// first show runs the boot; 2.5 s later the walk over the start-up errors shows their
// messages over it and either ends the program or completes the start.
//
// Every handler that the event loop calls (commands, timers, notices) catches what its
// work throws and tells the user in German what failed: nothing escapes into the loop.
class TWndMainScreen : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int defaultBootDelayMs = 2500;
    // A second time-change notice this close to the previous one (just under 3 s) is the
    // same change.
    static constexpr TDateTime timeChangeRepeatDays = 3.4722e-5;
    // The stop of the fieldbus ends at the poll's next tick, with the devices' last commands.
    static constexpr int stopTimeoutMs = 20000;
    // How often the end of the interface program looks whether a start in hand is over.
    static constexpr int interfaceEndRetryMs = 100;

    explicit TWndMainScreen(const TClock& clock = systemClock(), QWidget* parent = nullptr);
    ~TWndMainScreen() override;

    static QString buildApplicationTitle();

    // Only before the first show.
    void setBootDelay(int ms) { bootDelayMs = ms; }
    TBootState bootState() const { return state; }
    QString statusPanelText(int panel) const;
    QMdiArea* clientArea() const { return mdiArea; }
    // A menu item or tool-bar command by its name ("FmComStart", "TbOpenDevicePanel").
    QAction* command(const QString& name) const;
    // The commands that wait for the file opened, in the order in which they were made.
    const std::vector<QAction*>& commandsWaitingForTheFile() const { return waitingForTheFile; }
    TEnhComboBox* deviceSelection() const { return CbDeviceSelect; }
    TWndPassword& passwordWindow() const { return *password; }
    TWndUserLogOff& userLogOffWindow() const { return *userLogOff; }
    TWndFieldbusStart& fieldbusStartWindow() const { return *fieldbusStart; }
    TWndNetworkStatus& networkStatusWindow() const;
    TDeviceWindowManager& deviceWindowManager() const { return *deviceWindows; }

    void FormShow();
    void setVisible(bool visible) override;
    // Brings the window, and the dialog it holds open, to the front.
    void bringToFront();
    void bootDelayTimerEvent();
    void completeBootSequence();
    void clockPulseTimerEvent();
    void catchUpTimerEvent();
    void WMTimeChange();
    void handleAutoLogOffMessage(quint64 wParam, qint64 lParam);
    bool FormCloseQuery();
    void FormClose();

    // Commands of the menu and the tool bar.
    void FmLogOnUserClick();
    void FmChangeUserPasswordClick();
    void FmLogOnHistoryClick();
    void FmLogOffUserClick();
    void FmWorkspaceClick();
    void FmConfigurationClick();
    void FmEvaluateRunDataClick();
    void FmInstrumentManagementClick();
    void FmUserManagementClick();
    void FmResultCodeManagementClick();
    void FmProductManagementClick();
    void FmComStartClick();
    void FmComStopClick();
    void FmAppTerminateClick();
    void FmProgramInfoClick();
    void FmProgramHelpClick();
    void TbOpenDevicePanelClick();
    void TbOpenDetailedWindowClick();
    void CbDeviceSelectChange();

    void initializeWindowItems();
    void setMenuItems(quint8 flags);
    // The message for a failed credential check and its record in the access history.
    void reportUserAccessError(qint32 event);
    // The fieldbus interface was found or the network devices are served.
    bool isCommunicating() const;

    void Geraeteauswahl_einrichten();
    void Geraeteauswahl_bilden(QStringList& list) const;
    int Listenweite_bestimmen(const QStringList& list) const;
    void setDeviceListOnFieldbusDevice(const tZentrifugendaten* device);
    void setDeviceListOnNetworkDevice(qint64 instrumentId);

signals:
    // The program is to end after fatal start-up errors; the program body ends the event
    // loop, without this window's close handler.
    void bootFailed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    // The first expose of the window's native window.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createCommands();
    QAction* addCommand(const char* name, const QString& caption, const QKeySequence& shortcut, int image,
                        void (TWndMainScreen::*handler)(), TCommandWait wait = TCommandWait::None);
    void createToolBar();
    void addToolButton(QAction* action, const char* name, const QString& hint);
    void restorePlacement();
    QTimer* createTimer(const char* name, const QString& failedAction, int intervalMs,
                        void (TWndMainScreen::*handler)());
    static void releaseTimer(QPointer<QTimer>& timer);
    void executeBootStages();
    void startInterfaceProgramAtBoot();
    void setCommunicationState(bool active);
    bool startCommunication(bool atStartUp);
    void communicationStarted();
    void communicationStopped();
    void interfaceProgramEnded();
    void closeDeviceWindows();
    // What the end of the program leaves of the fieldbus runs the database refused.
    enum class TRunsAtEnd
    {
        AllStored,
        KeptForNextStart,
        Lost
    };
    bool confirmEndWithUserLoggedOn();
    // The runs the database refused, tried once more.
    TRunsAtEnd storeRunsBeforeEnd();
    bool confirmEndLosingRuns();
    void tellRunsAreStoredAtNextStart();
    bool storeKeptRunsAtEnd(TKeptRunStore& kept);
    // The log-off of the user still logged on and the access-history entries still kept,
    // written before the program ends; false when the person chose not to end while the
    // database refused them.
    bool writeAccessHistoryAtEnd();
    // An access-history entry that the database refused for another cause than a lock, and
    // that is therefore not tried again.
    void tellAccessEntryLost(qint32 eventCode, int errorCode);
    // A file among the kept access-history entries that is set aside or stays unread: told
    // once the boot's messages are, when it comes during the boot.
    void tellKeptAccessEntryFile(const QString& text);
    void tellKeptAccessEntryFilesOfTheBoot();

    void reportUserActivity();
    bool hasRight(quint32 mask) const;

    void runPasswordChange();
    // How one try of a password change ended: held up when another program's lock refused
    // the store, so that the same entries may be tried again in a moment.
    enum class TPasswordChange
    {
        Changed,
        Refused,
        HeldUp
    };
    TPasswordChange changePasswordOnce();
    void offerPasswordChange();
    bool reportFailedLogOn(qint32 errorCode, const QString& typedName);
    void logOffCurrentUser();
    void closeWindowsNeedingARight();
    bool isDatabaseReachable();
    // Whether the lists the program holds are the open file's, after one more try; tells why not.
    bool catchUpWithDataFolder();
    // The open and the loads still due, tried with the collected codes left as they were.
    bool reloadDueKeepingCodes(int firstLockWaitMs);
    void runMinuteImports();
    // Shows a modal window that needs a right; a log-off closes it with `close`.
    int showWithRight(QDialog& window, const std::function<int()>& execute, const std::function<void()>& close);
    QString deviceText(const QString& serialNumber, const QString& description,
                       const QString& address) const;
    void selectDeviceText(const QString& text);

    const TClock& clock;
    QMdiArea* mdiArea;
    QLabel* clockPanel;
    QLabel* statePanel;
    QToolBar* TbMainToolBar;
    TEnhComboBox* CbDeviceSelect;
    std::map<QString, QAction*> commands;
    std::vector<QAction*> waitingForTheFile;
    QAction* FmLogOnUser;
    QAction* FmChangeUserPassword;
    QAction* FmLogOnHistory;
    QAction* FmLogOffUser;
    QAction* FmConfiguration;
    QAction* FmWorkspace;
    QAction* FmComStart;
    QAction* FmComStop;
    QAction* FmAppTerminate;
    QAction* FmInstrumentManagement;
    QAction* FmUserManagement;
    QAction* FmProductManagement;
    QAction* FmResultCodeManagement;
    QAction* FmEvaluateRunData;
    QAction* FmProgramInfo;
    QAction* FmProgramHelp;
    QAction* TbOpenDevicePanel;
    QAction* TbOpenDetailedWindow;

    // The forms this window opens, and the bookkeeping of the device windows.
    TWndPassword* password;
    TWndUserLogOff* userLogOff;
    TWndTextMessage* textMessage;
    TFieldbusDeviceAccess fieldbusAccess;
    TWndFieldbusStart* fieldbusStart;
    TWndBeutelInput* bagInput;
    std::unique_ptr<TProgramRunWindows> runWindows;
    std::unique_ptr<TDeviceWindowManager> deviceWindows;
    std::unique_ptr<TProgramNetwork> network;
    TTimeChangeWatch* timeChangeWatch;

    // The open windows that need a right, each with how a log-off closes it.
    struct TRightsWindow
    {
        QPointer<QDialog> window;
        std::function<void()> close;
    };
    std::vector<TRightsWindow> rightsWindows;

    QPointer<QTimer> bootDelayTimer;
    QPointer<QTimer> clockPulseTimer;
    QPointer<QTimer> catchUpTimer;
    TDateTime lastTimeChange = 0;
    int bootDelayMs = defaultBootDelayMs;
    TBootState state = TBootState::Booting;
    QStringList keptAccessEntryFilesOfTheBoot;
    bool shown = false;
    bool watchingFirstExpose = false;
    bool bootStagesRun = false;
    bool closed = false;
    bool communicationStarting = false;
};
