// Old instrument files (".net") of every version into the working copy, and the broken ones.
#include "tests/data/instruments/NetFileWriter.h"
#include "tests/support/InstrumentFixture.h"

#include <limits>
#include <utility>

namespace {

class InstrumentFileImport : public InstrumentTest
{
protected:
    void SetUp() override
    {
        InstrumentTest::SetUp();
        // A network instrument, so that the working copy has an entry and no address.
        network = store(networkInstrument("M-1", "Netz", "10.0.0.1"));
        load();
        manager.startEditing();
    }

    QString fileWith(const QByteArray& contents)
    {
        const QString name = files.path(QStringLiteral("Zentrifugen.net"));
        writeNetFile(name, contents);
        return name;
    }

    // The working entries after the network instrument.
    std::vector<TInstrumentInformation> imported()
    {
        std::vector<TInstrumentInformation> entries;
        for (const QStringList& line : editLines()) {
            if (line.at(5).toLongLong() != network)
                entries.push_back(editEntry(line.at(5).toLongLong()));
        }
        return entries;
    }

    qint64 network = 0;
};

struct Expected
{
    qint32 address;
    const char* serialNumber;
    const char* description;
    qint64 deviceType;
    qint32 mode;
};

// Three records, the second not in use in the old versions and without a device in the
// new ones; its record number is used up all the same.
std::vector<NetRecord> threeRecords(int maxDescription)
{
    return {
        {true, 14, 3, QString(maxDescription, u'x'), QStringLiteral("SN-A")},
        {false, 0xFFFE, 2, QStringLiteral("leer"), QStringLiteral("SN-B")},
        {true, 25, 0, QStringLiteral("Kühlraum"), QStringLiteral("12345678901234567890")},
    };
}

TEST_F(InstrumentFileImport, EveryVersionReadsItsFile)
{
    const struct
    {
        int version;
        int maxDescription;
        std::vector<Expected> expected;
    } cases[] = {
        // Versions 1 to 3 know one model; the record number makes the serial number.
        {1, 20, {{1, "00000001", "", 3, 2}, {3, "00000003", "Kühlraum", 3, 0}}},
        {2, 50, {{1, "00000001", "", 3, 2}, {3, "00000003", "Kühlraum", 3, 0}}},
        {3, 50, {{1, "00000001", "", 3, 2}, {3, "00000003", "Kühlraum", 3, 0}}},
        // Setup code 14 is a Velocor K4, 25 a Tarvex S.
        {4, 50, {{1, "SN-A", "", 3, 2}, {3, "12345678901234567890", "Kühlraum", 5, 0}}},
        {5, 100, {{1, "SN-A", "", 3, 2}, {3, "12345678901234567890", "Kühlraum", 5, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        manager.startEditing();
        EXPECT_TRUE(
            manager.importInstrumentFile(fileWith(netFile(c.version, threeRecords(c.maxDescription)))));
        EXPECT_TRUE(ProgramErrorHandler->succeeded());
        const std::vector<TInstrumentInformation> entries = imported();
        ASSERT_EQ(entries.size(), c.expected.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const TInstrumentInformation& got = entries[i];
            const Expected& want = c.expected[i];
            EXPECT_TRUE(got.usesFieldbus());
            EXPECT_TRUE(got.isActive());
            EXPECT_EQ(got.FIELDBUS_ADDRESS, want.address);
            EXPECT_EQ(got.SERIAL_NUMBER, QString::fromUtf8(want.serialNumber));
            // The first description fills its field to the last character.
            EXPECT_EQ(got.DESCRIPTION,
                      i == 0 ? QString(c.maxDescription, u'x') : QString::fromUtf8(want.description));
            EXPECT_EQ(got.DEVICETYPE_ID, want.deviceType);
            EXPECT_EQ(got.OPERATION_MODE, want.mode);
            EXPECT_EQ(got.EMULATIONTYPE_ID, 0);
            EXPECT_TRUE(got.IP_ADDRESS.isEmpty());
        }
    }
}

// A setup code is checked before it is computed with: one far outside the table reads like
// any other code the old files never had.
TEST_F(InstrumentFileImport, ASetupCodeOutsideTheTableNamesNoModel)
{
    const auto importWithCode = [this](qint32 code) {
        manager.startEditing();
        manager.importInstrumentFile(
            fileWith(netFile(4, {{true, code, 2, QStringLiteral("Fern"), QStringLiteral("SN-X")}})));
        const std::vector<int> codes = collectedErrorCodes();
        const std::vector<TInstrumentInformation> entries = imported();
        EXPECT_EQ(entries.size(), 1u);
        return std::pair{codes, entries.empty() ? qint64(-1) : entries.front().DEVICETYPE_ID};
    };
    const auto unknown = importWithCode(30);
    EXPECT_EQ(unknown.second, 0);
    for (const qint32 code : {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()})
        EXPECT_EQ(importWithCode(code), unknown) << code;
}

TEST_F(InstrumentFileImport, OldModeBytesMapToOperationModes)
{
    const std::pair<quint8, qint32> modes[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 0}, {255, 0}};
    std::vector<NetRecord> records;
    for (const auto& [byte, mode] : modes)
        records.push_back({true, 11, byte, QStringLiteral("Z%1").arg(byte), QString()});
    ASSERT_TRUE(manager.importInstrumentFile(fileWith(netFile(2, records))));
    const std::vector<TInstrumentInformation> entries = imported();
    ASSERT_EQ(entries.size(), std::size(modes));
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].OPERATION_MODE, modes[i].second) << int(modes[i].first);
}

TEST_F(InstrumentFileImport, OldVersionsAppendWithoutCheckNewOnesSkipClashes)
{
    TInstrumentInformation taken = fieldbusInstrument("SN-B", "Belegt", 2);
    ASSERT_TRUE(manager.addEditInstrument(taken));
    const std::vector<NetRecord> records{
        {true, 11, 2, QStringLiteral("Eins"), QStringLiteral("SN-A")},
        {true, 11, 2, QStringLiteral("Zwei"), QStringLiteral("SN-X")}, // address 2 is taken
        {true, 11, 2, QStringLiteral("Drei"), QStringLiteral("SN-C")},
    };
    // Versions 4 and 5 check each record; only the last one's check decides the result.
    EXPECT_TRUE(manager.importInstrumentFile(fileWith(netFile(4, records))));
    std::vector<TInstrumentInformation> entries = imported();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].DESCRIPTION, QStringLiteral("Eins"));
    EXPECT_EQ(entries[2].DESCRIPTION, QStringLiteral("Drei"));

    const std::vector<NetRecord> lastClashes{records[0], records[1]};
    manager.startEditing();
    ASSERT_TRUE(manager.addEditInstrument(taken));
    EXPECT_FALSE(manager.importInstrumentFile(fileWith(netFile(5, lastClashes))));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{30002});

    // Version 2 takes address 2 a second time.
    manager.startEditing();
    ASSERT_TRUE(manager.addEditInstrument(taken));
    EXPECT_TRUE(manager.importInstrumentFile(fileWith(netFile(2, records))));
    EXPECT_EQ(imported().size(), 4u);
}

TEST_F(InstrumentFileImport, BrokenFilesGiveTheirCode)
{
    const QByteArray good = netFile(2, threeRecords(50));
    QByteArray tooLong = netFile(1, {{true, 0, 2, QStringLiteral("abc"), QString()}});
    tooLong[2] = char(21); // wider than the 20 characters of the field
    QByteArray serialTooLong = netFile(4, {{true, 11, 2, QStringLiteral("abc"), QStringLiteral("S")}});
    serialTooLong[57] = char(21);
    const struct
    {
        const char* name;
        QByteArray contents;
        int code;
        std::size_t keptEntries;
    } cases[] = {
        {"version 0", QByteArray(1, '\0') + good.mid(1), 30001, 0},
        {"version 6", QByteArray(1, '\x06') + good.mid(1), 30001, 0},
        {"version 255", QByteArray(1, '\xFF') + good.mid(1), 30001, 0},
        {"empty file", QByteArray(), 30006, 0},
        // The records before the cut stay in the working copy.
        {"ends inside the third record", good.chopped(1), 30006, 1},
        {"ends inside the first record", good.left(30), 30006, 0},
        {"description wider than its field", tooLong, 30006, 0},
        {"serial number wider than its field", serialTooLong, 30006, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager.startEditing();
        EXPECT_FALSE(manager.importInstrumentFile(fileWith(c.contents)));
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{c.code});
        EXPECT_EQ(imported().size(), c.keptEntries);
    }
    EXPECT_FALSE(manager.importInstrumentFile(files.path(QStringLiteral("fehlt.net"))));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{30006});
}

TEST_F(InstrumentFileImport, AnImportNeedsAnOpenEditingPhase)
{
    const QString file = fileWith(netFile(1, threeRecords(20)));
    manager.cancelEditing();
    EXPECT_FALSE(manager.importInstrumentFile(file));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{30501});

    // The last instrument deleted: its entry is still there.
    manager.startEditing();
    ASSERT_TRUE(manager.deleteEditInstrument(editEntry(network)));
    EXPECT_TRUE(manager.importInstrumentFile(file));
    EXPECT_EQ(imported().size(), 2u);

    // A new installation without instruments fills its empty list from the file.
    tamper("DELETE FROM INSTRUMENTS");
    load();
    manager.startEditing();
    EXPECT_TRUE(manager.isEditing());
    EXPECT_TRUE(manager.importInstrumentFile(file));
    EXPECT_EQ(editLines().size(), 2);
    ASSERT_TRUE(manager.commitEditing());
    EXPECT_FALSE(manager.isEditing());
    TInstrumentsDataArray fieldbus;
    manager.getFieldbusInstruments(fieldbus);
    EXPECT_EQ(fieldbus.size(), 2u);
}

TEST_F(InstrumentFileImport, ImportedInstrumentsReachTheDatabaseOnlyWithTheCommit)
{
    ASSERT_TRUE(manager.importInstrumentFile(fileWith(netFile(5, threeRecords(100)))));
    EXPECT_EQ(countRows("INSTRUMENTS"), 1);
    ASSERT_TRUE(manager.commitEditing());
    EXPECT_EQ(countRows("INSTRUMENTS"), 3);
    EXPECT_NE(manager.getInstrumentIdByBusAddress(3), 0);
    EXPECT_EQ(manager.getInstrumentDescription(manager.getInstrumentIdByBusAddress(3)),
              QStringLiteral("Kühlraum"));
}

} // namespace
