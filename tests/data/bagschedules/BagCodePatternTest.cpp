// The configured bag-barcode pattern, compiled once into the shared expression for all its
// users: it matches anywhere unless anchored, and a search leaves it compiled as it was.
#include "tests/support/BootFixture.h"

#include "ui/evaluation/RegularExpressionsClass.h"

namespace {

// Boots the program with the bag-code pattern check switched on and the given pattern set.
class BagCodePattern : public TBootFixture
{
protected:
    // A start with the pattern check configured.
    void bootWithPattern(const QString& pattern)
    {
        installDataFolder();
        // A copy of the current barcode settings, so only the two pattern fields differ from them.
        TBarcodeConfig codes = ConfigurationHandler->getConfiguration().barcodeConfig;
        codes.checkBagCodeRegEx = true;
        codes.bagCodeRegExEntry = pattern;
        configureBarcodes(codes);
        // The objects are created and booted after the configuration is written, so the boot
        // compiles this pattern.
        createObjects();
        BootManager->executeBootSequence();
        // The message, and with it front(), is evaluated only when the assertion fails.
        ASSERT_TRUE(ProgramErrorHandler->succeeded()) << collectedErrorCodes().front();
        ASSERT_TRUE(regExPatternReady);
    }
};

TEST_F(BagCodePattern, UnanchoredPatternMatchesAnywhereAnchoredOneRefuses)
{
    bootWithPattern(QStringLiteral("[0-9]{4}"));
    // Unanchored, [0-9]{4} matches the 1234 inside AB12345.
    EXPECT_TRUE(SharedRegExpr->exec(QStringLiteral("AB12345")));

    TProgramConfiguration edited;
    edited.assign(ConfigurationHandler->getConfiguration());
    edited.barcodeConfig.bagCodeRegExEntry = QStringLiteral("^[0-9]{4}$");
    // Applying the edited configuration recompiles the shared expression without a new boot.
    ConfigurationHandler->applyConfiguration(edited);
    ASSERT_TRUE(regExPatternReady);
    EXPECT_FALSE(SharedRegExpr->exec(QStringLiteral("AB12345")));
    EXPECT_TRUE(SharedRegExpr->exec(QStringLiteral("1234")));
}

TEST_F(BagCodePattern, BarcodesTestedOneAfterTheOtherMeetTheSamePattern)
{
    bootWithPattern(QStringLiteral("^=[A-Z][0-9]{4}$"));
    const struct
    {
        const char* barcode;
        bool passes;
    } scans[] = {{"=A1234", true}, {"=a1234", false}, {"=B9876", true}, {"X=A1234", false}, {"=C0000", true}};
    for (const auto& scan : scans) {
        SCOPED_TRACE(scan.barcode);
        EXPECT_EQ(SharedRegExpr->exec(QString::fromLatin1(scan.barcode)), scan.passes);
        EXPECT_EQ(SharedRegExpr->expression(), QStringLiteral("^=[A-Z][0-9]{4}$"));
    }
}

} // namespace
