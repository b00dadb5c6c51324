#pragma once

// The installed program's single objects with the network road's devices played by
// scripted workers on a tick fired by hand, for the network windows.

#include "tests/support/InstalledProgramFixture.h"
#include "tests/support/ManualTimer.h"
#include "tests/support/LogOnUsers.h"
#include "tests/support/ScriptedDevice.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/ScriptedModalDialogs.h"

#include "comm/CommunicationHandlerClass.h"
#include "comm/RealtimeDataManagerClass.h"
#include "data/UserManagerClass.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <map>

class NetworkWindowsFixture : public TInstalledProgramFixture
{
protected:
    void SetUp() override
    {
        TInstalledProgramFixture::SetUp();
        useWorkers([this](const QString& host) {
            auto created = std::make_unique<TScriptedDevice>();
            devices[host] = created.get();
            return created;
        });
    }

    // The road's seams with these workers: no device program, the tick by hand, a fixed
    // reconnect delay.
    void useWorkers(TDeviceWorkerFactory createWorker)
    {
        TCommunicationSeams seams;
        seams.launchDeviceProgram = [](MessageHandle, qint64, const QString&) { return qint64(0); };
        seams.createTimer = [this] {
            auto created = std::make_unique<TManualTimer>();
            timer = created.get();
            return created;
        };
        seams.random = [](int) { return 4; };
        seams.createWorker = std::move(createWorker);
        CommunicationHandler->setSeams(seams);
    }

    void TearDown() override
    {
        CommunicationHandler->stopCommunication();
        CommunicationHandler->clearNetworkDevices();
        TInstalledProgramFixture::TearDown();
    }

    // A device on the road and its real-time data, for an instrument of any id.
    void addDevice(qint64 id, const QString& host)
    {
        RealtimeDataManager->addInstrument(id);
        ASSERT_TRUE(CommunicationHandler->addNetworkDevice(host, id));
    }

    static quint32 pendingRequests(qint64 id)
    {
        for (int i = 0; i < CommunicationHandler->deviceCount(); ++i) {
            if (CommunicationHandler->device(i).getInstrumentId() == id)
                return CommunicationHandler->device(i).getPendingRequests();
        }
        ADD_FAILURE() << "no device for " << id;
        return 0;
    }

    // One tick of the road; the events it posted are handled.
    void tick()
    {
        for (auto& [host, device] : devices)
            device->advance();
        timer->fire();
        QCoreApplication::processEvents();
    }

    void logOnAdministrator() { ::logOnAdministrator(programFolder()); }

    TManualTimer* timer = nullptr;
    std::map<QString, TScriptedDevice*> devices;
    TScriptedMessageBoxes boxes;
    TScriptedModalDialogs dialogs;
};
