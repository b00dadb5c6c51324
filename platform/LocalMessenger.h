#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// Messages between the programs of one user travel over Unix domain sockets in a private
// folder. A messenger's address is its handle, pid * 16 + slot, which the programs pass
// to each other as decimal text and which names the messenger's socket.
using MessageHandle = quint32;

inline constexpr int messengersPerProcess = 16;

// The process that owns a messenger handle.
inline qint64 processOfHandle(MessageHandle handle)
{
    return handle / messengersPerProcess;
}

// Every message carries a data block of exactly this size.
inline constexpr int messageRecordSize = 264;

// The folder of this user's messenger sockets ($XDG_RUNTIME_DIR/quorlane-msg, else
// /tmp/quorlane-msg-<uid>), created with mode 0700 when missing. Empty when it cannot be
// trusted: not a folder, a link, or owned by someone else.
QString messengerFolder();

// The handles whose sockets are in the folder, live or left over by ended programs.
QList<MessageHandle> messengerHandles();

// One program's end of the messaging: a socket named by its handle, listened on by a
// thread of its own, and the sending side.
class LocalMessenger : public QObject
{
public:
    // Called on the thread that created the messenger, in the order of arrival, for every
    // message from a process of the same user that owns the sender handle it names.
    using Receiver = std::function<void(quint32 key, MessageHandle sender, const QByteArray& record)>;

    explicit LocalMessenger(Receiver receiver);
    ~LocalMessenger() override;

    // 0 when no socket could be opened: such a messenger neither receives nor sends.
    MessageHandle handle() const { return ownHandle; }

    // Blocks until the receiver has taken the message in (not until it has acted on it),
    // so two programs sending to each other at the same moment both go on. False when no
    // messenger took it; a socket that nobody listens on any more is removed.
    bool sendTo(MessageHandle target, quint32 key, const QByteArray& record) const;

    // Sends to every other messenger in the folder; returns how many took the message.
    int sendToAll(quint32 key, const QByteArray& record) const;

private:
    class Listener;

    Receiver receiver;
    std::unique_ptr<Listener> listener;
    MessageHandle ownHandle = 0;
    QByteArray socketFile;
    int slot = -1;
};
