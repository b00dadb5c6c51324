// PIN changes and locked users that network devices report, on the installed program's
// users and the template's network centrifuge.
#include "tests/support/FakeClock.h"
#include "tests/support/InstalledProgramFixture.h"
#include "tests/support/RecordingRequestTarget.h"

#include "comm/RealtimeDataManagerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/UserManagerClass.h"

#include <optional>

namespace {

// Builds a realtime data manager on the installed program's users and instruments. It uses a fake
// clock and a request target that records every request raised for a device.
class ReportedDeviceUsers : public TInstalledProgramFixture
{
protected:
    void SetUp() override
    {
        TInstalledProgramFixture::SetUp();
        instrumentId = networkInstrumentId();
        // Later than every PIN change the template holds.
        clock.set(systemClock().now() + 1);
        manager.emplace(*UserManager, *InstrumentManager, clock);
        manager->setDeviceRequestTarget(&target);
        manager->addInstrument(instrumentId);
        // Clearing both flags makes isUserUpdatePending and the lockout flag start false, so they
        // reflect only what each test's reply causes.
        InstrumentManager->clearUserUpdate(instrumentId);
        InstrumentManager->clearUserLockoutUpdate(instrumentId);
    }

    void TearDown() override
    {
        // The manager is reset before the base TearDown, so it is gone before the user and
        // instrument managers it was built on are torn down.
        manager.reset();
        TInstalledProgramFixture::TearDown();
    }

    static qint64 userId(const char* barcode) { return UserManager->getUserIdByBarcode(QLatin1String(barcode)); }

    static TUserInformation user(qint64 id)
    {
        TUserInformation found;
        found.ID = id;
        EXPECT_TRUE(UserManager->getUser(found));
        return found;
    }

    // Builds one PIN-change element of the form {"userId":N,"pinHash":"...","timestamp":"..."}.
    static QByteArray change(qint64 id, const QByteArray& hash, const QByteArray& time)
    {
        return R"({"userId":)" + QByteArray::number(id) + R"(,"pinHash":")" + hash + R"(","timestamp":")" +
               time + R"("})";
    }

    // Collects the confirmation JSON the manager builds for the instrument.
    QByteArray confirmed() const
    {
        QByteArray text;
        manager->buildConfirmPinsJson(text, instrumentId);
        return text;
    }

    static QByteArray timeText(TDateTime time)
    {
        const TDateParts p = decodeDateTime(time);
        // Formats a UTC timestamp with a four-digit year and two-digit fields, each padded with
        // zeros.
        return QStringLiteral("%1-%2-%3T%4:%5:%6Z")
            .arg(p.year, 4, 10, QLatin1Char('0'))
            .arg(p.month, 2, 10, QLatin1Char('0'))
            .arg(p.day, 2, 10, QLatin1Char('0'))
            .arg(p.hour, 2, 10, QLatin1Char('0'))
            .arg(p.minute, 2, 10, QLatin1Char('0'))
            .arg(p.second, 2, 10, QLatin1Char('0'))
            .toLatin1();
    }

    qint64 instrumentId = 0;
    TFakeClock clock;
    TRecordingRequestTarget target;
    std::optional<TRealtimeDataManager> manager;
};

TEST_F(ReportedDeviceUsers, OnlyWellFormedPastChangesOfCentrifugeUsersAreTakenOverAndAllAreConfirmed)
{
    // A SHA-1 hash in hex has 40 characters, so left(39) is one short. The uppercased copy is
    // refused too, so only the exact form hashPinSha1 returns is taken over.
    const QByteArray pin = TUserManager::hashPinSha1(QStringLiteral("4711")).toLatin1();
    const QByteArray past = timeText(clock.now() - 1.0 / 24);
    const QByteArray future = timeText(clock.now() + 1.0 / 24);
    const qint64 administrator = 1;
    ASSERT_EQ(user(administrator).LOG_ON_NAME, QStringLiteral("Administrator"));
    struct Case
    {
        const char* barcode;
        QByteArray element;
        bool applied;
    };
    // Only USR001 is valid. The others carry a future time, a changed hash, a short hash, an
    // unreadable time, no timestamp, or an id that is not a number.
    const Case cases[] = {
        {"USR001", change(userId("USR001"), pin, past), true},
        {"USR002", change(userId("USR002"), pin, future), false},
        {"USR003", change(userId("USR003"), pin.toUpper(), past), false},
        {"USR004", change(userId("USR004"), pin.left(39), past), false},
        {"USR005", change(userId("USR005"), pin, "yesterday"), false},
        {"USR006", R"({"userId":)" + QByteArray::number(userId("USR006")) + R"(,"pinHash":")" + pin + R"("})",
         false},
        {"USR007", R"({"userId":"x","pinHash":")" + pin + R"(","timestamp":")" + past + R"("})", false},
    };
    QByteArray reply = "[";
    for (const Case& c : cases)
        reply += c.element + ",";
    // The administrator and the unknown id 99999 are well formed, yet neither gets the new PIN.
    reply += change(administrator, pin, past) + "," + change(99999, pin, past) + "]";
    ASSERT_TRUE(manager->storeChangedPinsReply(reply, instrumentId));
    manager->applyChangedPins(instrumentId);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.barcode);
        EXPECT_EQ(user(userId(c.barcode)).PIN_HASH == QLatin1String(pin), c.applied);
    }
    EXPECT_NE(user(administrator).PIN_HASH, QLatin1String(pin));
    // Every element that names a user is confirmed; the devices get the users as they are.
    QByteArray ids;
    for (const char* barcode : {"USR001", "USR002", "USR003", "USR004", "USR005"})
        ids += QByteArray::number(userId(barcode)) + ",";
    // USR006, which lacks a timestamp, and USR007, whose id is not a number, are left out of the
    // confirmation; all other ids follow in reply order.
    EXPECT_EQ(confirmed(), R"({"userIds":[)" + ids + "1,99999]}");
    // Exactly one request is raised, for this instrument.
    EXPECT_EQ(target.raised, (std::vector<TRecordingRequestTarget::TRaised>{{0x20000, instrumentId}}));
    EXPECT_TRUE(InstrumentManager->isUserUpdatePending(instrumentId));
}

TEST_F(ReportedDeviceUsers, ARefusedChangeStillAsksForTheUserList)
{
    ASSERT_TRUE(manager->storeChangedPinsReply(
        "[" + change(99999, TUserManager::hashPinSha1(QStringLiteral("1")).toLatin1(), timeText(clock.now())) + "]",
        instrumentId));
    manager->applyChangedPins(instrumentId);
    EXPECT_TRUE(InstrumentManager->isUserUpdatePending(instrumentId));
    EXPECT_EQ(confirmed(), QByteArray(R"({"userIds":[99999]})"));
}

TEST_F(ReportedDeviceUsers, WhileAUserEditIsOpenNothingIsAppliedNorConfirmed)
{
    const QByteArray pin = TUserManager::hashPinSha1(QStringLiteral("4711")).toLatin1();
    ASSERT_TRUE(manager->storeChangedPinsReply("[" + change(userId("USR001"), pin, timeText(clock.now())) + "]",
                                               instrumentId));
    UserManager->startEditing();
    manager->applyChangedPins(instrumentId);
    // While the edit is open, nothing is confirmed and no request is raised; the stored reply
    // stays and is applied once the edit is cancelled.
    EXPECT_EQ(confirmed(), QByteArray(R"({"userIds":[]})"));
    EXPECT_TRUE(target.raised.empty());
    UserManager->cancelEditing();
    // Read again at the next exchange, the reply is applied then.
    manager->applyChangedPins(instrumentId);
    EXPECT_EQ(user(userId("USR001")).PIN_HASH, QLatin1String(pin));
}

TEST_F(ReportedDeviceUsers, LockedUsersAreLockedAndUnknownOnesBringTheListsBack)
{
    const qint64 locked = userId("USR003");
    // Only USR003 changes state. The administrator's state stays 0, and the unknown id 99999 sets
    // the user-update flag.
    manager->applyLockedUsers(R"({"userIds":[)" + QByteArray::number(locked) + ",99999,1]}", instrumentId);
    EXPECT_EQ(user(locked).DEVICE_ACCESS_STATE, 2);
    EXPECT_EQ(user(1).DEVICE_ACCESS_STATE, 0);
    EXPECT_TRUE(InstrumentManager->isUserUpdatePending(instrumentId));
    TInstrumentInformation instrument;
    instrument.ID = instrumentId;
    ASSERT_TRUE(InstrumentManager->getInstrument(instrument));
    EXPECT_TRUE(instrument.isUserLockoutUpdate());
}

TEST_F(ReportedDeviceUsers, ABrokenLockedUsersAnswerLocksNobody)
{
    const QByteArray id = QByteArray::number(userId("USR004"));
    // The answers hold a non-numeric entry, 5000000000 (above the 32-bit maximum of 2147483647),
    // an empty list, a wrong key, a bare array and an empty text. The whole answer is dropped each
    // time, so USR004 stays unlocked and no update is flagged.
    const QByteArray answers[] = {
        R"({"userIds":[)" + id + R"(,"x"]})",
        R"({"userIds":[)" + id + R"(,5000000000]})",
        R"({"userIds":[]})",
        R"({"users":[)" + id + "]}",
        "[" + id + "]",
        "",
    };
    for (const QByteArray& answer : answers) {
        SCOPED_TRACE(answer.toStdString());
        manager->applyLockedUsers(answer, instrumentId);
        EXPECT_EQ(user(userId("USR004")).DEVICE_ACCESS_STATE, 0);
    }
    EXPECT_FALSE(InstrumentManager->isUserUpdatePending(instrumentId));
}

TEST_F(ReportedDeviceUsers, AHugeListIsWorkedThroughWithoutHarm)
{
    QByteArray ids;
    // 2000 unknown ids come before the one known user, who must still be locked.
    for (int i = 0; i < 2000; ++i)
        ids += QByteArray::number(100000 + i) + ",";
    manager->applyLockedUsers(R"({"userIds":[)" + ids + QByteArray::number(userId("USR005")) + "]}", instrumentId);
    EXPECT_EQ(user(userId("USR005")).DEVICE_ACCESS_STATE, 2);
}

} // namespace
