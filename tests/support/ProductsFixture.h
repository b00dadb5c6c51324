#pragma once

// The product manager on a database made from the template, with a user logged on, the
// instrument manager beside it and a network road that records the bits raised on it.
#include "data/InstrumentManagerClass.h"
#include "data/ProductManagerClass.h"
#include "data/SetupManagerClass.h"
#include "tests/support/RecordingRequestTarget.h"
#include "tests/support/TablesFixture.h"

#include <memory>
#include <vector>

// Catalogue ids of the template.
constexpr qint64 velocorK4 = 3;
constexpr qint64 rotor3149 = 1;
constexpr qint64 bucket8205 = 1;
constexpr qint64 meridane200 = 9;
constexpr qint64 tarvexEmulation = 3;

class ProductsTest : public TablesTest
{
protected:
    void SetUp() override
    {
        TablesTest::SetUp();
        instruments.setDeviceRequestTarget(&requests);
        products.setInstrumentManager(&instruments);
    }

    // A single-step product of the Velocor K4 with limits of its own.
    static std::unique_ptr<TProductInformation> product(const QString& barcode, const QString& screenName,
                                                        const QString& description = QString())
    {
        auto made = std::make_unique<TProductInformation>();
        TProductInformation& result = *made;
        result.BARCODE = barcode;
        result.SCREEN_NAME = screenName;
        result.DESCRIPTION = description.isEmpty() ? barcode + QStringLiteral(" Beschreibung") : description;
        result.getSetup().DEVICETYPE_ID = velocorK4;
        result.getSetup().ROTORTYPE_ID = rotor3149;
        result.getSetup().BUCKETTYPE_ID = bucket8205;
        TSettingsInformation& step = *result.getSettings(0);
        step.ACCELERATION = 8;
        step.DECELERATION = 4;
        step.SPEED_RPM = 3000;
        step.RUNTIME = 600;
        step.TEMPERATURE = 22;
        result.getLimits().P1_TIME = 300;
        return made;
    }

    // Written through the database handler, as a committed editing phase leaves it.
    qint64 store(const TProductInformation& record)
    {
        auto written = record.clone();
        EXPECT_TRUE(handler.addProduct(*written)) << ::testing::PrintToString(collectedErrorCodes());
        return written->ID;
    }

    qint64 storeNetworkInstrument(const QString& description, qint64 deviceType, qint64 emulationType)
    {
        TInstrumentInformation instrument;
        instrument.DESCRIPTION = description;
        instrument.DEVICETYPE_ID = deviceType;
        instrument.EMULATIONTYPE_ID = emulationType;
        instrument.IP_ADDRESS = QStringLiteral("10.0.0.") + QString::number(++instrumentCount);
        EXPECT_TRUE(handler.addInstrument(instrument)) << ::testing::PrintToString(collectedErrorCodes());
        return instrument.ID;
    }

    // The working entry with the ID, as the window reads it.
    std::unique_ptr<TProductInformation> editEntry(qint64 id)
    {
        auto entry = std::make_unique<TProductInformation>();
        entry->ID = id;
        EXPECT_TRUE(products.readEditProduct(*entry)) << id;
        return entry;
    }

    TSetupManager setups{handler};
    TInstrumentManager instruments{handler, setups};
    TProductManager products{handler, setups};
    TRecordingRequestTarget requests;
    int instrumentCount = 0;
};
