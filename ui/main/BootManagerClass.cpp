/*
 * Runs the program's start-up stages and provides the repairs that the error walk calls. runStages
 * rebuilds the stage table on each call and pairs each stage with one of the manager's done flags.
 * It stops at the first stage that fails or leaves a code in the collector, and a rerun after a
 * repair skips every stage whose flag is already set. The repair methods hand over to the
 * configuration, database and registry handlers. The database stage also records whether another
 * program's lock refused it, which isDatabaseHeldElsewhere reports.
 */
#include "ui/main/BootManagerClass.h"

#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/MasterDataClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "ui/evaluation/RegularExpressionsClass.h"

#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <functional>
#include <limits>
#include <span>

TBootManager* BootManager = nullptr;

namespace {

// Files each error of this file under the sender name TBootManager; the detail is empty unless the
// caller passes one.
void addError(int code, const QString& detail = QString())
{
    ProgramErrorHandler->addError(QStringLiteral("TBootManager"), code, detail);
}

QString databaseFileName()
{
    return ConfigurationHandler->getDatabaseFileName();
}

// One row of the stage table: a reference to the manager's done flag, which runStages writes back,
// and the stage's work, which returns whether it succeeded.
struct TBootStage
{
    bool& done;
    std::function<bool()> run;
};

} // namespace

void TBootManager::setUserLocale()
{
    QLocale::setDefault(QLocale::system());
}

void TBootManager::executeBootSequence()
{
    // The largest size_t lets std::min pick the table's length, so every stage is in the range.
    runStages(std::numeric_limits<std::size_t>::max());
}

void TBootManager::executeRegistryStage()
{
    // A count of 1 keeps the run to the registry row at the head of the table.
    runStages(1);
}

void TBootManager::runStages(std::size_t count)
{
    // Cleared first so that succeeded() in the loop sees only the codes of this run; a stage
    // already done adds none because it is not run again.
    ProgramErrorHandler->clearErrors();
    // In their fixed order; a later stage is one more line with its flag.
    const TBootStage stages[] = {
        {registryDone, [] { return RegistryHandler->loadRegistrySettings(); }},
        {configurationDone, &runConfigurationStage},
        {databaseDone, [this] { return runDatabaseStage(); }},
        {setupDone, [] { return MasterData->load(TMasterDataPart::Setups); }},
        {instrumentsDone, [] { return MasterData->load(TMasterDataPart::Instruments); }},
        {usersDone, [] { return MasterData->load(TMasterDataPart::Users); }},
        {productsDone, [] { return MasterData->load(TMasterDataPart::Products); }},
        {resultCodesDone, [] { return MasterData->load(TMasterDataPart::ResultCodes); }},
        {bagSchedulesDone, [] { return MasterData->load(TMasterDataPart::BagSchedules); }},
    };
    // Example: count 1 gives first(1), the registry row alone; the largest count gives first(9),
    // every row.
    for (const TBootStage& stage : std::span(stages).first(std::min(count, std::size(stages)))) {
        // A done stage is skipped but still passes the check below, so the loop moves on only
        // while the collector has no code.
        if (!stage.done)
            stage.done = stage.run();
        // The configuration stage is done even when one of its checks failed: the failed
        // check is reported once and not repeated.
        if (!stage.done || !ProgramErrorHandler->succeeded())
            return;
    }
}

// An unreadable configuration file gets its own code rather than a plain failure. The three checks
// run only once the directories are set up, and their codes do not keep the stage from counting as
// done.
bool TBootManager::runConfigurationStage()
{
    try {
        if (!ConfigurationHandler->initializeDataDirectories())
            return false;
    } catch (const EConfigurationFileError& e) {
        addError(bootConfigurationUnreadable, QString::fromLocal8Bit(e.what()));
        return false;
    }
    initializeBarcodeLengthCheck();
    initializeBarcodeRegExCheck();
    checkOnlineHelpFile();
    return true;
}

bool TBootManager::runDatabaseStage()
{
    const QString fileName = databaseFileName();
    const TLockRefusalWatch lock(*DatabaseHandler);
    // openDatabase runs only when checkDatabase has passed.
    const bool opened = DatabaseHandler->checkDatabase(fileName) && DatabaseHandler->openDatabase(fileName);
    // Set only when the stage fails and the watch saw a refusal during the check or the open;
    // every other run clears it.
    databaseHeldElsewhere = !opened && lock.refused();
    return opened;
}

void TBootManager::initializeBarcodeLengthCheck()
{
    const TBarcodeConfig& codes = ConfigurationHandler->getConfiguration().barcodeConfig;
    if (!codes.checkBagCodeSize)
        return;
    // An empty size entry and one that builds no size set are reported under different codes, and
    // both switch every bag-code check off; only a set that was built returns before that.
    if (codes.bagCodeSizeEntry.isEmpty())
        addError(100101);
    else if (!ConfigurationHandler->buildBagCodeSizeSet(codes.bagCodeSizeEntry))
        addError(100102, codes.bagCodeSizeEntry);
    else
        return;
    ConfigurationHandler->disableBagCodeChecks();
}

void TBootManager::initializeBarcodeRegExCheck()
{
    // Reset first, so that a pattern compiled by an earlier call does not count when the check is
    // now off or fails.
    regExPatternReady = false;
    const TBarcodeConfig& codes = ConfigurationHandler->getConfiguration().barcodeConfig;
    if (!codes.checkBagCodeRegEx)
        return;
    if (codes.bagCodeRegExEntry.isEmpty()) {
        addError(100001);
    } else {
        QString message;
        if (SharedRegExpr->compile(codes.bagCodeRegExEntry, &message)) {
            regExPatternReady = true;
            return;
        }
        // The compiler's message becomes the detail of this code.
        addError(100002, message);
    }
    ConfigurationHandler->disableBagCodeChecks();
}

void TBootManager::checkOnlineHelpFile()
{
    const QString fileName = ConfigurationHandler->getHelpFileName();
    // A name that was refused is named as the registry holds it.
    if (!QFileInfo(fileName).isFile())
        addError(100201, fileName.isEmpty() ? RegistryHandler->getHelpFile() : fileName);
}

void TBootManager::deleteProductKey()
{
    // The boot that follows reads the key again: a key left standing fails it once more and is
    // reported there.
    static_cast<void>(RegistryHandler->deleteProductKey());
}

bool TBootManager::createLocalDataDirectory()
{
    return ConfigurationHandler->createLocalDataDirectory();
}

bool TBootManager::restoreDefaultConfiguration()
{
    return ConfigurationHandler->restoreDefaultConfiguration();
}

bool TBootManager::restoreDefaultDatabase()
{
    return ConfigurationHandler->restoreDefaultDatabase();
}

bool TBootManager::backupDatabase()
{
    // Backup and update act on the file name that the configuration gives now, the same one the
    // database stage opens.
    return DatabaseHandler->backupDatabase(databaseFileName());
}

bool TBootManager::updateDatabase()
{
    return DatabaseHandler->updateDatabase(databaseFileName());
}

bool TBootManager::isDatabaseHeldElsewhere() const
{
    return databaseHeldElsewhere;
}

QString TBootManager::workspacePath() const
{
    return RegistryHandler->getWorkspacePath();
}
