#pragma once

#include "platform/LocalMessenger.h"

#include <QByteArray>
#include <functional>

// Handler of received messages: the text, the number, the key and the sender's handle,
// which each program compares with the handles of its partners.
using Tlisten = std::function<void(const QByteArray& text, double number, int key, MessageHandle sender)>;

// The messenger of a program: carries one message (a key, a text of at most 255
// Windows-1252 bytes and a number) to another program's messenger. Received messages
// reach OnBroadcastMsg on the thread that created the messenger.
class TBroadcast
{
public:
    static constexpr int maxTextLength = 255;

    TBroadcast();

    MessageHandle OwnHandle() const { return messenger.handle(); }

    // Sends Key, OutText (cut to 255 bytes) and OutData to TargetHandle, or to every other
    // messenger when TargetHandle is 0, blocking until each receiver has taken the message
    // in. Returns how many messengers took it; a target that has ended takes nothing.
    int Send();

    MessageHandle TargetHandle = 0;
    quint32 Key = 0;
    bool EnableInput = true;
    bool EnableOutput = true;
    QByteArray OutText;
    double OutData = 0;
    Tlisten OnBroadcastMsg;

private:
    void WndProc(quint32 key, MessageHandle sender, const QByteArray& record);

    LocalMessenger messenger;
};
