// A run assembled and stored through the run manager, given findings and opened again by
// its database id, exports as the export tests' full run does.
#include "tests/comm/runs/RunsFixture.h"

#include "tests/support/ExportFixture.h"
#include "tests/support/TablesFixture.h"

namespace {

// The export's records and the run manager's barcodes from the export fixture's maps; the
// runs from the run manager.
class TManagedRunLookup : public TRunExportLookup, public TRunReferenceLookup
{
public:
    // Only references are kept, so the fixture's lookup and run manager must outlive this object.
    TManagedRunLookup(TFakeExportLookup& records, const TRunManager& runs) : records(records), runs(runs) {}

    // Runs are looked up through the run manager, so the exporter finds a run under whichever
    // temporary key or database id the manager currently holds.
    const TRunInformation* findRun(qint64 runKey) override { return runs.findRun(runKey); }

    bool getInstrument(qint64 id, TInstrumentInformation& record) override
    {
        return records.getInstrument(id, record);
    }
    bool getUser(qint64 id, TUserInformation& record) override { return records.getUser(id, record); }
    // Row lookups for users are answered by the same getUser as plain user lookups.
    bool getUserRow(qint64 id, TUserInformation& record) override { return records.getUser(id, record); }
    bool getProduct(qint64 id, TProductInformation& record) override
    {
        return records.getProduct(id, record);
    }
    bool getRunResult(qint64 id, TRunResultInformation& record) override
    {
        return records.getRunResult(id, record);
    }
    bool getBagResult(qint64 id, TBagResultInformation& record) override
    {
        return records.getBagResult(id, record);
    }
    QString getDeviceTypeName(qint64 id) override { return records.getDeviceTypeName(id); }
    QString getEmulationTypeName(qint64 id) override { return records.getEmulationTypeName(id); }
    QString getRotorTypeName(qint64 id) override { return records.getRotorTypeName(id); }
    QString getBucketTypeName(qint64 id) override { return records.getBucketTypeName(id); }

    // Barcodes are resolved against the export fixture's record maps, so the run's references
    // point at records the export can describe.
    qint64 getUserIdByBarcode(const QString& barcode) override { return idOf(records.users, barcode); }
    qint64 getProductIdByBarcode(const QString& barcode) override { return idOf(records.products, barcode); }
    qint64 getRunResultIdByBarcode(const QString& barcode) override
    {
        return idOf(records.runResults, barcode);
    }
    qint64 getBagResultIdByBarcode(const QString& barcode) override
    {
        return idOf(records.bagResults, barcode);
    }

private:
    // idOf is a linear search returning the id of the first record with the barcode, or 0 when
    // none has it.
    template <class TRecord>
    static qint64 idOf(const std::map<qint64, std::unique_ptr<TRecord>>& list, const QString& barcode)
    {
        for (const auto& [id, record] : list)
            if (record->BARCODE == barcode)
                return id;
        return 0;
    }

    TFakeExportLookup& records;
    const TRunManager& runs;
};

} // namespace

class StoredRunExport : public RunTableExport
{
protected:
    // The fingerprint constant and the audit user source are set before the template database is
    // opened.
    void SetUp() override
    {
        RunTableExport::SetUp();
        enableRunLog();
        database.setFingerprintConstant(installedSettings().fingerprintConstant());
        database.setAuditUserSource(&users);
        ASSERT_TRUE(database.openDatabase(files.fromTemplate()));
        // The exporter reads runs through managed, so it sees the run manager's runs, not the
        // fixture's own run.
        exporter = std::make_unique<TAsciiExportHandler>(managed, *configuration, *registry, clock);
    }

    void TearDown() override
    {
        RunTableExport::TearDown();
        // Errors are cleared after the base teardown, so none carry over to the next test.
        ProgramErrorHandler->clearErrors();
    }

    // The fixture's full run as a centrifuge's run end enters it: barcodes and times.
    qint64 assembleFullRun()
    {
        // Every barcode setter is EXPECTed to succeed, which fails the test if the fixture's maps
        // lack the barcode.
        const qint64 key = runs.createRun();
        EXPECT_TRUE(runs.setInstrumentId(3, key));
        EXPECT_TRUE(runs.setLoadingUserByBarcode("U0815", key));
        EXPECT_TRUE(runs.setProductByBarcode("PRG1", key));
        for (const char* bag : {"B001", "B002"})
            EXPECT_TRUE(runs.addBag(QString::fromLatin1(bag), key));
        EXPECT_TRUE(runs.setUnloadingUserByBarcode("U4711", key));
        EXPECT_TRUE(runs.setRunResultByBarcode("RR1", key));
        // The bag result is set by barcode after both bags are added.
        EXPECT_TRUE(runs.setBagResultByBarcode("B001", "BR1", key));
        runs.setProcessStart(start, key);
        runs.setRunEnd(start + encodeTime(0, 16, 10), key);
        runs.setProcessEnd(start + encodeTime(0, 18, 30), key);
        runs.addRunError(7, 0, start + encodeTime(0, 5, 30), key);
        runs.addRunReview(12, 30, start + encodeTime(0, 10, 0), key);
        // The value file name is taken from the fixture's run, so the export names match the
        // golden files.
        runs.setActualValueFileName(run().LOGFILE, key);
        return key;
    }

    // The fixture run's findings, given to the stored run as run management gives them.
    void giveFindings(qint64 runId)
    {
        // Each bag finding of the fixture's run is copied to the stored bag at the same index,
        // with BAG_ID set to the stored bag's id. This relies on the bags being in the same order.
        const TRunInformation& stored = *runs.findRun(runId);
        for (int b = 0; b < stored.getBagCount(); ++b) {
            const TBagInformation& bag = *run().getBag(b);
            for (int f = 0; f < bag.getFindingCount(); ++f) {
                TBagFindingInformation finding;
                finding.assign(*bag.getFinding(f));
                finding.BAG_ID = stored.getBag(b)->ID;
                ASSERT_TRUE(database.addBagFinding(finding));
            }
        }
        // Only the fixture's first run finding is given, under the stored run's id.
        TRunFindingInformation finding;
        finding.assign(*run().getRunFinding(0));
        finding.RUN_ID = runId;
        ASSERT_TRUE(database.addRunFinding(finding));
    }

    QByteArray exportedProtocol() const
    {
        const QStringList protocols = filesIn(runLogFolder());
        // Anything but exactly one protocol file gives an empty array, so a stray or missing file
        // fails the comparison.
        return protocols.size() == 1 ? readFile(runLogFolder() + u'/' + protocols.first()) : QByteArray();
    }

    DatabaseFiles files;
    TDatabaseHandler database{clock};
    TFixedAuditUsers users;
    TManagedRunLookup managed{lookup, runs};
    TRunManager runs{database, managed};
};

TEST_F(StoredRunExport, AStoredRunOpenedByItsIdExportsAsTheGoldenFiles)
{
    const qint64 key = assembleFullRun();
    const qint64 id = runs.storeRun(key);
    ASSERT_GT(id, 0) << ::testing::PrintToString(collectedErrorCodes());
    giveFindings(id);
    // Release and load make the export read the run and its findings back from the database.
    ASSERT_TRUE(runs.releaseRun(id));
    ASSERT_TRUE(runs.loadStoredRun(id));

    EXPECT_FALSE(exporter->exportRunToRunFile(key)) << "the temporary key is gone with the store";
    // Export by database id must succeed after the temporary key was refused.
    ASSERT_TRUE(exporter->exportRunToRunFile(id));
    // Times are stored to six decimals of a day: the fixture's whole seconds come back a
    // little short of themselves, and are written as themselves.
    EXPECT_EQ(exportedProtocol(), golden("RunProtocol.QXP"));
    ASSERT_TRUE(exporter->exportRunToTableFile(id));
    // The table file must also match its golden file byte for byte.
    EXPECT_EQ(readFile(tablePath()), golden("RunTable.txt"));
    EXPECT_TRUE(runs.releaseRun(id));
}

// The fieldbus run end exports before it stores, under the temporary key; the run has no
// findings yet.
TEST_F(StoredRunExport, ARunBeingAssembledExportsUnderItsTemporaryKey)
{
    const qint64 key = assembleFullRun();
    // Exporting before the store already gives the full table file.
    ASSERT_TRUE(exporter->exportRunToTableFile(key));
    EXPECT_EQ(readFile(tablePath()), golden("RunTable.txt"));
    ASSERT_TRUE(exporter->exportRunToRunFile(key));
    const QByteArray protocol = golden("RunProtocol.QXP");
    // The protocol is compared only up to the first "<K>\r\n". The golden text after that marker
    // is not expected of a run without findings.
    EXPECT_EQ(exportedProtocol(), protocol.left(protocol.indexOf("<K>\r\n")));
    // The store still succeeds after the export has used the temporary key.
    EXPECT_GT(runs.storeRun(key), 0);
}
