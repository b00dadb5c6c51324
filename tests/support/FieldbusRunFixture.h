#pragma once

#include "tests/support/InstalledProgramFixture.h"
#include "tests/support/RecordingRunWindows.h"
#include "tests/support/ScriptedBus.h"

#include "comm/AsciiExportHandlerClass.h"
#include "comm/FieldbusRunLinksClass.h"
#include "comm/LegacyDataProcessing.h"
#include "comm/RunManagerClass.h"
#include "comm/RunReviewMessageHandlerClass.h"
#include "comm/SetupManagerCatalogueClass.h"
#include "data/BagScheduleManagerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/ProductManagerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/SetupManagerClass.h"
#include "data/UserManagerClass.h"
#include "ui/evaluation/RegularExpressionsClass.h"

#include <optional>

// "Now" as the test sets it, and the installed catalogue through a setup manager of its own.
// Unlike the program's, which the boot lets read the catalogue ahead, it has asked nothing
// before the run asks, and forgets every answer when told to: a test decides what the run's
// questions find known while another connection holds the lock.
class TSettableRunContext final : public TFieldbusDataContext
{
public:
    explicit TSettableRunContext(TDatabaseHandler& database) : database(database) { forgetAnswers(); }

    TDateTime now = encodeDateTime(2024, 3, 5, 8, 0, 0);

    TDateTime getCycleStartTime() const override { return now; }
    std::optional<TSettingsLimitsInformation> getSettingsLimits(const TSetupInformation& setup) override
    {
        return catalogue->getSettingsLimits(setup);
    }
    std::optional<QString> getRotorTypeName(qint64 rotorTypeId) override
    {
        return catalogue->getRotorTypeName(rotorTypeId);
    }
    std::optional<QString> getRotorTypeNameByCode(qint32 rotorCode) override
    {
        return catalogue->getRotorTypeNameByCode(rotorCode);
    }
    std::optional<qint64> getRotorTypeIdByIdentifier(qint32 rotorIdentifier) override
    {
        return catalogue->getRotorTypeIdByIdentifier(rotorIdentifier);
    }
    std::optional<qint32> getRotorCode(qint64 rotorTypeId) override
    {
        return catalogue->getRotorCode(rotorTypeId);
    }
    std::optional<qint32> getRotorIdentifier(const TSetupInformation& setup) override
    {
        return catalogue->getRotorIdentifier(setup);
    }
    std::optional<QString> getProfileFileName(const TSetupInformation& setup) override
    {
        return catalogue->getProfileFileName(setup);
    }
    void forgetAnswers()
    {
        catalogue.reset();
        setups.emplace(database);
        catalogue.emplace(*setups);
    }

private:
    TDatabaseHandler& database;
    std::optional<TSetupManager> setups;
    std::optional<TSetupManagerCatalogue> catalogue;
};

// The installed program's single objects (TInstalledProgramFixture); a scripted bus whose
// centrifuges acknowledge every command; and `links` over all of it, whose layer and run
// units see the same configuration as the export handler, also after `reconfigure`.
// `device` is the record of the Velocor at bus address 1, as the fieldbus start leaves it.
class TFieldbusRunFixture : public TInstalledProgramFixture
{
protected:
    void SetUp() override
    {
        TInstalledProgramFixture::SetUp();
        bus.connectInterface();
        bus.interface.acknowledgeCommands = true;
        addDevice(1);
    }

    void TearDown() override
    {
        programObjectsEnding();
        TInstalledProgramFixture::TearDown();
    }

    void programObjectsEnding() override
    {
        links.reset();
        context.reset();
    }

    void programObjectsBooted() override
    {
        bus.configuration.assign(ConfigurationHandler->getConfiguration());
        context.emplace(*DatabaseHandler);
        links.emplace(TFieldbusRunLinks{bus.configuration, *context, bus.layer, windows, *UserManager,
                                        *ProductManager, *ResultCodeManager, *BagScheduleManager,
                                        *ConfigurationHandler, *RunManager, *AsciiExportHandler,
                                        *RunReviewMessageHandler, *SharedRegExpr, regExPatternReady});
    }

    tZentrifugendaten& addDevice(qint32 busAddress)
    {
        TInstrumentsDataArray instruments;
        InstrumentManager->getFieldbusInstruments(instruments);
        tZentrifugendaten& record = bus.addDevice(busAddress);
        for (const auto& instrument : instruments) {
            if (instrument->FIELDBUS_ADDRESS != busAddress)
                continue;
            record.instrumentId = instrument->ID;
            record.description = instrument->DESCRIPTION;
            record.operationMode = OperationMode(instrument->OPERATION_MODE);
            record.deviceTypeName = SetupManager->getDeviceTypeName(instrument->DEVICETYPE_ID);
            record.setup.DEVICETYPE_ID = instrument->DEVICETYPE_ID;
            record.setup.EMULATIONTYPE_ID = instrument->EMULATIONTYPE_ID;
            SetupManager->getDeviceConfiguration(record.setup, record.deviceConfig);
        }
        clearRunData(record);
        if (!devicePointer)
            devicePointer = &record;
        return record;
    }

    tZentrifugendaten& device() { return *devicePointer; }
    // The record that `device` gives from now on, and so the one the run helpers act on.
    void selectDevice(tZentrifugendaten& record) { devicePointer = &record; }
    TDateTime& now() { return context->now; }

    // The payloads ("aa" replaced by the address) of the commands sent since the last call.
    QByteArrayList takeCommands()
    {
        QByteArrayList payloads;
        const QByteArrayList telegrams = bus.interface.telegrams();
        for (qsizetype i = seenTelegrams; i < telegrams.size(); ++i)
            payloads << answerPayload(telegrams[i].mid(1).chopped(1));
        seenTelegrams = telegrams.size();
        return payloads;
    }
    // Only the display texts among them, without address and line code.
    QByteArrayList takeDisplayTexts()
    {
        QByteArrayList texts;
        for (const QByteArray& payload : takeCommands()) {
            if (payload.mid(2, 1) == "A")
                texts << payload.mid(5);
        }
        return texts;
    }

    TScriptedBus bus;
    TRecordingRunWindows windows;
    std::optional<TSettableRunContext> context;
    std::optional<TFieldbusRunLinks> links;

private:
    tZentrifugendaten* devicePointer = nullptr;
    qsizetype seenTelegrams = 0;
};
