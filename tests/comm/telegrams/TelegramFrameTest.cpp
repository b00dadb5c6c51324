/*
 * Checks the free functions of the legacy device telegram layer against hand-worked telegrams:
 * building the text as address, class, payload and checksum, framing it, and reading the header
 * and payload back. Later tests cover how answers are sorted while polling and while waiting,
 * reading error codes and the interface version, and accepting a device's answer to a start query.
 * The last two tests cover the numbered display texts, their line codes and the payloads built
 * from them. Each test is table-driven, with SCOPED_TRACE naming the failing case.
 */
#include "comm/LegacyDeviceCommunication.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Wraps a telegram text in the STX and ETX bytes, giving the exact frame that frameTelegram is
// expected to return.
QByteArray inFrame(const QByteArray& text)
{
    return "\x02" + text + "\x03";
}

} // namespace

// Telegrams of both directions with checksums worked out by hand from the frame layout.
TEST(TelegramFrame, GoldenTelegramsFrameAndParseBothWays)
{
    // A case reads as in "05205Z058": "05" is the decimal address, "2" the class, "05Z0" the
    // payload and "58" the checksum. For address 12 the header carries "12" while the payload
    // carries the hex "0C".
    struct Case
    {
        const char* name;
        int address;
        int telegramClass;
        QByteArray payload;
        QByteArray text; // without STX and ETX
    };
    const Case cases[] = {
        {"version query to the interface", 0, 0, "SV", "000SV35"},
        {"version answer of the interface", 0, 0, "SV0934V01", "000SV0934V016C"},
        {"status request at address 5", 5, 2, "05Z0", "05205Z058"},
        {"status request at address 12", 12, 2, "0CZ0", "1220CZ028"},
        {"configuration request", 5, 2, "05K", "05205K79"},
        {"configuration answer", 5, 2, "05k6", "05205k66F"},
        {"software id answer", 5, 2, "05v0815V99", "05205v0815V991E"},
        {"set value page request", 5, 2, "05W0113", "05205W011366"},
        {"set value page answer", 5, 2, "05w0131200D0007", "05205w0131200D000737"},
        {"text input answer", 5, 2, "05w1001ABC123", "05205w1001ABC12335"},
        {"run release command", 5, 1, "05F1", "05105F146"},
        {"display text command", 5, 1, "05A1DLauf bereit", "05105A1DLauf bereit16"},
        {"address error of the interface", 0, 0, "E30", "000E3076"},
        {"no centrifuge at the address", 5, 0, "E60", "050E6076"},
        {"line reset", 0, 0, "RL", "000RL2E"},
        {"bus stop", 5, 0, "SB", "050SB24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case goes through build, frame, checksum check, header read and payload extraction,
        // so both the sending and the receiving direction are pinned by the same text.
        EXPECT_EQ(buildTelegramText(c.address, c.telegramClass, c.payload), c.text);
        EXPECT_EQ(frameTelegram(c.text), inFrame(c.text));
        EXPECT_TRUE(checkTelegramChecksum(c.text));
        const auto header = readTelegramHeader(c.text);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->address, c.address);
        EXPECT_EQ(header->telegramClass, c.telegramClass);
        EXPECT_EQ(answerPayload(c.text), c.payload);
    }
}

TEST(TelegramFrame, ChecksumTest)
{
    // The checksum is two upper-case hex digits taken over the text without its own checksum. An
    // empty text still yields "00" rather than nothing.
    EXPECT_EQ(calculateTelegramChecksum("000RL"), "2E");
    EXPECT_EQ(calculateTelegramChecksum(""), "00");
    struct Case
    {
        const char* name;
        QByteArray text;
        bool valid;
    };
    // The check reads the last two characters as hex in either case and needs more characters than
    // address, class and checksum alone; an empty text fails instead of throwing.
    const Case cases[] = {
        {"right", "000RL2E", true},
        {"lower-case digits read as hexadecimal", "000RL2e", true},
        {"wrong", "000RL2F", false},
        {"not hexadecimal", "000RLZE", false},
        // Five characters cannot hold address, class and checksum, even when they add up.
        {"five characters", "00030", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checkTelegramChecksum(c.text), c.valid);
    }
}

TEST(TelegramFrame, HexAddressReplacesTheTemplateDigits)
{
    // The "aa" placeholder becomes the address as two upper-case hex digits (30 gives "1E"); the
    // rest of the template is kept unchanged.
    EXPECT_EQ(withHexAddress("aaZ0", 5), "05Z0");
    EXPECT_EQ(withHexAddress("aaZ0", 12), "0CZ0");
    EXPECT_EQ(withHexAddress("aaW01F", 30), "1EW01F");
    // The header still carries the address in decimal ("12") while the payload carries it in hex
    // ("0C"), as in the golden case.
    EXPECT_EQ(buildTelegramText(12, 2, withHexAddress("aaZ0", 12)), "1220CZ028");
}

TEST(TelegramFrame, HexAddressIsReadBackFromAPayload)
{
    // hexAddressOf reads only the first two characters as hex in either case, so "FFx" gives 255.
    // It returns -1 when they are not hex or when fewer than two exist.
    const std::pair<QByteArray, int> cases[] = {
        {"05k6", 5}, {"0Ck6", 12}, {"0ck6", 12}, {"1E", 30}, {"FFx", 255}, {"G0k6", -1}, {"5", -1}, {"", -1},
    };
    for (const auto& [payload, address] : cases) {
        SCOPED_TRACE(payload.constData());
        EXPECT_EQ(hexAddressOf(payload), address);
    }
}

// The interface reads the class digit as hexadecimal, so that it can refuse classes above 2
// with an error telegram of its own; the main program takes decimal digits only.
TEST(TelegramFrame, InterfaceSideReadsTheClassAsAHexadecimalDigit)
{
    // Class 10 is written as the single digit "A", so the header keeps its three-character width.
    const QByteArray upper = buildTelegramText(5, 10, "05K");
    EXPECT_EQ(upper.left(6), "05A05K");
    EXPECT_TRUE(checkTelegramChecksum(upper));
    // Without a base the class digit is read as decimal, so "A" makes the header unreadable.
    EXPECT_FALSE(readTelegramHeader(upper));
    const auto header = readTelegramHeader(upper, 16);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->address, 5);
    EXPECT_EQ(header->telegramClass, 10);

    const auto lowerCase = readTelegramHeader("05f05K00", 16);
    ASSERT_TRUE(lowerCase);
    EXPECT_EQ(lowerCase->telegramClass, 15);
    // With base 16 only the class digit changes its reading: "G" is no hex digit, and an address
    // of "0A" is still refused because the address stays decimal.
    EXPECT_FALSE(readTelegramHeader("05G05K00", 16));
    EXPECT_FALSE(readTelegramHeader("0A205K00", 16));
}

TEST(TelegramFrame, AnswersWhilePollingAreSortedByTheirFault)
{
    // Shortens the case table; these texts carry a correct checksum, unlike the hand-written
    // faulty ones.
    const auto text = [](int address, int telegramClass, const QByteArray& payload) {
        return buildTelegramText(address, telegramClass, payload);
    };
    struct Case
    {
        const char* name;
        QByteArray text;
        TelegramFault fault;
        bool errorTelegram;
    };
    // The order of the faults matters: a bad checksum wins over everything, and an error telegram
    // of class 0 counts as no fault even though a class 0 answer without "E" is an interface
    // answer.
    const Case cases[] = {
        {"data telegram of the device", text(5, 2, "05k6"), TelegramFault::None, false},
        {"error telegram", text(5, 0, "E60"), TelegramFault::None, true},
        {"wrong checksum", "05205k600", TelegramFault::Checksum, false},
        {"five characters", "05205", TelegramFault::Checksum, false},
        {"interface answer that is no error", text(0, 0, "SV0934V01"), TelegramFault::InterfaceAnswer, false},
        {"command class", text(5, 1, "05"), TelegramFault::CommandAnswer, false},
        {"another address", text(6, 2, "06k6"), TelegramFault::OtherAddress, false},
        {"class above 2", text(5, 3, "05k6"), TelegramFault::UnknownClass, false},
        {"class not numeric", "05X05k6" + calculateTelegramChecksum("05X05k6"), TelegramFault::Unreadable,
         false},
        {"address not decimal", "0A205k6" + calculateTelegramChecksum("0A205k6"), TelegramFault::Unreadable,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The polled address is 5, so address 6 is OtherAddress. isErrorTelegram is asked
        // separately because an error telegram passes the polling check with no fault.
        EXPECT_EQ(checkPollingAnswer(c.text, 5), c.fault);
        EXPECT_EQ(isErrorTelegram(c.text), c.errorTelegram);
    }
}

TEST(TelegramFrame, AnswersOutsidePollingAreLeftForTheWaitingStep)
{
    // Outside polling, answers for other addresses and interface answers pass through; only error
    // telegrams, bad checksums and unreadable headers are reported.
    EXPECT_EQ(checkWaitingAnswer(buildTelegramText(6, 2, "06k6")), TelegramFault::None);
    EXPECT_EQ(checkWaitingAnswer(buildTelegramText(0, 0, "SV0934V01")), TelegramFault::None);
    EXPECT_EQ(checkWaitingAnswer(buildTelegramText(5, 0, "E60")), TelegramFault::ErrorTelegram);
    EXPECT_EQ(checkWaitingAnswer(buildTelegramText(0, 0, "E30")), TelegramFault::ErrorTelegram);
    EXPECT_EQ(checkWaitingAnswer("000SV00"), TelegramFault::Checksum);
    // The checksum is computed for the faulty text itself, so only the unreadable address "x0" can
    // fail the check.
    EXPECT_EQ(checkWaitingAnswer("x00SV" + calculateTelegramChecksum("x00SV")), TelegramFault::Unreadable);
}

TEST(TelegramFrame, ErrorCodeIsReadAsTwoDecimalDigits)
{
    // The two characters after "E" are read as a decimal number. An unreadable code or a text too
    // short to hold one gives 0, which no real code here uses.
    EXPECT_EQ(errorTelegramCode(buildTelegramText(0, 0, "E30")), 30);
    EXPECT_EQ(errorTelegramCode(buildTelegramText(0, 0, "E05")), 5);
    EXPECT_EQ(errorTelegramCode(buildTelegramText(0, 0, "EX1")), 0);
    EXPECT_EQ(errorTelegramCode("000E"), 0);
}

TEST(TelegramFrame, InterfaceVersionIsTakenFromAnAnswerThatIsNoEcho)
{
    const QByteArray sent = buildTelegramText(0, 0, "SV");
    // The version is the payload after "SV" of an address 0, class 0 answer; anything past ten
    // characters is cut off ("0123456789ABC" gives "0123456789").
    EXPECT_EQ(interfaceVersionOf(buildTelegramText(0, 0, "SV0934V01"), sent), QByteArray("0934V01"));
    EXPECT_EQ(interfaceVersionOf(buildTelegramText(0, 0, "SV0123456789ABC"), sent), QByteArray("0123456789"));
    // An answer equal to the sent query counts as no version; so do the wrong class, a payload not
    // starting with "SV", or a text too short to hold a payload.
    EXPECT_FALSE(interfaceVersionOf(sent, sent)) << "the echo of a looped-back line";
    EXPECT_FALSE(interfaceVersionOf(buildTelegramText(0, 2, "SV0934V01"), sent));
    EXPECT_FALSE(interfaceVersionOf(buildTelegramText(0, 0, "XV0934V01"), sent));
    EXPECT_FALSE(interfaceVersionOf("000S", sent));
}

TEST(TelegramFrame, StartQueriesAcceptOnlyTheDevicesOwnAnswer)
{
    struct Case
    {
        const char* name;
        QByteArray text;
        bool accepted;
    };
    // An answer is accepted only with a valid checksum, class 2, matching decimal and hex
    // addresses, the expected letter in either case and the exact payload length.
    const Case cases[] = {
        {"configuration", buildTelegramText(12, 2, "0Ck6"), true},
        {"letters of either case", buildTelegramText(12, 2, "0CK6"), true},
        {"lower-case hexadecimal address", buildTelegramText(12, 2, "0ck6"), true},
        {"too long", buildTelegramText(12, 2, "0Ck66"), false},
        {"too short", buildTelegramText(12, 2, "0Ck"), false},
        {"other letter", buildTelegramText(12, 2, "0Cv6"), false},
        {"other decimal address", buildTelegramText(11, 2, "0Ck6"), false},
        {"other hexadecimal address", buildTelegramText(12, 2, "0Bk6"), false},
        {"class 1", buildTelegramText(12, 1, "0Ck6"), false},
        {"wrong checksum", buildTelegramText(12, 2, "0Ck6").chopped(2) + "00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The letter "k" and length 4 describe the expected payload "aak6": two hex address
        // digits, the letter and one more character.
        EXPECT_EQ(isAcceptedDeviceAnswer(c.text, 12, "k", 4), c.accepted);
    }
    // The expected prefix may be longer than one letter, here "z0" with a payload of 20
    // characters.
    EXPECT_TRUE(isAcceptedDeviceAnswer(buildTelegramText(5, 2, "05z04000080003FF03FF"), 5, "z0", 20));
}

TEST(TelegramFrame, DeviceTypeDigitNamesTheDeviceType)
{
    // The digit after "k" is returned only for the asked address and when it is a decimal digit;
    // every other case gives -1.
    EXPECT_EQ(deviceTypeDigitOf(buildTelegramText(5, 2, "05k6"), 5), 6);
    EXPECT_EQ(deviceTypeDigitOf(buildTelegramText(5, 2, "05k6"), 6), -1);
    EXPECT_EQ(deviceTypeDigitOf(buildTelegramText(5, 2, "05v6"), 5), -1);
    EXPECT_EQ(deviceTypeDigitOf(buildTelegramText(5, 2, "05kX"), 5), -1);
    EXPECT_EQ(deviceTypeDigitOf(buildTelegramText(5, 2, "05k"), 5), -1);

    const auto name = [](int code) { return QStringLiteral("type %1").arg(code); };
    // Known digits are named through the passed callback; 4 is a known slot without a name, while
    // -1, 0, 2 and 9 read as nothing installed.
    for (const int digit : {1, 3, 5, 6, 7, 8})
        EXPECT_EQ(deviceTypeNameOf(digit, name), name(digit));
    EXPECT_EQ(deviceTypeNameOf(4, name), QStringLiteral("<unbekannt>"));
    for (const int digit : {-1, 0, 2, 9})
        EXPECT_EQ(deviceTypeNameOf(digit, name), QStringLiteral("<nicht installiert>"));
}

TEST(DisplayTexts, EveryTextHasItsLineCodes)
{
    const QSet<QByteArray> lineCodes{"A1D", "A1Z", "A2Z", "A2D"};
    // The second texts of a pair: they never lead on a shared display.
    const QSet<int> onlySecond{8, 18, 19, 20, 21, 23, 28, 45, 46, 48, 57, 60, 62};
    // Every number from 1 to displayTextCount needs a text and a first line code; a second line
    // code "A2D" exists just for the texts that may lead on a shared display.
    for (int number = 1; number <= displayTextCount; ++number) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(getDisplayText(number).isEmpty());
        EXPECT_TRUE(lineCodes.contains(getDisplayLineCode(number, 0)));
        if (onlySecond.contains(number))
            EXPECT_EQ(getDisplayLineCode(number, 1), "");
        else
            EXPECT_EQ(getDisplayLineCode(number, 1), "A2D");
    }
    // Numbers outside the table give empty texts and codes instead of failing.
    for (const int outside : {0, 64, -1}) {
        EXPECT_EQ(getDisplayText(outside), "");
        EXPECT_EQ(getDisplayLineCode(outside, 0), "");
    }
    EXPECT_EQ(getDisplayText(1), "Barcode UNL");
    EXPECT_EQ(getDisplayText(12), "Beutel Nr. %d");
    EXPECT_EQ(getDisplayText(47), "  ");
    EXPECT_EQ(getDisplayText(50), "System Offline");
    EXPECT_EQ(getDisplayText(63), "Barcode ACKN");
    EXPECT_EQ(getDisplayLineCode(30, 0), "A1Z");
    EXPECT_EQ(getDisplayLineCode(35, 0), "A2Z");
}

TEST(DisplayTexts, PayloadsFollowTheDisplayVariant)
{
    struct Case
    {
        const char* name;
        int first, second, numberForSecond, numberForFirst;
        bool shared;
        QList<QByteArray> payloads;
    };
    // Each payload starts with the "aa" address placeholder and the text's own first line code,
    // with "%d" filled from the matching number. A shared display joins both texts with one space
    // under "A2D" ("Lauf stop " keeps the space when there is no second text). A lead text that is
    // only a second text, or no text at all, gives no payload.
    const Case cases[] = {
        {"two lines", 12, 18, 0, 3, false, {"aaA1DBeutel Nr. 3", "aaA2Zfalsche Laenge!"}},
        {"second line only", 0, 57, 0, 0, false, {"aaA2Zgesperrt!"}},
        {"first line only", 43, 0, 0, 0, false, {"aaA1DLauf stop"}},
        {"number into the second text", 56, 13, 4, 0, false, {"aaA1DZentrifuge", "aaA1DBecher Nr. 4"}},
        {"shared display", 56, 57, 0, 0, true, {"aaA2DZentrifuge gesperrt!"}},
        {"shared display, one text", 43, 0, 0, 0, true, {"aaA2DLauf stop "}},
        {"shared display, over the limit", 12, 18, 0, 16, true, {"aaA2DBeutel Nr. 16 falsche Laenge!"}},
        {"shared display, no lead text", 8, 0, 0, 0, true, {}},
        {"nothing", 0, 0, 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments are first, second, numberForSecond, numberForFirst and shared. In "two
        // lines" the 3 is numberForFirst and fills text 12.
        EXPECT_EQ(buildDisplayPayloads(c.first, c.second, c.numberForSecond, c.numberForFirst, c.shared),
                  c.payloads);
    }
    // The PC text joins the filled-in texts with a space and carries no line code or address
    // placeholder.
    EXPECT_EQ(buildPcDisplayText(12, 28, 0, 2), "Beutel Nr. 2 vorhanden!");
}
