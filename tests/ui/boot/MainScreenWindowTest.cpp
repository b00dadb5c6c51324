#include "tests/support/BootFixture.h"
#include "tests/ui/boot/FatalEndText.h"

#include "tests/support/DatabaseFiles.h"
#include "tests/support/FakeClock.h"
#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/MessageTestKit.h"
#include "tests/support/ScriptedModalDialogs.h"
#include "comm/AsciiImportHandlerClass.h"
#include "data/HeldFileClass.h"
#include "ui/main/MainScreenWindow.h"
#include "ui/main/ProgramFieldbusClass.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <signal.h>

namespace {

class MainScreenTest : public TBootFixture
{
protected:
    void SetUp() override
    {
        TBootFixture::SetUp();
        newWindow();
    }

    void TearDown() override
    {
        window.reset();
        TBootFixture::TearDown();
    }

    void newWindow()
    {
        window = std::make_unique<TWndMainScreen>(clock);
        window->setBootDelay(0);
        failed = std::make_unique<QSignalSpy>(window.get(), &TWndMainScreen::bootFailed);
    }

    // Shows the window and lets the boot timer tick.
    void showAndBoot()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->bootState() != TBootState::Booting; }));
    }

    // An installed data folder, and a new start with a new window on it.
    void restartInstalledWithWindow()
    {
        window.reset();
        restartInstalled();
        newWindow();
    }

    QTimer* clockTimer() const { return window->findChild<QTimer*>(QStringLiteral("clockPulseTimer")); }

    std::optional<TRegistryValue> storedValue(const QString& name) const
    {
        return TRegistryStore(registryFile()).value(TRegistryHandler::productKey.toString(), name);
    }

    TFakeClock clock{encodeDateTime(2024, 3, 5, 8, 0, 0)};
    std::unique_ptr<TWndMainScreen> window;
    // The log-on dialog at the end of the boot is left unanswered.
    TScriptedModalDialogs dialogs;
    std::unique_ptr<QSignalSpy> failed;
};

TEST_F(MainScreenTest, FirstStartOnACleanAccountReachesTheLogOn)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorlane Control"));
    EXPECT_EQ(window->size(), QSize(716, 533));
    EXPECT_EQ(window->minimumSize(), QSize(450, 250));

    boxes.answer(TMessageAnswer::Yes);
    window->show();
    // The first show has booted as far as it can; the messages come with the boot timer.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorlane Plus V2.10.2 Demo"));
    EXPECT_EQ(window->statusPanelText(0), QStringLiteral("08:00"));
    EXPECT_EQ(window->statusPanelText(1), QStringLiteral(" Zentrifugen nicht verbunden"));
    EXPECT_EQ(window->bootState(), TBootState::Booting);
    EXPECT_TRUE(boxes.shown.empty());
    // The placement of the installation's default registry.
    EXPECT_EQ(window->pos(), QPoint(50, 50));
    EXPECT_EQ(window->size(), QSize(1000, 700));

    ASSERT_TRUE(QTest::qWaitFor([this] { return window->bootState() != TBootState::Booting; }));
    EXPECT_EQ(window->bootState(), TBootState::Booted);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Auf diesem Rechner existiert das lokale")));
    EXPECT_TRUE(QFileInfo(dataFolder() + "Reports/RunLogs/Imports").isDir());
    EXPECT_EQ(dialogs.shown, QStringList({"WndPassword"}));
    EXPECT_EQ(failed->count(), 0);
    EXPECT_EQ(BootManager, nullptr);
    ASSERT_NE(clockTimer(), nullptr);
    EXPECT_TRUE(clockTimer()->isActive());
    EXPECT_EQ(clockTimer()->interval(), 1000);
    EXPECT_EQ(ConfigurationHandler->getInstallationId().size(), 22);
}

TEST_F(MainScreenTest, TheDatabaseIsReadOnceTheWindowIsOnTheScreenBeforeTheMessages)
{
    restartInstalledWithWindow();
    window->setBootDelay(60000);
    window->show();
    // What the window shows is there before it maps: the registry's placement.
    EXPECT_EQ(window->size(), QSize(1000, 700));
    EXPECT_FALSE(DatabaseHandler->isDatabaseUsable());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(QTest::qWaitFor([] { return DatabaseHandler->isDatabaseUsable(); }));
    EXPECT_EQ(window->bootState(), TBootState::Booting);
    EXPECT_TRUE(boxes.shown.empty());
}

// A writer that ended inside its transaction (killed, or the power went) leaves its journal
// beside the file: the next start rolls it back and comes up as before.
TEST_F(MainScreenTest, AStartAfterAWriterWasKilledInsideItsTransactionComesUp)
{
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty())
        GTEST_SKIP() << "the sqlite3 tool is not installed (scripts/deps.sh installs it)";
    restartInstalledWithWindow();
    const QString begun = dir.filePath(QStringLiteral("begun"));
    QProcess writer;
    writer.start(sqlite3, {databaseFile()});
    ASSERT_TRUE(writer.waitForStarted());
    // Enough rows that the writer's cache spills into the file before the end of its
    // transaction, then a note that it got there.
    writer.write("PRAGMA cache_size = 2;\n"
                 "BEGIN;\n"
                 "UPDATE USERS SET LAST_NAME = 'Abgebrochen';\n"
                 "CREATE TABLE FILLER (X);\n"
                 "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 500) "
                 "INSERT INTO FILLER SELECT randomblob(4000) FROM N;\n"
                 ".once '" +
                 QFile::encodeName(begun) +
                 "'\n"
                 "SELECT 1;\n");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(begun).size() > 0; }));
    ::kill(pid_t(writer.processId()), SIGKILL);
    ASSERT_TRUE(writer.waitForFinished());
    ASSERT_TRUE(QFileInfo::exists(databaseFile() + QStringLiteral("-journal")));

    showAndBoot();
    EXPECT_EQ(window->bootState(), TBootState::Booted);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    EXPECT_EQ(dialogs.shown, QStringList({"WndPassword"}));
    std::unique_ptr<TResultTable> rows;
    ASSERT_TRUE(
        DatabaseHandler->executeQuery(QStringLiteral("SELECT count(*) AS N FROM USERS WHERE LAST_NAME = ?"),
                                      {QStringLiteral("Abgebrochen")}, rows));
    EXPECT_EQ(rows->fieldAsInteger(u"N"), 0);
    EXPECT_FALSE(DatabaseFiles::tables(databaseFile()).contains(QStringLiteral("FILLER")));
}

// A run-file import that ended after it wrote a run's value file and before the run was
// stored left the file with its note, which no program holds; the next start removes both.
TEST_F(MainScreenTest, AStartRemovesTheValueFileOfAnImportedRunThatWasNotStored)
{
    restartInstalledWithWindow();
    const QString folder = dataFolder() + QStringLiteral("RunData/2023-05/");
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("000001-20230501140500.log"), "[]");
    const QString note = dataFolder() + QStringLiteral("RunData/RunImport-01.pending");
    writeFile(note, "1 " + QByteArray::number(encodeDateTime(2023, 5, 1, 14, 5, 0), 'g', 17));
    showAndBoot();
    EXPECT_EQ(window->bootState(), TBootState::Booted);
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(note));
}

// Ten imports ended without their stores and left their notes, and another program's import
// holds a note of its own, while another program holds the database's write lock.  The start
// waits for that lock once and briefly, and leaves every value file to the next start, which
// removes those of the ended imports and leaves the one a held note names.
TEST_F(MainScreenTest, AStartUnderAnotherProgramsLockLeavesTheNotesOfEndedImportsForLater)
{
    restartInstalledWithWindow();
    const QString runData = dataFolder() + QStringLiteral("RunData/");
    const QString folder = runData + QStringLiteral("2023-05/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto noted = [](int minute) {
        return "1 " + QByteArray::number(encodeDateTime(2023, 5, 1, 14, minute, 0), 'g', 17);
    };
    for (int minute = 0; minute <= 10; ++minute)
        writeFile(folder + QStringLiteral("000001-2023050114%1").arg(minute, 2, 10, QLatin1Char('0')) + "00.log", "[]");
    for (int minute = 0; minute < 10; ++minute)
        writeFile(runData + QStringLiteral("RunImport-%1.pending").arg(minute + 10), noted(minute));
    THeldFile held;
    ASSERT_EQ(held.create(runData, [](int) { return QStringLiteral("RunImport-01.pending"); }, noted(10)),
              THeldFile::TCreation::Created);
    const QStringList written = QDir(folder).entryList(QDir::Files);
    {
        THeldDatabaseLock lock(databaseFile());
        ASSERT_TRUE(lock.isHeld());
        showAndBoot();
        EXPECT_EQ(window->bootState(), TBootState::Booted);
        EXPECT_LE(DatabaseHandler->getLockWaitedMs(), TAsciiImportHandler::leftoverLockWaitMs)
            << "the start waited for the lock more than once, briefly";
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), written);
    }
    // As the next start does.
    EXPECT_TRUE(AsciiImportHandler->removeValueFilesOfEndedImports());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("000001-20230501141000.log")});
    EXPECT_EQ(QDir(runData).entryList({QStringLiteral("*.pending")}, QDir::Files),
              QStringList{QStringLiteral("RunImport-01.pending")});
}

// A file among the kept access-history entries that is none (here: not sealed) is set
// aside by the start, which tells the person where it lies now, once the boot is done.
TEST_F(MainScreenTest, AStartTellsOfAKeptAccessEntryFileThatIsNone)
{
    restartInstalledWithWindow();
    const QString folder = commonData() + QStringLiteral("Kestrova/Quorlane Plus/KeptAccessEntries/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString planted = folder + QStringLiteral("20240305080000000-01.entry");
    writeFile(planted,
              R"({"database":"","time":45356.3,"event":100,"errorCode":0,"userId":1,"logOnName":""})");
    showAndBoot();
    EXPECT_EQ(window->bootState(), TBootState::Booted);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(
        boxes.shown.front().text,
        QStringLiteral("Eine Datei unter den gesicherten Einträgen der Anmeldehistorie\r\n"
                       "ist kein solcher Eintrag und wurde in keine Datenbank übernommen\r\n"
                       "(nicht von diesem Programm versiegelt, verändert oder unvollständig). Sie liegt nun "
                       "zur Prüfung unter:\r\n") +
            planted + QStringLiteral(".damaged"));
    EXPECT_TRUE(QFileInfo::exists(planted + QStringLiteral(".damaged")));
}

TEST_F(MainScreenTest, FatalStartEndsWithoutSavingOrReleasing)
{
    boxes.answer(TMessageAnswer::No);
    showAndBoot();
    EXPECT_EQ(window->bootState(), TBootState::Ended);
    EXPECT_EQ(failed->count(), 1);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, fatalEnd);
    EXPECT_EQ(BootManager, nullptr);
    EXPECT_EQ(clockTimer(), nullptr);

    // The process ends without the close handler: the objects stay, the placement is not saved.
    const QByteArray registry = readFile(registryFile());
    window->move(200, 150);
    window.reset();
    EXPECT_NE(RegistryHandler, nullptr);
    EXPECT_NE(ConfigurationHandler, nullptr);
    EXPECT_EQ(readFile(registryFile()), registry);
}

TEST_F(MainScreenTest, ClockTicksOneSecondPastEachFullMinute)
{
    restartInstalledWithWindow();
    showAndBoot();
    ASSERT_NE(clockTimer(), nullptr);
    struct Case
    {
        int minute, second;
        const char* shown;
        int nextMs;
    };
    const Case cases[] = {
        {14, 37, "08:14", 24000}, {15, 1, "08:15", 60000}, {15, 0, "08:15", 61000}, {59, 59, "08:59", 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        clock.set(encodeDateTime(2024, 3, 5, 8, c.minute, c.second));
        window->clockPulseTimerEvent();
        EXPECT_EQ(window->statusPanelText(0), QString::fromLatin1(c.shown));
        EXPECT_EQ(clockTimer()->interval(), c.nextMs);
        EXPECT_TRUE(clockTimer()->isActive());
    }
}

TEST_F(MainScreenTest, CloseSavesThePlacementAndReleasesTheObjects)
{
    restartInstalledWithWindow();
    showAndBoot();
    window->move(120, 80);
    window->resize(800, 600);
    window->close();
    EXPECT_EQ(RegistryHandler, nullptr);
    EXPECT_EQ(DatabaseHandler, nullptr);
    EXPECT_EQ(SetupManager, nullptr);
    EXPECT_EQ(ConfigurationHandler, nullptr);
    EXPECT_TRUE(clockTimer() == nullptr || !clockTimer()->isActive());
    EXPECT_EQ(storedValue("WndLeft"), TRegistryValue::ofInteger(120));
    EXPECT_EQ(storedValue("WndTop"), TRegistryValue::ofInteger(80));
    EXPECT_EQ(storedValue("WndWidth"), TRegistryValue::ofInteger(800));
    EXPECT_EQ(storedValue("WndHeight"), TRegistryValue::ofInteger(600));
    EXPECT_EQ(storedValue("WndState"), TRegistryValue::ofInteger(0));

    // The next start puts the window where it was.
    createObjects();
    newWindow();
    showAndBoot();
    EXPECT_EQ(window->pos(), QPoint(120, 80));
    EXPECT_EQ(window->size(), QSize(800, 600));
}

// A new start's window takes the fieldbus road over while the closed window still lives.
// The closed window's end leaves the new window's road alone, also when the new road lies
// at the address the old one had: the test runs in a child whose allocator hands freed
// memory out again at once, as the optimised program's allocator does.
TEST_F(MainScreenTest, TheClosedWindowsEndLeavesTheNewWindowsRoad)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // For the child alone: the program's later tests keep the options they started with.
    const QByteArray sanitizerOptions = qgetenv("ASAN_OPTIONS");
    const auto restore = qScopeGuard([&] { qputenv("ASAN_OPTIONS", sanitizerOptions); });
    qputenv("ASAN_OPTIONS", "quarantine_size_mb=0:thread_local_quarantine_size_kb=0:detect_leaks=0");
    EXPECT_EXIT(
        {
            auto next = std::make_unique<TWndMainScreen>(clock);
            TProgramFieldbus* const nextRoad = ProgramFieldbus;
            window.reset();
            EXPECT_NE(ProgramFieldbus, nullptr);
            EXPECT_EQ(ProgramFieldbus, nextRoad);
            next.reset();
            EXPECT_EQ(ProgramFieldbus, nullptr);
            // Without the program's clean-up, which belongs to the parent's test.
            std::fflush(nullptr);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MainScreenTest, CloseDuringTheBootDelayStopsTheBoot)
{
    window->setBootDelay(60000);
    window->show();
    window->close();
    const auto* timer = window->findChild<QTimer*>(QStringLiteral("bootDelayTimer"));
    EXPECT_TRUE(timer == nullptr || !timer->isActive());
    EXPECT_EQ(BootManager, nullptr);
    EXPECT_EQ(window->bootState(), TBootState::Booting);
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
