#pragma once

// The installed program's single objects with the network road's devices played by
// scripted workers on a tick fired by hand, for the network windows.

#include "tests/support/InstalledProgramFixture.h"
#include "tests/support/ManualTimer.h"
#include "tests/support/ScriptedDevice.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/ScriptedModalDialogs.h"

#include "comm/CommunicationHandlerClass.h"
#include "comm/RealtimeDataManagerClass.h"
#include "data/InstallationSettingsClass.h"
#include "data/UserManagerClass.h"

#include <QCoreApplication>
#include <map>

class NetworkWindowsFixture : public TInstalledProgramFixture
{
protected:
    void SetUp() override
    {
        TInstalledProgramFixture::SetUp();
        TCommunicationSeams seams;
        seams.launchDeviceProgram = [](MessageHandle, qint64, const QString&) { return qint64(0); };
        seams.createTimer = [this] {
            auto created = std::make_unique<TManualTimer>();
            timer = created.get();
            return created;
        };
        seams.random = [](int) { return 4; };
        seams.createWorker = [this](const QString& host) {
            auto created = std::make_unique<TScriptedDevice>();
            devices[host] = created.get();
            return created;
        };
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

    void logOnAdministrator()
    {
        TInstallationSettings settings;
        ASSERT_TRUE(settings.load(TInstallationSettings::fileName(TProgramFolder(programFolder()))));
        ASSERT_TRUE(
            UserManager->logOnUser(QStringLiteral("Administrator"), settings.initialAdministratorPassword()));
    }

    // A user who may log on here with these rights; the user manager knows them at once.
    void storeLogOnUser(const QString& logOnName, const QString& password, quint32 privileges)
    {
        const TDateTime changed = 46000;
        TUserInformation user;
        user.FIRST_NAME = QStringLiteral("Eva");
        user.LAST_NAME = logOnName;
        user.LOG_ON_NAME = logOnName;
        user.setPcAccess(true);
        user.LAST_PSW_CHANGE = changed;
        user.NEXT_PSW_CHANGE = changed + 36500;
        user.PASSWORD_HASH =
            TUserManager::hashPasswordSha256(TUserManager::buildPasswordSalt(changed), password);
        user.PRIVILEGES = privileges;
        ASSERT_TRUE(DatabaseHandler->addUser(user));
        ASSERT_TRUE(UserManager->loadUsers());
    }

    TManualTimer* timer = nullptr;
    std::map<QString, TScriptedDevice*> devices;
    TScriptedMessageBoxes boxes;
    TScriptedModalDialogs dialogs;
};
