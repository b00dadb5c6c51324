// A product changed in the window is what the next fieldbus run is checked against.
#include "tests/support/FieldbusRunFixture.h"
#include "tests/ui/management/ProductWindowFixture.h"

#include "comm/FieldbusRunSteps.h"

namespace {

class ProductWindowAtFieldbusRun : public TProductWindowFixture<TFieldbusRunFixture>
{
protected:
    const tRunErrorKind& kind(int number) { return device().runErrorKinds[std::size_t(number)]; }
};

} // namespace

TEST_F(ProductWindowAtFieldbusRun, TheNextRunIsCheckedAgainstTheChangedLimits)
{
    open();
    select(QStringLiteral("PRG002"));
    // Two minutes to wait before the start, one degree warmer at most.
    limit(1)->setText(QStringLiteral("2"));
    limit(2)->setText(QStringLiteral("1"));
    window->EdTemperature->setText(QStringLiteral("20"));
    window->BtnApplyChangesClick();
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();

    device().prozessdaten.productId = ProductManager->getProductIdByBarcode(QStringLiteral("PRG002"));
    ASSERT_TRUE(loadRunProduct(*links, device()));
    device().cycleStep = CycleStep::processStarted;
    device().checks.phaseStart = now() - 130.0 / 86400;
    checkPhaseTime(*links, device());
    EXPECT_TRUE(kind(0).active);
    EXPECT_EQ(kind(0).value, 10);

    device().istwerte.temperature = 22;
    checkTemperature(*links, device());
    EXPECT_TRUE(kind(1).active);
    EXPECT_EQ(kind(1).value, 2);
}
