// The centrifuge's set values against the product's first step, and the run's product.
#include "tests/comm/checks/RunChecksFixture.h"

#include <functional>

// Replaces PRG002 with PRG001 and fills the set values so that they agree with PRG001's first
// step.
class SetValues : public TRunChecksFixture
{
protected:
    void SetUp() override
    {
        TRunChecksFixture::SetUp();
        useProduct(QStringLiteral("PRG001"));
        setVelocorStartValues();
    }

    // What the virtual Velocor K4 starts with, as the value pages leave it in the record:
    // PRG001's values.  A K4 has neither slow start nor slow stop, so every profile is
    // allowed.
    void setVelocorStartValues()
    {
        tSollwerte& set = device().sollwerte;
        set.accelerationProfile = 8;
        set.brakingProfile = 4;
        set.speed = 1100;
        set.centrifugationTime = 2;
        set.temperature = 20;
        set.rcf = 402;
        device().status.accelerationProfileAllowed = true;
        device().status.brakingProfileAllowed = true;
    }
};

TEST_F(SetValues, TheDemoProductMatchesVelocorsStartValues)
{
    // With false as the third argument, a passing check leaves kind 7, the set-value error,
    // inactive.
    EXPECT_TRUE(checkSetValues(*links, device(), false));
    EXPECT_FALSE(kind(7).active);
}

TEST_F(SetValues, EachDifferenceMakesThemInvalid)
{
    using Change = std::function<void(tZentrifugendaten&, TSettingsInformation&)>;
    // Each case changes one thing in the device's set values or in the step, starting from a fresh
    // product and start values. That one change alone must make the check fail and raise kind 7.
    const struct
    {
        const char* name;
        Change change;
    } cases[] = {
        {"acceleration profile", [](auto& d, auto&) { d.sollwerte.accelerationProfile = 7; }},
        {"slow start off", [](auto&, auto& s) { s.setSlowStartActive(false); }},
        {"braking profile", [](auto& d, auto&) { d.sollwerte.brakingProfile = 5; }},
        {"speed", [](auto& d, auto&) { d.sollwerte.speed = 1101; }},
        {"RCF step against the speed", [](auto&, auto& s) { s.setRcfValueActive(true); }},
        {"time in minutes", [](auto& d, auto&) { d.sollwerte.centrifugationTime = 3; }},
        {"negative run time", [](auto&, auto& s) { s.RUNTIME = -120; }},
        {"device counts ACE", [](auto& d, auto&) { d.status.aceTiming = true; }},
        {"ACE step on a device without ACE timing", [](auto&, auto& s) { s.setAceValueActive(true); }},
        {"delay set at the device", [](auto& d, auto&) { d.sollwerte.startDelay = 5; }},
        {"delay of the step",
         [](auto& d, auto& s) {
             d.sollwerte.startDelay = 5;
             // A step delay of 6 against the device's 5 differs even with the delay switched on.
             s.setDelayActive(true);
             s.DELAY = 6;
         }},
        {"temperature", [](auto& d, auto&) { d.sollwerte.temperature = 4; }},
        {"delta temperature", [](auto& d, auto&) { d.sollwerte.deltaTemperature = 2; }},
        {"brake-off on a device without it", [](auto&, auto& s) { s.setBrakeOffActive(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the run and reloading PRG001 undoes the step changes made by the previous case.
        clearRunData(device());
        useProduct(QStringLiteral("PRG001"));
        setVelocorStartValues();
        c.change(device(), step());
        EXPECT_FALSE(checkSetValues(*links, device(), false));
        EXPECT_TRUE(kind(7).active);
    }
}

TEST_F(SetValues, OptionalValuesThatAgreePass)
{
    // Optional values that are switched on pass when the device and the step agree exactly: delay
    // 5 with 5, RCF 2000 with 2000.
    device().sollwerte.startDelay = 5;
    step().setDelayActive(true);
    step().DELAY = 5;
    device().sollwerte.rcf = 2000;
    step().setRcfValueActive(true);
    step().SPEED_RCF = 2000;
    EXPECT_TRUE(checkSetValues(*links, device(), false));
}

TEST_F(SetValues, KindSevenKeepsItsFirstTimeAndMayStay)
{
    // Kind 7 keeps the time it was first raised; a second failing check 10 s later does not move
    // it.
    const TDateTime first = now();
    device().sollwerte.speed = 1200;
    EXPECT_FALSE(checkSetValues(*links, device(), false));
    now() += 10.0 / 86400;
    EXPECT_FALSE(checkSetValues(*links, device(), false));
    EXPECT_EQ(kind(7).time, first);

    device().sollwerte.speed = 1100;
    // With true, a passing check leaves an active kind 7 in place; only a passing check with false
    // clears it.
    EXPECT_TRUE(checkSetValues(*links, device(), true));
    EXPECT_TRUE(kind(7).active) << "kept";
    EXPECT_TRUE(checkSetValues(*links, device(), false));
    EXPECT_FALSE(kind(7).active);
    // Neither raising nor clearing kind 7 here adds a message line.
    EXPECT_TRUE(device().messages.isEmpty());
}

TEST_F(SetValues, CopiedSetValuesPassTheirOwnCheck)
{
    tSollwerte& set = device().sollwerte;
    set.accelerationProfile = 3;
    set.brakingProfile = 6;
    set.speed = 2500;
    set.centrifugationTime = 7;
    set.startDelay = 2;
    set.temperature = 4;
    set.deltaTemperature = 3;
    set.underTemperatureLimit = 1;
    set.overTemperatureLimit = 9;
    device().status.overTemperatureMonitoring = true;
    // Writes the device's set values into step 0, after which they pass their own check. 7 minutes
    // become RUNTIME 420 s, a start delay switches the delay on, and over-temperature monitoring
    // activates OVER_TEMP 9 but not the under-temperature limit.
    copySetValuesToProductStep(device());
    EXPECT_TRUE(checkSetValues(*links, device(), false));

    EXPECT_EQ(step().RUNTIME, 420);
    EXPECT_FALSE(step().isRcfValueActive());
    EXPECT_FALSE(step().isAtSpeedTimerActive());
    EXPECT_TRUE(step().isDelayActive());
    EXPECT_TRUE(step().isDeltaTempActive());
    EXPECT_EQ(step().OVER_TEMP, 9);
    EXPECT_TRUE(step().isOverTempActive());
    EXPECT_FALSE(step().isUnderTempActive());
    EXPECT_FALSE(step().isBrakeOffActive());
    EXPECT_FALSE(step().isAceValueActive());
}

TEST_F(SetValues, NoneProductTakesTheDevicesSetValues)
{
    clearRunData(device());
    device().sollwerte.speed = 3300;
    // With no product entered, this loads the NONE product and fills its step from the device's
    // set values (speed 3300 here), but marks productKnown false.
    useNoneProduct(*links, device());
    const qint64 none = ProductManager->getProductIdByBarcode(QStringLiteral("NONE"));
    ASSERT_NE(none, 0);
    EXPECT_EQ(device().prozessdaten.productId, none);
    EXPECT_EQ(device().product->ID, none);
    EXPECT_EQ(device().product->BARCODE, QStringLiteral("NONE"));
    EXPECT_EQ(step().SPEED_RPM, 3300);
    // Taken only because nothing was entered: no product for the run's record.
    EXPECT_FALSE(device().prozessdaten.productKnown);
    EXPECT_TRUE(checkSetValues(*links, device(), false));
}

TEST_F(SetValues, ProductThatCannotBeReadShowsItAtTheDevice)
{
    // Drains display texts already queued so that only the texts from this failure are compared.
    takeDisplayTexts();
    // 987654 names no product, so loading fails, an empty product with ID 0 is left, and the
    // device display shows the two error texts.
    device().prozessdaten.productId = 987654;
    EXPECT_FALSE(loadRunProduct(*links, device()));
    EXPECT_EQ(device().product->ID, 0);
    EXPECT_EQ(takeDisplayTexts(), (QByteArrayList{"Produktcode", "Dateifehler!"}));
}
