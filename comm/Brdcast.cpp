/*
 * Packs a key, a text and a number into one fixed-size record for the local messenger, and unpacks
 * records that arrive. Send builds the record from the public fields. The messenger's callback,
 * set in the constructor, passes each arriving record through WndProc to OnBroadcastMsg.
 */
#include "comm/Brdcast.h"

#include <QtEndian>
#include <bit>
#include <cstring>

namespace {

// The record: one length byte, 255 bytes of text room, the number as a little-endian double.
constexpr int numberOffset = 1 + TBroadcast::maxTextLength;

QByteArray packRecord(const QByteArray& text, double number)
{
    QByteArray record(messageRecordSize, '\0');
    // A 300-byte text keeps its first 255 bytes, so the count always fits the single length byte.
    const int length = int(std::min<qsizetype>(text.size(), TBroadcast::maxTextLength));
    record[0] = char(length);
    std::memcpy(record.data() + 1, text.constData(), length);
    // The double's bit pattern is stored, so the receiver gets the exact value back.
    qToLittleEndian<quint64>(std::bit_cast<quint64>(number), record.data() + numberOffset);
    return record;
}

} // namespace

TBroadcast::TBroadcast()
    : messenger([this](quint32 key, MessageHandle sender, const QByteArray& record) {
          WndProc(key, sender, record);
      })
{}

int TBroadcast::Send()
{
    if (!EnableOutput)
        return 0;
    const QByteArray record = packRecord(OutText, OutData);
    if (TargetHandle == 0)
        return messenger.sendToAll(Key, record);
    return messenger.sendTo(TargetHandle, Key, record) ? 1 : 0;
}

void TBroadcast::WndProc(quint32 key, MessageHandle sender, const QByteArray& record)
{
    if (!EnableInput || !OnBroadcastMsg)
        return;
    // The cast to quint8 keeps lengths above 127 from being read as a negative char.
    const QByteArray text = record.mid(1, quint8(record[0]));
    const double number =
        std::bit_cast<double>(qFromLittleEndian<quint64>(record.constData() + numberOffset));
    OnBroadcastMsg(text, number, int(key), sender);
}
