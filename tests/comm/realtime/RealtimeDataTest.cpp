// What network devices report, kept per instrument, and the notices to bound windows.
#include "tests/support/RecordingWindow.h"
#include "tests/support/UnusedDeviceUsers.h"

#include "comm/RunProcessingWarningDisplayClass.h"

#include <gtest/gtest.h>

namespace {

using TMessages = std::vector<TRecordingWindow::TMessage>;

// Every notice the manager posts uses this one message number. The notice kind goes in wParam and
// its value in lParam, for example 1 or 0 for locked or unlocked.
TRecordingWindow::TMessage notice(RealtimeDataNotice wParam, qint64 lParam = 0)
{
    return {WM_USER + 2, wParam, lParam};
}

const QByteArray fullStatus = R"({"deviceName":"Zentrifuge 1","state":32,"userId":12,"programId":5,)"
                              R"("rotorTypeId":3,"profileSetId":2,)"
                              R"("actualValues":{"processingTime":95,"rpm":3000,"temperature":22},)"
                              R"("setValues":{"aceValue":{"predecimal":1,"decimal":25,"exponent":3},)"
                              R"("rcf":4000,"rpm":3900,"brakeOffSpeed":500,"temperature":4,)"
                              R"("accelerationProfile":9,"decelerationProfile":7,"slowStartEnabled":true,)"
                              R"("slowStopEnabled":false,"timerOption":2},)"
                              R"("error":{"code":17,"timestamp":"2024-03-05T07:55:00Z"},)"
                              R"("powerDown":false,"syncModeAvailable":true})";

// Each test gets a manager that refers to the `realtime` member of TUnusedDeviceUsers and a
// recording window. The `clock` used in the warning test comes from the same base. Instrument 8 is
// never added here, so it serves as the unknown instrument.
class RealtimeData : public ::testing::Test, protected TUnusedDeviceUsers
{
protected:
    static constexpr qint64 instrumentId = 7;

    // Instrument 7 is added first and then gets the window bound to it. Every notice about
    // instrument 7 therefore lands in `window` from the first answer on.
    RealtimeData()
    {
        manager.addInstrument(instrumentId);
        manager.registerNotificationWindow(&window, instrumentId);
    }

    // Returns a copy of the manager's record. It adds a failure, without stopping the test, if the
    // instrument is unknown.
    TStatusInformation status() const
    {
        TStatusInformation copy;
        EXPECT_TRUE(manager.getDeviceStatus(copy, instrumentId));
        return copy;
    }

    // The base class is built before this member, so the reference is bound to a member that
    // already exists.
    TRealtimeDataManager& manager = realtime;
    TRecordingWindow window;
};

TEST_F(RealtimeData, AStatusAnswerIsTakenOverKeyByKey)
{
    // A whole answer posts exactly one new-status notice, whatever number of keys it sets.
    ASSERT_TRUE(manager.updateDeviceStatus(fullStatus, instrumentId));
    EXPECT_EQ(window.take(), TMessages{notice(rdnNewStatus)});
    const TStatusInformation s = status();
    EXPECT_EQ(s.deviceName, QStringLiteral("Zentrifuge 1"));
    EXPECT_EQ(s.state, 32);
    EXPECT_EQ(s.userId, 12);
    EXPECT_EQ(s.programId, 5);
    EXPECT_EQ(s.rotorTypeId, 3);
    EXPECT_EQ(s.profileSetId, 2);
    // A run time in the actual values is what keeps hold mode off.
    EXPECT_EQ(s.actualValues.RUNTIME, 95);
    EXPECT_FALSE(s.actualValues.isHoldModeActive());
    EXPECT_FALSE(s.actualValues.isAceValueActive());
    EXPECT_EQ(s.actualValues.SPEED_RPM, 3000);
    // The actual values carry no rcf key, so the rcf flag stays off.
    EXPECT_FALSE(s.actualValues.isRcfValueActive());
    EXPECT_EQ(s.actualValues.TEMPERATURE, 22);
    EXPECT_FALSE(s.actualValues.isBrakeOffActive());
    // The predecimal 1 and decimal 25 become 125, stored above the 16 bits that hold the exponent
    // 3.
    EXPECT_EQ(s.setValues.ACE_VALUE, 125u * 65536 + 3);
    EXPECT_TRUE(s.setValues.isAceValueActive());
    EXPECT_FALSE(s.setValues.isHoldModeActive());
    // Both speeds are kept; the record counts as an rpm record.
    EXPECT_EQ(s.setValues.SPEED_RCF, 4000);
    EXPECT_EQ(s.setValues.SPEED_RPM, 3900);
    EXPECT_FALSE(s.setValues.isRcfValueActive());
    EXPECT_EQ(s.setValues.BRAKE_OFF, 500);
    // The flag follows from the brakeOffSpeed key being present.
    EXPECT_TRUE(s.setValues.isBrakeOffActive());
    EXPECT_EQ(s.setValues.TEMPERATURE, 4);
    EXPECT_EQ(s.setValues.ACCELERATION, 9);
    EXPECT_EQ(s.setValues.DECELERATION, 7);
    EXPECT_TRUE(s.setValues.isSlowStartActive());
    EXPECT_FALSE(s.setValues.isSlowStopActive());
    EXPECT_TRUE(s.setValues.isAtSpeedTimerActive());
    EXPECT_EQ(s.error.code, 17);
    EXPECT_EQ(s.error.timestamp, encodeDateTime(2024, 3, 5, 7, 55, 0));
    EXPECT_FALSE(s.powerDown);
    EXPECT_TRUE(s.syncModeAvailable);
    EXPECT_TRUE(manager.isSyncModeAvailable(instrumentId));
}

TEST_F(RealtimeData, MissingKeysLeaveOrResetTheirFieldsAsTheDeviceMeansThem)
{
    // Before any answer, the two ids read -1 rather than 0.
    TStatusInformation fresh = status();
    EXPECT_EQ(fresh.userId, -1);
    EXPECT_EQ(fresh.rotorTypeId, -1);
    ASSERT_TRUE(manager.updateDeviceStatus(fullStatus, instrumentId));
    // This second answer lacks most keys. Which fields keep their old value and which fall back to
    // 0 is checked below.
    ASSERT_TRUE(manager.updateDeviceStatus(R"({"state":8,"setValues":{"aceValue":{"predecimal":2},"rcf":1000},)"
                                           R"("actualValues":{"rcf":900}})",
                                           instrumentId));
    const TStatusInformation s = status();
    EXPECT_EQ(s.state, 8);
    EXPECT_EQ(s.deviceName, QStringLiteral("Zentrifuge 1"));
    // userId and programId fall back to 0 when absent, while rotorTypeId, profileSetId and
    // deviceName keep their earlier values.
    EXPECT_EQ(s.userId, 0);
    EXPECT_EQ(s.programId, 0);
    EXPECT_EQ(s.rotorTypeId, 3);
    EXPECT_EQ(s.profileSetId, 2);
    // An incomplete ACE value changes none of its fields.
    EXPECT_EQ(s.setValues.ACE_VALUE, 125u * 65536 + 3);
    EXPECT_TRUE(s.setValues.isAceValueActive());
    // An rcf in the set values alone marks the record as an rcf record. Without brakeOffSpeed the
    // brake-off flag is cleared.
    EXPECT_TRUE(s.setValues.isRcfValueActive());
    EXPECT_FALSE(s.setValues.isBrakeOffActive());
    EXPECT_EQ(s.setValues.TEMPERATURE, 4);
    // Without a run time the actual values show hold mode.
    EXPECT_TRUE(s.actualValues.isHoldModeActive());
    EXPECT_EQ(s.actualValues.RUNTIME, 95);
    // A missing error object clears both the code and the timestamp.
    EXPECT_EQ(s.error.code, 0);
    EXPECT_EQ(s.error.timestamp, 0);
    EXPECT_TRUE(s.syncModeAvailable);
}

TEST_F(RealtimeData, ABrokenStatusAnswerChangesNothingAndPostsNothing)
{
    ASSERT_TRUE(manager.updateDeviceStatus(fullStatus, instrumentId));
    manager.markDeviceOffline(instrumentId);
    // Drains the notices from the setup so that each pass of the loop can expect none.
    window.take();
    // Builds 300 nested objects whose braces all close, as the deepest case.
    QByteArray deep;
    for (int i = 0; i < 300; ++i)
        deep += R"({"a":)";
    deep += "1" + QByteArray(300, '}');
    // Each answer is rejected as a whole. The one with state 16 and deviceName "X" shows that even
    // its valid keys are not applied when another key is wrong.
    const QByteArray answers[] = {
        "",
        "not json",
        "[1,2]",
        R"({"state":"fast"})",
        R"({"state":16,"deviceName":"X","userId":"nobody"})",
        R"({"userId":5000000000})",
        R"({"state":16,"setValues":{"rcf":2147483648}})",
        R"({"actualValues":{"rpm":1e9}})",
        R"({"setValues":{"aceValue":{"predecimal":700,"decimal":0,"exponent":1}}})",
        R"({"setValues":{"aceValue":{"predecimal":-1,"decimal":0,"exponent":1}}})",
        R"({"setValues":{"aceValue":{"predecimal":1,"decimal":0,"exponent":70000}}})",
        R"({"error":{"code":3,"timestamp":"yesterday"}})",
        R"({"syncModeAvailable":"maybe"})",
        R"({"setValues":{"slowStartEnabled":1}})",
        deep,
    };
    for (const QByteArray& answer : answers) {
        SCOPED_TRACE(answer.left(80).toStdString());
        EXPECT_FALSE(manager.updateDeviceStatus(answer, instrumentId));
        const TStatusInformation s = status();
        EXPECT_EQ(s.state, 32);
        EXPECT_EQ(s.deviceName, QStringLiteral("Zentrifuge 1"));
        EXPECT_EQ(s.userId, 12);
        EXPECT_EQ(s.setValues.SPEED_RCF, 4000);
        EXPECT_EQ(s.error.code, 17);
        EXPECT_TRUE(s.syncModeAvailable);
        EXPECT_TRUE(manager.isDeviceOffline(instrumentId));
        EXPECT_TRUE(window.take().empty());
    }
    // A good answer for an instrument that was never added is refused too.
    EXPECT_FALSE(manager.updateDeviceStatus(fullStatus, 8));
}

TEST_F(RealtimeData, ALockAnswerPostsOnlyAChange)
{
    // Repeated true, a string value, an empty object and an empty answer all leave the lock state
    // alone and post nothing. Only the two real changes reach the window.
    const QByteArray answers[] = {R"({"locked":true})", R"({"locked":true})", R"({"locked":"yes"})", "{}", "",
                                  R"({"locked":false})"};
    TMessages posted;
    for (const QByteArray& answer : answers) {
        manager.updateLockState(answer, instrumentId);
        // An answer for the unknown instrument 8 is given each round. It posts nothing to any
        // window.
        manager.updateLockState(R"({"locked":true})", 8);
        for (const auto& message : window.take())
            posted.push_back(message);
        if (answer == R"({"locked":true})") {
            EXPECT_TRUE(manager.isDeviceLocked(instrumentId));
        }
    }
    EXPECT_EQ(posted, (TMessages{notice(rdnLockState, 1), notice(rdnLockState, 0)}));
    EXPECT_FALSE(manager.isDeviceLocked(instrumentId));
}

TEST_F(RealtimeData, EveryWindowBoundToTheInstrumentGetsItsNotices)
{
    TRecordingWindow second;
    TRecordingWindow elsewhere;
    manager.addInstrument(8);
    // Two windows bound to instrument 7 both get every notice, in the order the changes happened.
    manager.registerNotificationWindow(&second, instrumentId);
    manager.registerNotificationWindow(&elsewhere, 8);
    manager.updateDeviceStatus(R"({"state":8})", instrumentId);
    manager.updateLockState(R"({"locked":true})", instrumentId);
    manager.markDeviceOffline(instrumentId);
    const TMessages all = {notice(rdnNewStatus), notice(rdnLockState, 1), notice(rdnOffline)};
    EXPECT_EQ(window.take(), all);
    EXPECT_EQ(second.take(), all);
    EXPECT_TRUE(elsewhere.take().empty());

    // Registered again for another instrument, a window moves there.
    manager.registerNotificationWindow(&second, 8);
    manager.markDeviceOffline(8);
    EXPECT_EQ(second.take(), TMessages{notice(rdnOffline)});
    EXPECT_EQ(elsewhere.take(), TMessages{notice(rdnOffline)});
    EXPECT_TRUE(window.take().empty());

    // After unregistering, a window gets nothing more, while the other window bound to 8 still
    // does.
    manager.unregisterNotificationWindow(&second);
    manager.markDeviceOffline(8);
    EXPECT_TRUE(second.take().empty());
    EXPECT_EQ(elsewhere.take(), TMessages{notice(rdnOffline)});
}

TEST_F(RealtimeData, TheStatusSurvivesALossUntilTheNextAnswer)
{
    ASSERT_TRUE(manager.updateDeviceStatus(fullStatus, instrumentId));
    // Going offline keeps the last status readable. Only the next good answer clears the offline
    // mark.
    manager.markDeviceOffline(instrumentId);
    EXPECT_TRUE(manager.isDeviceOffline(instrumentId));
    EXPECT_EQ(status().state, 32);
    ASSERT_TRUE(manager.updateDeviceStatus(R"({"state":8})", instrumentId));
    EXPECT_FALSE(manager.isDeviceOffline(instrumentId));
}

TEST_F(RealtimeData, UnknownInstrumentsGiveNothing)
{
    TStatusInformation s;
    EXPECT_FALSE(manager.getDeviceStatus(s, 8));
    EXPECT_FALSE(manager.isDeviceLocked(8));
    EXPECT_FALSE(manager.isDeviceOffline(8));
    EXPECT_FALSE(manager.isSyncModeAvailable(8));
    // findRealtimeData returns the position of the instrument's record, 0 for the only one added,
    // and -1 when the instrument is unknown. clearRealtimeData removes every record.
    EXPECT_EQ(manager.findRealtimeData(8), -1);
    EXPECT_EQ(manager.findRealtimeData(instrumentId), 0);
    manager.clearRealtimeData();
    EXPECT_EQ(manager.findRealtimeData(instrumentId), -1);
}

TEST_F(RealtimeData, OnlyRepliesWithAnElementAreKept)
{
    struct Case
    {
        QByteArray reply;
        bool kept;
    };
    const Case cases[] = {
        {R"([{"id":1}])", true},
        {"[]", false},
        {R"({"a":1})", false},
        {"", false},
        {R"([{"id":1})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        // A reply kept before is emptied by every new one.
        ASSERT_TRUE(manager.storeRunsReply(R"([{"id":9}])", instrumentId));
        // Only a well-formed array with at least one element is kept. An empty array, an object,
        // nothing at all and the unterminated array are refused.
        EXPECT_EQ(manager.storeRunsReply(c.reply, instrumentId), c.kept);
        EXPECT_EQ(manager.storeChangedPinsReply(c.reply, instrumentId), c.kept);
        // Storing for an unknown instrument always fails.
        EXPECT_EQ(manager.storeRunsReply(c.reply, 8), false);
    }
}

TEST_F(RealtimeData, TheConfirmationBodiesListTheIdsToConfirm)
{
    QByteArray text;
    // With nothing to confirm, the body still holds the key with an empty list.
    manager.buildConfirmRunsJson(text, instrumentId);
    EXPECT_EQ(text, QByteArray(R"({"runLogIds":[]})"));
    // The first argument 0 matches the position findRealtimeData gives instrument 7. The id 9,
    // given with 1, does not appear in the body. Ids keep their order and sign, as 5 then -7
    // shows.
    manager.addRunToConfirm(0, 5);
    manager.addRunToConfirm(0, -7);
    manager.addRunToConfirm(1, 9);
    manager.buildConfirmRunsJson(text, instrumentId);
    EXPECT_EQ(text, QByteArray(R"({"runLogIds":[5,-7]})"));
    manager.clearConfirmedRuns(instrumentId);
    manager.buildConfirmRunsJson(text, instrumentId);
    EXPECT_EQ(text, QByteArray(R"({"runLogIds":[]})"));
    // An unknown instrument also yields the key with an empty list.
    manager.buildConfirmPinsJson(text, 8);
    EXPECT_EQ(text, QByteArray(R"({"userIds":[]})"));
}

// A display that only records calls. Its `visible` decides whether the manager shows the warning
// or brings it to the front.
class TRecordingWarning final : public TRunProcessingWarningDisplay
{
public:
    bool isWarningVisible() const override { return visible; }
    void bringWarningToFront() override { ++broughtToFront; }
    void setWarningMessage(const QString& text) override { message = text; }
    void showWarning() override
    {
        visible = true;
        ++shown;
    }

    bool visible = false;
    int shown = 0;
    int broughtToFront = 0;
    QString message;
};

TEST_F(RealtimeData, RunsThatCannotBeStoredForMoreThanADayBringUpTheWarning)
{
    TRecordingWarning warning;
    manager.setWarningDisplay(&warning);
    // The first failure starts the count of time.
    manager.noteRunStorageFailure();
    // Exactly 24 hours after the first failure is not yet more than a day, so nothing is shown.
    clock.advanceMinutes(24 * 60);
    manager.noteRunStorageFailure();
    EXPECT_EQ(warning.shown, 0);
    // One minute past the day, the next failure shows the warning with its message.
    clock.advanceMinutes(1);
    manager.noteRunStorageFailure();
    EXPECT_EQ(warning.shown, 1);
    EXPECT_EQ(warning.message,
              QStringLiteral("Fehler bei der Speicherung von Laufdaten!\r\n\r\nDie Software konnte empfangenen "
                             "Laufdaten nicht in der Datenbank speichern. Dieses Problem besteht bereits seit "
                             "mehr als 24 Stunden. Die Laufdaten liegen noch auf den betroffenen Zentrifugen. "));
    // While the warning is visible, a further failure brings it to the front instead of showing it
    // a second time.
    manager.noteRunStorageFailure();
    EXPECT_EQ(warning.shown, 1);
    EXPECT_EQ(warning.broughtToFront, 1);

    // A download that confirmed every run starts the count anew.
    warning.visible = false;
    // After the reset, 60 minutes of failures are far from a day, so the show count stays at 1.
    manager.clearStorageFailures();
    manager.noteRunStorageFailure();
    clock.advanceMinutes(60);
    manager.noteRunStorageFailure();
    EXPECT_EQ(warning.shown, 1);
}

} // namespace
