// Users committed in the window are the users the fieldbus run units look up through the
// same manager.
#include "tests/support/FieldbusRunFixture.h"
#include "tests/ui/management/UserWindowFixture.h"

#include "comm/LegacyDataProcessing.h"

namespace {

class UserWindowAtCentrifuge : public TUserWindowFixture<TFieldbusRunFixture>
{
protected:
    // What the reader of the Velocor at bus address 1 sends while the run asks for the
    // loading user.
    void scanLoadingUser(const QByteArray& barcode)
    {
        clearRunData(device());
        takeDisplayTexts();
        device().cycleStep = 1;
        device().barcodeText = barcode;
        device().barcodeSource = BarcodeSource::Centrifuge;
        processDeviceBarcode(*links, device());
    }
};

} // namespace

TEST_F(UserWindowAtCentrifuge, ANewUsersBarcodeLogsOnAndADeletedUsersNoLonger)
{
    open();
    window->BtnUserNewClick();
    type(TTypedUser{});
    window->BtnUserAddClick();
    select(QStringLiteral("Imhof"));
    boxes.answer(TMessageAnswer::Yes);
    window->BtnUserDeleteClick();
    window->BtnApplyChangesClick();
    ASSERT_EQ(window->result(), QDialog::Accepted);
    ASSERT_EQ(shownTexts().size(), 1);

    scanLoadingUser("USR100");
    EXPECT_TRUE(device().prozessdaten.loadingUserKnown);
    EXPECT_EQ(device().prozessdaten.loadingUserId, storedUserByBarcode(QStringLiteral("USR100")).ID);
    EXPECT_NE(device().prozessdaten.loadingUserId, 0);

    scanLoadingUser("USR008");
    EXPECT_FALSE(device().prozessdaten.loadingUserKnown);
    EXPECT_EQ(takeDisplayTexts().value(1), QByteArray("unbekannt!"));
}
