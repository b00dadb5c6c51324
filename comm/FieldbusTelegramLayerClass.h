#pragma once

#include "comm/LegacyDeviceCommunication.h"
#include "comm/Net_type.h"
#include "platform/LocalMessenger.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class TComPort;
class TFieldbusTransport;
class TOneShotTimer;
class TProgramConfiguration;

// The poll cycle, where answers go on.
class TFieldbusPollHandler
{
public:
    virtual ~TFieldbusPollHandler() = default;

    // A data telegram of the device is in the answer list: hand it to the data units by
    // the device's pending request kind; this may send the next request.
    virtual void processDeviceAnswer(tZentrifugendaten& device) = 0;
    // Go on with the next device: the current one was given up, or its answer could not
    // be handled.
    virtual void continueWithNextDevice() = 0;
};

// What the layer reaches the outside through; tests put scripted ones in.
struct TFieldbusLinks
{
    TFieldbusTransport& transport;
    TComPort& comPort;
    TOneShotTimer& answerTimer;  // `RS232Timer`
    TOneShotTimer& receiveTimer; // `BusTimeout`
    // `Pause`: a wait that keeps the event loop running.
    std::function<void(int ms)> pause;
};

// The telegram layer of the fieldbus, the main window's side of the bus: it frames
// requests and commands, sends them to the interface program, takes the answers apart,
// repeats what failed (three sends at most) and hands each device's answer to the poll
// cycle. One telegram is outstanding at a time, so the state is one set for the bus.
//
// The waits for an answer keep the event loop running: answers, timers and the poll run
// nested inside them, on the main thread's event loop.
class TFieldbusTelegramLayer
{
public:
    static constexpr int answerTimeoutMs = 1000;
    static constexpr int receiveIntervalMs = 50;
    static constexpr int lineResetPauseMs = 1000;
    static constexpr int triesPerTelegram = 3;

    TFieldbusTelegramLayer(const TProgramConfiguration& configuration, const TFieldbusLinks& links);
    ~TFieldbusTelegramLayer();
    TFieldbusTelegramLayer(const TFieldbusTelegramLayer&) = delete;
    TFieldbusTelegramLayer& operator=(const TFieldbusTelegramLayer&) = delete;

    void setPollHandler(TFieldbusPollHandler* handler) { pollHandler = handler; }

    // The interface program that was started: only its greeting (key 100) is taken.
    void setInterfaceProcess(qint64 processId) { interfaceProcess = processId; }
    // 0 until the interface program has greeted.
    MessageHandle interfaceHandle() const { return interfaceWindow; }
    void clearInterfaceHandle() { interfaceWindow = 0; }
    // Key 112: the interface has started the centrifuges of the address list.
    bool centrifugesStarted() const { return centrifugesStartedFlag; }
    void clearCentrifugesStarted()
    {
        centrifugesStartedFlag = false;
        startedCentrifugeAddresses.clear();
    }
    // The addresses whose centrifuges that round started, comma-separated; those that ran
    // already are not among them.
    QByteArray startedCentrifuges() const { return startedCentrifugeAddresses; }

    // While polling, answers go to the poll cycle; otherwise they are left for the
    // waiting start, stop or search step.
    bool isPollingMode() const { return pollingMode; }
    void setPollingMode(bool on) { pollingMode = on; }
    // Empties the receive buffer and switches polling mode on.
    void resetReceivePath();
    // The payloads of the answers taken while polling, oldest first.
    QList<QByteArray>& answers() { return answerList; }
    // Before the device records go away: forget the device of the telegram in hand.
    void releaseCurrentDevice();

    // Frames and sends one telegram. With a device, the address is the device's and the
    // payload its request buffer, whose "aa" becomes the address; the given address and
    // payload count only without one. Without an interface handle nothing is sent and
    // the telegram counts as failed at once.
    void sendFieldbusTelegram(tZentrifugendaten* device, int address, int telegramClass,
                              const QByteArray& payload);
    // A request of the poll cycle, with three tries; a first failure stops the bus.
    void sendPollRequest(tZentrifugendaten& device, const QByteArray& request);
    // An answer that the poll cycle cannot use counts as that first failure: the bus is
    // stopped and one try is used up, once per request.
    void stopBusForPollRequest();

    // The modes of sendHideBarcodeCommand: the user barcode shown at the device, hidden, or
    // hidden when the configuration hides user barcodes and asks for the loading user.
    static constexpr int showUserBarcode = 0;
    static constexpr int hideUserBarcode = 1;
    static constexpr int hideUserBarcodeWhenConfigured = 2;

    // Commands, each with three tries; true when acknowledged.
    bool sendHideBarcodeCommand(tZentrifugendaten& device, int mode);
    bool sendRunRelease(tZentrifugendaten& device, bool release);
    bool sendReaderLock(tZentrifugendaten& device, bool unlock);
    // An empty payload sends nothing; a payload over the interface's limit is cut.
    bool sendDisplayTelegram(tZentrifugendaten& device, const QByteArray& payload);
    void showDisplayText(tZentrifugendaten& device, int firstText, int secondText, int numberForSecond,
                         int numberForFirst);
    // As showDisplayText, but a device whose barcode was typed at the PC keeps the texts
    // there instead.
    void showOrKeepDisplayText(tZentrifugendaten& device, int firstText, int secondText, int numberForSecond,
                               int numberForFirst);

    // The queries of the start sequence and of the device search; polling mode off.
    bool queryInterfaceVersion(int tries);
    bool isBusInterfaceFound() const { return interfaceFound; }
    QByteArray getBusInterfaceVersion() const { return interfaceVersion; }
    void clearBusInterfaceFound() { interfaceFound = false; }
    // Sends the template to every device with three tries and leaves the accepted payload
    // in its answer buffer. The progress advances by the share over twice the number of
    // devices before and after each.
    void queryAllFieldbusDevices(tFieldbusDeviceList& devices, const QByteArray& payloadTemplate,
                                 const QByteArray& answerPrefix, int answerLength, double progressShare,
                                 const std::function<void(double share)>& advanceProgress);
    QString readDeviceTypeAtAddress(int address,
                                    const std::function<QString(int interfaceCode)>& typeNameByInterfaceCode);

    // Why the last exchange failed; kept for diagnosis.
    TelegramFault lastFault() const { return lastFaultReason; }

private:
    enum class ReceiveState
    {
        Idle,
        Receiving,
        Complete,
    };

    void TransmitterBroadcastMsg(const QByteArray& text, int key, MessageHandle sender);
    bool acceptsFrom(int key, const QByteArray& text, MessageHandle sender) const;
    void BusTimeoutTimer();
    void Broadcastmeldung_auswerten(int key, const QByteArray& text);
    void ComPortReceiveData(const QByteArray& bytes);
    void receiveTelegramBytes(const QByteArray& bytes);
    void Interfacetelegramm_auswerten();
    void handOverAnswer();
    void Fehlertelegramm_auswerten(const QByteArray& text);
    void Kommunikationsfehler_pruefen();
    void RS232TimerTimer();
    void failTelegram(TelegramFault reason);
    bool Sendeschleife_starten(TelegramFault reason);
    void Kommunikation_abbrechen();
    void writeBusStop();

    void transmit();
    void storeAnswerPayload(const QByteArray& received);
    bool sendCommand(tZentrifugendaten& device, const QByteArray& payload);
    bool waitForAnswer();
    std::optional<QByteArray> takeWaitingAnswer();

    const TProgramConfiguration& configuration;
    TFieldbusLinks links;
    TFieldbusPollHandler* pollHandler = nullptr;

    qint64 interfaceProcess = 0;
    MessageHandle interfaceWindow = 0;
    bool centrifugesStartedFlag = false;
    QByteArray startedCentrifugeAddresses;
    bool interfaceFound = false;
    QByteArray interfaceVersion;

    // The telegram in hand, kept for repetition.
    tZentrifugendaten* currentDevice = nullptr;
    int currentAddress = 0;
    int lastClass = TelegramClass::Interface;
    QByteArray lastTelegram;
    // Counts new telegrams, not repetitions: a wait ends when another one took its place.
    quint64 telegramSerial = 0;
    int remainingTries = 0;
    bool pollRequest = false;

    QByteArray receiveBuffer;
    ReceiveState receiveState = ReceiveState::Idle;
    bool ackFlag = false;
    bool failureFlag = false;
    bool pollingMode = true;
    QList<QByteArray> answerList;
    TelegramFault lastFaultReason = TelegramFault::None;

    // The latest message of the receive interval.
    int receivedKey = 0;
    QByteArray receivedText;
};
