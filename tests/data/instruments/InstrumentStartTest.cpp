// What a new installation starts with: the demo instruments of the template, their loading
// by the boot, and the device error texts that are chosen by an instrument's model.
#include "comm/DeviceErrorMessageHandlerClass.h"
#include "tests/support/BootFixture.h"
#include "tests/support/InstrumentFixture.h"

namespace {

class SeededInstruments : public InstrumentTest
{
protected:
    void SetUp() override
    {
        InstrumentTest::SetUp();
        ASSERT_TRUE(handler.openDatabase(files.copyOfTemplate(QStringLiteral("seeded.data"))));
        load();
    }
};

TEST_F(SeededInstruments, TwoVelocorK4OnTheBusAndOneNetworkInstrument)
{
    TInstrumentsDataArray bus;
    manager.getFieldbusInstruments(bus);
    ASSERT_EQ(bus.size(), 2u);
    for (std::size_t i = 0; i < bus.size(); ++i) {
        EXPECT_EQ(bus[i]->FIELDBUS_ADDRESS, qint32(i + 1));
        EXPECT_EQ(setups.getDeviceTypeName(bus[i]->DEVICETYPE_ID), QStringLiteral("Velocor K4"));
    }
    TInstrumentsDataArray network;
    manager.getNetworkInstruments(network);
    ASSERT_EQ(network.size(), 1u);
    EXPECT_FALSE(network[0]->IP_ADDRESS.isEmpty());
    EXPECT_FALSE(setups.isFieldbusDeviceType(setups.getDeviceTypeName(network[0]->DEVICETYPE_ID)));

    // Signed with this installation's constant, and acceptable to the editor as they are.
    manager.startEditing();
    for (const auto& instrument : bus) {
        QByteArray stream;
        instrument->writeFingerprintData(stream);
        EXPECT_EQ(instrument->FINGERPRINT,
                  expectedFingerprint(installedSettings().fingerprintConstant(), stream));
        EXPECT_TRUE(manager.checkInstrumentUnique(*instrument));
    }
    EXPECT_TRUE(manager.checkInstrumentUnique(*network[0]));
}

using InstrumentErrorTexts = InstrumentTest;

// The device error texts follow the model of the instrument that reported the code.
TEST_F(InstrumentErrorTexts, FollowTheInstrumentsModel)
{
    const qint64 velocorK2 = store(fieldbusInstrument("K2", "Velocor K2", 7));
    tamper("UPDATE INSTRUMENTS SET DEVICETYPE_ID = 1, FINGERPRINT = 'INVALID' WHERE ID = ?", {velocorK2});
    load();
    InstrumentManager = &manager;
    QString text;
    // Table A has code 27, table B (Tarvex S and L) and table C (Orvane) do not.
    DeviceErrorMessageHandler->getErrorMessage(27, text, velocorK2);
    EXPECT_EQ(text, QStringLiteral("Fehler innerhalb der Auswertung der Rotortabelle"));
    // Read from the database when the ID is no longer among the stored instruments.
    tamper("UPDATE INSTRUMENTS SET DATASET_ACTIVE = 0, FINGERPRINT = 'INVALID' WHERE ID = ?", {velocorK2});
    load();
    DeviceErrorMessageHandler->getErrorMessage(27, text, velocorK2);
    EXPECT_EQ(text, QStringLiteral("Fehler innerhalb der Auswertung der Rotortabelle"));

    DeviceErrorMessageHandler->getErrorMessage(27, text, 999);
    EXPECT_EQ(text, QStringLiteral("Fehlertext konnte nicht ermittelt werden!"));
    InstrumentManager = nullptr;
    DeviceErrorMessageHandler->getErrorMessage(27, text, velocorK2);
    EXPECT_EQ(text, QStringLiteral("Fehlertext konnte nicht ermittelt werden!"));
}

using InstrumentBootStage = TBootFixture;

TEST_F(InstrumentBootStage, TheBootLoadsTheInstruments)
{
    installDataFolder();
    EXPECT_TRUE(InstrumentManager->hasFieldbusInstruments());
    EXPECT_NE(InstrumentManager->getInstrumentIdByBusAddress(2), 0);
}

TEST_F(InstrumentBootStage, AnUnreadableInstrumentTableEndsTheBootWithItsCode)
{
    restartInstalled();
    TSqliteConnection db;
    ASSERT_TRUE(db.open(databaseFile(), TSqliteConnection::OpenMode::ReadWrite));
    ASSERT_TRUE(db.execute(QStringLiteral("ALTER TABLE INSTRUMENTS RENAME COLUMN IP_ADDRESS TO HOST")));
    db.close();

    BootManager->executeBootSequence();
    ASSERT_FALSE(ProgramErrorHandler->succeeded());
    EXPECT_GE(collectedErrorCodes().front(), 10800);
    EXPECT_LT(collectedErrorCodes().front(), 10900);
    EXPECT_FALSE(InstrumentManager->hasFieldbusInstruments());
}

} // namespace
