#include "comm/Brdcast.h"
#include "platform/LocalMessenger.h"

#include "tests/support/MessageTestKit.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr quint32 testKey = 150;

QString socketOf(MessageHandle handle)
{
    return messengerFolder() + u'/' + QString::number(handle);
}

QByteArray allBytes()
{
    QByteArray bytes;
    for (int i = 255; i >= 1; --i)
        bytes += char(i);
    return bytes;
}

// A peer that connects to a messenger and sends a byte every 0.9 s on a thread of its own,
// as a frame would arrive that never arrives whole.
class TDribbler
{
public:
    explicit TDribbler(const QString& socketFile)
        : thread([this, socketFile] { run(QFile::encodeName(socketFile)); })
    {}
    ~TDribbler()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }

    int bytesSent() const { return sent; }
    // The messenger closed the connection under it.
    bool wasDropped() const { return dropped; }

private:
    void run(const QByteArray& path)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            std::unique_lock lock(mutex);
            do {
                if (::send(fd, "\x96", 1, MSG_NOSIGNAL) != 1) {
                    dropped = true;
                    break;
                }
                ++sent;
            } while (!wake.wait_for(lock, std::chrono::milliseconds(900), [this] { return stopping; }));
        }
        ::close(fd);
    }

    std::atomic<int> sent{0};
    std::atomic<bool> dropped{false};
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};

// Peers that hold connections to a messenger open and never send, each one made again as
// soon as the messenger closes it, on a thread of their own.
class TIdleConnections
{
public:
    TIdleConnections(const QString& socketFile, int count)
        : path(QFile::encodeName(socketFile)), fds(std::size_t(count), -1), thread([this] { run(); })
    {}
    ~TIdleConnections()
    {
        stopping = true;
        thread.join();
        for (const int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }

    // How many are connected now.
    int connected() const { return open; }

private:
    void run()
    {
        while (!stopping) {
            int now = 0;
            for (int& fd : fds) {
                if (fd >= 0 && wasClosed(fd)) {
                    ::close(fd);
                    fd = -1;
                }
                if (fd < 0)
                    fd = connectOnce();
                now += fd >= 0 ? 1 : 0;
            }
            open = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    static bool wasClosed(int fd)
    {
        char byte = 0;
        return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
    }

    // Without waiting for room in the messenger's backlog: a full one is tried again.
    int connectOnce() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return fd;
        ::close(fd);
        return -1;
    }

    const QByteArray path;
    std::vector<int> fds;
    std::atomic<int> open{0};
    std::atomic<bool> stopping{false};
    std::thread thread;
};

} // namespace

TEST(Broadcast, MessengersLiveInThePrivateRuntimeFolder)
{
    const QString folder = messengerFolder();
    EXPECT_EQ(folder, QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) + QStringLiteral("/quorlane-msg"));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    TBroadcast messenger;
    ASSERT_NE(messenger.OwnHandle(), 0u);
    EXPECT_EQ(processOfHandle(messenger.OwnHandle()), ::getpid());
    EXPECT_TRUE(QFileInfo::exists(socketOf(messenger.OwnHandle())));
}

// Points the runtime folder elsewhere for one test.
class TRuntimeFolderSwitch
{
public:
    explicit TRuntimeFolderSwitch(const QString& folder) : saved(qgetenv("XDG_RUNTIME_DIR"))
    {
        QDir().mkpath(folder);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
    ~TRuntimeFolderSwitch() { qputenv("XDG_RUNTIME_DIR", saved); }

private:
    QByteArray saved;
};

TEST(Broadcast, UntrustedFolderIsNotUsed)
{
    const QString base = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    QTemporaryDir elsewhere;
    {
        // A link in the folder's place could lead the sockets anywhere.
        TRuntimeFolderSwitch linked(base + QStringLiteral("/linked"));
        ASSERT_TRUE(QFile::link(elsewhere.path(), base + QStringLiteral("/linked/quorlane-msg")));
        EXPECT_TRUE(messengerFolder().isEmpty());
        TBroadcast messenger;
        EXPECT_EQ(messenger.OwnHandle(), 0u);
        messenger.TargetHandle = 0;
        EXPECT_EQ(messenger.Send(), 0);
    }
    {
        // A folder of ours that others may enter is closed again.
        TRuntimeFolderSwitch open(base + QStringLiteral("/open"));
        const QString folder = base + QStringLiteral("/open/quorlane-msg");
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        EXPECT_EQ(messengerFolder(), folder);
        struct stat info;
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
}

TEST(Broadcast, RecordCarriesTextNumberKeyAndSender)
{
    struct Case
    {
        const char* name;
        QByteArray text;
        double number;
        QByteArray expected;
    };
    const Case cases[] = {
        {"empty text", "", 0.0, ""},
        {"telegram bytes",
         "\x02"
         "05205K3C\x03",
         5.0,
         "\x02"
         "05205K3C\x03"},
        {"every byte value", allBytes(), -1.5, allBytes()},
        {"NUL inside the text", QByteArray("a\0b", 3), 1e300, QByteArray("a\0b", 3)},
        {"255 bytes", QByteArray(255, 'x'), 3.25, QByteArray(255, 'x')},
        {"cut to 255", QByteArray(300, 'y'), 7.0, QByteArray(255, 'y')},
    };
    TMessageInbox inbox;
    TBroadcast sender;
    sender.TargetHandle = inbox.handle();
    sender.Key = testKey;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sender.OutText = c.text;
        sender.OutData = c.number;
        EXPECT_EQ(sender.Send(), 1);
        const auto message = inbox.next();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->text, c.expected);
        EXPECT_EQ(message->number, c.number);
        EXPECT_EQ(message->key, int(testKey));
        EXPECT_EQ(message->sender, sender.OwnHandle());
    }
}

TEST(Broadcast, SwitchedOffInputOrOutputDropsTheMessage)
{
    TMessageInbox inbox;
    TBroadcast sender;
    sender.TargetHandle = inbox.handle();
    sender.Key = testKey;

    sender.EnableOutput = false;
    sender.OutText = "not sent";
    EXPECT_EQ(sender.Send(), 0);

    TBroadcast deaf;
    bool heard = false;
    deaf.OnBroadcastMsg = [&](const QByteArray&, double, int, MessageHandle) { heard = true; };
    deaf.EnableInput = false;
    TBroadcast withoutHandler;
    sender.EnableOutput = true;
    for (const MessageHandle target : {deaf.OwnHandle(), withoutHandler.OwnHandle()}) {
        sender.TargetHandle = target;
        EXPECT_EQ(sender.Send(), 1); // taken in, then dropped by the receiver
    }

    sender.TargetHandle = inbox.handle();
    sender.OutText = "sent";
    sender.Send();
    const auto message = inbox.next();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, "sent");
    EXPECT_FALSE(heard);
}

TEST(Broadcast, BroadcastReachesEveryOtherMessenger)
{
    TTestProcess listenerA(programPath("quorlane-msg"), {"listen", "--until", "150", "--timeout", "5000"});
    TTestProcess listenerB(programPath("quorlane-msg"), {"listen", "--until", "150", "--timeout", "5000"});
    ASSERT_NE(listenerA.toolHandle(), 0u);
    ASSERT_NE(listenerB.toolHandle(), 0u);
    TMessageInbox inboxA;
    TMessageInbox inboxB;
    TMessageInbox sender;

    EXPECT_EQ(sender.send(0, testKey, "to all", 2.5), 4);

    for (TMessageInbox* inbox : {&inboxA, &inboxB}) {
        const auto message = inbox->next();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->text, "to all");
        EXPECT_EQ(message->sender, sender.handle());
    }
    for (TTestProcess* listener : {&listenerA, &listenerB}) {
        EXPECT_TRUE(listener->waitForExit());
        EXPECT_TRUE(
            listener->output().contains("150 " + QByteArray::number(sender.handle()) + " 2.5 to all\n"));
    }
    EXPECT_TRUE(sender.received.empty());
    EXPECT_EQ(inboxA.received.size(), 1u);
}

TEST(Broadcast, SendToAnEndedProgramHasNoEffect)
{
    TTestProcess listener(programPath("quorlane-msg"), {"listen", "--timeout", "5000"});
    const MessageHandle ended = listener.toolHandle();
    ASSERT_NE(ended, 0u);
    TTestProcess second(programPath("quorlane-msg"), {"listen", "--timeout", "5000"});
    const MessageHandle alsoEnded = second.toolHandle();
    ASSERT_NE(alsoEnded, 0u);
    listener.kill(); // killed: their sockets stay behind
    second.kill();
    ASSERT_TRUE(QFileInfo::exists(socketOf(ended)));
    TMessageInbox live;
    TMessageInbox sender;

    // Well within one send's time-out: nobody waits for the dead.
    const QDeadlineTimer bound(1000);
    EXPECT_EQ(sender.send(ended, testKey, "lost"), 0);
    EXPECT_EQ(sender.send(ended + 1, testKey, "nobody"), 0);
    // A broadcast passes over the dead and still reaches the living.
    EXPECT_EQ(sender.send(0, testKey, "to all"), 1);
    EXPECT_FALSE(bound.hasExpired());
    EXPECT_FALSE(QFileInfo::exists(socketOf(ended)));
    EXPECT_FALSE(QFileInfo::exists(socketOf(alsoEnded)));
    const auto message = live.next();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, "to all");
}

// A process that claims another process's handle, or sends a short record, is not heard.
TEST(Broadcast, ForgedSenderIsDropped)
{
    TMessageInbox inbox;
    struct Case
    {
        const char* name;
        MessageHandle claimed;
        int recordSize;
    };
    const MessageHandle own = MessageHandle(::getpid()) * messengersPerProcess;
    const Case cases[] = {
        {"handle of another process", own + messengersPerProcess, messageRecordSize},
        {"no handle", 0, messageRecordSize},
        {"short record", own + 1, messageRecordSize - 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketOf(inbox.handle()));
        std::memcpy(address.sun_path, path.constData(), path.size());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        QByteArray frame(8, '\0');
        qToLittleEndian<quint32>(testKey, frame.data());
        qToLittleEndian<quint32>(c.claimed, frame.data() + 4);
        frame += QByteArray(c.recordSize, '\0');
        ASSERT_EQ(::write(fd, frame.constData(), frame.size()), frame.size());
        ::shutdown(fd, SHUT_WR);
        char answer = 0;
        EXPECT_EQ(::read(fd, &answer, 1), 0); // closed without an acknowledgement
        ::close(fd);
    }
    // Every forged frame was taken in before: a genuine message sent now arrives first only
    // if none of them was let through.
    TBroadcast genuine;
    genuine.TargetHandle = inbox.handle();
    genuine.Key = testKey + 1;
    EXPECT_EQ(genuine.Send(), 1);
    const auto message = inbox.next();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->key, int(testKey + 1));
}

// A frame must arrive whole soon after its connection: a peer that sends it a byte at a
// time is dropped, and while it lasts another sender is served at once.
TEST(Broadcast, ASlowConnectionHoldsUpNoOtherSender)
{
    TMessageInbox inbox;
    TDribbler dribbler(socketOf(inbox.handle()));
    ASSERT_TRUE(waitUntil([&] { return dribbler.bytesSent() >= 1; }));
    TBroadcast sender;
    sender.TargetHandle = inbox.handle();
    sender.Key = testKey;
    sender.OutText = "durch";
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(sender.Send(), 1);
    const auto message = inbox.next(2000);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, "durch");
    EXPECT_LT(elapsed.elapsed(), 2000);
    EXPECT_TRUE(waitUntil([&] { return dribbler.wasDropped(); }, 5000));
}

// A hundred connections that never send, made again whenever one is closed (a stuck or
// hostile program of the same user): every message still reaches the messenger.
TEST(Broadcast, ManyIdleConnectionsHoldUpNoSender)
{
    TMessageInbox inbox;
    TIdleConnections idle(socketOf(inbox.handle()), 100);
    ASSERT_TRUE(waitUntil([&] { return idle.connected() == 100; }));
    TBroadcast sender;
    sender.TargetHandle = inbox.handle();
    sender.Key = testKey;
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        sender.OutText = QByteArray::number(i);
        EXPECT_EQ(sender.Send(), 1);
        const auto message = inbox.next();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->text, QByteArray::number(i));
    }
}

// Without a messenger of its own the tool says so and fails, instead of listening as
// handle 0 and ending well.
TEST(Broadcast, TheToolFailsWhenMessagingIsRefused)
{
    const QString base = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    TRuntimeFolderSwitch blocked(base + QStringLiteral("/blocked"));
    QFile occupied(base + QStringLiteral("/blocked/quorlane-msg"));
    ASSERT_TRUE(occupied.open(QIODevice::WriteOnly));
    const QStringList commands[] = {{"listen", "--timeout", "1000"}, {"send", "0", "150"}};
    for (const QStringList& arguments : commands) {
        SCOPED_TRACE(arguments.front().toStdString());
        TTestProcess tool(programPath(QStringLiteral("quorlane-msg")), arguments);
        ASSERT_TRUE(tool.waitForExit(10000));
        EXPECT_EQ(tool.exitCode(), 3);
        EXPECT_TRUE(tool.output().isEmpty());
    }
}

// Each side's handler answers while the other side is still sending: with receivers that
// answered only from their main thread, both would wait for each other for ever.
TEST(Broadcast, ProgramsSendingToEachOtherDoNotDeadlock)
{
    constexpr int count = 200;
    TMessageInbox inbox;
    TTestProcess partner(programPath("quorlane-msg"),
                         {"listen", "--greet", QString::number(inbox.handle()) + ":151", "--reply",
                          "150:152:pong", "--until", "153", "--timeout", "8000"});
    const auto greeting = inbox.nextWithKey(151);
    ASSERT_TRUE(greeting);
    const QDeadlineTimer bound(5000);
    int taken = 0;
    for (int i = 0; i < count; ++i)
        taken += inbox.send(greeting->sender, 150, "ping");
    EXPECT_EQ(taken, count);
    EXPECT_TRUE(waitUntil(
        [&] {
            return std::count_if(inbox.received.begin(), inbox.received.end(),
                                 [](const auto& m) { return m.key == 152; }) == count;
        },
        int(bound.remainingTime())));
    inbox.send(greeting->sender, 153);
    EXPECT_TRUE(partner.waitForExit());
    EXPECT_EQ(partner.exitCode(), 0);
}
