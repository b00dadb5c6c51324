// The program list that a network centrifuge receives as the body of "/programs".
#include "data/SimpleJsonClass.h"
#include "tests/support/ProductsFixture.h"

namespace {

// meridaneProduct gives a product a setup of device meridane200, the chosen emulation type
// (tarvexEmulation unless one is passed), rotor type 17 and bucket type 15. body renders the
// programs list for one instrument id.
class ProgramsJson : public ProductsTest
{
protected:
    // A product of the Meridane 200 emulating a Tarvex S, with rotor 5204 and bucket 8504.
    static std::unique_ptr<TProductInformation> meridaneProduct(const QString& barcode, const QString& name,
                                                                qint64 emulationType = tarvexEmulation)
    {
        auto made = product(barcode, name);
        TSetupInformation& setup = made->getSetup();
        setup.DEVICETYPE_ID = meridane200;
        setup.EMULATIONTYPE_ID = emulationType;
        setup.ROTORTYPE_ID = 17;
        setup.BUCKETTYPE_ID = 15;
        return made;
    }

    QByteArray body(qint64 instrumentId)
    {
        // Seeding the buffer with "stale" shows that buildProgramsJson replaces its contents
        // rather than appending; the empty case expects exactly "[]".
        QByteArray text = "stale";
        products.buildProgramsJson(instrumentId, text);
        return text;
    }
};

TEST_F(ProgramsJson, OneStepProductWithAceValueBrakeOffAndColour)
{
    auto single = meridaneProduct(QStringLiteral("PRG1"), QStringLiteral("Plasma"));
    single->COLOR_CODE = 0x00FF00;
    TSettingsInformation& step = *single->getSettings(0);
    step.setAceValueActive(true);
    step.ACE_VALUE = 8060931; // mantissa 123, exponent 3
    step.SPEED_RPM = 3500;
    step.TEMPERATURE = 4;
    step.ACCELERATION = 9;
    step.DECELERATION = 5;
    step.setBrakeOffActive(true);
    step.BRAKE_OFF = 800;
    step.setSlowStartActive(true);
    const qint64 id = store(*single);
    const qint64 instrument = storeNetworkInstrument(QStringLiteral("M1"), meridane200, tarvexEmulation);
    ASSERT_TRUE(instruments.loadInstruments());
    ASSERT_TRUE(products.loadProducts());

    // The expected body traces each setting. Mantissa 123 splits into predecimal 1 and decimal 23.
    // Rotor type 17 under tarvexEmulation becomes rotorTypeId 5103. The active brake-off gives
    // brakeOffSpeed 800. This rpm step gets timerOption 1. The emulation gives profileSetId 2, and
    // colour 0x00FF00 becomes "#00ff00".
    EXPECT_EQ(body(instrument),
              QByteArray("[{\"id\":") + QByteArray::number(id) +
                  ",\"name\":\"Plasma\",\"rotorTypeId\":5103,\"setValues\":[{\"aceValue\":{\"predecimal\":1,"
                  "\"decimal\":23,\"exponent\":3},\"rpm\":3500,\"temperature\":4,\"accelerationProfile\":9,"
                  "\"decelerationProfile\":5,\"brakeOffSpeed\":800,\"slowStartEnabled\":true,"
                  "\"slowStopEnabled\":false,\"timerOption\":1}],\"barcode\":\"PRG1\",\"profileSetId\":2,"
                  "\"colorCode\":\"#00ff00\"}]");
}

TEST_F(ProgramsJson, StepRunProductCarriesEveryStepButNoBrakeOffSpeed)
{
    auto run = meridaneProduct(QStringLiteral("PRG2"), QStringLiteral("Stufen"), 1);
    TSettingsInformation& first = *run->getSettings(0);
    first.setRcfValueActive(true);
    first.SPEED_RCF = 1500;
    first.RUNTIME = 300;
    first.setAtSpeedTimerActive(true);
    first.setBrakeOffActive(true);
    first.BRAKE_OFF = 500;
    // Copies of the first step keep its RCF mode, at-speed timer and active brake-off. Only the
    // speed, the runtime and, for the last step, slow stop differ.
    TSettingsInformation second = first;
    second.SPEED_RCF = 4000;
    second.RUNTIME = 600;
    TSettingsInformation braking = first;
    braking.SPEED_RCF = 0;
    braking.RUNTIME = 0;
    braking.setSlowStopActive(true);
    run->addSettings(second);
    run->addSettings(braking);
    const qint64 id = store(*run);
    const qint64 instrument = storeNetworkInstrument(QStringLiteral("M1"), meridane200, 1);
    ASSERT_TRUE(instruments.loadInstruments());
    ASSERT_TRUE(products.loadProducts());

    // The template has no brakeOffSpeed key even though brake-off is active. Temperature 22 and
    // profiles 8 and 4 come from the helper's default step, which this test never changes.
    const QByteArray step = "{\"processingTime\":%1,\"rcf\":%2,\"temperature\":22,\"accelerationProfile\":8,"
                            "\"decelerationProfile\":4,\"slowStartEnabled\":false,\"slowStopEnabled\":%3,"
                            "\"timerOption\":2}";
    const auto stepText = [&](int time, int rcf, const char* slowStop) {
        return QString::fromLatin1(step).arg(time).arg(rcf).arg(QLatin1String(slowStop)).toLatin1();
    };
    // The same rotor type 17 maps to rotorTypeId 5101 here, under emulation type 1. RCF mode
    // writes "rcf" and "processingTime" instead of "rpm", and the at-speed timer gives timerOption
    // 2.
    EXPECT_EQ(body(instrument), "[{\"id\":" + QByteArray::number(id) +
                                    ",\"name\":\"Stufen\",\"rotorTypeId\":5101,\"setValues\":[" +
                                    stepText(300, 1500, "false") + ',' + stepText(600, 4000, "false") + ',' +
                                    stepText(0, 0, "true") + "],\"barcode\":\"PRG2\",\"profileSetId\":0}]")
        << "emulation type 1 gives profile set 0, and white gives no colour";
}

TEST_F(ProgramsJson, OnlyProductsOfTheInstrumentsTypesAreListed)
{
    auto velocor = product(QStringLiteral("PRG1"), QStringLiteral("Velocor"));
    auto otherEmulation = meridaneProduct(QStringLiteral("PRG2"), QStringLiteral("Velocor-Profil"), 2);
    auto matching = meridaneProduct(QStringLiteral("PRG3"), QStringLiteral("Tarvex-Profil"));
    auto none = meridaneProduct(QStringLiteral("NONE"), QStringLiteral("NONE"));
    auto withoutSetup = product(QStringLiteral("PRG4"), QStringLiteral("Ohne"));
    withoutSetup->getSetup().clear();
    for (const auto* record :
         {velocor.get(), otherEmulation.get(), matching.get(), none.get(), withoutSetup.get()})
        store(*record);
    const qint64 instrument = storeNetworkInstrument(QStringLiteral("M1"), meridane200, tarvexEmulation);
    ASSERT_TRUE(instruments.loadInstruments());
    ASSERT_TRUE(products.loadProducts());

    // Parses the array and collects each object's barcode in order; a parse error fails the test
    // and prints the body.
    const auto barcodesIn = [](const QByteArray& json) {
        QStringList barcodes;
        TJSONParser tree(json);
        EXPECT_FALSE(tree.error) << json.toStdString();
        for (int i = 0; i < tree.getObjectCount(); ++i)
            barcodes << QString::fromLatin1(tree.getObjectAt(i)->getValue("barcode")->asString());
        return barcodes;
    };
    // Only PRG3 matches both the device and the emulation type of M1. The product whose barcode
    // and name are NONE has the same types but is still left out, while the other device and the
    // other emulation are filtered out by type.
    EXPECT_EQ(barcodesIn(body(instrument)), QStringList{"PRG3"});
    // An unknown instrument has neither device nor emulation type.
    EXPECT_EQ(barcodesIn(body(4711)), QStringList{"PRG4"});

    // This manager is built from the handler and setups alone, so it has no instruments to look
    // up. Like the unknown instrument id, it lists only PRG4, the product whose setup was cleared.
    TProductManager unwired(handler, setups);
    ASSERT_TRUE(unwired.loadProducts());
    QByteArray text;
    unwired.buildProgramsJson(instrument, text);
    EXPECT_EQ(barcodesIn(text), QStringList{"PRG4"});
}

TEST_F(ProgramsJson, NoProductsGiveAnEmptyArray)
{
    const qint64 instrument = storeNetworkInstrument(QStringLiteral("M1"), meridane200, tarvexEmulation);
    ASSERT_TRUE(instruments.loadInstruments());
    ASSERT_TRUE(products.loadProducts());
    // An empty product list gives "[]". So does a list whose only product is of another device
    // type.
    EXPECT_EQ(body(instrument), "[]");
    store(*product(QStringLiteral("PRG1"), QStringLiteral("Velocor")));
    ASSERT_TRUE(products.loadProducts());
    EXPECT_EQ(body(instrument), "[]");
}

TEST_F(ProgramsJson, ColourCodesAreLowerCaseHexOfAtLeastSixDigits)
{
    const struct
    {
        qint64 color;
        const char* text;
    } cases[] = {{0x00FF00, "#00ff00"}, {0xE5352C, "#e5352c"}, {0x1, "#000001"}, {0x1000000, "#1000000"}};
    const qint64 instrument = storeNetworkInstrument(QStringLiteral("M1"), meridane200, tarvexEmulation);
    ASSERT_TRUE(instruments.loadInstruments());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto coloured =
            meridaneProduct(QStringLiteral("C") + QString::number(c.color), QStringLiteral("Farbe"));
        coloured->COLOR_CODE = c.color;
        // Every stored product is deactivated before the next one is stored, so the reload holds
        // exactly one active product and the body exactly one object.
        tamper(QStringLiteral("UPDATE PRODUCTS SET DATASET_ACTIVE = 0"));
        store(*coloured);
        ASSERT_TRUE(products.loadProducts());
        TJSONParser tree(body(instrument));
        ASSERT_EQ(tree.getObjectCount(), 1);
        EXPECT_EQ(tree.getObjectAt(0)->getValue("colorCode")->asString(), QByteArray(c.text));
    }
}

} // namespace
