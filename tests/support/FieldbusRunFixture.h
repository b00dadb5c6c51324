#pragma once

#include "comm/telegrams/ScriptedBus.h"
#include "ui/boot/BootFixture.h"

#include "comm/AsciiExportHandlerClass.h"
#include "comm/FieldbusRunLinksClass.h"
#include "comm/LegacyDataProcessing.h"
#include "comm/RunManagerClass.h"
#include "comm/RunReviewMessageHandlerClass.h"
#include "comm/SetupManagerCatalogueClass.h"
#include "data/BagScheduleManagerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/ProductManagerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/UserManagerClass.h"
#include "ui/evaluation/RegularExpressionsClass.h"

#include <functional>
#include <optional>

// What the run units showed in the windows.
class TRecordingRunWindows final : public TFieldbusRunWindows
{
public:
    void showTextMessage(const QString& text) override { messages << text; }
    void refreshBagList(const tZentrifugendaten& device) override { refreshedBagLists << device.busAddress; }

    QStringList messages;
    QList<int> refreshedBagLists;
};

// "Now" as the test sets it, and the installed catalogue through the setup manager.
class TSettableRunContext final : public TFieldbusDataContext
{
public:
    explicit TSettableRunContext(TSetupManager& setups) : catalogue(setups) {}

    TDateTime now = encodeDateTime(2024, 3, 5, 8, 0, 0);

    TDateTime getCycleStartTime() const override { return now; }
    bool getSettingsLimits(const TSetupInformation& setup, TSettingsLimitsInformation& limits) override
    {
        return catalogue.getSettingsLimits(setup, limits);
    }
    QString getRotorTypeName(qint64 rotorTypeId) override { return catalogue.getRotorTypeName(rotorTypeId); }
    QString getRotorTypeNameByCode(qint32 rotorCode) override
    {
        return catalogue.getRotorTypeNameByCode(rotorCode);
    }
    qint64 getRotorTypeIdByIdentifier(qint32 rotorIdentifier) override
    {
        return catalogue.getRotorTypeIdByIdentifier(rotorIdentifier);
    }
    qint32 getRotorCode(qint64 rotorTypeId) override { return catalogue.getRotorCode(rotorTypeId); }
    qint32 getRotorIdentifier(const TSetupInformation& setup) override
    {
        return catalogue.getRotorIdentifier(setup);
    }

private:
    TSetupManagerCatalogue catalogue;
};

// The program's single objects booted on an installed template database (users USR000 to
// USR008, products PRG001 to PRG008 and "NONE", result codes RRC001 to RRC004 and BRC001 to
// BRC004, two Velocor K4 at bus addresses 1 and 2) with the speed-profile files of the
// build; a scripted bus whose centrifuges acknowledge every command; and `links` over
// all of it.  `device` is the record of the Velocor at bus address 1, as the fieldbus
// start leaves it.
class TFieldbusRunFixture : public TBootFixture
{
protected:
    void SetUp() override
    {
        TBootFixture::SetUp();
        copyProfiles();
        restartInstalled();
        boot();
        bus.connectInterface();
        bus.interface.acknowledgeCommands = true;
        addDevice(1);
    }

    void TearDown() override
    {
        links.reset();
        context.reset();
        TBootFixture::TearDown();
    }

    // Changes the stored configuration and starts the program objects anew on it; the
    // layer and the run units see the same configuration as the export handler.
    void reconfigure(const std::function<void(TProgramConfiguration&)>& change)
    {
        TProgramConfiguration stored;
        stored.loadFromFile(configFile());
        change(stored);
        stored.saveToFile(configFile());
        links.reset();
        context.reset();
        createObjects();
        boot();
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
    void boot()
    {
        BootManager->executeBootSequence();
        ASSERT_TRUE(ProgramErrorHandler->succeeded()) << collectedErrorCodes().front();
        bus.configuration.assign(ConfigurationHandler->getConfiguration());
        context.emplace(*SetupManager);
        links.emplace(TFieldbusRunLinks{bus.configuration, *context, bus.layer, windows, *UserManager,
                                        *ProductManager, *ResultCodeManager, *BagScheduleManager, *SetupManager,
                                        *ConfigurationHandler, *RunManager, *AsciiExportHandler,
                                        *RunReviewMessageHandler, *SharedRegExpr, regExPatternReady});
    }

    // The build's profile files, once the build has made them.
    void copyProfiles()
    {
        const QDir source(QStringLiteral(QUORLANE_BIN_DIR "/Profiles"));
        const QString target = programFolder() + QStringLiteral("Profiles/");
        ASSERT_TRUE(QDir().mkpath(target));
        for (const QString& name : source.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(source.filePath(name), target + name)) << name.toStdString();
    }

    tZentrifugendaten* devicePointer = nullptr;
    qsizetype seenTelegrams = 0;
};
