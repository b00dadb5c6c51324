#pragma once

#include "data/DatabaseHandlerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/ProductManagerClass.h"
#include "data/SqliteConnectionClass.h"
#include "data/UserManagerClass.h"
#include "tests/support/BootFixture.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// The program's single objects booted on an installed template database (users USR000 to
// USR008, products PRG001 to PRG008 and "NONE", result codes RRC001 to RRC004 and BRC001 to
// BRC004, two Velocor K4 at bus addresses 1 and 2) with the speed-profile files of the
// build, all in temporary folders.
class TInstalledProgramFixture : public TBootFixture
{
protected:
    void SetUp() override
    {
        TBootFixture::SetUp();
        // The build's profile files, once the build has made them.
        copyFromBuild("Profiles");
        restartInstalled();
        bootInstalled();
        runIdsBeforeTest = storedRunIds();
    }

    // Changes the stored configuration and starts the program objects anew on it.
    void reconfigure(const std::function<void(TProgramConfiguration&)>& change)
    {
        TProgramConfiguration stored;
        stored.loadFromFile(configFile());
        change(stored);
        stored.saveToFile(configFile());
        programObjectsEnding();
        createObjects();
        bootInstalled();
    }

    // The template's one network centrifuge.
    static qint64 networkInstrumentId()
    {
        TInstrumentsDataArray network;
        InstrumentManager->getNetworkInstruments(network);
        EXPECT_EQ(network.size(), 1u);
        return network.empty() ? 0 : network.front()->ID;
    }

    // Changes a stored record as its management window does, which writes a new version of
    // its row under a new ID; gives that ID, which `versionId` finds.
    template <class TRecord, class TManager>
    static qint64 changeStored(TManager& manager, qint64 id, bool (TManager::*read)(TRecord&) const,
                               bool (TManager::*update)(const TRecord&),
                               const std::function<void(TRecord&)>& change,
                               const std::function<qint64(const TRecord&)>& versionId)
    {
        TRecord record;
        record.ID = id;
        manager.startEditing();
        EXPECT_TRUE((manager.*read)(record));
        change(record);
        EXPECT_TRUE((manager.*update)(record));
        EXPECT_TRUE(manager.commitEditing());
        const qint64 changed = versionId(record);
        EXPECT_NE(changed, id);
        return changed;
    }
    static qint64 changeInstrument(qint64 id, const std::function<void(TInstrumentInformation&)>& change)
    {
        return changeStored<TInstrumentInformation>(
            *InstrumentManager, id, &TInstrumentManager::readEditInstrument,
            &TInstrumentManager::updateEditInstrument, change, [](const TInstrumentInformation& instrument) {
                return InstrumentManager->getInstrumentIdBySerialNumber(instrument.SERIAL_NUMBER);
            });
    }
    static qint64 changeProduct(const QString& barcode,
                                const std::function<void(TProductInformation&)>& change)
    {
        return changeStored<TProductInformation>(
            *ProductManager, ProductManager->getProductIdByBarcode(barcode),
            &TProductManager::readEditProduct, &TProductManager::updateEditProduct, change,
            [](const TProductInformation& product) {
                return ProductManager->getProductIdByBarcode(product.BARCODE);
            });
    }
    static qint64 changeUser(const QString& barcode, const std::function<void(TUserInformation&)>& change)
    {
        return changeStored<TUserInformation>(
            *UserManager, UserManager->getUserIdByBarcode(barcode), &TUserManager::readEditUser,
            &TUserManager::updateEditUser, change,
            [](const TUserInformation& user) { return UserManager->getUserIdByBarcode(user.BARCODE); });
    }

    std::vector<qint64> storedRunIds() const
    {
        TSqliteConnection db;
        TResultTable rows;
        EXPECT_TRUE(db.open(databaseFile(), TSqliteConnection::OpenMode::ReadOnly));
        EXPECT_TRUE(db.query(QStringLiteral("SELECT ID FROM RUNS ORDER BY ID"), {}, rows));
        std::vector<qint64> ids;
        for (rows.moveFirst(); !rows.eof(); rows.next())
            ids.push_back(rows.fieldAsInteger(QStringLiteral("ID")));
        return ids;
    }
    // The runs this test stored.
    std::vector<qint64> newRunIds() const
    {
        std::vector<qint64> ids = storedRunIds();
        std::erase_if(ids, [&](qint64 id) {
            return std::find(runIdsBeforeTest.begin(), runIdsBeforeTest.end(), id) != runIdsBeforeTest.end();
        });
        return ids;
    }

    // A statement on the database behind the program's back, such as a trigger that makes
    // it refuse runs.
    void alterDatabase(const QString& sql)
    {
        TSqliteConnection db;
        ASSERT_TRUE(db.open(databaseFile(), TSqliteConnection::OpenMode::ReadWrite));
        ASSERT_TRUE(db.execute(sql)) << db.errorMessage().toStdString();
    }

    // The program's own connection refuses every write, as a read-only database file would
    // (a test may run as root, whom no file mode stops), or writes again.
    static void setDatabaseReadOnly(bool readOnly)
    {
        // The setting answers no rows, which the handler counts as a failed query.
        std::unique_ptr<TResultTable> result;
        DatabaseHandler->executeQuery(
            readOnly ? QStringLiteral("PRAGMA query_only = ON") : QStringLiteral("PRAGMA query_only = OFF"), {},
            result);
        ASSERT_TRUE(DatabaseHandler->executeQuery(QStringLiteral("PRAGMA query_only"), {}, result));
        ASSERT_EQ(result->fieldAsInteger(u"query_only"), readOnly ? 1 : 0);
    }

    // What refers to the program objects lets go of them before a restart, and takes the
    // new ones after each boot.
    virtual void programObjectsEnding() {}
    virtual void programObjectsBooted() {}

private:
    // The runs of the installation before the test.
    std::vector<qint64> runIdsBeforeTest;

    void bootInstalled()
    {
        // As the main window does at every start.
        ConfigurationHandler->buildInstallationId();
        BootManager->executeBootSequence();
        ASSERT_TRUE(ProgramErrorHandler->succeeded()) << collectedErrorCodes().front();
        programObjectsBooted();
    }
};
