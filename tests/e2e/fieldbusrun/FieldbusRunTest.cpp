// Fieldbus runs end to end with the real programs: the program's main window starts
// communication from its menu, over the installed program objects. Bridgmar starts one
// Velocor per bus address on a private X server; the test operates each Velocor as a
// person would (its keys, its set-value editor and its barcode reader's menu) and checks
// what the run cycle shows on the Velocor, stores in the database and writes to the files.
#include "tests/support/FieldbusRoadHarness.h"
#include "tests/support/PdfPrinter.h"
#include "tests/support/ScriptedPrintDialogs.h"
#include "tests/support/VelocorOperator.h"
#include "tests/support/WindowPictures.h"

#include "comm/FieldbusRunSteps.h"
#include "comm/RunManagerClass.h"
#include "comm/RunReviewMessageHandlerClass.h"
#include "data/BagScheduleManagerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/ProductManagerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/UserManagerClass.h"
#include "platform/DayCountDateTime.h"
#include "platform/Windows1252.h"
#include "ui/evaluation/RunInformationManagerClass.h"
#include "ui/evaluation/RunManagementWindow.h"
#include "ui/evaluation/RunSearchManagerClass.h"
#include "ui/main/DeviceWindowManagerClass.h"
#include "ui/management/UserManagementWindow.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>

namespace {

// Each test starts the programs once and runs its runs on both Velocors side by side; the
// short program keeps a run within about a minute and a half. On two loaded cores the full
// run's test takes less than four minutes; the rest is for inputs given again.
constexpr int testBudgetMs = 420000;
// A device waiting between entries is asked every cycle, a running one every fifth.
// The bounds are for a look that never comes: a loaded machine may take its time.
constexpr int entryMs = 30000;
constexpr int runStepMs = 45000;
// From START to the stop of a run of one minute: 60 s turning, 35 s braking, and the poll's
// look at it.
constexpr int runMs = 110000;
// How long a value entered at the panel may take to reach the main program before it is
// entered again: the poll looks every cycle.
constexpr int entryPatienceMs = 2 * TFieldbusPollCycle::cycleIntervalMs;
const QByteArray statusRequest = QByteArrayLiteral("Z0");
const QByteArray readerRequest = QByteArrayLiteral("W100");

// A short program both for the Velocor (through its editor) and for its product, which
// keeps the template's limits: the quickest acceleration and braking at the lowest speed.
struct TShortProgram
{
    QString productBarcode;
    int minutes = 1;
};

const TShortProgram fullRunProgram{QStringLiteral("PRG008"), 1};
// Long enough a hold to press STOP in it.
const TShortProgram stoppedRunProgram{QStringLiteral("PRG007"), 2};
constexpr int shortProfile = 9;
// The review index of a run stopped at the centrifuge.
constexpr quint8 operatorStopReview = 7;
constexpr int shortSpeed = 300;

// What the Velocor shows when it asks for the loading and the unloading user.
const QByteArrayList askingForUser = {"A1DBenutzercode", "A2ZBeladen"};
const QByteArrayList askingForUnloadingUser = {"A1DBenutzercode", "A2ZLauf Abschluss"};

// One thing a person does at a Velocor (nothing to give for an entry that only waits), and
// the step and display texts it leads to.
struct TEntry
{
    TFollowedInput input;
    qint32 step = 0;
    QByteArrayList texts;
};

// What a stored run holds, by the barcodes scanned for it.
struct TExpectedRun
{
    QString loadingUser;
    QString unloadingUser;
    QString product;
    // Each bag with the barcode of its result code, empty for none.
    std::vector<std::pair<QString, QString>> bags;
    QString runResult;
    qint32 finalState = 0;
};

// The lines of a text file, each with its line end.
std::vector<std::string> textLines(const QByteArray& text)
{
    std::vector<std::string> all;
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = text.indexOf('\n', start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        all.push_back(text.mid(start, next - start).toStdString());
        start = next;
    }
    return all;
}

class FieldbusRun : public TFieldbusRoadHarness
{
protected:
    void SetUp() override
    {
        TFieldbusRoadHarness::SetUp();
        if (HasFatalFailure())
            return;
        // The configuration window offers only folders that exist.
        ASSERT_TRUE(QDir().mkpath(protocolFolder()));
        ASSERT_TRUE(QDir().mkpath(exportFolder()));
        reconfigure([this](TProgramConfiguration& stored) { askForEverything(stored); });
        for (const TShortProgram& program : {fullRunProgram, stoppedRunProgram})
            storeShortProduct(program);
        if (HasFatalFailure())
            return;
        startRoadWithMainWindow(testBudgetMs);
    }

    // The messages of the run units, shown in the program's text viewer.
    static bool runMessageShown()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) {
            return w->objectName() == QStringLiteral("WndTextMessage") && w->isVisible();
        });
    }

    QString protocolFolder() const { return dir.filePath(QStringLiteral("Protocols")); }
    QString exportFolder() const { return dir.filePath(QStringLiteral("Export")) + u'/'; }

    // The loading and unloading users and the result codes are asked at the centrifuge,
    // and every run goes to a protocol file and to the run table.
    void askForEverything(TProgramConfiguration& stored) const
    {
        stored.flowControlConfig.logLoadingUser = true;
        stored.flowControlConfig.logUnloadingUser = true;
        stored.flowControlConfig.logStatusInfo = true;
        stored.systemConfig.useWinSeparator = false;
        stored.systemConfig.listSeparator = u';';
        stored.runLogFileConfig.createFile = true;
        stored.runLogFileConfig.directory = protocolFolder();
        TExportFileConfig& table = stored.exportFileConfig;
        table.createFile = true;
        table.directory = exportFolder();
        table.fieldIndex = {0, 2, 4, 5, 6, 10, 12, 8};
        table.fieldHeader = {QStringLiteral("Beutel"),     QStringLiteral("Adresse"),
                             QStringLiteral("Beladen"),    QStringLiteral("Entladen"),
                             QStringLiteral("Produkt"),    QStringLiteral("Beutelstatus"),
                             QStringLiteral("Laufstatus"), QStringLiteral("Fehler")};
        table.fieldAddon1 = QStringList(table.fieldIndex.size(), QString());
        table.fieldAddon2 = table.fieldAddon1;
        table.fieldActive = QList<bool>(table.fieldIndex.size(), true);
    }

    // A product of the template made into the short program, through the product editor.
    void storeShortProduct(const TShortProgram& program)
    {
        ProductManager->startEditing();
        TProductInformation product;
        product.ID = ProductManager->getProductIdByBarcode(program.productBarcode);
        ASSERT_TRUE(ProductManager->readEditProduct(product));
        TSettingsInformation& step = *product.getSettings(0);
        step.ACCELERATION = shortProfile;
        step.DECELERATION = shortProfile;
        step.SPEED_RPM = shortSpeed;
        step.RUNTIME = program.minutes * 60;
        step.TEMPERATURE = 20;
        ASSERT_TRUE(ProductManager->updateEditProduct(product));
        ASSERT_TRUE(ProductManager->commitEditing());
    }

    // The start from the menu with both Velocors switched off, and their windows.
    void startCommunication()
    {
        startFromMenu();
        ASSERT_TRUE(comm->pollCycle().isPolling());
        ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
        const std::set<qint64> centrifuges = velocorProcesses();
        ASSERT_EQ(centrifuges.size(), 2u);
        const std::vector<TVelocorWindow> shown = waitForVelocorWindows(centrifuges, entryMs);
        ASSERT_EQ(shown.size(), 2u) << "the Velocor windows were not shown";
        for (int address : {1, 2})
            velocors.emplace(address, TVelocorOperator(xServer, shown[size_t(address - 1)], deadline));
        ASSERT_EQ(device(1)->cycleStep, CycleStep::switchedOff);
        ASSERT_EQ(device(2)->cycleStep, CycleStep::switchedOff);
    }

    TVelocorOperator& velocor(int address) { return velocors.at(address); }

    // Whether a cycle from `from` on left the device at that step, with these display
    // texts (line code and text) shown on the way there.
    bool cameToStep(size_t from, const TEntry& entry) const
    {
        const int address = entry.input.address;
        QByteArrayList shown;
        for (size_t i = from; i < cycles.size(); ++i) {
            shown << cycles[i].sentTo(address);
            if (cycles[i].device(address).cycleStep == entry.step &&
                std::all_of(entry.texts.begin(), entry.texts.end(), [&](const QByteArray& text) {
                    return shown.contains(withHexAddress("aa" + text, address));
                }))
                return true;
        }
        return false;
    }

    // What a person does at the Velocors between two looks at their displays: each entry
    // is done, then each has to bring its device to its step, and an entry that the poll
    // finds not taken is done again.  Entries at different Velocors are handled by the same
    // poll cycles.
    void expect(const std::vector<TEntry>& entries, int ms = entryMs)
    {
        // After a failed entry, what follows would only wait in vain.
        if (HasFatalFailure())
            return;
        const size_t from = cycles.size();
        std::vector<TFollowedInput> inputs;
        for (const TEntry& entry : entries) {
            if (!entry.input.give)
                continue;
            inputs.push_back(entry.input);
            give(inputs.back());
            ASSERT_FALSE(HasFatalFailure()) << entry.input.what;
        }
        for (const TEntry& entry : entries) {
            const TFollowedInput& done = entry.input;
            const auto reached = [&] { return cameToStep(from, entry); };
            ASSERT_TRUE(followUntil(inputs, reached, ms))
                << done.what << " at address " << done.address << " did not lead to step " << entry.step
                << " showing " << entry.texts.join(" / ").toStdString() << "; it is at step "
                << device(done.address)->cycleStep;
            // Where it led, it was taken.
            std::erase_if(inputs, [&](const TFollowedInput& input) {
                return input.address == done.address && input.what == done.what;
            });
        }
    }

    TEntry scanning(int address, const QString& barcode, qint32 step, const QByteArrayList& texts = {})
    {
        return {fromReader(address, barcode, [=, this] { velocor(address).scan(barcode); }), step, texts};
    }
    TEntry typing(int address, const QString& barcode, qint32 step, const QByteArrayList& texts = {})
    {
        return {fromReader(address, barcode, [=, this] { velocor(address).enterBarcode(barcode); }), step,
                texts};
    }
    static TEntry waitingFor(int address, qint32 step)
    {
        return {{address, "waiting", {}, {}, {}}, step, {}};
    }
    TEntry pressing(int address, const TPanelKey& key, qint32 step, const QByteArrayList& texts = {})
    {
        return {{address, key.name, [=, this] { velocor(address).press(key.position); }, key.taken,
                 statusRequest},
                step,
                texts};
    }

    // A barcode that the reader sends: taken once the poll has read it.
    static TFollowedInput fromReader(int address, const QString& barcode, std::function<void()> action)
    {
        return {address, barcode.toStdString(), std::move(action),
                [code = barcode.toLatin1()](const TDeviceView& view) { return view.barcodes.contains(code); },
                readerRequest};
    }

    // The short program entered at the panel: the poll reads its set values once Enter has
    // taken them.
    void enterShortProgram(int address, const TShortProgram& program)
    {
        if (HasFatalFailure())
            return;
        velocor(address).enterSetValues({{Velocor::pAccelerationProfile, shortProfile},
                                         {Velocor::pBrakingProfile, shortProfile},
                                         {Velocor::pRevolutions, shortSpeed},
                                         {Velocor::pCentrifugationTime, program.minutes}});
        if (HasFatalFailure())
            return;
        // Enter is disabled outside setpoint mode, so it may be pressed again while the values
        // have not arrived.
        ASSERT_TRUE(repeatUntil(
            [&] { velocor(address).press(enterKey); },
            [&] {
                const tSollwerte& set = device(address)->sollwerte;
                return set.accelerationProfile == shortProfile && set.brakingProfile == shortProfile &&
                       set.speed == shortSpeed && set.centrifugationTime == program.minutes;
            },
            QDeadlineTimer(std::min<qint64>(entryMs, deadline.remainingTime())), entryPatienceMs, 50))
            << "the set values of address " << address << " did not arrive";
    }

    // The stored runs of the instrument at that bus address, oldest first, with everything
    // that belongs to them.
    TRunsDataArray storedRuns(int address)
    {
        TRunsDataArray found;
        EXPECT_TRUE(DatabaseHandler->queryRuns(
            QStringLiteral("SELECT * FROM [RUNS] WHERE [INSTRUMENT_ID] = ? ORDER BY [ID]"),
            {InstrumentManager->getInstrumentIdByBusAddress(address)}, found));
        for (auto& run : found)
            EXPECT_TRUE(DatabaseHandler->getRun(*run));
        return found;
    }

    QByteArray protocolOf(const TRunInformation& run) const
    {
        return readFile(
            protocolFolder() + u'/' +
            formatStoredDateTime(QStringLiteral(R"(yyyymmdd"_"hhnnss"_00.QXP")"), run.PROCESS_START));
    }

    // The run holds what was scanned for it.
    static void expectRun(const TRunInformation& run, const TExpectedRun& expected)
    {
        EXPECT_EQ(run.LOAD_USER_ID, UserManager->getUserIdByBarcode(expected.loadingUser));
        EXPECT_EQ(run.UNLOAD_USER_ID, UserManager->getUserIdByBarcode(expected.unloadingUser));
        EXPECT_EQ(run.PRODUCT_ID, ProductManager->getProductIdByBarcode(expected.product));
        std::vector<std::pair<std::string, qint64>> bags;
        for (int i = 0; i < run.getBagCount(); ++i)
            bags.emplace_back(run.getBag(i)->BARCODE.toStdString(), run.getBag(i)->BAG_RESULT_ID);
        std::vector<std::pair<std::string, qint64>> expectedBags;
        for (const auto& [bag, result] : expected.bags)
            expectedBags.emplace_back(
                bag.toStdString(), result.isEmpty() ? 0 : ResultCodeManager->getBagResultIdByBarcode(result));
        EXPECT_EQ(bags, expectedBags);
        EXPECT_EQ(run.RUN_RESULT_ID, ResultCodeManager->getRunResultIdByBarcode(expected.runResult));
        EXPECT_EQ(run.FINAL_STATE, expected.finalState);
    }

    // A run keyed in at the Velocor, from switching it on to its start, for the product of
    // the full run and one bag.
    std::vector<TEntry> entriesUpToTheStart(int address, const QString& user, const QString& bag)
    {
        return {pressing(address, PanelKey::switchOn, CycleStep::loadingUser, askingForUser),
                scanning(address, user, CycleStep::product, {"A1DProduktcode"}),
                scanning(address, fullRunProgram.productBarcode, CycleStep::bags, {"A1DBeutel Nr. 1"}),
                scanning(address, bag, CycleStep::bags, {"A1DBeutel Nr. 2"}),
                scanning(address, "ENDE", CycleStep::ready, {"A1DLauf bereit"}),
                pressing(address, PanelKey::closeLid, CycleStep::processStarted),
                pressing(address, PanelKey::startRun, CycleStep::accelerating, {"A1DLauf start"})};
    }

    // The runs keyed in side by side, the same entry at each Velocor between two looks.
    void startRuns(const std::vector<std::vector<TEntry>>& runs)
    {
        for (std::size_t step = 0; step < runs.front().size(); ++step) {
            std::vector<TEntry> entries;
            for (const auto& run : runs)
                entries.push_back(run[step]);
            expect(entries, runStepMs);
        }
    }

    TBusDevicePanel* panelOf(int address) const
    {
        for (TBusDevicePanel* panel : window->deviceWindowManager().panelWindows()) {
            if (panel->busAddress() == address)
                return panel;
        }
        return nullptr;
    }

    // The only run stored at the address, ended early for the reason of the review; run
    // management finds it with its bag, its actual values and that review.
    void expectIncompleteRun(int address, const QString& bag, int reviewIndex)
    {
        const TRunsDataArray runs = storedRuns(address);
        ASSERT_EQ(runs.size(), 1u);
        const TRunInformation& run = *runs.front();
        ASSERT_EQ(run.getBagCount(), 1);
        EXPECT_EQ(run.getBag(0)->BARCODE, bag);
        EXPECT_GT(run.RUN_START, 0);
        EXPECT_GE(run.PROCESS_END, run.RUN_START);
        std::vector<qint32> reviews;
        for (int i = 0; i < run.getRunReviewCount(); ++i)
            reviews.push_back(run.getRunReview(i)->REVIEW_CODE);
        const qint32 reason = RunReviewMessageHandler->getReviewCode(quint8(reviewIndex));
        EXPECT_NE(std::find(reviews.begin(), reviews.end(), reason), reviews.end());

        TRunSearchManager search(*DatabaseHandler, systemClock());
        search.searchRuns();
        search.runs().updateDataTableView();
        bool listed = false;
        for (int row = 1; row <= search.runs().getShownCount(); ++row)
            listed = listed || search.runs().getRowId(row) == run.ID;
        EXPECT_TRUE(listed) << "run management does not list the run";
        search.searchBags(bag);
        search.bags().updateDataTableView();
        EXPECT_EQ(search.bags().getShownCount(), 1) << "run management does not find its bag";
        TRunInformationManager information(*RunManager);
        ASSERT_TRUE(information.openRun(run.ID));
        EXPECT_TRUE(information.openActualValueFile(dataFolder() + QStringLiteral("RunData/")))
            << "its actual values cannot be read";
        QString reasonText;
        RunReviewMessageHandler->getReviewText(reason, reasonText);
        bool reviewShown = false;
        for (int i = 0; i < information.getReviewCount(); ++i)
            reviewShown = reviewShown || information.reviewTexts(i, QStringLiteral("hh:nn:ss")).contains(reasonText);
        EXPECT_TRUE(reviewShown) << reasonText.toStdString();
        information.releaseRun();
    }

    std::map<int, TVelocorOperator> velocors;
};

const QString bridgmarEnded = QStringLiteral("Das Feldbus-Schnittstellenprogramm Bridgmar wurde beendet.\r\n"
                                             "Die Kommunikation mit den Zentrifugen wurde daher angehalten.\r\n"
                                             "Protokolle für laufende Feldbusgeräte sind unvollständig und\r\n"
                                             "haben einen entsprechenden Fehlereintrag erhalten. Bitte\r\n"
                                             "starten Sie die Kommunikation erneut.");

TEST_F(FieldbusRun, StoresAFullRunAndARunStoppedDuringTheHoldWithTheirFiles)
{
    startCommunication();
    ASSERT_FALSE(HasFatalFailure());
    expect({pressing(1, PanelKey::switchOn, CycleStep::loadingUser, askingForUser),
            pressing(2, PanelKey::switchOn, CycleStep::loadingUser, askingForUser)},
           runStepMs);
    enterShortProgram(1, fullRunProgram);
    enterShortProgram(2, stoppedRunProgram);

    // Both are loaded side by side. At address 2, what does not belong where it is scanned
    // is refused on the display and changes nothing.
    expect({scanning(1, "USR001", CycleStep::product, {"A1DProduktcode"}),
            scanning(2, "PRG001", CycleStep::loadingUser, {"A1DBenutzercode", "A2Zunbekannt!"})});
    expect({scanning(1, fullRunProgram.productBarcode, CycleStep::bags, {"A1DBeutel Nr. 1"}),
            scanning(2, "USR003", CycleStep::product, {"A1DProduktcode"})});
    expect({scanning(1, "41220001", CycleStep::bags, {"A1DBeutel Nr. 2"}),
            scanning(2, "TEST", CycleStep::product, {"A1DBarcode TEST", "A2Znicht erlaubt!"})});
    expect({scanning(1, "41220002", CycleStep::bags, {"A1DBeutel Nr. 3"}),
            scanning(2, stoppedRunProgram.productBarcode, CycleStep::bags, {"A1DBeutel Nr. 1"})});
    expect({scanning(1, "ENDE", CycleStep::ready, {"A1DLauf bereit"}),
            scanning(2, "41220003", CycleStep::bags, {"A1DBeutel Nr. 2"})});
    expect({pressing(1, PanelKey::closeLid, CycleStep::processStarted, {"A1DFreigabe!"}),
            scanning(2, "41220003", CycleStep::bags, {"A1DBeutel Nr. 2", "A2Zvorhanden!"})});
    expect({pressing(1, PanelKey::startRun, CycleStep::accelerating, {"A1DLauf start"}),
            scanning(2, "ENDE", CycleStep::ready, {"A1DLauf bereit"})},
           runStepMs);
    expect({pressing(2, PanelKey::closeLid, CycleStep::processStarted, {"A1DFreigabe!"})});
    expect({pressing(2, PanelKey::startRun, CycleStep::accelerating, {"A1DLauf start"})}, runStepMs);

    // Address 2 is stopped at its panel during the hold.
    expect({waitingFor(2, CycleStep::holding)}, runMs);
    expect({pressing(2, PanelKey::stopRun, CycleStep::stopped)}, runMs);

    // Both are unloaded: address 1 with a bag's result and the run's, address 2 with the
    // run's only.
    expect({waitingFor(1, CycleStep::stopped)}, runMs);
    expect({pressing(1, PanelKey::openLid, CycleStep::unloadingUser, askingForUnloadingUser),
            pressing(2, PanelKey::openLid, CycleStep::unloadingUser, askingForUnloadingUser)},
           runStepMs);
    expect({scanning(1, "USR002", CycleStep::runResult, {"A1DLaufstatus"}),
            scanning(2, "USR004", CycleStep::runResult, {"A1DLaufstatus"})});
    expect({scanning(1, "41220002", CycleStep::bagResult, {"A1DBeutelstatus"}),
            scanning(2, "RRC004", CycleStep::loadingUser, askingForUser)});
    expect({scanning(1, "BRC002", CycleStep::runResult, {"A1DLaufstatus"})});
    expect({scanning(1, "RRC001", CycleStep::loadingUser, askingForUser)});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(stopAndWait()) << "the stop did not end";
    EXPECT_FALSE(runMessageShown());

    // The full run.
    const TRunsDataArray fullRuns = storedRuns(1);
    ASSERT_EQ(fullRuns.size(), 1u);
    const TRunInformation& full = *fullRuns.front();
    expectRun(full, {"USR001",
                     "USR002",
                     fullRunProgram.productBarcode,
                     {{"41220001", ""}, {"41220002", "BRC002"}},
                     "RRC001",
                     1});
    EXPECT_EQ(full.getRunErrorCount(), 0);
    EXPECT_EQ(full.getRunReviewCount(), 0);
    EXPECT_GT(full.PROCESS_START, 0);
    EXPECT_LT(full.PROCESS_START, full.RUN_START);
    EXPECT_LT(full.RUN_START, full.RUN_END);
    EXPECT_LT(full.RUN_END, full.PROCESS_END);
    EXPECT_FALSE(full.isLogFilePending());
    EXPECT_FALSE(full.isExportPending());

    // Its actual values: the samples from the lid's closing to its opening, up to the
    // program's speed and down again; every line ends in CR LF.
    EXPECT_EQ(full.LOGFILE, QStringLiteral("F0001C01D") +
                                formatDateTime(QStringLiteral("yyyymmddhhnnss"), full.PROCESS_START) +
                                QStringLiteral(".log"));
    const QByteArray actualValues =
        readFile(dataFolder() + QStringLiteral("RunData/") +
                 formatDateTime(QStringLiteral("yyyy-mm"), full.PROCESS_START) + u'/' + full.LOGFILE);
    for (const std::string& line : textLines(actualValues))
        EXPECT_TRUE(line.ends_with("\r\n")) << line;
    const QJsonArray samples = QJsonDocument::fromJson(actualValues).array();
    ASSERT_GE(samples.size(), 4);
    int highest = 0;
    for (const QJsonValue& sample : samples) {
        const QJsonObject values = sample.toObject();
        EXPECT_EQ(values.keys(), QStringList({"rpm", "temperature", "timestamp"}));
        highest = std::max(highest, values.value(QStringLiteral("rpm")).toInt());
        EXPECT_EQ(values.value(QStringLiteral("temperature")).toInt(), 20);
    }
    EXPECT_EQ(highest, shortSpeed);
    EXPECT_EQ(samples.first().toObject().value(QStringLiteral("rpm")).toInt(), 0);
    EXPECT_EQ(samples.last().toObject().value(QStringLiteral("rpm")).toInt(), 0);

    // Its protocol file, with the actual values from its file.
    const std::vector<std::string> protocol = textLines(protocolOf(full));
    ASSERT_GE(protocol.size(), 2u);
    EXPECT_EQ(protocol[0], "<P>\r\n");
    EXPECT_EQ(protocol[1],
              "Velocor K4;00000001;USR001;USR002;PRG008;41220001;41220002;" +
                  formatStoredDateTime(QStringLiteral("ddmmyyyyhhnn"), full.PROCESS_START).toStdString() +
                  "\r\n");
    const auto contains = [&](const std::string& line) {
        return std::find(protocol.begin(), protocol.end(), line) != protocol.end();
    };
    // Its header and one line per sample.
    const auto actualValueLines = std::find(protocol.begin(), protocol.end(), "<I>\r\n");
    EXPECT_EQ(std::distance(actualValueLines, std::find(actualValueLines, protocol.end(), "<F>\r\n")),
              samples.size() + 1);
    EXPECT_TRUE(contains(toWindows1252(QStringLiteral("Kein Überwachungsfehler\r\n")).toStdString()));
    const auto results = std::find(protocol.begin(), protocol.end(), "<B>\r\n");
    ASSERT_LE(std::distance(results, protocol.end()), 3);
    EXPECT_EQ(std::vector<std::string>(results + 1, results + 3),
              (std::vector<std::string>{"41220002;BRC002;Beutel undicht\r\n",
                                        "-;RRC001;Lauf ohne Beanstandung\r\n"}));

    // The run stopped during its hold.
    const TRunsDataArray stoppedRuns = storedRuns(2);
    ASSERT_EQ(stoppedRuns.size(), 1u);
    const TRunInformation& stopped = *stoppedRuns.front();
    expectRun(stopped,
              {"USR003", "USR004", stoppedRunProgram.productBarcode, {{"41220003", ""}}, "RRC004", 3});
    // Stopped so early, it also fell short of its run time.
    std::vector<qint32> reviews;
    for (int i = 0; i < stopped.getRunReviewCount(); ++i)
        reviews.push_back(stopped.getRunReview(i)->REVIEW_CODE);
    const qint32 shortRunReview = RunReviewMessageHandler->getReviewCode(RunErrorKind::runTime);
    const qint32 stopReview = RunReviewMessageHandler->getReviewCode(operatorStopReview);
    ASSERT_EQ(reviews, (std::vector<qint32>{shortRunReview, stopReview}));
    EXPECT_LT(stopped.getRunReview(0)->REVIEW_VALUE, 0);
    EXPECT_EQ(stopped.getRunReview(1)->REVIEW_VALUE, 0);
    EXPECT_FALSE(stopped.LOGFILE.isEmpty());
    const std::string reviewCodes =
        QString::asprintf("F-%02d,F-%02d", shortRunReview, stopReview).toStdString();
    const std::vector<std::string> stoppedProtocol = textLines(protocolOf(stopped));
    EXPECT_TRUE(std::any_of(stoppedProtocol.begin(), stoppedProtocol.end(), [&](const std::string& line) {
        return line.find(QString::asprintf(";F-%02d;", stopReview).toStdString()) != std::string::npos;
    }));

    // The run table: its header and one line per bag, the stopped run's first, as it was
    // finished first.
    EXPECT_EQ(textLines(readFile(exportFolder() + QStringLiteral("Export.txt"))),
              (std::vector<std::string>{
                  "Beutel;Adresse;Beladen;Entladen;Produkt;Beutelstatus;Laufstatus;Fehler\r\n",
                  "41220003;2;USR003;USR004;PRG007;-;RRC004;" + reviewCodes + "\r\n",
                  "41220001;1;USR001;USR002;PRG008;-;RRC001;-\r\n",
                  "41220002;1;USR001;USR002;PRG008;BRC002;RRC001;-\r\n",
              }));
}

TEST_F(FieldbusRun, StoresNothingForARunEndedBySwitchingOffNorForAQcRun)
{
    // Address 1 is loaded with a template product, started and switched off while it
    // turns; address 2 runs a QC run, asked for by its barcode, to its end.
    startCommunication();
    ASSERT_FALSE(HasFatalFailure());
    expect({pressing(1, PanelKey::switchOn, CycleStep::loadingUser, askingForUser),
            pressing(2, PanelKey::switchOn, CycleStep::loadingUser, askingForUser)},
           runStepMs);
    expect({scanning(1, "USR005", CycleStep::product, {"A1DProduktcode"}),
            scanning(2, "USR006", CycleStep::product, {"A1DProduktcode"})});
    expect({scanning(1, "PRG001", CycleStep::bags, {"A1DBeutel Nr. 1"}),
            typing(2, "QCRUN", CycleStep::qcReady, {"A1DQC Run"})});
    expect({scanning(1, "41220004", CycleStep::bags, {"A1DBeutel Nr. 2"}),
            pressing(2, PanelKey::closeLid, CycleStep::qcStarted)},
           runStepMs);
    expect({scanning(1, "ENDE", CycleStep::ready, {"A1DLauf bereit"}),
            pressing(2, PanelKey::startRun, CycleStep::qcTurning)},
           runStepMs);
    expect({pressing(1, PanelKey::closeLid, CycleStep::processStarted),
            pressing(2, PanelKey::quickStop, CycleStep::qcStopped)},
           runStepMs);
    expect({pressing(1, PanelKey::startRun, CycleStep::accelerating, {"A1DLauf start"}),
            pressing(2, PanelKey::openLid, CycleStep::unloadingUser, askingForUnloadingUser)},
           runStepMs);
    expect({pressing(1, PanelKey::switchOff, CycleStep::switchedOff, {"A1DZentrifuge aus"}),
            scanning(2, "USR007", CycleStep::runResult, {"A1DLaufstatus"})},
           runStepMs);
    expect({scanning(2, "RRC002", CycleStep::loadingUser, askingForUser)});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(stopAndWait()) << "the stop did not end";

    EXPECT_TRUE(storedRuns(1).empty());
    EXPECT_TRUE(storedRuns(2).empty());
    EXPECT_TRUE(QDir(protocolFolder()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(exportFolder() + QStringLiteral("Export.txt")));
}

TEST_F(FieldbusRun, TakesTheBarcodeOfAUserCreatedInTheUserWindow)
{
    // An administrator creates a centrifuge user and applies the change.
    TWndUserManagement users;
    users.show();
    users.BtnUserNewClick();
    users.EdCentrifugeLastName->setText(QStringLiteral("Neumann"));
    users.EdCentrifugeFirstName->setText(QStringLiteral("Nina"));
    users.CbCentrifugeUser->click();
    users.EdDeviceUserName->setText(QStringLiteral("NinaN"));
    users.EdUserBarcode->setText(QStringLiteral("NEU0815"));
    users.BtnUserAddClick();
    users.BtnApplyChangesClick();
    ASSERT_EQ(users.result(), QDialog::Accepted);
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    saveWindowPicture(users);

    startCommunication();
    ASSERT_FALSE(HasFatalFailure());
    expect({pressing(1, PanelKey::switchOn, CycleStep::loadingUser, askingForUser)}, runStepMs);
    // The reader's menu does not know the new barcode: it is typed at the Velocor.
    expect({typing(1, "NEU0815", CycleStep::product, {"A1DProduktcode"})});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(stopAndWait()) << "the stop did not end";
}

// Address 2's Velocor window is closed during its run: its panel says it is lost, its
// remaining time stands still and the user hears of it once.  Then "Stopp" ends address 1's
// run: both runs are stored as incomplete, each with the reason, and run management finds
// them with their bags and actual values.
TEST_F(FieldbusRun, RunsEndedByALostCentrifugeAndByTheStopAreStoredIncomplete)
{
    startCommunication();
    ASSERT_FALSE(HasFatalFailure());
    window->command(QStringLiteral("TbOpenDevicePanel"))->trigger();
    startRuns({entriesUpToTheStart(1, "USR001", "41220011"), entriesUpToTheStart(2, "USR003", "41220012")});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    const TBusDevicePanel* panel = panelOf(2);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitFor([&] { return panel->TimeProgress->text().contains(u':') && panel->TimeProgress->text() != QStringLiteral("--:--:--"); }, runStepMs))
        << "no remaining time was shown";

    velocor(2).close();
    ASSERT_FALSE(HasFatalFailure());
    const auto lost = waitForCycle([](const TCycle& c) { return c.device(2).lost; }, runStepMs);
    ASSERT_TRUE(lost) << "address 2 was not given up";
    EXPECT_FALSE(lost->device(1).lost);
    ASSERT_TRUE(waitFor([&] { return !boxes.shown.empty(); }, entryMs)) << "nobody was told";
    saveWindowPicture(*window, QStringLiteral("main-window-lost-centrifuge"));
    EXPECT_EQ(panel->valueText(QStringLiteral("Wert1Value")), QStringLiteral("LOST"));
    EXPECT_EQ(panel->TimeProgress->text(), QStringLiteral("--:--:--"));
    // Asked again at its next turn, still lost: nothing new is told and the time stands.
    const auto askedAgain = waitForCycle([](const TCycle& c) { return c.device(2).lost && c.sentTo(2).contains("02Z0"); }, runStepMs);
    ASSERT_TRUE(askedAgain);
    EXPECT_EQ(panel->TimeProgress->text(), QStringLiteral("--:--:--"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown.front().text, QStringLiteral("Bei der Abfrage der Geräte traten Probleme auf.\r\n"
                                                       "Dieses Problem betrifft das Gerät: 2."));
    EXPECT_TRUE(device(1)->cycleStep >= CycleStep::accelerating && device(1)->cycleStep <= CycleStep::braking)
        << "address 1 still turns";

    ASSERT_TRUE(stopAndWait()) << "the stop did not end";
    expectIncompleteRun(1, QStringLiteral("41220011"), RunReviewIndex::busStopWhileRecording);
    expectIncompleteRun(2, QStringLiteral("41220012"), RunReviewIndex::centrifugeLostWhileRecording);
}

// Bridgmar is killed during a run: the program says so, naming it, shows communication as
// stopped with the run stored as incomplete, and "Start" brings Bridgmar and the Velocors
// back; no Velocor outlives its Bridgmar, the stop or the program.
TEST_F(FieldbusRun, TheEndOfBridgmarStopsCommunicationAndStartBringsItBack)
{
    startCommunication();
    ASSERT_FALSE(HasFatalFailure());
    startRuns({entriesUpToTheStart(1, "USR001", "41220013")});
    ASSERT_FALSE(HasFatalFailure());
    const std::set<qint64> firstCentrifuges = velocorProcesses();
    ASSERT_EQ(firstCentrifuges.size(), 2u);

    ASSERT_EQ(::kill(pid_t(bridgmar), SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return !boxes.shown.empty(); }, runMs)) << "nobody was told";
    EXPECT_EQ(boxes.shown.front().text, bridgmarEnded);
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_FALSE(window->isCommunicating());
    EXPECT_EQ(window->statusPanelText(1), QStringLiteral(" Zentrifugen nicht verbunden"));
    EXPECT_TRUE(window->command(QStringLiteral("FmComStart"))->isEnabled());
    EXPECT_FALSE(window->command(QStringLiteral("FmComStop"))->isEnabled());
    EXPECT_TRUE(waitFor([&] { return !anyRunning(firstCentrifuges); }, entryMs)) << "a Velocor outlived Bridgmar";
    expectIncompleteRun(1, QStringLiteral("41220013"), RunReviewIndex::interfaceEndedWhileRecording);

    boxes.shown.clear();
    startFromMenu();
    EXPECT_EQ(launches, 2);
    EXPECT_TRUE(runsProgram(bridgmar, QStringLiteral("bridgmar")));
    ASSERT_TRUE(comm->pollCycle().isPolling());
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    EXPECT_EQ(window->statusPanelText(1), QStringLiteral(" Kommunikation mit Zentrifugen aktiv"));
    const std::set<qint64> secondCentrifuges = velocorProcesses();
    EXPECT_EQ(secondCentrifuges.size(), 2u);
    ASSERT_TRUE(waitForCycle([](const TCycle& c) { return c.sentTo(1).contains("01Z0") && !c.device(1).lost; }, entryMs))
        << "address 1 was not polled again";

    ASSERT_TRUE(stopAndWait()) << "the stop did not end";
    EXPECT_TRUE(waitFor([&] { return !anyRunning(secondCentrifuges); }, entryMs)) << "a Velocor outlived the stop";
    boxes.answer(TMessageAnswer::Yes);
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(waitFor([&] { return !runsProgram(bridgmar, QStringLiteral("bridgmar")) && !anyRunning(seenCentrifuges); }, entryMs))
        << "a program outlived the close";
}

// Bridgmar is killed during a run, and the lab meets the run as its records show it: it is
// stored with the review that the interface program ended; run management, opened from the
// main window, shows its codes in "Fehler" without scrolling, and opens again at the first
// column after a person widened and scrolled the grid; the printed protocol holds the
// review's text whole.
TEST_F(FieldbusRun, ARunEndedByTheEndOfBridgmarIsToldSoInRunManagementAndInItsProtocol)
{
    startCommunication();
    ASSERT_FALSE(HasFatalFailure());
    startRuns({entriesUpToTheStart(1, "USR001", "41220014")});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(::kill(pid_t(bridgmar), SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return !boxes.shown.empty(); }, runMs)) << "nobody was told";
    EXPECT_EQ(boxes.shown.front().text, bridgmarEnded);
    boxes.shown.clear();
    expectIncompleteRun(1, QStringLiteral("41220014"), RunReviewIndex::interfaceEndedWhileRecording);
    const qint32 code = RunReviewMessageHandler->getReviewCode(RunReviewIndex::interfaceEndedWhileRecording);
    QString reviewText;
    RunReviewMessageHandler->getReviewText(code, reviewText);
    const QString codeText = QStringLiteral("F-%1").arg(code);

    const QTemporaryDir printed;
    TPdfPrinter pdf(printed.path());
    TScriptedPrintDialogs printDialogs;
    printDialogs.answer(true);
    dialogs.answer([&](QDialog& shown) {
        auto& management = static_cast<TWndRunManagement&>(shown);
        management.BtnExecuteSearch1->click();
        QTableView* grid = management.HGRunDataList;
        // The grid lays itself out anew from the event loop.
        QCoreApplication::processEvents();
        saveWindowPicture(management, QStringLiteral("run-management"));
        ASSERT_EQ(management.searchManager().runs().getShownCount(), 1);
        EXPECT_TRUE(grid->model()->index(0, TRunDataList::ErrorColumn).data().toString().contains(codeText));
        EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
        for (int column = 0; column < TRunDataList::ColumnCount; ++column) {
            SCOPED_TRACE(column);
            EXPECT_GE(grid->columnViewportPosition(column), 0);
            EXPECT_LE(grid->columnViewportPosition(column) + grid->columnWidth(column),
                      grid->viewport()->width());
        }
        management.BtnPrintReport->click();
        // A person widens a column to read it and scrolls to the end of the row.
        grid->horizontalHeader()->resizeSection(TRunDataList::ProductColumn, 400);
        QCoreApplication::processEvents();
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        ASSERT_GT(grid->horizontalScrollBar()->value(), 0);
        management.BtnCloseWindow->click();
    });
    window->command(QStringLiteral("FmEvaluateRunData"))->trigger();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    ASSERT_EQ(pdf.jobs.size(), 1);
    const QString protocol = pdfText(pdf.jobs.front()).simplified();
    EXPECT_TRUE(protocol.contains(codeText + u',' + reviewText)) << protocol.toStdString();

    dialogs.answer([&](QDialog& shown) {
        auto& management = static_cast<TWndRunManagement&>(shown);
        QTableView* grid = management.HGRunDataList;
        saveWindowPicture(management, QStringLiteral("run-management-reopened"));
        EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
        EXPECT_EQ(grid->columnViewportPosition(0), 0) << "ID and date are out of sight";
        management.BtnCloseWindow->click();
    });
    window->command(QStringLiteral("FmEvaluateRunData"))->trigger();
    EXPECT_EQ(dialogs.shown.count(QStringLiteral("WndRunManagement")), 2);
}

} // namespace
