// The device search with the real programs on the demo installation: Bridgmar, started at
// the main window's boot, has one real Velocor added at bus address 5; the instrument
// window's search starts the installation's two Velocors at addresses 1 and 2, as a powered
// interface with powered centrifuges would answer, finds all three, ends the two it started
// and adds the one whose address is free, which the next communication start polls.
#include "tests/support/FieldbusRoadHarness.h"

#include "data/InstrumentManagerClass.h"
#include "data/SetupManagerClass.h"
#include "ui/management/InstrumentManagementWindow.h"
#include "ui/management/SearchDeviceWindow.h"

#include <gtest/gtest.h>

namespace {

// Generous for a loaded two-core machine: the boot, the search over thirty addresses and a
// start sequence that reads three centrifuges through the programs' receive intervals.
constexpr int testBudgetMs = 240000;

class DeviceSearch : public TFieldbusRoadHarness
{
protected:
    void SetUp() override
    {
        TFieldbusRoadHarness::SetUp();
        if (HasFatalFailure())
            return;
        startRoadWithMainWindow(testBudgetMs);
    }

    // As the communication start has them started: the address list to Bridgmar, then its
    // word that the round is over.
    void standCentrifugesAt(const QByteArray& addresses)
    {
        TFieldbusTelegramLayer& layer = ProgramFieldbus->telegramLayer();
        ASSERT_TRUE(waitFor([&] { return layer.interfaceHandle() != 0; }, 20000)) << "Bridgmar did not greet";
        layer.clearCentrifugesStarted();
        transport.send(layer.interfaceHandle(), BroadcastKey::StartCentrifuges, addresses);
        ASSERT_TRUE(waitFor([&] { return layer.centrifugesStarted(); }, 30000)) << "the Velocors did not start";
    }

    static const TInstrumentInformation* instrumentAt(const TInstrumentsDataArray& instruments, qint32 address)
    {
        for (const auto& instrument : instruments) {
            if (instrument->FIELDBUS_ADDRESS == address)
                return instrument.get();
        }
        return nullptr;
    }
};

TEST_F(DeviceSearch, FindsTheBusCentrifugesAndTheAddedOneIsPolledAtTheNextStart)
{
    standCentrifugesAt("5");
    const std::set<qint64> addedCentrifuge = velocorProcesses();
    ASSERT_EQ(addedCentrifuge.size(), 1u);
    transport.takeTelegrams();

    // The instrument window from the menu: "Suchen", its notice answered OK, the search
    // started and its result accepted, then "Übernehmen".
    boxes.answer(TMessageAnswer::Ok);
    boxes.answer(TMessageAnswer::Ok);
    QStringList found;
    QStringList listed;
    dialogs.answer([&](QDialog& dialog) {
        auto& instruments = static_cast<TWndInstrumentManagement&>(dialog);
        saveWindowPicture(dialog, QStringLiteral("instruments"));
        instruments.BtnSearch->click();
        for (const QString& line : instruments.listLines())
            listed << TInstrumentEditor::parseEditListLine(line).serialNumber;
        saveWindowPicture(dialog, QStringLiteral("instruments-after-search"));
        instruments.BtnApplyChanges->click();
    });
    dialogs.answer([&](QDialog& dialog) {
        auto& search = static_cast<TWndSearchDevice&>(dialog);
        search.BtnStartSearch->click();
        for (int row = 0; row < search.HgSearchGrid->rowCount(); ++row) {
            if (!search.HgSearchGrid->item(row, 0)->text().isEmpty())
                found << search.HgSearchGrid->item(row, 0)->text() + u' ' + search.HgSearchGrid->item(row, 1)->text();
        }
        saveWindowPicture(dialog, QStringLiteral("search"));
        search.BtnSearchAccept->click();
    });
    window->command(QStringLiteral("FmInstrumentManagement"))->trigger();
    ASSERT_EQ(dialogs.shown.mid(dialogs.shown.size() - 2), QStringList({"WndInstrumentManagement", "WndSearchDevice"}));
    EXPECT_EQ(found, QStringList({"1 Velocor K4", "2 Velocor K4", "5 Velocor K4"}));
    ASSERT_EQ(boxes.shown.size(), 2u) << boxes.shown.back().text.toStdString();
    boxes.shown.clear();
    // Every address was asked for its device type, the Velocors once.
    QByteArrayList typeRequests;
    for (const TSentTelegram& telegram : transport.takeTelegrams()) {
        if (telegram.payload.endsWith('K'))
            typeRequests << telegram.payload;
    }
    for (const char* request : {"01K", "02K", "05K"})
        EXPECT_EQ(typeRequests.count(request), 1) << request;
    EXPECT_EQ(typeRequests.count("1EK"), 3);
    // The two it started have ended; the one added before stays.
    EXPECT_TRUE(waitFor(atMostEvery(200, [&] { return velocorProcesses() == addedCentrifuge; }), 30000))
        << "the Velocors started for the search did not end";

    // Address 2 was in use: only the centrifuge at address 5 was added, and stored.
    EXPECT_EQ(listed, QStringList({"00000001", "00000002", "00000005", "M200-0001"}));
    TInstrumentsDataArray instruments;
    InstrumentManager->getFieldbusInstruments(instruments);
    ASSERT_EQ(instruments.size(), 3u);
    EXPECT_EQ(instrumentAt(instruments, 2)->DESCRIPTION, QStringLiteral("Velocor K4 Bus 2"));
    const TInstrumentInformation* added = instrumentAt(instruments, 5);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->DESCRIPTION, QStringLiteral("Kestrova 05"));
    EXPECT_EQ(added->SERIAL_NUMBER, QStringLiteral("00000005"));
    EXPECT_EQ(added->DEVICETYPE_ID, SetupManager->getDeviceTypeId(QStringLiteral("Velocor K4")));
    EXPECT_EQ(added->OPERATION_MODE, 1);

    // The next start reads it with the others and polls it.
    startFromMenu();
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    ASSERT_TRUE(comm->pollCycle().isPolling());
    ASSERT_NE(device(5), nullptr);
    EXPECT_EQ(device(5)->deviceTypeName, "Velocor K4");
    const auto polled =
        waitForCycle([](const TCycle& c) { return !c.device(5).lost && c.sentTo(5).contains("05Z0"); }, 30000);
    ASSERT_TRUE(polled) << "address 5 was not polled";
    EXPECT_FALSE(polled->device(1).lost);
    ASSERT_TRUE(stopAndWait()) << "the stop did not end";
}

} // namespace
