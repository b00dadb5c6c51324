// The management windows opened from the main window while another connection holds the
// lock that keeps every other connection out of the database (the sqlite3 tool's BEGIN
// EXCLUSIVE, a second installation in the middle of its commit).
#include "tests/support/HeldDatabaseLock.h"
#include "tests/ui/mainscreen/MainScreenFixture.h"

#include "data/InstrumentManagerClass.h"
#include "data/MasterDataClass.h"
#include "data/ProductManagerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "ui/management/InstrumentManagementWindow.h"
#include "ui/management/ProductManagementWindow.h"
#include "ui/management/ResultCodeManagementWindow.h"
#include "ui/management/UserManagementWindow.h"

#include <optional>

namespace {

const QString commitRefused =
    QStringLiteral("Die Software hat aktuell keinen Zugriff auf die Datenbank. Alle\r\n"
                   "Änderungen an den Daten können daher nicht gespeichert werden!\r\n"
                   "Versuchen Sie es später erneut oder wählen Sie \"Abbrechen\", um\r\n"
                   "den Dialog ohne Speicherung zu schließen.");

// What the rest of the program asks of the four managers' stored lists.
QStringList managersAnswers()
{
    TInstrumentsDataArray fieldbus;
    InstrumentManager->getFieldbusInstruments(fieldbus);
    QStringList answers{
        QString::number(fieldbus.size()),
        InstrumentManager->getInstrumentSerialNumber(InstrumentManager->getInstrumentIdByBusAddress(1)),
        UserManager->getCurrentUserName(),
        QString::number(UserManager->hasRight(0xFFFFFFFF)),
        QString::number(ProductManager->getProductIdByBarcode(QStringLiteral("NONE")) != 0),
        ProductManager->getProductScreenName(ProductManager->getProductIdByBarcode(QStringLiteral("PRG001"))),
        QString::number(ResultCodeManager->bagResultBarcodeExists(QStringLiteral("BRC001"))),
        QString::number(ResultCodeManager->runResultBarcodeExists(QStringLiteral("RRC001"))),
    };
    return answers;
}

// A window's command, and what the person changes in the record it shows first.
struct TWindowCase
{
    const char* name;
    const char* command;
    std::function<QLineEdit*(QDialog&)> description;
    std::function<QPushButton*(QDialog&)> apply;
    // The table whose active rows hold the description once.
    const char* table;
};

template <class TWindow>
std::function<QPushButton*(QDialog&)> applyOf()
{
    return [](QDialog& shown) { return static_cast<TWindow&>(shown).BtnApplyChanges; };
}

template <class TWindow>
std::function<QLineEdit*(QDialog&)> descriptionOf(QLineEdit* TWindow::*field)
{
    return [field](QDialog& shown) { return static_cast<TWindow&>(shown).*field; };
}

class ManagementUnderLock : public TLockedAdministratorFixture
{
protected:
    int activeRowsDescribed(const char* table, const QString& description) const
    {
        TSqliteConnection db;
        TResultTable rows;
        EXPECT_TRUE(db.open(databaseFile(), TSqliteConnection::OpenMode::ReadOnly));
        EXPECT_TRUE(db.query(QStringLiteral("SELECT count(*) AS N FROM %1 WHERE DATASET_ACTIVE <> 0 AND "
                                            "DESCRIPTION = ?")
                                 .arg(QLatin1String(table)),
                             {description}, rows));
        return int(rows.fieldAsInteger(QStringLiteral("N")));
    }
};

// "Übernehmen" refused by the lock answers within one wait for it, keeps the window open
// with what the person entered and the program's lists and lookups as they were; once the
// lock is gone, "Übernehmen" writes the change once and closes the window.  The
// administrator stays logged on, and logs off and on again.
TEST_F(ManagementUnderLock, ARefusedApplyKeepsTheWindowTheEntriesAndEveryList)
{
    const TWindowCase cases[] = {
        {"instruments", "FmInstrumentManagement",
         descriptionOf<TWndInstrumentManagement>(&TWndInstrumentManagement::EdDescription),
         applyOf<TWndInstrumentManagement>(), "INSTRUMENTS"},
        {"products", "FmProductManagement",
         descriptionOf<TWndProductManagement>(&TWndProductManagement::EdDescription),
         applyOf<TWndProductManagement>(), "PRODUCTS"},
        {"result codes", "FmResultCodeManagement",
         descriptionOf<TWndResultCodeManagement>(&TWndResultCodeManagement::EdResultDescription),
         applyOf<TWndResultCodeManagement>(), "RUN_RESULTS"},
    };
    const QStringList before = managersAnswers();
    for (const TWindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString changed = QStringLiteral("Geändert unter Sperre");
        lock.emplace(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
        ASSERT_TRUE(lock->isHeld());
        boxes.shown.clear();
        const qint64 waitedBefore = DatabaseHandler->getLockWaitedMs();
        bool opened = false;
        bool shownAtOnce = false;
        bool keptOpen = false;
        bool entryKept = false;
        bool closedAfterTheLock = false;
        dialogs.answer([&](QDialog& shown) {
            opened = true;
            shownAtOnce = DatabaseHandler->getLockWaitedMs() == waitedBefore;
            c.description(shown)->setText(changed);
            c.apply(shown)->click();
            keptOpen = shown.isVisible();
            entryKept = c.description(shown)->text() == changed;
            EXPECT_EQ(managersAnswers(), before) << "under the lock";
            lock.reset();
            c.apply(shown)->click();
            closedAfterTheLock = !shown.isVisible();
        });
        window->command(QLatin1String(c.command))->trigger();
        lock.reset();
        ASSERT_TRUE(opened) << shownTexts().join(u'\n').toStdString();
        EXPECT_TRUE(shownAtOnce) << "the window waited for the lock before it showed";
        EXPECT_TRUE(keptOpen);
        EXPECT_TRUE(entryKept);
        EXPECT_TRUE(closedAfterTheLock);
        EXPECT_EQ(shownTexts(), QStringList{commitRefused});
        EXPECT_LE(DatabaseHandler->getLockWaitedMs() - waitedBefore, DatabaseHandler->getLockWait())
            << "more than one wait for the lock";
        EXPECT_EQ(activeRowsDescribed(c.table, changed), 1);
        EXPECT_EQ(managersAnswers().size(), before.size());
        EXPECT_TRUE(UserManager->isUserLoggedOn());
    }
    EXPECT_EQ(managersAnswers(), before);

    window->FmLogOffUserClick();
    ASSERT_FALSE(UserManager->isUserLoggedOn());
    const std::vector<TAccessEvent> events = accessEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), TAccessEvent(aeLogOff, 0, QStringLiteral("Administrator")));
    answerLogOn(QStringLiteral("Administrator"), newPassword);
    window->FmLogOnUserClick();
    EXPECT_TRUE(UserManager->isUserLoggedOn());
}

// "Übernehmen" without a change, as the administrator makes it who only looked, needs no
// lock: the window closes at once, without a message and without waiting.
TEST_F(ManagementUnderLock, AnApplyWithoutChangesClosesAtOnce)
{
    const struct
    {
        const char* name;
        const char* command;
        std::function<QPushButton*(QDialog&)> apply;
    } cases[] = {
        {"instruments", "FmInstrumentManagement", applyOf<TWndInstrumentManagement>()},
        {"products", "FmProductManagement", applyOf<TWndProductManagement>()},
        {"result codes", "FmResultCodeManagement", applyOf<TWndResultCodeManagement>()},
        {"users", "FmUserManagement", applyOf<TWndUserManagement>()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lock.emplace(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
        ASSERT_TRUE(lock->isHeld());
        boxes.shown.clear();
        const qint64 waitedBefore = DatabaseHandler->getLockWaitedMs();
        bool closed = false;
        dialogs.answer([&](QDialog& shown) {
            c.apply(shown)->click();
            closed = !shown.isVisible();
        });
        window->command(QLatin1String(c.command))->trigger();
        lock.reset();
        EXPECT_TRUE(closed);
        EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'\n').toStdString();
        EXPECT_EQ(DatabaseHandler->getLockWaitedMs(), waitedBefore);
        EXPECT_TRUE(UserManager->isUserLoggedOn());
    }
}

// The database opened on another file, its reload refused by the lock: what the program
// still holds of the file before is neither edited nor logged on with (written back by its
// ids, it would change other rows).  Management and log-on say why and do nothing; once the
// lock is gone, both work on what was read anew.
TEST_F(ManagementUnderLock, AReloadTheLockRefusedHoldsBackManagementAndLogOnUntilItIsDone)
{
    const auto refuseReload = [&] {
        lock.emplace(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
        ASSERT_TRUE(lock->isHeld());
        MasterData->closeForAnotherFile();
        ASSERT_FALSE(MasterData->openAnotherFile(databaseFile()));
        boxes.shown.clear();
    };
    const auto toldWhy = [&] {
        return shownTexts().size() == 1 && shownTexts().front().contains(QStringLiteral("gewählten Datenverzeichnisses"));
    };
    ASSERT_NO_FATAL_FAILURE(refuseReload());
    int opened = 0;
    dialogs.answer([&](QDialog& shown) {
        ++opened;
        shown.reject();
    });
    window->command(QStringLiteral("FmUserManagement"))->trigger();
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(toldWhy()) << shownTexts().join(u'\n').toStdString();
    lock.reset();
    window->command(QStringLiteral("FmUserManagement"))->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(MasterData->isCurrent());

    window->FmLogOffUserClick();
    ASSERT_NO_FATAL_FAILURE(refuseReload());
    answerLogOn(QStringLiteral("Administrator"), newPassword);
    window->command(QStringLiteral("FmLogOnUser"))->trigger();
    EXPECT_FALSE(UserManager->isUserLoggedOn());
    EXPECT_TRUE(toldWhy()) << shownTexts().join(u'\n').toStdString();
    lock.reset();
    window->command(QStringLiteral("FmLogOnUser"))->trigger();
    EXPECT_TRUE(UserManager->isUserLoggedOn());
}

} // namespace
