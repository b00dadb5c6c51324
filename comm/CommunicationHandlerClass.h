#pragma once

#include "comm/Brdcast.h"
#include "comm/NetworkDeviceClass.h"
#include "data/DeviceRequestTargetClass.h"
#include "platform/LocalMessenger.h"
#include "platform/OneShotTimer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

// The worker of a new device, for its host.
using TDeviceWorkerFactory = std::function<std::unique_ptr<TDeviceWorker>(const QString& host)>;
// Starts the program that stands in for a network centrifuge's touch screen with the
// handler's message handle, the instrument id and the host; its process id, 0 when it
// could not be started.
using TDeviceProgramLauncher =
    std::function<qint64(MessageHandle starter, qint64 instrumentId, const QString& host)>;
// The tick's timer, created at every start and freed at the stop.
using TTickTimerFactory = std::function<std::unique_ptr<TOneShotTimer>()>;

std::unique_ptr<TDeviceWorker> createDeviceComThread(const QString& host);
// The program beside this one: "meridane" with "handle,instrument id,host" as its parameter.
qint64 launchMeridane(MessageHandle starter, qint64 instrumentId, const QString& host);
std::unique_ptr<TOneShotTimer> createQtTickTimer();

// What tests replace.
struct TCommunicationSeams
{
    TDeviceWorkerFactory createWorker = createDeviceComThread;
    TDeviceProgramLauncher launchDeviceProgram = launchMeridane;
    TTickTimerFactory createTimer = createQtTickTimer;
    TRandomSource random = drawRandom;
};

// The network road: one device per network instrument, all driven by one 1000 ms tick,
// their events posted to the registered windows as WM_USER+1.  Work for a device is asked
// for only by raising its request bits.  Main thread only.
class TCommunicationHandler final : public TDeviceRequestTarget
{
public:
    static constexpr int tickIntervalMs = 1000;

    TCommunicationHandler(TDeviceDataSource& source, TRealtimeDataManager& realtime,
                          const QByteArray& signing, TCommunicationSeams replaceable = {});
    // Stops the tick and frees the devices, each after its worker has ended.
    ~TCommunicationHandler() override;
    TCommunicationHandler(const TCommunicationHandler&) = delete;
    TCommunicationHandler& operator=(const TCommunicationHandler&) = delete;

    // For the devices added from now on.
    void setSeams(TCommunicationSeams replacement) { seams = std::move(replacement); }
    MessageHandle ownHandle() const { return messenger.OwnHandle(); }

    // Refused (false, nothing started) for a host or an instrument that has a device;
    // otherwise the device is added and its device program started.
    bool addNetworkDevice(const QString& host, qint64 instrumentId);
    // Without a device nothing starts; the result is whether the tick runs.
    bool startCommunication();
    bool stopCommunication();
    void clearNetworkDevices();
    // Tells every device program this handler started to end; others ignore the message.
    void endDevicePrograms();
    int deviceCount() const { return int(devices.size()); }
    // In the order added; index from 0 to deviceCount() - 1.
    const TNetworkDevice& device(int index) const { return *devices.at(std::size_t(index)); }

    void raiseRequestOnAllDevices(quint32 bits) override;
    void raiseRequestOnDevice(quint32 bits, qint64 instrumentId) override;

    // Its index in the list; a window is listed once.
    int registerNotificationWindow(QObject* window);
    void unregisterNotificationWindow(QObject* window);

    // False without a device.
    bool allDevicesSettled() const;
    // True without a device.
    bool allDevicesTerminated() const;
    bool isCommunicationActive() const { return running && !allDevicesTerminated(); }

    // One tick: every device counts down, takes its step and has its event posted.
    void onCommunicationTimer();

private:
    void postEvent(TNetworkDevice& device);

    TDeviceDataSource& data;
    TRealtimeDataManager& realtimeData;
    const QByteArray signingConstant;
    TCommunicationSeams seams;
    std::vector<std::unique_ptr<TNetworkDevice>> devices;
    std::vector<QPointer<QObject>> notificationList;
    std::unique_ptr<TOneShotTimer> timer;
    bool running = false;
    // A tick that waits (a busy database) must not be entered by the next one.
    bool ticking = false;
    // Passed to every device program; messages sent to it are dropped.  The programs take
    // only its end message.
    TBroadcast messenger;
};

// Created with the program's single objects, released by the main window's close handler.
extern TCommunicationHandler* CommunicationHandler;
