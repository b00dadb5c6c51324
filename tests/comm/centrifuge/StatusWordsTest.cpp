/*
 * Tests the decoding of status answers ("05z0" followed by four hexadecimal words: word 2, word 1,
 * changed actual pages and changed set pages). `decodeStatus` turns them into `tStatusFlags`,
 * raises the device error kinds, and the lid state follows the flags. `queueChangedValuePages`
 * turns the changed-page words into value-page requests. While a hold runs at cycle step 8, it
 * also asks for the speed page on its own.
 */
#include "tests/comm/centrifuge/CentrifugeFixture.h"

#include <set>
#include <string>

namespace {

using Flag = bool tStatusFlags::*;

// Member pointers let one loop compare every listed flag. A flag left out of this table goes
// unchecked.
const std::pair<const char*, Flag> decodedFlags[] = {
    {"lidLockError", &tStatusFlags::lidLockError},
    {"imbalance", &tStatusFlags::imbalance},
    {"systemCheckError", &tStatusFlags::systemCheckError},
    {"setSpeedAboveMaximum", &tStatusFlags::setSpeedAboveMaximum},
    {"overTemperature", &tStatusFlags::overTemperature},
    {"switchedOff", &tStatusFlags::switchedOff},
    {"deviceError", &tStatusFlags::deviceError},
    {"aceTiming", &tStatusFlags::aceTiming},
    {"holdMode", &tStatusFlags::holdMode},
    {"status2Bit2", &tStatusFlags::status2Bit2},
    {"qcRun", &tStatusFlags::qcRun},
    {"status2Bit4", &tStatusFlags::status2Bit4},
    {"underTemperatureMonitoring", &tStatusFlags::underTemperatureMonitoring},
    {"overTemperatureMonitoring", &tStatusFlags::overTemperatureMonitoring},
    {"lidKeyLed", &tStatusFlags::lidKeyLed},
    {"quickStopKeyLed", &tStatusFlags::quickStopKeyLed},
    {"startKeyLed", &tStatusFlags::startKeyLed},
    {"runActive", &tStatusFlags::runActive},
    {"keyLed4", &tStatusFlags::keyLed4},
    {"keyLed5", &tStatusFlags::keyLed5},
    {"holdEndA", &tStatusFlags::holdEndA},
    {"holdEndB", &tStatusFlags::holdEndB},
    {"standStill", &tStatusFlags::standStill},
    {"readerLocked", &tStatusFlags::readerLocked},
    {"reset", &tStatusFlags::reset},
    {"switchedOn", &tStatusFlags::switchedOn},
    {"ready", &tStatusFlags::ready},
    {"lidOpen", &tStatusFlags::lidOpen},
    {"lidMoved", &tStatusFlags::lidMoved},
    {"startInhibited", &tStatusFlags::startInhibited},
};

// `set` names the flags expected true; every other listed flag must be false.
struct StatusCase
{
    const char* name;
    const char* word2;
    const char* word1;
    bool compatible;
    std::set<std::string> set;
};

// In word 2, bits 0100, 0200, 0400, 0800 and 1000 are device errors, and each also sets
// `deviceError`. Stand-still needs ready (word 1 bit 0400) with no device error and no reset
// (0100). Switched off (word 2 bit 4000) hides the key LEDs. Hold end A is the run bit 0008
// without the start LED 0004, and hold end B is the start LED without LED 5 (0020). The low seven
// bits of word 2 count only for compatible software.
const StatusCase statusCases[] = {
    {"ready at stand-still", "0000", "0400", true, {"ready", "standStill"}},
    {"a device error is no stand-still", "0200", "0400", true, {"imbalance", "deviceError", "ready"}},
    {"a reset is no stand-still", "0000", "0500", true, {"reset", "ready"}},
    {"lid lock error", "0100", "0000", true, {"lidLockError", "deviceError"}},
    {"system check error", "0400", "0000", true, {"systemCheckError", "deviceError"}},
    {"set speed above maximum", "0800", "0000", true, {"setSpeedAboveMaximum", "deviceError"}},
    {"over-temperature", "1000", "0000", true, {"overTemperature", "deviceError"}},
    {"bits without meaning", "A080", "4040", true, {}},
    {"every bit of word 1 while on",
     "0000",
     "3FFF",
     true,
     {"lidKeyLed", "quickStopKeyLed", "startKeyLed", "runActive", "keyLed4", "keyLed5", "readerLocked",
      "reset", "switchedOn", "ready", "lidOpen", "lidMoved", "startInhibited"}},
    {"switched off hides the LEDs and events",
     "4000",
     "3FFF",
     true,
     {"switchedOff", "readerLocked", "lidOpen", "lidMoved", "startInhibited"}},
    {"hold end A: the stop LED", "0000", "0008", true, {"runActive", "holdEndA"}},
    {"hold end A beside quick stop and LED 5",
     "0000",
     "002A",
     true,
     {"quickStopKeyLed", "runActive", "keyLed5", "holdEndA"}},
    {"no hold end A with the start LED", "0000", "000C", true, {"startKeyLed", "runActive"}},
    {"hold end B: the start LED", "0000", "0004", true, {"startKeyLed", "holdEndB"}},
    {"no hold end B with LED 5", "0000", "0024", true, {"startKeyLed", "keyLed5"}},
    {"extended bits of compatible software",
     "007F",
     "0000",
     true,
     {"aceTiming", "holdMode", "status2Bit2", "qcRun", "status2Bit4", "underTemperatureMonitoring",
      "overTemperatureMonitoring"}},
    {"extended bits of other software", "007F", "0000", false, {}},
};

} // namespace

TEST_F(CentrifugeTest, StatusWordsSetExactlyTheirFlags)
{
    for (const StatusCase& c : statusCases) {
        SCOPED_TRACE(c.name);
        // Reset each time, because decoding might only set flags.
        record.status = tStatusFlags();
        record.softwareCompatible = c.compatible;
        answerStatus(c.word2, c.word1);
        ASSERT_TRUE(decodeStatus());
        for (const auto& [name, flag] : decodedFlags) {
            SCOPED_TRACE(name);
            EXPECT_EQ(record.status.*flag, c.set.count(name) == 1);
        }
    }
}

TEST_F(CentrifugeTest, DeviceErrorsOfWord2RaiseTheirKindsWithLocks)
{
    // Word 2 of 1F00 sets all five device error bits. Each raised kind takes this number as its
    // value and the cycle start as its time.
    record.istwerte.systemCheckErrorNumber = 7;
    answerStatus("1F00", "0000");
    ASSERT_TRUE(decodeStatus());

    const std::pair<int, int> kindAndLockPosition[] = {{50, 29}, {51, 28}, {52, 30}, {53, 31}};
    for (const auto& [kind, position] : kindAndLockPosition) {
        SCOPED_TRACE(kind);
        const tRunErrorKind& entry = record.runErrorKinds[std::size_t(kind)];
        EXPECT_TRUE(entry.active);
        EXPECT_EQ(entry.value, 7);
        EXPECT_EQ(entry.time, context.cycleStart);
        EXPECT_TRUE(record.checks.lockFlags[std::size_t(position)]);
    }
    // The system check error bit alone waits for its number page.
    EXPECT_EQ(std::count(record.checks.lockFlags.begin(), record.checks.lockFlags.end(), true), 4);
    EXPECT_EQ(record.messages, QStringList({"08:00:00  E-51  Fehler Deckelverschluss",
                                            "08:00:00  E-52  Rotorunwucht festgestellt",
                                            "08:00:00  E-53  Solldrehzahl über erlaubter Rotordrehzahl",
                                            "08:00:00  E-54  Übertemperatur im Kessel festgestellt"}));
}

TEST_F(CentrifugeTest, UnreadableStatusWordsChangeNothing)
{
    struct BadAnswer
    {
        const char* name;
        QByteArray text;
    };
    // Each answer spoils one field or cuts the text short. Decoding and page queueing must both
    // refuse, queue no page and set no flag.
    const BadAnswer answers[] = {
        {"word 2 not hexadecimal", "05z00G00FFFF00000000"},
        {"word 1 not hexadecimal", "05z00100FFxF00000000"},
        {"changed set values not hexadecimal", "05z00100FFFF0000000-"},
        {"cut after word 2", "05z00100"},
        {"empty", ""},
    };
    for (const BadAnswer& answer : answers) {
        SCOPED_TRACE(answer.name);
        record.status = tStatusFlags();
        record.answerText = answer.text;
        EXPECT_FALSE(decodeStatus());
        EXPECT_FALSE(queueChangedValuePages(record));
        EXPECT_TRUE(record.pageQueue.isEmpty());
        EXPECT_FALSE(record.status.readerLocked);
        EXPECT_FALSE(anyRunErrorKindActive(record));
    }
    std::bitset<16> bits;
    // Word index -1 is refused as well.
    EXPECT_FALSE(decodeStatusWord(record, -1, bits));
}

TEST_F(CentrifugeTest, LidStateFollowsTheStatus)
{
    struct LidCase
    {
        const char* name;
        LidState from;
        bool switchedOff, reset, ready, lidOpen, lidMoved;
        LidState to;
    };
    // Unknown is left only while ready and switched on, going to Open or Closed by the lid-open
    // bit. Open becomes Closed when neither lid bit is set, and Closed becomes Open when either
    // is. A reset or switching off sends an Open or Closed lid back to Unknown.
    const LidCase cases[] = {
        {"unknown, ready, open", LidState::Unknown, false, false, true, true, false, LidState::Open},
        {"unknown, ready, closed", LidState::Unknown, false, false, true, false, false, LidState::Closed},
        {"unknown, not ready", LidState::Unknown, false, false, false, true, false, LidState::Unknown},
        {"unknown, switched off", LidState::Unknown, true, false, true, true, false, LidState::Unknown},
        {"open, closed", LidState::Open, false, false, false, false, false, LidState::Closed},
        {"open, still open", LidState::Open, false, false, false, true, true, LidState::Open},
        {"open, reset", LidState::Open, false, true, true, false, false, LidState::Unknown},
        {"open, switched off", LidState::Open, true, false, false, true, false, LidState::Unknown},
        {"closed, moved", LidState::Closed, false, false, false, false, true, LidState::Open},
        {"closed, open", LidState::Closed, false, false, false, true, false, LidState::Open},
        {"closed, reset", LidState::Closed, false, true, true, true, false, LidState::Unknown},
        {"closed, switched off", LidState::Closed, true, false, false, false, false, LidState::Unknown},
        {"closed, still closed", LidState::Closed, false, false, true, false, false, LidState::Closed},
    };
    for (const LidCase& c : cases) {
        SCOPED_TRACE(c.name);
        record.lidState = c.from;
        record.status.switchedOff = c.switchedOff;
        record.status.reset = c.reset;
        record.status.ready = c.ready;
        record.status.lidOpen = c.lidOpen;
        record.status.lidMoved = c.lidMoved;
        updateLidState(record);
        EXPECT_EQ(record.lidState, c.to);
    }
}

TEST_F(CentrifugeTest, ChangedPagesAreQueuedActualValuesFirst)
{
    // Each set bit of the changed-actual word queues its page number, so 1005 gives 00, 02 and 0C.
    // Set pages are offset by 0x10, so 8002 gives 11 and 1F. Actual pages come first, in ascending
    // order.
    answerStatus("0000", "0000", "1005", "8002");
    ASSERT_TRUE(queueChangedValuePages(record));
    EXPECT_EQ(record.pageQueue, QByteArrayList({"aaW000", "aaW002", "aaW00C", "aaW011", "aaW01F"}));

    record.pageQueue.clear();
    answerStatus("0000", "0000", "00G0", "0000");
    EXPECT_FALSE(queueChangedValuePages(record));
    EXPECT_TRUE(record.pageQueue.isEmpty());
}

TEST_F(CentrifugeTest, HoldAsksForTheSpeedWhenTheRunEndsOrAfter360Answers)
{
    // Word 1 of 0008 is the hold's run bit, so at step 8 the speed is asked for on every 360th
    // answer.
    record.cycleStep = 8;
    record.status.runActive = true;
    answerStatus("0000", "0008");
    // Answers 1 to 359 queue nothing; the next one asks for the speed page.
    for (int answer = 1; answer < 360; ++answer)
        ASSERT_TRUE(queueChangedValuePages(record));
    EXPECT_TRUE(record.pageQueue.isEmpty());
    ASSERT_TRUE(queueChangedValuePages(record));
    EXPECT_EQ(record.pageQueue, QByteArrayList({"aaW002"}));

    // A speed page starts the count again.
    record.pageQueue.clear();
    ASSERT_TRUE(takePage("02100BB80010"));
    answerStatus("0000", "0008");
    ASSERT_TRUE(queueChangedValuePages(record));
    EXPECT_TRUE(record.pageQueue.isEmpty());

    record.status.runActive = false;
    // The run end and the changed speed page would both ask for page 02, but it is queued only
    // once.
    answerStatus("0000", "0000", "0004");
    ASSERT_TRUE(queueChangedValuePages(record));
    EXPECT_EQ(record.pageQueue, QByteArrayList({"aaW002"})) << "asked once, not twice";

    record.pageQueue.clear();
    record.cycleStep = 9;
    answerStatus("0000", "0000");
    ASSERT_TRUE(queueChangedValuePages(record));
    EXPECT_TRUE(record.pageQueue.isEmpty()) << "only the hold asks on its own";
}
