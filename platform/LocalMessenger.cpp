#include "platform/LocalMessenger.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int headerSize = 8; // key and sender handle, little-endian
constexpr int frameSize = headerSize + messageRecordSize;
constexpr char acknowledge = 0x06;
// A receiver takes a message in on a thread of its own, so it answers at once unless it
// is not a messenger at all; this bound only keeps such a peer from hanging a program.
constexpr int sendTimeoutMs = 2000;
constexpr int listenBacklog = SOMAXCONN;
// A sender writes its frame in one piece right after it connected; a connection that has
// not delivered it whole by then is dropped.
constexpr std::chrono::milliseconds frameDeadline{500};
// Connections whose frames are arriving at once; beyond them the longest open makes room.
constexpr std::size_t maxIncoming = 256;
// How long the listener leaves new connections waiting when the process has no file
// descriptor left for them, rather than trying again at once.
constexpr int noDescriptorPauseMs = 100;

std::mutex slotMutex;
std::bitset<messengersPerProcess> slotsInUse;

int takeSlot()
{
    std::lock_guard lock(slotMutex);
    for (int slot = 0; slot < messengersPerProcess; ++slot) {
        if (!slotsInUse[slot]) {
            slotsInUse[slot] = true;
            return slot;
        }
    }
    return -1;
}

void releaseSlot(int slot)
{
    std::lock_guard lock(slotMutex);
    slotsInUse[slot] = false;
}

QByteArray socketPath(const QString& folder, MessageHandle handle)
{
    return QFile::encodeName(folder + u'/' + QString::number(handle));
}

bool fillAddress(sockaddr_un& address, const QByteArray& path)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), path.size());
    return true;
}

void setTimeouts(int fd, int ms)
{
    const timeval limit{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// The peer must be a process of this user, and the process that owns `handle`.
bool peerOwnsHandle(int fd, MessageHandle handle)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return handle != 0 && peer.uid == geteuid() && peer.pid == processOfHandle(handle);
}

bool writeAll(int fd, const char* data, int size)
{
    while (size > 0) {
        const ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        data += written;
        size -= int(written);
    }
    return true;
}

bool readAll(int fd, char* data, int size)
{
    while (size > 0) {
        const ssize_t got = ::recv(fd, data, size, 0);
        if (got <= 0)
            return false;
        data += got;
        size -= int(got);
    }
    return true;
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : fd(fd) {}
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd; }
    int release() { return std::exchange(fd, -1); }

private:
    int fd;
};

// A listening socket bound to `path`, or -1.  Non-blocking, so that the listener takes in
// every waiting connection and then goes back to watching.
int listenAt(const QByteArray& path)
{
    sockaddr_un address;
    if (!fillAddress(address, path))
        return -1;
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0)
        return -1;
    // A socket of that name can only be left over by a dead process that had our pid.
    ::unlink(path.constData());
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.get(), listenBacklog) != 0)
        return -1;
    return fd.release();
}

} // namespace

QString messengerFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QString folder = runtime.isEmpty() ? QStringLiteral("/tmp/quorlane-msg-%1").arg(geteuid())
                                             : QFile::decodeName(runtime) + QStringLiteral("/quorlane-msg");
    const QByteArray path = QFile::encodeName(folder);
    ::mkdir(path.constData(), 0700);
    struct stat info;
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return {};
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return {};
    return folder;
}

QList<MessageHandle> messengerHandles()
{
    const QString folder = messengerFolder();
    QList<MessageHandle> handles;
    if (folder.isEmpty())
        return handles;
    for (const QString& name : QDir(folder).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        bool isHandle = false;
        const MessageHandle handle = name.toUInt(&isHandle, 10);
        if (isHandle && handle != 0)
            handles.append(handle);
    }
    return handles;
}

// Takes messages in on its own thread: every connection is taken in at once and watched,
// and one whose frame has not arrived whole within its deadline is dropped, so a slow or
// silent peer delays nobody else.  However many connections idle, a new one never waits
// for them: the one open longest is dropped to make room.  A sender is checked and its
// message handed to the owner's thread before it is acknowledged, so the order of messages
// is kept.
class LocalMessenger::Listener
{
public:
    Listener(LocalMessenger* owner, int listenFd)
        : owner(owner), listenFd(listenFd), wakeFd(::eventfd(0, EFD_CLOEXEC)), thread([this] { run(); })
    {}

    ~Listener()
    {
        const quint64 one = 1;
        [[maybe_unused]] const auto ignored = ::write(wakeFd.get(), &one, sizeof one);
        thread.join();
    }

private:
    using Clock = std::chrono::steady_clock;

    // A connection whose frame is still arriving.
    struct Incoming
    {
        explicit Incoming(int connectionFd) : fd(connectionFd), deadline(Clock::now() + frameDeadline) {}

        FileDescriptor fd;
        QByteArray frame = QByteArray(frameSize, Qt::Uninitialized);
        int received = 0;
        Clock::time_point deadline;
        bool finished = false;
    };

    void run()
    {
        std::vector<pollfd> watched;
        for (;;) {
            watched.assign(
                {{wakeFd.get(), POLLIN, 0}, {listenFd.get(), short(noDescriptor ? 0 : POLLIN), 0}});
            for (const auto& connection : incoming)
                watched.push_back({connection->fd.get(), POLLIN, 0});
            const int timeout = noDescriptor ? noDescriptorPauseMs : msUntilFirstDeadline();
            noDescriptor = false;
            if (::poll(watched.data(), nfds_t(watched.size()), timeout) < 0 && errno != EINTR)
                return;
            if (watched[0].revents != 0)
                return;
            for (std::size_t i = 0; i < incoming.size(); ++i) {
                if (watched[i + 2].revents != 0)
                    readFrom(*incoming[i]);
            }
            dropFinishedAndLate();
            if (watched[1].revents != 0)
                acceptWaiting();
        }
    }

    int msUntilFirstDeadline() const
    {
        if (incoming.empty())
            return -1;
        Clock::time_point first = incoming.front()->deadline;
        for (const auto& connection : incoming)
            first = std::min(first, connection->deadline);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(first - Clock::now()).count();
        return int(std::max<std::int64_t>(left, 0));
    }

    // A sender writes its frame right after it connected, so the connection open longest
    // is the one least likely to bring a message.
    void acceptWaiting()
    {
        for (;;) {
            const int fd = ::accept4(listenFd.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0 && (errno == EMFILE || errno == ENFILE) && !incoming.empty()) {
                incoming.erase(incoming.begin());
                continue;
            }
            if (fd < 0) {
                noDescriptor = errno == EMFILE || errno == ENFILE;
                return;
            }
            if (incoming.size() >= maxIncoming)
                incoming.erase(incoming.begin());
            incoming.push_back(std::make_unique<Incoming>(fd));
        }
    }

    void readFrom(Incoming& connection)
    {
        const ssize_t got = ::recv(connection.fd.get(), connection.frame.data() + connection.received,
                                   std::size_t(frameSize - connection.received), MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (got <= 0) {
            connection.finished = true;
            return;
        }
        connection.received += int(got);
        if (connection.received == frameSize) {
            deliver(connection);
            connection.finished = true;
        }
    }

    void deliver(const Incoming& connection)
    {
        const quint32 key = qFromLittleEndian<quint32>(connection.frame.constData());
        const MessageHandle sender = qFromLittleEndian<quint32>(connection.frame.constData() + 4);
        if (!peerOwnsHandle(connection.fd.get(), sender))
            return; // dropped unanswered: the sender learns that nobody took it
        LocalMessenger* target = owner;
        QMetaObject::invokeMethod(
            owner,
            [target, key, sender, record = connection.frame.mid(headerSize)] {
                target->receiver(key, sender, record);
            },
            Qt::QueuedConnection);
        // One byte always fits into the empty send buffer of a fresh connection.
        [[maybe_unused]] const auto ignored =
            ::send(connection.fd.get(), &acknowledge, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    void dropFinishedAndLate()
    {
        const Clock::time_point now = Clock::now();
        std::erase_if(incoming, [now](const auto& connection) {
            return connection->finished || connection->deadline <= now;
        });
    }

    LocalMessenger* owner;
    FileDescriptor listenFd;
    FileDescriptor wakeFd;
    std::vector<std::unique_ptr<Incoming>> incoming;
    bool noDescriptor = false;
    std::thread thread;
};

LocalMessenger::LocalMessenger(Receiver receiver) : receiver(std::move(receiver))
{
    const QString folder = messengerFolder();
    if (folder.isEmpty())
        return;
    slot = takeSlot();
    if (slot < 0)
        return;
    const MessageHandle handle = MessageHandle(::getpid()) * messengersPerProcess + MessageHandle(slot);
    const QByteArray path = socketPath(folder, handle);
    const int fd = listenAt(path);
    if (fd < 0) {
        releaseSlot(std::exchange(slot, -1));
        return;
    }
    ownHandle = handle;
    socketFile = path;
    listener = std::make_unique<Listener>(this, fd);
}

LocalMessenger::~LocalMessenger()
{
    listener.reset();
    if (ownHandle != 0)
        ::unlink(socketFile.constData());
    if (slot >= 0)
        releaseSlot(slot);
}

bool LocalMessenger::sendTo(MessageHandle target, quint32 key, const QByteArray& record) const
{
    const QString folder = messengerFolder();
    sockaddr_un address;
    if (ownHandle == 0 || target == 0 || record.size() != messageRecordSize || folder.isEmpty() ||
        !fillAddress(address, socketPath(folder, target)))
        return false;
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        return false;
    setTimeouts(fd.get(), sendTimeoutMs);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno == ECONNREFUSED)
            ::unlink(address.sun_path); // its program has ended
        return false;
    }
    if (!peerOwnsHandle(fd.get(), target))
        return false;
    QByteArray frame(headerSize, Qt::Uninitialized);
    qToLittleEndian<quint32>(key, frame.data());
    qToLittleEndian<quint32>(ownHandle, frame.data() + 4);
    frame += record;
    char answer = 0;
    return writeAll(fd.get(), frame.constData(), frameSize) && readAll(fd.get(), &answer, 1) &&
           answer == acknowledge;
}

int LocalMessenger::sendToAll(quint32 key, const QByteArray& record) const
{
    int taken = 0;
    for (const MessageHandle handle : messengerHandles()) {
        if (handle != ownHandle && sendTo(handle, key, record))
            ++taken;
    }
    return taken;
}
