#include "ui/main/MainScreenWindow.h"

#include "data/BagScheduleManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/UserManagerClass.h"
#include "platform/DelphiDateTime.h"
#include "ui/main/BootErrorWalkClass.h"
#include "ui/main/BootManagerClass.h"
#include "ui/main/ProgramObjects.h"
#include "ui/main/WindowPlacements.h"

#include <QCloseEvent>
#include <QFont>
#include <QStatusBar>

namespace {

QLabel* addStatusPanel(QStatusBar* bar, int width, Qt::Alignment alignment, int stretch)
{
    auto* panel = new QLabel(bar);
    panel->setMinimumWidth(width);
    panel->setAlignment(alignment | Qt::AlignVCenter);
    bar->addPermanentWidget(panel, stretch);
    return panel;
}

} // namespace

TWndMainScreen::TWndMainScreen(const TClock& clock, QWidget* parent)
    : QMainWindow(parent), clock(clock), mdiArea(new QMdiArea(this))
{
    setObjectName(QStringLiteral("WndMainScreen"));
    setWindowTitle(QStringLiteral("Quorlane Control"));
    QFont tahoma = font();
    tahoma.setFamily(QStringLiteral("Tahoma"));
    setFont(tahoma);
    resize(716, 533);
    setMinimumSize(450, 250);
    setCentralWidget(mdiArea);
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("MainStatusBar"));
    bar->setSizeGripEnabled(false);
    clockPanel = addStatusPanel(bar, 50, Qt::AlignHCenter, 0);
    clockPanel->setText(QStringLiteral("00:00"));
    statePanel = addStatusPanel(bar, 50, Qt::AlignLeft, 1);
}

QString TWndMainScreen::buildApplicationTitle()
{
    return QStringLiteral("Quorlane Plus V2.10.2") + QStringLiteral(" Demo");
}

QString TWndMainScreen::statusPanelText(int panel) const
{
    return (panel == 0 ? clockPanel : statePanel)->text();
}

void TWndMainScreen::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shown)
        return;
    shown = true;
    FormShow();
}

void TWndMainScreen::FormShow()
{
    setWindowTitle(buildApplicationTitle());
    TBootManager::setUserLocale();
    ConfigurationHandler->buildInstallationId();
    BootManager->executeBootSequence();
    if (BootManager->isRegistryReady())
        restorePlacement();
    UserManager->setNotifyWindow(this);
    clockPanel->setText(formatDelphiDateTime(u"hh:nn", clock.now()));
    statePanel->setText(QStringLiteral(" Zentrifugen nicht verbunden"));
    // The boot messages come over the window once it is on the screen.
    bootDelayTimer = createTimer("bootDelayTimer", bootDelayMs, &TWndMainScreen::bootDelayTimerEvent);
}

void TWndMainScreen::restorePlacement()
{
    applyPlacement(*this, RegistryHandler->getMainWindowPlacement(), true);
}

QTimer* TWndMainScreen::createTimer(const char* name, int intervalMs, void (TWndMainScreen::*handler)())
{
    // Owned by the window, so that no tick reaches a window that is gone.
    auto* timer = new QTimer(this);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(intervalMs);
    connect(timer, &QTimer::timeout, this, handler);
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
    const bool booted = TBootErrorWalk(*BootManager).run();
    delete BootManager;
    BootManager = nullptr;
    if (!booted) {
        // Nothing is saved or released on this road: the process ends.
        state = TBootState::Ended;
        emit bootFailed();
        return;
    }
    state = TBootState::Booted;
    // The managers' first checks and the start of the fieldbus interface join here once they exist.
    clockPulseTimer = createTimer("clockPulseTimer", 1000, &TWndMainScreen::clockPulseTimerEvent);
    UserManager->runAutomaticUserImport();
    BagScheduleManager->importBagScheduleFile();
    completeBootSequence();
}

void TWndMainScreen::completeBootSequence()
{
    if (ConfigurationHandler->getConfiguration().systemConfig.comAutostart)
        emit communicationStartRequested();
    else
        emit logOnRequested();
}

void TWndMainScreen::clockPulseTimerEvent()
{
    clockPulseTimer->stop();
    const TDateTime now = clock.now();
    clockPanel->setText(formatDelphiDateTime(u"hh:nn", now));
    UserManager->runAutomaticUserImport();
    BagScheduleManager->importBagScheduleFile();
    // One second past the next full minute.
    clockPulseTimer->setInterval((61 - decodeDateTime(now).second) * 1000);
    clockPulseTimer->start();
}

void TWndMainScreen::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TWndMainScreen::FormClose()
{
    if (closed)
        return;
    closed = true;
    // The result is not looked at: a placement that cannot be saved does not keep the
    // program from ending.
    RegistryHandler->saveMainWindowPlacement(placementOf(*this));
    releaseTimer(clockPulseTimer);
    releaseTimer(bootDelayTimer);
    releaseProgramObjects();
}
