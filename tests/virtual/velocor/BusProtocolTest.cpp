// The centrifuge's side of the bus: the answers to Bridgmar's relayed telegrams.
#include "tests/support/VelocorTestKit.h"

#include <gtest/gtest.h>

using namespace Velocor;

namespace {

// Hands the raw telegram to Telegramm_bearbeiten and returns its reply unchanged; the tests read
// an empty reply as no answer at all.
QByteArray answerOf(TZentrifuge& centrifuge, const QByteArray& telegram)
{
    return centrifuge.Telegramm_bearbeiten(telegram);
}

// The status words and change masks as the "Z0" answer tells them.
QByteArray statusOf(TZentrifuge& centrifuge)
{
    // The reply starts with address, letter and block ("05z0"). mid(4) keeps only the sixteen hex
    // digits that follow: four status words of four digits each.
    return answerOf(centrifuge, "05Z0").mid(4);
}

} // namespace

// Each request on a freshly started centrifuge at address 5 (time stamp 0).
TEST(VelocorBus, RequestsGetTheirAnswers)
{
    struct Case
    {
        const char* name;
        QByteArray request;
        QByteArray answer; // empty: none
    };
    // A value reply is built like this: the request echoed with a lower-case letter, a "1", four
    // hex digits of the value, then four of the time stamp. For example 0x044C is 1100, 0x0014 is
    // 20, 0x0008 is 8 and 0x200D is 8205. The F, L, S and A requests are acted on but get no
    // reply.
    const Case cases[] = {
        {"bucket identification (set page, index 3)", "05W013",
         "05w013"
         "1"
         "200D"
         "0000"},
        {"set speed 1100", "05W012",
         "05w012"
         "1"
         "044C"
         "0000"},
        {"set RCF sits at index 9", "05W019",
         "05w019"
         "1"
         "0008"
         "0000"},
        {"set brake-off speed sits at index 13", "05W01D",
         "05w01D"
         "1"
         "0000"
         "0000"},
        {"actual braking profile", "05W001",
         "05w001"
         "1"
         "0004"
         "0000"},
        {"actual temperature", "05W007",
         "05w007"
         "1"
         "0014"
         "0000"},
        {"index 14 answers in the same form", "05W00E",
         "05w00E"
         "1"
         "0000"
         "0000"},
        {"index 15 of the set page", "05W01F",
         "05w01F"
         "1"
         "0000"
         "0000"},
        {"lower-case index", "05W01d",
         "05w01D"
         "1"
         "0000"
         "0000"},
        {"group 2 does not exist", "05W023", ""},
        {"index not hexadecimal", "05W01G", ""},
        {"value page without index", "05W01", ""},
        {"text input without barcode", "05W100", "05w1000"},
        {"configuration", "05K", "05k6"},
        {"software id", "05V", "05v0815V99"},
        {"status words", "05Z0",
         "05z0"
         "4000"
         "0800"
         "03FF"
         "03FF"},
        {"second status block", "05Z1",
         "05z1"
         "0000000000000000"},
        {"unknown status block", "05Z2", ""},
        {"another address", "06K", ""},
        {"address not hexadecimal", "0GK", ""},
        {"unknown letter", "05X", ""},
        {"lower-case letter", "05k", ""},
        {"no letter", "05", ""},
        {"run release", "05F1", ""},
        {"user barcode display", "05L0", ""},
        {"barcode reader", "05S1", ""},
        {"display text", "05A1Dtext", ""},
    };
    // Each case gets a fresh centrifuge. A value read in one case clears that value's change bit,
    // so a shared centrifuge would alter the masks that the status case expects.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TZentrifuge centrifuge = centrifugeAt5();
        EXPECT_EQ(answerOf(centrifuge, c.request), c.answer);
    }
}

TEST(VelocorBus, AddressIsTwoHexadecimalDigits)
{
    // A default-built centrifuge has no bus address, so even "00K" goes unanswered.
    TZentrifuge centrifuge;
    EXPECT_EQ(answerOf(centrifuge, "00K"), ""); // no address before Bridgmar gives one
    centrifuge.setBusAddress(10);
    // Address 10 travels as the two hex digits "0A". The reply always upper-cases them, even for
    // "0a". "10K" names address 16, so it goes unanswered.
    EXPECT_EQ(answerOf(centrifuge, "0AK"), "0Ak6");
    EXPECT_EQ(answerOf(centrifuge, "0aV"), "0Av0815V99");
    EXPECT_EQ(answerOf(centrifuge, "10K"), "");
}

TEST(VelocorBus, ReadingAValueClearsItsChangeBit)
{
    TZentrifuge centrifuge = centrifugeAt5();
    // Reading set-page index 3 clears bit 3 of the fourth word: 0x03FF - 0x0008 = 0x03F7. Reading
    // actual-page index 5 clears bit 5 of the third word: 0x03FF - 0x0020 = 0x03DF.
    answerOf(centrifuge, "05W013");
    answerOf(centrifuge, "05W005");
    EXPECT_EQ(statusOf(centrifuge), "4000"
                                    "0800"
                                    "03DF"
                                    "03F7");
    // The status request itself changes no mask.
    EXPECT_EQ(statusOf(centrifuge), "4000"
                                    "0800"
                                    "03DF"
                                    "03F7");
}

TEST(VelocorBus, EventBitsAreToldOnce)
{
    TZentrifuge centrifuge = centrifugeAt5();
    centrifuge.switchOnOff();
    // Reset, switched on and ready; the lid is open.
    EXPECT_EQ(statusOf(centrifuge).left(8), "0000"
                                            "0F00");
    // The second read gives 0x0C00 instead of 0x0F00. The 0x0300 bits were told once and cleared
    // by the first status request; the rest stay.
    EXPECT_EQ(statusOf(centrifuge).left(8), "0000"
                                            "0C00");
    centrifuge.closeLid();
    // Lid moved, ready, and the lid and start LEDs.
    EXPECT_EQ(statusOf(centrifuge).left(8), "0000"
                                            "1405");
    // Likewise, the 0x1000 bit set by closing the lid is gone on the second read.
    EXPECT_EQ(statusOf(centrifuge).left(8), "0000"
                                            "0405");
}

TEST(VelocorBus, NegativeTemperatureIsTwosComplement)
{
    TZentrifuge centrifuge = centrifugeAt5();
    centrifuge.switchOnOff();
    centrifuge.beginSetpoints();
    ASSERT_EQ(centrifuge.enterSetpoint(pTemperature, QStringLiteral("-5")), QString());
    centrifuge.enterSetpoints();
    centrifuge.closeLid();
    // The temperature moves toward the set value only one step per TempTimerTimer call. It is
    // stepped until it reaches -5; the bound of 2000 keeps the loop from running forever.
    for (int second = 0; second < 2000 && centrifuge.actualValue(pTemperature) != -5; ++second)
        centrifuge.TempTimerTimer();
    // In 16 bits, -5 is 0x10000 - 5 = 0xFFFB. The actual value (page 0, index 7) and the set value
    // (page 1, index 7) both use this form.
    EXPECT_EQ(answerOf(centrifuge, "05W007"), "05w007"
                                              "1"
                                              "FFFB"
                                              "0000");
    EXPECT_EQ(answerOf(centrifuge, "05W017"), "05w017"
                                              "1"
                                              "FFFB"
                                              "0000");
}

TEST(VelocorBus, ValueAnswersCarryTheDeviceTimeStamp)
{
    TZentrifuge centrifuge = readyCentrifuge();
    centrifuge.startStop();
    for (int tick = 0; tick < 3; ++tick)
        centrifuge.TimerTimer();
    // After the start and three run ticks, the last four hex digits (the time stamp) read 0x000F =
    // 15. A fresh centrifuge sends 0000.
    EXPECT_EQ(answerOf(centrifuge, "05W000").right(4), "000F");
}

TEST(VelocorBus, DisplayTelegramsWriteTheLines)
{
    TZentrifuge centrifuge = centrifugeAt5();
    answerOf(centrifuge, "05A1DBenutzercode");
    EXPECT_EQ(centrifuge.topLine(), QStringLiteral("Benutzercode"));
    EXPECT_EQ(centrifuge.bottomLine(), QString());
    answerOf(centrifuge, "05A2Zunbekannt!");
    EXPECT_EQ(centrifuge.topLine(), QStringLiteral("Benutzercode"));
    EXPECT_EQ(centrifuge.bottomLine(), QStringLiteral("unbekannt!"));
    // The byte 0xE4 is read as Latin-1, so it shows as U+00E4.
    answerOf(centrifuge, "05A2DBeladen \xE4");
    EXPECT_EQ(centrifuge.topLine(), QString());
    EXPECT_EQ(centrifuge.bottomLine(), QStringLiteral("Beladen \u00E4"));
    answerOf(centrifuge, "05A3DLine 3");
    EXPECT_EQ(centrifuge.bottomLine(), QStringLiteral("Beladen \u00E4"));
}

TEST(VelocorBus, RunReleaseTogglesTheInhibitedStates)
{
    TZentrifuge centrifuge = readyCentrifuge();
    // F0 inhibits and F1 releases, both in Ready and in Braking.
    answerOf(centrifuge, "05F0");
    EXPECT_EQ(centrifuge.state(), TState::ReadyInhibited);
    EXPECT_TRUE(centrifuge.StatusFlagSet(sfStartInhibited));
    answerOf(centrifuge, "05F1");
    EXPECT_EQ(centrifuge.state(), TState::Ready);
    EXPECT_FALSE(centrifuge.StatusFlagSet(sfStartInhibited));

    centrifuge.startStop();
    // The drum is started, run for 40 ticks and stopped, so the release telegrams below meet it in
    // Braking.
    for (int tick = 0; tick < 40; ++tick)
        centrifuge.TimerTimer();
    centrifuge.startStop();
    ASSERT_EQ(centrifuge.state(), TState::Braking);
    answerOf(centrifuge, "05F0");
    EXPECT_EQ(centrifuge.state(), TState::BrakingInhibited);
    // While braking inhibited, only the quick-stop LED of the four LED bits stays lit.
    EXPECT_EQ(centrifuge.statusWord1() & 0x000F, sfQuickStopLed);
    answerOf(centrifuge, "05F1");
    EXPECT_EQ(centrifuge.state(), TState::Braking);
}

TEST(VelocorBus, BarcodeDisplayAndReaderLock)
{
    TZentrifuge centrifuge = centrifugeAt5();
    // With L1 the top line shows one asterisk per character of the read barcode. The barcode
    // itself is still kept for W100, which returns it after L0.
    answerOf(centrifuge, "05L1");
    EXPECT_TRUE(centrifuge.StatusFlagSet(sfUserBarcodeHidden));
    centrifuge.sendBarcode(QStringLiteral("USR003"));
    EXPECT_EQ(centrifuge.topLine(), QStringLiteral("******"));
    answerOf(centrifuge, "05L0");
    EXPECT_FALSE(centrifuge.StatusFlagSet(sfUserBarcodeHidden));
    EXPECT_EQ(answerOf(centrifuge, "05W100"), "05w1001USR003");

    // S0 locks the reader and sets 0x0080 in status word 1. While it is locked, W100 reports no
    // barcode; after S1 a newly sent barcode is answered again.
    answerOf(centrifuge, "05S0");
    EXPECT_EQ(centrifuge.statusWord1() & 0x0080, 0x0080);
    centrifuge.sendBarcode(QStringLiteral("USR004"));
    EXPECT_EQ(answerOf(centrifuge, "05W100"), "05w1000");
    answerOf(centrifuge, "05S1");
    centrifuge.sendBarcode(QStringLiteral("USR004"));
    EXPECT_EQ(answerOf(centrifuge, "05W100"), "05w1001USR004");
}

// The reader's buffer holds 23 characters.
TEST(VelocorBus, BarcodeIsTakenOnceAndCutToTheBuffer)
{
    TZentrifuge centrifuge = centrifugeAt5();
    // The 27 characters sent are cut to the first 23. The second W100 reports none, because a
    // barcode is handed over only once.
    centrifuge.sendBarcode(QStringLiteral("123456789012345678901234567"));
    EXPECT_EQ(answerOf(centrifuge, "05W100"), "05w1001"
                                              "12345678901234567890123");
    EXPECT_EQ(answerOf(centrifuge, "05W100"), "05w1000");
}
