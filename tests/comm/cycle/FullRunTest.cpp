/*
 * Drives whole runs through the cycle and checks what ends up stored. walk applies one operator
 * action per table row, runs one pass and compares the resulting step and display texts, so a
 * table reads as the operator's path from loading user to run result. The stored run is then
 * loaded and compared with the entries, the times set by at() and a golden log file. A second test
 * varies the export configuration and checks which runs keep their pending flags.
 */
#include "tests/comm/cycle/CycleFixture.h"

#include "comm/RunReviewMessageHandlerClass.h"

namespace {

class FullRun : public CycleFixture
{
protected:
    // One operator action, with the step and the exact display texts expected after the pass that
    // follows it.
    struct WalkStep
    {
        const char* name;
        std::function<void()> act;
        qint32 step;
        QByteArrayList texts;
    };

    // Rows depend on their order, because each row acts on the record the previous passes left.
    // Texts are taken after every pass, so a row never sees the texts of an earlier one.
    void walk(const std::vector<WalkStep>& steps)
    {
        for (const WalkStep& walkStep : steps) {
            SCOPED_TRACE(walkStep.name);
            walkStep.act();
            pass();
            EXPECT_EQ(device().cycleStep, walkStep.step);
            EXPECT_EQ(takeDisplayTexts(), walkStep.texts);
        }
    }

    // Reads a reference file from the source tree. If it cannot be opened, the name is reported
    // and the empty result makes the comparison fail as well.
    static QByteArray golden(const char* name)
    {
        QFile file(QStringLiteral(QUORLANE_SOURCE_DIR "/tests/golden/") + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    }
};

TEST_F(FullRun, EveryEntryOfTheOperatorIsStoredWithTheRun)
{
    // All three entries are logged, so the cycle starts at step 1 and the unloading user and the
    // result codes are asked for after the run.
    configureFlow(true, true, true);
    lid(LidState::Open);
    cycle->setUpInstrumentCycle(device());
    EXPECT_EQ(device().cycleStep, 1);
    EXPECT_EQ(takeDisplayTexts(), QByteArrayList({"Benutzercode", "Beladen"}));
    walk({
        {"loading user", [&] { enterLoadingUser(QStringLiteral("USR001")); }, 2, {"Produktcode"}},
        {"product", [&] { enterProduct(QStringLiteral("PRG002")); }, 3, {"Beutel Nr. 1"}},
        {"first bag", [&] { enterBag("BAG-0001"); }, 3, {"Beutel Nr. 2"}},
        {"second bag and the end code",
         [&] {
             enterBag("BAG-0002");
             enterEndCode();
         },
         5,
         {"Lauf bereit"}},
        {"lid closed with the run starting at once",
         [&] {
             // Speed and the active run are already there when the lid closes, so one pass goes
             // from step 5 to 7. That is why PROCESS_START and RUN_START are both 08:01.
             at(8, 1);
             lid(LidState::Closed);
             turning(800);
         },
         7,
         {"Lauf start"}},
        {"at the product's speed",
         [&] {
             at(8, 1, 30);
             turning(4000);
         },
         8,
         {}},
        {"holding",
         [&] {
             at(8, 6);
             turning(4000);
         },
         8,
         {}},
        {"hold ended, warmer",
         [&] {
             // The hold ends at 08:11 without a fresh speed and the stand-still follows at 08:12,
             // which becomes RUN_END. The lid opening at 08:13 becomes PROCESS_END.
             at(8, 11);
             device().istwerte.temperature = 23;
             endHold(4000);
         },
         9,
         {}},
        {"stand-still",
         [&] {
             at(8, 12);
             turning(0, false);
         },
         10,
         {"Lauf stop"}},
        {"lid opened",
         [&] {
             at(8, 13);
             lid(LidState::Open);
         },
         16,
         {"Benutzercode", "Lauf Abschluss"}},
        {"unloading user", [&] { enterUnloadingUser(QStringLiteral("USR002")); }, 17, {"Laufstatus"}},
        {"second bag chosen", [&] { chooseBag(1); }, 18, {"Beutelstatus"}},
        {"its bag result", [&] { giveBagResult(QStringLiteral("BRC002")); }, 17, {"Laufstatus"}},
        {"run result", [&] { giveRunResult(QStringLiteral("RRC001")); }, 1, {"Benutzercode", "Beladen"}},
    });

    const std::vector<qint64> ids = newRunIds();
    ASSERT_EQ(ids.size(), 1u);
    const TRunInformation& run = loadRun(ids.front());
    EXPECT_EQ(run.INSTRUMENT_ID, device().instrumentId);
    EXPECT_EQ(run.LOAD_USER_ID, UserManager->getUserIdByBarcode(QStringLiteral("USR001")));
    EXPECT_EQ(run.UNLOAD_USER_ID, UserManager->getUserIdByBarcode(QStringLiteral("USR002")));
    EXPECT_EQ(run.PRODUCT_ID, ProductManager->getProductIdByBarcode(QStringLiteral("PRG002")));
    EXPECT_EQ(run.RUN_RESULT_ID, ResultCodeManager->getRunResultIdByBarcode(QStringLiteral("RRC001")));
    ASSERT_EQ(run.getBagCount(), 2);
    EXPECT_EQ(run.getBag(0)->BARCODE, QStringLiteral("BAG-0001"));
    // Only the second bag was given a result, so the first keeps 0.
    EXPECT_EQ(run.getBag(0)->BAG_RESULT_ID, 0);
    EXPECT_EQ(run.getBag(1)->BARCODE, QStringLiteral("BAG-0002"));
    EXPECT_EQ(run.getBag(1)->BAG_RESULT_ID,
              ResultCodeManager->getBagResultIdByBarcode(QStringLiteral("BRC002")));
    // Expected times come from timeOfDay, which rounds to six decimals before the exact
    // comparison.
    EXPECT_EQ(run.PROCESS_START, timeOfDay(8, 1));
    EXPECT_EQ(run.RUN_START, timeOfDay(8, 1));
    EXPECT_EQ(run.RUN_END, timeOfDay(8, 12));
    EXPECT_EQ(run.PROCESS_END, timeOfDay(8, 13));
    EXPECT_EQ(run.FINAL_STATE, 1);
    EXPECT_EQ(run.getRunReviewCount(), 0);
    EXPECT_EQ(run.getRunErrorCount(), 0);
    EXPECT_TRUE(run.isLogFilePending()) << "no export configured";
    EXPECT_TRUE(run.isExportPending());
    // The name ends with the process start, 2024-03-05 08:01:00, and the file lies in that month's
    // folder.
    EXPECT_EQ(run.LOGFILE, QStringLiteral("F0001C01D20240305080100.log"));
    QFile file(runDataFolder() + QStringLiteral("2024-03/") + run.LOGFILE);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), golden("FieldbusRun.log"));

    EXPECT_EQ(RunManager->findRun(-1), nullptr) << "the assembled run is released once stored";
    EXPECT_TRUE(device().samples.empty());
    EXPECT_TRUE(windows.messages.isEmpty()) << windows.messages.join(u'\n').toStdString();
}

// The exports follow the run's store; only a missing or failed one leaves its pending flag
// for run management.
TEST_F(FullRun, ExportsThatSucceedLeaveNoPendingFlag)
{
    const QString target = commonData() + QStringLiteral("exports/");
    ASSERT_TRUE(QDir().mkpath(target));
    // A plain file is created here, so that a folder path below it cannot be made.
    QFile blocker(commonData() + QStringLiteral("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unusable = blocker.fileName() + QStringLiteral("/exports/");

    struct Case
    {
        const char* name;
        bool configured;
        QString folder;
        bool pending;
    };
    const Case cases[] = {
        {"not configured", false, target, true},
        {"written", true, target, false},
        {"folder cannot be made", true, unusable, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // configureWith rebuilds the cycle, so each case runs under its own configuration.
        configureWith([&](TProgramConfiguration& configuration) {
            configuration.runLogFileConfig.createFile = c.configured;
            configuration.runLogFileConfig.directory = c.folder;
            configuration.exportFileConfig.createFile = c.configured;
            TExportFileConfig& table = configuration.exportFileConfig;
            table.directory = c.folder;
            // One column, so that the table file gets a line per bag.
            table.fieldIndex = {1};
            table.fieldHeader = QStringList{QStringLiteral("Beutel")};
            table.fieldAddon1 = table.fieldAddon2 = QStringList{QString()};
            table.fieldActive = {true};
        });
        const std::vector<qint64> before = newRunIds();
        startRun(800);
        // The bag name uses the number of runs stored so far, so each case's run differs from the
        // earlier ones.
        numberRun(int(before.size()));
        turnUntilLidOpens();
        const std::vector<qint64> after = newRunIds();
        ASSERT_EQ(after.size(), before.size() + 1);
        const TRunInformation& run = loadRun(after.back());
        EXPECT_EQ(run.isLogFilePending(), c.pending);
        EXPECT_EQ(run.isExportPending(), c.pending);
    }
    // Only the "written" case writes into the target folder: one log and one table file. The
    // unconfigured case writes nothing there, and the unusable folder lies elsewhere.
    EXPECT_EQ(QDir(target).entryList(QDir::Files).size(), 2) << "the protocol and the table file";
}

} // namespace
