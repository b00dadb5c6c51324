/*
 * Checks that the bag-code length list edited in the configuration window changes what the
 * fieldbus barcode processing accepts only after the accept button applies it. The test sets one
 * allowed length through reconfigure, types a different one into the window and probes with
 * bagTaken before and after clicking accept.
 */
#include "comm/LegacyDataProcessing.h"
#include "tests/support/FieldbusRunFixture.h"
#include "ui/management/ConfigurationHandlerWindow.h"

#include <gtest/gtest.h>

// The bag-code lengths edited in the window reach the fieldbus barcode processing only
// once they are applied.
class ConfigurationBagLength : public TFieldbusRunFixture
{
protected:
    bool bagTaken(const QByteArray& bag)
    {
        // Resetting the run data first makes each probe start at a bag count of zero, so the count
        // of exactly one below reflects this scan alone.
        clearRunData(device());
        scan(2, "PRG002");
        // The program code must be recognised first, so a refused bag cannot be put down to an
        // unknown product.
        EXPECT_TRUE(device().prozessdaten.productKnown);
        scan(3, bag);
        return device().prozessdaten.bagCount == 1;
    }

    void scan(qint32 step, const QByteArray& barcode)
    {
        device().cycleStep = step;
        device().barcodeText = barcode;
        device().barcodeSource = BarcodeSource::Centrifuge;
        processDeviceBarcode(*links, device());
    }
};

TEST_F(ConfigurationBagLength, NewLengthsCountAfterApplyingAndNotBefore)
{
    reconfigure([](TProgramConfiguration& configuration) {
        configuration.barcodeConfig = TBarcodeConfig();
        configuration.barcodeConfig.dontCheckBagCode = false;
        configuration.barcodeConfig.checkBagCodeSize = true;
        configuration.barcodeConfig.bagCodeSizeEntry = QStringLiteral("5");
    });
    ASSERT_TRUE(bus.configuration.barcodeConfig.checkBagCodeSize);
    ASSERT_TRUE(bagTaken("B1234"));
    ASSERT_FALSE(bagTaken("B1234567"));

    TWndConfigurationHandler window;
    window.show();
    window.EdBclBagsCharCount->setText(QStringLiteral("8"));
    // Typing into the edit alone must not reach the live configuration: the 8-character code is
    // still refused under the old length of 5.
    EXPECT_FALSE(bagTaken("B1234567")) << "not applied yet";
    window.BtnCfgAccept->click();
    ASSERT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(bagTaken("B1234567"));
    EXPECT_FALSE(bagTaken("B1234"));
}
