#pragma once

// The main window booted on the installed program, with its fieldbus road on a simulated
// interface program (the template's two Velocors at bus addresses 1 and 2) and its network
// road on scripted devices (the template's network centrifuge) ticked by hand, the modal
// windows and message boxes answered by the test, and users added as the test needs them.
#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/InstalledProgramFixture.h"
#include "tests/support/ManualTimer.h"
#include "tests/support/PcUsers.h"
#include "tests/support/ScriptedBus.h"
#include "tests/support/ScriptedDevice.h"
#include "tests/support/ScriptedModalDialogs.h"
#include "tests/support/SimulatedFieldbus.h"

#include "comm/CommunicationHandlerClass.h"
#include "data/AccessHistoryManagerClass.h"
#include "data/InstallationSettingsClass.h"
#include "data/UserManagerClass.h"
#include "ui/main/MainScreenWindow.h"
#include "ui/main/ProgramFieldbusClass.h"
#include "ui/main/ProgramNetworkClass.h"
#include "ui/main/UserPasswordWindow.h"

#include <QTest>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

// One access-history row: event, error code, and the typed name or that of the user.
using TAccessEvent = std::tuple<qint64, qint64, QString>;

class TMainScreenFixture : public TInstalledProgramFixture
{
protected:
    TMainScreenFixture()
    {
        installFieldbusSeams(&seams);
        installNetworkSeams(&networkSeams);
        bus.centrifuges[1];
        bus.centrifuges[2];
    }
    ~TMainScreenFixture() override
    {
        installNetworkSeams(nullptr);
        installFieldbusSeams(nullptr);
    }

    void TearDown() override
    {
        window.reset();
        TInstalledProgramFixture::TearDown();
    }

    // A new start of the program objects comes with a new window.
    void programObjectsEnding() override { window.reset(); }
    void programObjectsBooted() override { newWindow(); }

    void newWindow()
    {
        TCommunicationSeams devices;
        devices.createWorker = [this](const QString& host) {
            auto created = std::make_unique<TScriptedDevice>();
            created->silent = devicesSilent;
            networkDevices[host] = created.get();
            return created;
        };
        devices.launchDeviceProgram = [this](MessageHandle, qint64, const QString&) {
            ++deviceProgramLaunches;
            return qint64(0);
        };
        devices.createTimer = [this] {
            auto created = std::make_unique<TManualTimer>();
            networkTimer = created.get();
            return created;
        };
        devices.random = [](int) { return 4; };
        CommunicationHandler->setSeams(devices);
        window = std::make_unique<TWndMainScreen>(clock);
        window->setBootDelay(0);
    }

    // The stop waits for the poll's next tick, after the network road's stop: the poll
    // runs its cycles at once while `command` runs.
    void whilePolling(const std::function<void()>& command)
    {
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [this] { intervalTimer.fire(); });
        poll.start();
        command();
    }

    // One tick of the network road; the events it posted are handled.
    void networkTick()
    {
        for (auto& [host, device] : networkDevices)
            device->advance();
        // The handler releases its tick timer when it stops.
        if (networkTimer && CommunicationHandler->isCommunicationActive())
            networkTimer->fire();
        QCoreApplication::processEvents();
        if (afterNetworkTick)
            afterNetworkTick();
    }

    // Shows the window and lets the boot run; the log-on dialog that ends it is left
    // unanswered (Cancel) unless the test scripted it.
    void showAndBoot()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->bootState() != TBootState::Booting; }));
        ASSERT_EQ(window->bootState(), TBootState::Booted);
    }

    // Booted with nobody logged on, and nothing shown so far remembered.
    void bootWithoutLogOn()
    {
        showAndBoot();
        dialogs.shown.clear();
        boxes.shown.clear();
    }

    qint64 addUser(TUserInformation user)
    {
        EXPECT_TRUE(DatabaseHandler->addUser(user));
        EXPECT_TRUE(UserManager->loadUsers());
        return user.ID;
    }

    // What the build wrote into the program folder's installation settings.
    static TInstallationSettings installedSettings()
    {
        TInstallationSettings settings;
        settings.load(TInstallationSettings::fileName(ConfigurationHandler->getProgramFolder()));
        return settings;
    }
    static QString initialAdministratorPassword()
    {
        return installedSettings().initialAdministratorPassword();
    }

    // What a person types into the password dialog before OK.
    void answerLogOn(const QString& name, const QString& password)
    {
        dialogs.answer([=](QDialog& dialog) {
            auto& shown = static_cast<TWndPassword&>(dialog);
            shown.EdUserName->setText(name);
            shown.EdPassword->setText(password);
            shown.BtnOk->click();
        });
    }
    void answerPasswordChange(const QString& current, const QString& newPassword, const QString& repetition)
    {
        dialogs.answer([=](QDialog& dialog) {
            auto& shown = static_cast<TWndPassword&>(dialog);
            shown.EdPassword->setText(current);
            shown.EdNewPassword->setText(newPassword);
            shown.EdPasswordRepeat->setText(repetition);
            shown.BtnOk->click();
        });
    }
    void answerCancel()
    {
        dialogs.answer([](QDialog& dialog) { dialog.reject(); });
    }

    // The administrator of the template, logged on with a password of its own.
    void logOnAdministrator()
    {
        answerLogOn(QStringLiteral("Administrator"), initialAdministratorPassword());
        answerPasswordChange(initialAdministratorPassword(), newPassword, newPassword);
        window->FmLogOnUserClick();
        ASSERT_TRUE(UserManager->isUserLoggedOn());
        dialogs.shown.clear();
        boxes.shown.clear();
    }

    std::vector<TAccessEvent> accessEvents() const
    {
        TSqliteConnection db;
        TResultTable rows;
        EXPECT_TRUE(db.open(databaseFile(), TSqliteConnection::OpenMode::ReadOnly));
        EXPECT_TRUE(db.query(
            QStringLiteral("SELECT LOGGED_EVENT, ERROR_CODE, CASE WHEN IFNULL(LOG_ON_NAME, '') <> '' THEN "
                           "LOG_ON_NAME ELSE (SELECT LOG_ON_NAME FROM USERS WHERE USERS.ID = USER_ID) END AS NAME "
                           "FROM ACCESS_HISTORY ORDER BY ID"),
            {}, rows));
        std::vector<TAccessEvent> events;
        for (rows.moveFirst(); !rows.eof(); rows.next())
            events.emplace_back(rows.fieldAsInteger(QStringLiteral("LOGGED_EVENT")),
                                rows.fieldAsInteger(QStringLiteral("ERROR_CODE")),
                                rows.fieldAsString(QStringLiteral("NAME")));
        return events;
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto& box : boxes.shown)
            texts << box.text;
        return texts;
    }

    bool enabled(const char* command) const { return window->command(QLatin1String(command))->isEnabled(); }

    const QString newPassword = QStringLiteral("Zentri#fuge7");
    TFakeClock clock{encodeDateTime(2026, 3, 5, 8, 0, 0)};
    TScriptedModalDialogs dialogs;

    // The simulated interface program, answering at once from the event loop.
    std::vector<QString> busEvents;
    TManualTimer answerTimer;
    TManualTimer receiveTimer;
    TManualTimer intervalTimer;
    TScriptedComPort comPort;
    TSimulatedInterface bus{answerTimer, receiveTimer, clock, busEvents};
    int launches = 0;
    // Tells the road that the interface program it started last has ended.
    std::function<void()> interfaceEnded;
    // The serial ports that the port search opens, by number: absent (2) unless listed.
    std::map<int, int> portOpenCodes;
    TFieldbusSeams seams{.transport = &bus,
                         .comPort = &comPort,
                         .openPort =
                             [this](int port) {
                                 const auto found = portOpenCodes.find(port);
                                 return found == portOpenCodes.end() ? 2 : found->second;
                             },
                         .closePort = [] {},
                         .answerTimer = &answerTimer,
                         .receiveTimer = &receiveTimer,
                         .intervalTimer = &intervalTimer,
                         .clock = &clock,
                         .pause = [](int) {},
                         .waitUntil = TSimulatedFieldbus::waitWhileEventsCome,
                         .launchInterface =
                             [this](MessageHandle, std::function<void()> ended) {
                                 ++launches;
                                 interfaceEnded = std::move(ended);
                                 bus.greetSoon();
                                 return processOfHandle(TSimulatedInterface::handle);
                             },
                         .cycleEnded = {},
                         .wrapRunCycle = {}};
    // The network road: devices that answer as a free centrifuge does (or never, while
    // `devicesSilent` is set when they are made), the waits of the start and stop ticking
    // the road until it is done, the status window's waits only counted.
    bool devicesSilent = false;
    std::map<QString, TScriptedDevice*> networkDevices;
    TManualTimer* networkTimer = nullptr;
    int deviceProgramLaunches = 0;
    std::vector<int> statusWindowDelays;
    std::function<void()> afterNetworkTick;
    TNetworkSeams networkSeams{.statusDelay =
                                   [this](int ms) {
                                       statusWindowDelays.push_back(ms);
                                       QCoreApplication::processEvents();
                                   },
                               .waitUntil =
                                   [this](const std::function<bool()>& done, int) {
                                       for (int i = 0; i < 200 && !done(); ++i)
                                           networkTick();
                                       return done();
                                   }};
    std::unique_ptr<TWndMainScreen> window;
};

// The administrator logged on, and another program's lock on the database at the test's
// command; what counts is how many waits for it an action makes, not how long each is.
class TLockedAdministratorFixture : public TMainScreenFixture
{
protected:
    void SetUp() override
    {
        TMainScreenFixture::SetUp();
        bootWithoutLogOn();
        logOnAdministrator();
        DatabaseHandler->setLockWait(250);
    }

    std::optional<THeldDatabaseLock> lock;
};
