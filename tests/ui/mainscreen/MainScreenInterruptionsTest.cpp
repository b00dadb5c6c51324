// What the main window does when the fieldbus road is cut short: the interface program
// ends, a run cannot be stored (also across the end of the program, a crash between a run's
// commit and the end of its keeping, and a kill while the program keeps a run), a search
// meets no interface program.
#include "tests/ui/mainscreen/MainScreenFixture.h"

#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/HeldFieldbusRun.h"
#include "tests/support/KeptRunFiles.h"

#include "comm/ActualValueFileClass.h"
#include "comm/LegacyInstrumentCycle.h"
#include "comm/RunManagerClass.h"
#include "data/InstrumentManagerClass.h"
#include "ui/main/DeviceWindowManagerClass.h"
#include "ui/main/FieldbusStartProgressWindow.h"
#include "ui/main/ProgramEndWaitWindow.h"
#include "ui/main/ProgramObjects.h"
#include "ui/main/RunProcessingWarningWindow.h"
#include "ui/management/ConfigurationHandlerWindow.h"

#include <QDirIterator>
#include <QProcess>
#include <chrono>
#include <csignal>
#include <sys/prctl.h>
#include <thread>

namespace {

const QString interfaceProgramEnded =
    QStringLiteral("Das Feldbus-Schnittstellenprogramm Bridgmar wurde beendet.\r\n"
                   "Die Kommunikation mit den Zentrifugen wurde daher angehalten.\r\n"
                   "Protokolle für laufende Feldbusgeräte sind unvollständig und\r\n"
                   "haben einen entsprechenden Fehlereintrag erhalten. Bitte\r\n"
                   "starten Sie die Kommunikation erneut.");
const QString keptRunsAtTheEnd =
    QStringLiteral("Nicht alle Laufdaten konnten in der Datenbank gespeichert werden.\r\n"
                   "Sie sind gesichert und werden beim nächsten Programmstart gespeichert.");
const QString userStillLoggedOn =
    QStringLiteral("Es ist noch ein Anwender angemeldet. Soll das Programm\r\ndennoch beendet werden?");
const QString unstoredRunsAtTheEnd = QStringLiteral("Nicht alle Laufdaten konnten in der Datenbank gespeichert werden.\r\n"
                                                    "Wird das Programm jetzt beendet, gehen diese Laufdaten verloren.\r\n"
                                                    "Soll das Programm dennoch beendet werden?");
// The child program tells the folder it keeps its data in through the file this names.
const char* const childReportVariable = "QUORLANE_KEPT_RUN_REPORT";
// Generous for a program built with the sanitizers on a loaded machine.
constexpr int childBudgetMs = 120000;
constexpr int heldRunSamples = 50;

class MainScreenInterruptions : public TMainScreenFixture
{
protected:
    void startFromMenu()
    {
        window->command(QStringLiteral("FmComStart"))->trigger();
        ASSERT_TRUE(window->isCommunicating());
        ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    }

    // The Velocor at address 1 holds a run of PRG002 with one bag and its samples.
    static void holdARun()
    {
        holdFieldbusRun(ProgramFieldbus->communication().fieldbusDeviceList().front(), heldRunSamples);
    }

    // Logged on, communication started and a run held: the stop then ends it.
    void holdARunAfterTheStart()
    {
        showAndBoot();
        logOnAdministrator();
        startFromMenu();
        holdARun();
    }
    // Logged on, and a run held that the database refuses at the stop, while a file (the
    // blocker) stands where its folder beside the database belongs: it is kept in memory
    // only.
    void keepARunInMemoryOnly(QFile& blocker)
    {
        holdARunAfterTheStart();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        setDatabaseReadOnly(true);
        stopFromMenu();
    }
    void stopFromMenu()
    {
        boxes.answer(TMessageAnswer::Yes);
        whilePolling([this] { window->FmComStopClick(); });
        ASSERT_FALSE(window->isCommunicating());
    }

    // The next start of the program on the data folder as it was left, by this program or
    // by another one.
    void restartOn(const QString& leftDataFolder)
    {
        programObjectsEnding();
        releaseProgramObjects();
        if (leftDataFolder != dataFolder()) {
            ASSERT_NO_FATAL_FAILURE(replaceDataFolder(leftDataFolder));
        }
        reconfigure([](TProgramConfiguration&) {});
        showAndBoot();
    }

    // Each run stored goes to a protocol file and to the run table, in their usual folders.
    void configureExports()
    {
        reconfigure([](TProgramConfiguration& configuration) {
            configuration.runLogFileConfig.createFile = true;
            TExportFileConfig& table = configuration.exportFileConfig;
            table.createFile = true;
            table.fieldIndex = {0};
            table.fieldHeader = QStringList{QStringLiteral("Beutel")};
            table.fieldAddon1 = table.fieldAddon2 = QStringList{QString()};
            table.fieldActive = {true};
        });
    }
    // The lines of the run table files below their headers.
    QStringList exportedBagLines() const
    {
        QStringList lines;
        for (const QString& name : filesIn(QStringLiteral("Reports/Export")))
            lines << QString::fromLatin1(readFile(dataFolder() + QStringLiteral("Reports/Export/") + name))
                         .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                         .mid(1);
        return lines;
    }

    QStringList filesIn(const QString& folder) const
    {
        return QDir(dataFolder() + folder).entryList(QDir::Files);
    }

    // The one run stored since the test began, with all that belongs to it; nil when there
    // is not exactly one.
    const TRunInformation* onlyNewRun()
    {
        const std::vector<qint64> ids = newRunIds();
        if (ids.size() != 1 || !RunManager->loadStoredRun(ids.front()))
            return nullptr;
        return RunManager->findRun(ids.front());
    }

    static TWndRunProcessingWarning& warningWindow()
    {
        return static_cast<TWndRunProcessingWarning&>(*runProcessingWarningDisplay());
    }

    static TKeptRunStore& keptRuns() { return ProgramFieldbus->runCycle().keptRuns(); }
    static QString warningText()
    {
        return warningWindow().findChild<QLabel*>(QStringLiteral("LabWarningMessage"))->text();
    }

private:
    void replaceDataFolder(const QString& source)
    {
        ASSERT_TRUE(QDir(dataFolder()).removeRecursively());
        QDirIterator files(source, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            const QString target = dataFolder() + QDir(source).relativeFilePath(file);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
            ASSERT_TRUE(QFile::copy(file, target)) << target.toStdString();
        }
    }
};

TEST_F(MainScreenInterruptions, TheEndOfTheInterfaceProgramStopsCommunicationAndStartBringsItBack)
{
    showAndBoot();
    logOnAdministrator();
    startFromMenu();
    window->command(QStringLiteral("TbOpenDevicePanel"))->trigger();
    ASSERT_EQ(window->deviceWindowManager().panelWindows().size(), 2u);

    interfaceEnded();
    whilePolling([&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown.empty(); }));
    });
    EXPECT_EQ(shownTexts(), QStringList{interfaceProgramEnded});
    EXPECT_FALSE(window->isCommunicating());
    EXPECT_EQ(window->statusPanelText(1), QStringLiteral(" Zentrifugen nicht verbunden"));
    EXPECT_TRUE(enabled("FmComStart"));
    EXPECT_FALSE(enabled("FmComStop"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->deviceWindowManager().panelWindows().empty(); }));
    EXPECT_FALSE(bus.sentKey(BroadcastKey::EndCentrifuges)) << "the interface program is gone";

    boxes.shown.clear();
    startFromMenu();
    EXPECT_EQ(launches, 2) << "the start starts the interface program again";
    EXPECT_EQ(window->statusPanelText(1), QStringLiteral(" Kommunikation mit Zentrifugen aktiv"));
    boxes.answer(TMessageAnswer::Yes);
    whilePolling([this] { window->FmComStopClick(); });
    EXPECT_FALSE(window->isCommunicating());
}

// The database refuses the run that the stop ends: the warning window names it, the program
// keeps it and stores it in the first poll cycle of the next start of communication.
TEST_F(MainScreenInterruptions, ARunTheDatabaseRefusesAtTheStopIsShownKeptAndStoredAtTheNextStart)
{
    holdARunAfterTheStart();
    setDatabaseReadOnly(true);
    stopFromMenu();
    EXPECT_EQ(keptRuns().getKeptRunCount(), 1);
    EXPECT_TRUE(warningWindow().isVisible());
    EXPECT_TRUE(warningText().contains(QStringLiteral("Busadresse 1 (Prozessstart 05.03.2026 07:50)")));

    // A minute later, the first poll cycle that hands a device to its run cycle stores it.
    setDatabaseReadOnly(false);
    clock.advanceMs(60000);
    boxes.shown.clear();
    startFromMenu();
    whilePolling(
        [this] { EXPECT_TRUE(QTest::qWaitFor([this] { return keptRuns().getKeptRunCount() == 0; })); });
    ASSERT_EQ(newRunIds().size(), 1u);
    boxes.answer(TMessageAnswer::Yes);
    whilePolling([this] { window->FmComStopClick(); });

    // Nothing left to lose: only the question for the logged-on user.
    boxes.shown.clear();
    boxes.answer(TMessageAnswer::Yes);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(boxes.shown.size(), 1u);
}

// At the end the program tries its kept runs once more.  It asks first for the logged-on
// user, then for runs it would lose, with "Nein" for Enter; what it tells of runs kept for
// the next start comes once it is sure to end.  A run that stays kept is safe in its file
// beside the database and is stored at the next start.
TEST_F(MainScreenInterruptions, TheEndAsksForTheUserThenForRunsItWouldLoseAndTellsOfKeptRunsLast)
{
    QFile blocker(sharedKeptRunFolder(dataFolder()).chopped(1));
    ASSERT_NO_FATAL_FAILURE(keepARunInMemoryOnly(blocker));
    ASSERT_EQ(keptRuns().getKeptRunCount(), 1);
    EXPECT_TRUE(warningText().endsWith(QStringLiteral(
        " Die Software versucht es bei jedem Abfragezyklus erneut; bei Programmende geht er verloren.")))
        << warningText().toStdString();
    const std::size_t eventsBefore = accessEvents().size();
    const auto endAnswered = [&](std::initializer_list<TMessageAnswer> answers) {
        boxes.shown.clear();
        for (const TMessageAnswer answer : answers)
            boxes.answer(answer);
        return window->close();
    };

    {
        SCOPED_TRACE("\"Nein\" for the logged-on user");
        EXPECT_FALSE(endAnswered({TMessageAnswer::No}));
        EXPECT_EQ(shownTexts(), QStringList{userStillLoggedOn});
    }
    {
        SCOPED_TRACE("\"Ja\" for the user, \"Nein\" for the runs");
        EXPECT_FALSE(endAnswered({TMessageAnswer::Yes, TMessageAnswer::No}))
            << "a run in memory only would be lost";
        EXPECT_EQ(shownTexts(), QStringList({userStillLoggedOn, unstoredRunsAtTheEnd}));
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[1].defaultAnswer, TMessageAnswer::No);
        EXPECT_EQ(accessEvents().size(), eventsBefore) << "the user is still logged on";
    }

    ASSERT_TRUE(blocker.remove());
    {
        SCOPED_TRACE("\"Ja\" for the user, the run kept for the next start");
        // The read-only database takes no log-off either, nor would it at a later try: the
        // entry is told as lost, and the end does not wait for it.
        EXPECT_TRUE(endAnswered({TMessageAnswer::Yes, TMessageAnswer::Ok, TMessageAnswer::Ok}));
        EXPECT_EQ(shownTexts(),
                  QStringList({userStillLoggedOn,
                               QStringLiteral("Der Eintrag \"Abmeldung bei Programmende\" konnte "
                                              "nicht in der Anmeldehistorie gespeichert\r\nwerden "
                                              "und fehlt dort. Der Fehlercode lautet: 12314"),
                               keptRunsAtTheEnd}));
        EXPECT_FALSE(dialogs.shown.contains(QStringLiteral("WndProgramEndWait")));
        EXPECT_EQ(boxes.shown.back().kind, TMessageKind::Information);
        EXPECT_EQ(keptFiles(dataFolder()).size(), 1);
    }

    restartOn(dataFolder());
    const TRunInformation* run = onlyNewRun();
    ASSERT_NE(run, nullptr) << newRunIds().size() << " runs stored";
    EXPECT_EQ(run->getBagCount(), 1);
    EXPECT_EQ(filesIn(QStringLiteral("RunData/2026-03")), QStringList{run->LOGFILE});
    EXPECT_TRUE(keptFiles(dataFolder()).isEmpty());
}

// Nobody logged on: only the question for runs it would lose.
TEST_F(MainScreenInterruptions, WithNobodyLoggedOnTheEndAsksOnlyForRunsItWouldLose)
{
    QFile blocker(sharedKeptRunFolder(dataFolder()).chopped(1));
    ASSERT_NO_FATAL_FAILURE(keepARunInMemoryOnly(blocker));
    window->FmLogOffUserClick();
    boxes.shown.clear();
    EXPECT_FALSE(window->close()) << "closed as a box without an answer";
    EXPECT_EQ(shownTexts(), QStringList{unstoredRunsAtTheEnd});
}

// A crash came after a kept run's store was committed and before its file beside the
// database was removed: the next start finds the run stored and does not store it again.
TEST_F(MainScreenInterruptions, ARunStoredJustBeforeACrashIsNotStoredAgain)
{
    holdARunAfterTheStart();
    ASSERT_FALSE(HasFatalFailure());
    setDatabaseReadOnly(true);
    stopFromMenu();
    ASSERT_EQ(keptFiles(dataFolder()).size(), 1);
    const QString keptFile = keptRunFolder(dataFolder()) + keptFiles(dataFolder()).front();
    const QByteArray kept = readFile(keptFile);
    setDatabaseReadOnly(false);
    ASSERT_TRUE(keptRuns().storeKeptRuns(TKeptRunStore::TLockWait::Wait));
    ASSERT_EQ(newRunIds().size(), 1u);
    ASSERT_TRUE(keptFiles(dataFolder()).isEmpty());
    writeFile(keptFile, kept);

    restartOn(dataFolder());
    const TRunInformation* run = onlyNewRun();
    ASSERT_NE(run, nullptr) << newRunIds().size() << " runs stored";
    EXPECT_EQ(filesIn(QStringLiteral("RunData/2026-03")), QStringList{run->LOGFILE});
    EXPECT_TRUE(keptFiles(dataFolder()).isEmpty());
    EXPECT_EQ(keptRuns().getKeptRunCount(), 0);
}

// A program of this test's own ends a run at the stop while another connection holds the
// database's lock, so that it keeps the run, and is killed (SIGKILL) right then.  The next
// start on what it left stores the run once, with all its values in its one value file,
// and exports it once: the killed program left no value file or export of a run that is in
// no database.
TEST_F(MainScreenInterruptions, AKeptRunIsStoredOnceAfterTheProgramWasKilled)
{
    const QString childTemp = dir.filePath(QStringLiteral("child"));
    const QString report = dir.filePath(QStringLiteral("child-data-folder"));
    ASSERT_TRUE(QDir().mkpath(childTemp));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), childTemp);
    environment.insert(QLatin1String(childReportVariable), report);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=MainScreenInterruptions.DISABLED_ChildKeepsARunUntilItIsKilled"),
         QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted());
    const bool kept = QTest::qWaitFor(
        [&] { return QFileInfo(report).size() > 0 || child.state() != QProcess::Running; }, childBudgetMs);
    ASSERT_EQ(child.state(), QProcess::Running) << "the child program ended by itself";
    ASSERT_TRUE(kept) << "the child program did not keep its run";
    ASSERT_EQ(::kill(pid_t(child.processId()), SIGKILL), 0);
    ASSERT_TRUE(child.waitForFinished());

    restartOn(QString::fromLocal8Bit(readFile(report)));
    const TRunInformation* run = onlyNewRun();
    ASSERT_NE(run, nullptr) << newRunIds().size() << " runs stored";
    ASSERT_FALSE(run->LOGFILE.isEmpty());
    EXPECT_EQ(filesIn(QStringLiteral("RunData/2026-03")), QStringList{run->LOGFILE});
    TActualValueSamples samples;
    EXPECT_TRUE(
        TActualValueFile::read(dataFolder() + QStringLiteral("RunData/2026-03/") + run->LOGFILE, samples));
    EXPECT_EQ(samples.size(), std::size_t(heldRunSamples));
    EXPECT_EQ(filesIn(QStringLiteral("Reports/RunLogs")).size(), 1);
    EXPECT_EQ(exportedBagLines(), QStringList{QStringLiteral("41220001")});
    EXPECT_TRUE(keptFiles(dataFolder()).isEmpty());
}

// Runs only as the child of the test above, which kills it.
TEST_F(MainScreenInterruptions, DISABLED_ChildKeepsARunUntilItIsKilled)
{
    const QString report = qEnvironmentVariable(childReportVariable);
    ASSERT_FALSE(report.isEmpty());
    // A parent that ends before it could kill the child (a time-out of the test run) takes it
    // along.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    configureExports();
    holdARunAfterTheStart();
    ASSERT_FALSE(HasFatalFailure());
    THeldDatabaseLock lock(databaseFile());
    ASSERT_TRUE(lock.isHeld());
    stopFromMenu();
    ASSERT_FALSE(HasFatalFailure());
    writeFile(report, dataFolder().toLocal8Bit());
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

// Without fieldbus instruments nothing starts the interface program at the boot: the port
// search starts it, finds it and ends it again.
TEST_F(MainScreenInterruptions, ThePortSearchStartsTheInterfaceProgramItNeedsAndEndsItAgain)
{
    InstrumentManager->startEditing();
    TInstrumentsDataArray fieldbus;
    InstrumentManager->getFieldbusInstruments(fieldbus);
    for (const auto& instrument : fieldbus)
        ASSERT_TRUE(InstrumentManager->deleteEditInstrument(*instrument));
    ASSERT_TRUE(InstrumentManager->commitEditing());
    portOpenCodes = {{2, 0}};
    showAndBoot();
    logOnAdministrator();
    ASSERT_EQ(launches, 0);

    TWndFieldbusStart& searchWindow = window->fieldbusStartWindow();
    dialogs.answer([&](QDialog& shown) {
        auto& configuration = static_cast<TWndConfigurationHandler&>(shown);
        configuration.BtnPortSearch->click();
        EXPECT_EQ(searchWindow.MsgInfoTxt->text(), QStringLiteral("Interface gefunden an COM 2"));
        configuration.BtnCfgAccept->click();
    });
    window->FmConfigurationClick();
    EXPECT_EQ(launches, 1);
    EXPECT_TRUE(bus.sentKey(BroadcastKey::EndInterface));
    EXPECT_FALSE(ProgramFieldbus->communication().isInterfaceStarted());
    EXPECT_EQ(ConfigurationHandler->getConfiguration().systemConfig.activePort, 0);
}

} // namespace
