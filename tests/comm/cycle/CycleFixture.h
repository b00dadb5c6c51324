#pragma once

#include "tests/support/FieldbusRunFixture.h"

#include "comm/LegacyInstrumentCycle.h"

#include <QFile>
#include <functional>
#include <optional>
#include <vector>

// The run cycle of the Velocor at bus address 1, in logging mode, on the installed program
// objects.  Tests set the record as the poll and the barcode processing leave it and run
// one pass of the cycle at a time.
class CycleFixture : public TFieldbusRunFixture
{
protected:
    void SetUp() override
    {
        TFieldbusRunFixture::SetUp();
        if (HasFatalFailure())
            return;
        device().operationMode = OperationMode::Logging;
        device().istwerte.temperature = 22;
        createCycle();
    }

    void TearDown() override
    {
        cycle.reset();
        TFieldbusRunFixture::TearDown();
    }

    // The configuration's run documentation, as the fieldbus start would fix it.
    void configureFlow(bool loadingUser, bool unloadingUser, bool resultCodes)
    {
        configureWith([&](TProgramConfiguration& configuration) {
            configuration.flowControlConfig.logLoadingUser = loadingUser;
            configuration.flowControlConfig.logUnloadingUser = unloadingUser;
            configuration.flowControlConfig.logStatusInfo = resultCodes;
        });
    }

    void configureWith(const std::function<void(TProgramConfiguration&)>& change)
    {
        cycle.reset();
        reconfigure(change);
        createCycle();
    }

    void pass() { cycle->executeInstrumentCycle(device()); }
    void at(int hour, int minute, int second = 0)
    {
        now() = encodeDateTime(2024, 3, 5, hour, minute, second);
    }

    // A switched-on device whose lid state the poll has settled.
    void lid(LidState state)
    {
        device().lidState = state;
        device().status.lidOpen = state == LidState::Open;
    }
    void turning(quint16 speed, bool runActive = true)
    {
        device().istwerte.speed = speed;
        device().istwerte.speedUpdated = true;
        device().status.runActive = runActive;
    }

    // The stop key's LED goes out; no fresh speed, so the braking has no samples to check.
    void endHold(quint16 speed)
    {
        turning(speed, false);
        device().istwerte.speedUpdated = false;
    }

    // What the barcode processing leaves in the record for an accepted entry.
    void enterLoadingUser(const QString& barcode)
    {
        device().prozessdaten.loadingUserKnown = true;
        device().prozessdaten.loadingUserId = UserManager->getUserIdByBarcode(barcode);
    }
    void enterUnloadingUser(const QString& barcode)
    {
        device().prozessdaten.unloadingUserKnown = true;
        device().prozessdaten.unloadingUserId = UserManager->getUserIdByBarcode(barcode);
    }
    // The product, with the centrifuge's rotor and bucket fitting it.
    void enterProduct(const QString& barcode)
    {
        tProzessdaten& run = device().prozessdaten;
        run.productId = ProductManager->getProductIdByBarcode(barcode);
        device().product->ID = run.productId;
        ASSERT_TRUE(ProductManager->getProduct(*device().product));
        run.productKnown = true;
        const TSetupInformation& setup = device().product->getSetup();
        device().istwerte.rotorIdentification = quint16(SetupManager->getRotorCode(setup.ROTORTYPE_ID));
        device().sollwerte.bucketIdentification = quint16(SetupManager->getRotorIdentifier(setup));
    }
    void enterBag(const QByteArray& barcode)
    {
        tProzessdaten& run = device().prozessdaten;
        run.bags[std::size_t(run.bagCount++)] = barcode;
        device().bagListChanged = true;
    }
    void enterEndCode()
    {
        device().prozessdaten.endCode = true;
        device().prozessdaten.bagsComplete = device().prozessdaten.bagCount > 0;
    }
    void chooseBag(int index)
    {
        device().prozessdaten.bagChosen = true;
        device().prozessdaten.chosenBag = index;
    }
    void giveBagResult(const QString& barcode)
    {
        tProzessdaten& run = device().prozessdaten;
        run.bagResultIds[std::size_t(run.chosenBag)] = ResultCodeManager->getBagResultIdByBarcode(barcode);
        run.bagResultGiven = true;
    }
    void giveRunResult(const QString& barcode)
    {
        device().prozessdaten.runResultGiven = true;
        device().prozessdaten.runResultId = ResultCodeManager->getRunResultIdByBarcode(barcode);
    }

    // A run ready to start: product PRG002 and two complete bags, waiting in step 5.
    void prepareRun()
    {
        enterProduct(QStringLiteral("PRG002"));
        enterBag("BAG-0001");
        enterBag("BAG-0002");
        enterEndCode();
        device().cycleStep = 5;
    }
    // A prepared run whose lid closes at 08:01 with the centrifuge at the speed given.
    void startRun(quint16 speed)
    {
        prepareRun();
        startPreparedRun(speed);
    }
    // The same for a run prepared and then changed by the test.
    void startPreparedRun(quint16 speed)
    {
        at(8, 1);
        lid(LidState::Closed);
        turning(speed);
        pass();
    }
    // The speed reaches 0 at the minute given, and the lid opens a minute later.
    void stopAndOpenLid(int minute)
    {
        at(8, minute);
        turning(0, false);
        pass();
        at(8, minute + 1);
        lid(LidState::Open);
        pass();
    }
    // From a prepared run to the lid opening after it, passing the steps of a plain run.
    void runUntilLidOpens()
    {
        startRun(800);
        turnUntilLidOpens();
    }
    // From the acceleration to the stand-still at 08:12, the lid still closed.
    void turnUntilStopped()
    {
        at(8, 1, 30);
        turning(4000);
        pass();
        at(8, 11);
        endHold(4000);
        pass();
        at(8, 12);
        turning(0, false);
        pass();
    }
    // From the acceleration to the lid opening after the run.
    void turnUntilLidOpens()
    {
        turnUntilStopped();
        at(8, 13);
        lid(LidState::Open);
        pass();
    }

    // Runs of one centrifuge at the same times are told apart by their bags here, so that no
    // run is taken for another's twin, which is stored already.
    void numberRun(int number) { device().prozessdaten.bags[0] = "BAG-RUN-" + QByteArray::number(number); }

    const TRunInformation& loadRun(qint64 id)
    {
        EXPECT_TRUE(RunManager->loadStoredRun(id)) << ::testing::PrintToString(collectedErrorCodes());
        return *RunManager->findRun(id);
    }

    QString runDataFolder() const { return dataFolder() + QStringLiteral("RunData/"); }

    // The run cycle of the fixture's program, or of another program on the same records.
    void createCycle(TFieldbusRunLinks& runLinks)
    {
        cycle.emplace(runLinks);
        cycle->setFirstCycleStep(bus.configuration.flowControlConfig.logLoadingUser ? 1 : 2);
    }

    std::optional<TLegacyInstrumentCycle> cycle;

private:
    void createCycle() { createCycle(*links); }
};

inline TDateTime timeOfDay(int hour, int minute, int second = 0)
{
    return roundTo6Decimals(encodeDateTime(2024, 3, 5, hour, minute, second));
}
