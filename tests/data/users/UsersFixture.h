#pragma once

// The user manager on a database made from the template without its seeded rows, with a
// fake clock, a timer the test fires, settings the test sets, the instrument manager over
// one network instrument (whose device requests are recorded) and the access history.
#include "data/AccessHistoryManagerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/UserManagerClass.h"
#include "platform/PostedMessage.h"
#include "tests/support/InstrumentFixture.h"
#include "tests/support/ManualTimer.h"
#include "tests/support/PcUsers.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/TestUserSettings.h"

#include <QTemporaryDir>
#include <functional>
#include <utility>
#include <vector>

// The main window's side of the WM_USER notices: wParam and lParam in the order posted.
class TNoticeWindow : public TRecordingWindow
{
public:
    using TNotice = std::pair<quint64, qint64>;

    std::vector<TNotice> take()
    {
        std::vector<TNotice> notices;
        for (const TMessage& message : TRecordingWindow::take()) {
            EXPECT_EQ(message.msg, WM_USER);
            notices.emplace_back(message.wParam, message.lParam);
        }
        return notices;
    }
};

inline TUserInformation centrifugeUser(const QString& userName, const QString& barcode)
{
    TUserInformation user;
    user.FIRST_NAME = QStringLiteral("Ben");
    user.LAST_NAME = userName;
    user.setOperatesCentrifuge(true);
    user.USER_NAME = userName;
    user.BARCODE = barcode;
    user.PIN_HASH = TUserManager::hashPinSha1(QStringLiteral("1234"));
    user.ACCESS_LEVEL = 110;
    return user;
}

class UsersTest : public VersioningTest
{
protected:
    void SetUp() override
    {
        VersioningTest::SetUp();
        manager.setSettings(&settings);
        manager.setInstrumentManager(&instruments);
        manager.setAccessHistoryManager(&history);
        manager.setNotifyWindow(&window);
        handler.setAuditUserSource(&manager);
        instruments.setDeviceRequestTarget(&devices);
        TInstrumentInformation network =
            networkInstrument(QStringLiteral("M-1"), QStringLiteral("Netz"), QStringLiteral("10.0.0.5"));
        ASSERT_TRUE(handler.addInstrument(network));
        ASSERT_TRUE(instruments.loadInstruments());
    }
    void TearDown() override
    {
        handler.setAuditUserSource(nullptr);
        VersioningTest::TearDown();
    }

    // Written past the manager; the manager sees it at its next load.
    qint64 store(TUserInformation user)
    {
        EXPECT_TRUE(handler.addUser(user));
        return user.ID;
    }

    void load() { ASSERT_TRUE(manager.loadUsers()) << collectedErrorCodes().front(); }

    // The stored row as a fresh read sees it.
    TUserInformation row(qint64 id)
    {
        TUserInformation user;
        user.ID = id;
        EXPECT_TRUE(handler.getUser(user)) << id;
        return user;
    }

    // The active working entries in list order.
    std::vector<TUserInformation> activeWorkingUsers()
    {
        std::vector<TUserInformation> users;
        QStringList lines;
        manager.getEditListLines(lines);
        for (const QString& line : lines) {
            TUserInformation user;
            user.ID = line.split(u',')[4].mid(1).chopped(1).toLongLong();
            EXPECT_TRUE(manager.readEditUser(user));
            users.push_back(user);
        }
        return users;
    }

    // One user changed in an editing phase of its own, as the user window does it.
    void commitChange(qint64 id, const std::function<void(TUserInformation&)>& change)
    {
        manager.startEditing();
        TUserInformation user;
        user.ID = id;
        ASSERT_TRUE(manager.readEditUser(user));
        change(user);
        ASSERT_TRUE(manager.updateEditUser(user));
        ASSERT_TRUE(manager.commitEditing()) << collectedErrorCodes().front();
    }

    // LOGGED_EVENT and the other column of every access event, in the order of writing.
    std::vector<std::pair<qint64, qint64>> accessEvents(const QString& column) const
    {
        std::vector<std::pair<qint64, qint64>> events;
        TResultTable rows = DatabaseFiles::select(
            database, QStringLiteral("SELECT LOGGED_EVENT, %1 FROM ACCESS_HISTORY ORDER BY ID").arg(column));
        for (rows.moveFirst(); !rows.eof(); rows.next())
            events.emplace_back(rows.fieldAsInteger(QStringLiteral("LOGGED_EVENT")),
                                rows.fieldAsInteger(column));
        return events;
    }

    qint64 userRows() const { return countRows(QStringLiteral("USERS")); }

    // The request bits raised since the last call.
    std::vector<quint32> takeRaisedBits()
    {
        std::vector<quint32> bits;
        for (const auto& raised : devices.raised)
            bits.push_back(raised.bits);
        devices.raised.clear();
        return bits;
    }

    QTemporaryDir folder;
    TRegistryHandler registry{TProgramFolder(folder.path()), folder.filePath(QStringLiteral("registry.reg"))};
    TAccessHistoryManager history{handler, registry, clock};
    TSetupManager setups{handler};
    TInstrumentManager instruments{handler, setups};
    TRecordingRequestTarget devices;
    TTestUserSettings settings;
    TNoticeWindow window;
    TManualTimer* timer = new TManualTimer;
    TUserManager manager{handler, clock, std::unique_ptr<TOneShotTimer>(timer)};
};
