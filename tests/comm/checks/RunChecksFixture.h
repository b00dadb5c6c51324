#pragma once

#include "tests/support/FieldbusRunFixture.h"

#include "comm/SpeedProfileRecord.h"

// The packed ACE value of a mantissa in hundredths and a decimal exponent: 658 and 5 are
// 6.58e05.
inline quint32 packedAce(quint32 hundredths, quint32 exponent)
{
    return hundredths << 16 | exponent;
}

// The Velocor at bus address 1 with the demo product PRG002 ("Vollblut": acceleration 9,
// braking 4, 4000 rpm, 10 minutes, 22 °C, the product window's default limits) as the
// run's product.
class TRunChecksFixture : public TFieldbusRunFixture
{
protected:
    void SetUp() override
    {
        TFieldbusRunFixture::SetUp();
        useProduct(QStringLiteral("PRG002"));
    }

    void useProduct(const QString& barcode)
    {
        device().prozessdaten.productId = ProductManager->getProductIdByBarcode(barcode);
        ASSERT_TRUE(loadRunProduct(*links, device())) << barcode.toStdString();
    }

    TSettingsInformation& step() { return *device().product->getSettings(0); }
    TLimitsInformation& limits() { return device().product->getLimits(); }
    const tRunErrorKind& kind(int number) { return device().runErrorKinds[std::size_t(number)]; }
    bool limitFlag(int number) { return device().checks.limitFlags[std::size_t(number)]; }

    // The current phase began this many seconds before "now".
    void setElapsed(double seconds) { device().checks.phaseStart = now() - seconds / 86400; }

    // The step's profiles from the build's profile file of the device's setup.
    void loadProfiles(int acceleration, int braking)
    {
        step().ACCELERATION = acceleration;
        step().DECELERATION = braking;
        loadSpeedProfiles(*links, device());
        ASSERT_TRUE(device().checks.accelerationProfileLoaded);
        ASSERT_TRUE(device().checks.brakingProfileLoaded);
    }
};
