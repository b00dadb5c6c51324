/*
 * Keeps the list of network devices, starts a device program for each device added, and drives all
 * devices from one repeating tick. Each tick counts down a device's timers, runs its state machine
 * and posts its pending event to the registered windows. The worker, launcher, timer and random
 * source come from the seams, so tests can replace them. No tick runs before startCommunication,
 * and the destructor stops the tick before it frees the devices.
 */
#include "comm/CommunicationHandlerClass.h"

#include "comm/BroadcastKey.h"
#include "comm/DeviceComThreadClass.h"
#include "comm/Execfile.h"

#include <QScopedValueRollback>
#include <algorithm>

TCommunicationHandler* CommunicationHandler = nullptr;

std::unique_ptr<TDeviceWorker> createDeviceComThread(const QString& host)
{
    return std::make_unique<TDeviceComThread>(host);
}

qint64 launchMeridane(MessageHandle starter, qint64 instrumentId, const QString& host)
{
    TExecFile execFile;
    execFile.CommandLine = TExecFile::siblingProgram(QStringLiteral("meridane"));
    execFile.Parameters = {QStringLiteral("%1,%2,%3").arg(starter).arg(instrumentId).arg(host)};
    return execFile.Execute() ? execFile.ProcessId() : 0;
}

std::unique_ptr<TOneShotTimer> createQtTickTimer()
{
    return std::make_unique<TQtOneShotTimer>();
}

TCommunicationHandler::TCommunicationHandler(TDeviceDataSource& source, TRealtimeDataManager& realtime,
                                             const QByteArray& signing, TCommunicationSeams replaceable)
    : data(source), realtimeData(realtime), signingConstant(signing), seams(std::move(replaceable))
{}

TCommunicationHandler::~TCommunicationHandler()
{
    stopCommunication();
    clearNetworkDevices();
}

bool TCommunicationHandler::addNetworkDevice(const QString& host, qint64 instrumentId)
{
    // A device that matches either the host or the instrument id blocks the add, so neither can be
    // listed twice.
    const bool known = std::any_of(devices.begin(), devices.end(), [&](const auto& device) {
        return device->getHost() == host || device->getInstrumentId() == instrumentId;
    });
    if (known)
        return false;
    devices.push_back(std::make_unique<TNetworkDevice>(
        host, instrumentId, seams.createWorker(host),
        TNetworkDeviceLinks{data, realtimeData, signingConstant, seams.random}));
    // Whether the device program started does not matter to the device.
    seams.launchDeviceProgram(ownHandle(), instrumentId, host);
    return true;
}

bool TCommunicationHandler::startCommunication()
{
    // A second start while running returns true without arming again; with no devices it returns
    // false.
    if (running || devices.empty())
        return running;
    for (const auto& device : devices)
        device->resetForStart();
    timer = seams.createTimer();
    timer->OnTimer = [this] {
        // Armed again first, so that the ticks keep their 1000 ms whatever a tick costs.
        timer->start(tickIntervalMs);
        onCommunicationTimer();
    };
    timer->start(tickIntervalMs);
    running = true;
    return true;
}

bool TCommunicationHandler::stopCommunication()
{
    if (running) {
        // Freeing the timer ends the ticks; the next start creates a new timer.
        timer.reset();
        running = false;
    }
    // True even when nothing was running.
    return true;
}

void TCommunicationHandler::clearNetworkDevices()
{
    devices.clear();
}

void TCommunicationHandler::endDevicePrograms()
{
    // The handler does not learn the programs' handles: the message goes to every
    // messenger, and each device program checks that it came from its starter.
    messenger.TargetHandle = 0;
    // OutText is emptied so the end message carries no text from an earlier send.
    messenger.Key = quint32(BroadcastKey::EndDeviceProgram);
    messenger.OutText.clear();
    messenger.Send();
}

void TCommunicationHandler::raiseRequestOnAllDevices(quint32 bits)
{
    for (const auto& device : devices)
        device->raiseRequest(bits);
}

void TCommunicationHandler::raiseRequestOnDevice(quint32 bits, qint64 instrumentId)
{
    for (const auto& device : devices) {
        if (device->getInstrumentId() == instrumentId)
            device->raiseRequest(bits);
    }
}

int TCommunicationHandler::registerNotificationWindow(QObject* window)
{
    // A window that is already listed keeps its index and is not added again.
    const auto listed = std::find(notificationList.begin(), notificationList.end(), window);
    if (listed != notificationList.end())
        return int(listed - notificationList.begin());
    notificationList.emplace_back(window);
    return int(notificationList.size()) - 1;
}

void TCommunicationHandler::unregisterNotificationWindow(QObject* window)
{
    // Removes every entry equal to the window; the windows after it move down by one index.
    std::erase(notificationList, window);
}

bool TCommunicationHandler::allDevicesSettled() const
{
    // all_of alone would give true for an empty list, so the explicit check makes it false.
    return !devices.empty() && std::all_of(devices.begin(), devices.end(),
                                           [](const auto& device) { return device->isSettled(); });
}

bool TCommunicationHandler::allDevicesTerminated() const
{
    return std::all_of(devices.begin(), devices.end(),
                       [](const auto& device) { return device->isTerminated(); });
}

void TCommunicationHandler::onCommunicationTimer()
{
    // A tick entered while the previous one still runs is skipped, not queued.
    if (ticking)
        return;
    // The rollback clears ticking on every exit, including an exception thrown by a device.
    const QScopedValueRollback<bool> inTick(ticking, true);
    for (const auto& device : devices) {
        device->countDownTimers();
        device->runDeviceStateMachine();
        // Per device, in this order: timers count down, then the step runs, then any event it
        // raised is posted.
        postEvent(*device);
    }
}

// Without a window the event waits; a later one of the device replaces it.
void TCommunicationHandler::postEvent(TNetworkDevice& device)
{
    // The event is taken only when some window can receive it; otherwise it stays pending on the
    // device.
    if (!device.hasPendingEvent() || notificationList.empty())
        return;
    const qint32 event = device.takeEvent();
    // The windows compare the low 32 bits, sign-extended.
    const qint64 lParam = qint32(device.getInstrumentId());
    // Every listed window gets the same event and instrument id.
    for (const QPointer<QObject>& window : notificationList)
        postWindowMessage(window, networkDeviceMessage, quint64(event), lParam);
}
