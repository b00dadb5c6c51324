/*
 * Frames, sends, repeats and receives fieldbus telegrams, with one telegram outstanding at a time.
 * Every send goes through sendFieldbusTelegram, which records the telegram for repetition and
 * counts it, and then through transmit, which arms the answer timer and hands the frame to the
 * interface program. Bytes arrive from the COM port or from bus-answer broadcasts gathered over
 * the receive interval. receiveTelegramBytes turns them into an acknowledgement, a failure or a
 * complete buffer. While polling, a complete answer goes to the poll handler; otherwise it is
 * checked and left for the event-pumping waits. Every fault goes through failTelegram, which
 * repeats the telegram, stops the bus or gives the device up.
 */
#include "comm/FieldbusTelegramLayerClass.h"

#include "comm/ComPortClass.h"
#include "comm/FieldbusTransportClass.h"
#include "data/ProgramConfigurationClass.h"
#include "platform/EventWait.h"
#include "platform/OneShotTimer.h"

#include <utility>

namespace {

// Reasons after which a poll request stops the bus before it is repeated.
bool stopsTheBus(TelegramFault reason)
{
    // This relies on the enum's order: Checksum, and every reason declared at or after
    // InterfaceAnswer, stop the bus.
    return reason == TelegramFault::Checksum || int(reason) >= int(TelegramFault::InterfaceAnswer);
}

QByteArray switchPayload(const char* command, bool on)
{
    // For example ("L", true) gives "aaL1"; sendFieldbusTelegram later replaces the "aa" with the
    // device's address.
    return QByteArray("aa") + command + (on ? '1' : '0');
}

} // namespace

TFieldbusTelegramLayer::TFieldbusTelegramLayer(const TProgramConfiguration& configuration,
                                               const TFieldbusLinks& links)
    : configuration(configuration), links(links)
{
    links.transport.OnMessage = [this](const QByteArray& text, double, int key, MessageHandle sender) {
        TransmitterBroadcastMsg(text, key, sender);
    };
    links.comPort.OnReceiveData = [this](const QByteArray& bytes) { ComPortReceiveData(bytes); };
    links.answerTimer.OnTimer = [this] { RS232TimerTimer(); };
    links.receiveTimer.OnTimer = [this] { BusTimeoutTimer(); };
}

TFieldbusTelegramLayer::~TFieldbusTelegramLayer()
{
    // The timers are stopped and every callback set in the constructor is cleared, so no timer or
    // message can reach the layer after it is destroyed.
    links.answerTimer.stop();
    links.receiveTimer.stop();
    links.transport.OnMessage = nullptr;
    links.comPort.OnReceiveData = nullptr;
    links.answerTimer.OnTimer = nullptr;
    links.receiveTimer.OnTimer = nullptr;
}

void TFieldbusTelegramLayer::resetReceivePath()
{
    receiveBuffer.clear();
    receiveState = ReceiveState::Idle;
    // Besides clearing the buffer, this turns polling mode back on, so later answers go to the
    // poll cycle.
    pollingMode = true;
}

void TFieldbusTelegramLayer::releaseCurrentDevice()
{
    // The timer is stopped first, so a timeout cannot fail a telegram whose device record is gone.
    // Later answers are then dropped, and giving up does nothing.
    links.answerTimer.stop();
    currentDevice = nullptr;
}

// Sending ------------------------------------------------------------------------------

void TFieldbusTelegramLayer::sendFieldbusTelegram(tZentrifugendaten* device, int address, int telegramClass,
                                                  const QByteArray& payload)
{
    currentDevice = device;
    // With a device, the address argument is ignored and the payload comes from the device's
    // request buffer.
    currentAddress = device ? device->busAddress : address;
    QByteArray text = payload;
    if (device) {
        text = withHexAddress(device->requestText.text(), currentAddress);
        // The request buffer keeps the addressed text; a repetition resends lastTelegram and does
        // not rebuild it.
        device->requestText = text;
    }
    lastClass = telegramClass;
    lastTelegram = buildTelegramText(currentAddress, telegramClass, text);
    // Only new telegrams are counted, not repetitions from transmit, so a wait goes on across
    // repeated sends.
    ++telegramSerial;
    transmit();
}

void TFieldbusTelegramLayer::transmit()
{
    receiveBuffer.clear();
    receiveState = ReceiveState::Idle;
    ackFlag = false;
    failureFlag = false;
    links.answerTimer.start(answerTimeoutMs);
    // With no interface handle, the failure flag ends a waiting step at once.
    if (interfaceWindow == 0) {
        failureFlag = true;
        return;
    }
    links.transport.send(interfaceWindow, BroadcastKey::BusTelegram, frameTelegram(lastTelegram));
}

void TFieldbusTelegramLayer::sendPollRequest(tZentrifugendaten& device, const QByteArray& request)
{
    device.requestText = request;
    // pollRequest allows the single bus stop; writeBusStop clears it, so a second stop for the
    // same request does nothing.
    remainingTries = triesPerTelegram;
    pollRequest = true;
    sendFieldbusTelegram(&device, 0, TelegramClass::Request, {});
}

void TFieldbusTelegramLayer::stopBusForPollRequest()
{
    if (!pollRequest)
        return;
    --remainingTries;
    writeBusStop();
}

void TFieldbusTelegramLayer::writeBusStop()
{
    // The stop goes straight to the COM port at the current address and not through the transport,
    // so it does not arm the answer timer.
    links.comPort.write(frameTelegram(buildTelegramText(currentAddress, TelegramClass::Interface, "SB")));
    pollRequest = false;
}

bool TFieldbusTelegramLayer::sendCommand(tZentrifugendaten& device, const QByteArray& payload)
{
    device.requestText = payload;
    remainingTries = triesPerTelegram;
    sendFieldbusTelegram(&device, 0, TelegramClass::Command, {});
    // True only when the wait ended on this telegram and an ACK came. Outside polling, a NAK or
    // timeout is repeated during the wait. While polling, the device is given up after three
    // failures; the poll may then send another telegram, which makes this false.
    return waitForAnswer() && ackFlag;
}

bool TFieldbusTelegramLayer::sendHideBarcodeCommand(tZentrifugendaten& device, int mode)
{
    // Mode 2 hides only when both configuration flags are set: with hideUserBarcode on but
    // logLoadingUser off it sends "aaL0". Mode 0, or any unknown mode, shows the barcode.
    const bool hide = mode == hideUserBarcode ||
                      (mode == hideUserBarcodeWhenConfigured && configuration.barcodeConfig.hideUserBarcode &&
                       configuration.flowControlConfig.logLoadingUser);
    return sendCommand(device, switchPayload("L", hide));
}

bool TFieldbusTelegramLayer::sendRunRelease(tZentrifugendaten& device, bool release)
{
    return sendCommand(device, switchPayload("F", release));
}

bool TFieldbusTelegramLayer::sendReaderLock(tZentrifugendaten& device, bool unlock)
{
    return sendCommand(device, switchPayload("S", unlock));
}

bool TFieldbusTelegramLayer::sendDisplayTelegram(tZentrifugendaten& device, const QByteArray& payload)
{
    // The interface refuses a longer payload, and the device would be given up for it.
    return !payload.isEmpty() && sendCommand(device, payload.left(maxTelegramPayload));
}

void TFieldbusTelegramLayer::showDisplayText(tZentrifugendaten& device, int firstText, int secondText,
                                             int numberForSecond, int numberForFirst)
{
    const auto payloads = buildDisplayPayloads(firstText, secondText, numberForSecond, numberForFirst,
                                               device.deviceConfig.hasSharedDisplay());
    // Each payload is a separate command, and results are ignored, so a refused line does not stop
    // the next.
    for (const QByteArray& payload : payloads)
        sendDisplayTelegram(device, payload);
}

void TFieldbusTelegramLayer::showOrKeepDisplayText(tZentrifugendaten& device, int firstText, int secondText,
                                                   int numberForSecond, int numberForFirst)
{
    // A PC-sourced device gets its text stored in pcDisplayText and nothing is sent.
    if (device.barcodeSource == BarcodeSource::Pc)
        device.pcDisplayText = buildPcDisplayText(firstText, secondText, numberForSecond, numberForFirst);
    else
        showDisplayText(device, firstText, secondText, numberForSecond, numberForFirst);
}

// Pumps events until the telegram just sent is settled: acknowledged, answered, failed,
// or with nothing left running that could still settle it (an answer that stopped the
// answer time without being taken). A new telegram sent meanwhile, by the poll going on
// after giving the device up, also ends the wait; the result is false then.
bool TFieldbusTelegramLayer::waitForAnswer()
{
    const quint64 serial = telegramSerial;
    pumpEventsUntil([&] {
        return serial != telegramSerial || ackFlag || failureFlag || receiveState == ReceiveState::Complete ||
               !links.answerTimer.isActive();
    });
    return serial == telegramSerial;
}

// The answer that a waiting step takes: a complete telegram that passed the checks
// outside polling.
std::optional<QByteArray> TFieldbusTelegramLayer::takeWaitingAnswer()
{
    // Only a complete answer that passed the checks is taken. The buffer is emptied and the state
    // reset, so the next telegram starts clean.
    if (!waitForAnswer() || failureFlag || receiveState != ReceiveState::Complete)
        return std::nullopt;
    receiveState = ReceiveState::Idle;
    return std::exchange(receiveBuffer, {});
}

// Queries ------------------------------------------------------------------------------

bool TFieldbusTelegramLayer::queryInterfaceVersion(int tries)
{
    // Cleared first, so a failed query leaves isBusInterfaceFound false; the port search relies on
    // that for ports that do not answer.
    interfaceFound = false;
    interfaceVersion.clear();
    // Stops at the first answer that yields a version; tries is the number of full send-and-wait
    // rounds.
    for (int attempt = 0; attempt < tries && !interfaceFound; ++attempt) {
        sendFieldbusTelegram(nullptr, interfaceBusAddress, TelegramClass::Interface, "SV");
        const auto answer = takeWaitingAnswer();
        const auto version = answer ? interfaceVersionOf(*answer, lastTelegram) : std::nullopt;
        if (version) {
            interfaceVersion = *version;
            interfaceFound = true;
        }
    }
    return interfaceFound;
}

void TFieldbusTelegramLayer::queryAllFieldbusDevices(tFieldbusDeviceList& devices,
                                                     const QByteArray& payloadTemplate,
                                                     const QByteArray& answerPrefix, int answerLength,
                                                     double progressShare,
                                                     const std::function<void(double share)>& advanceProgress)
{
    // Two advances per device: a share of 0.4 over 4 devices advances 0.05 each time, 0.4 in all.
    // An empty list avoids dividing by zero.
    const double share = devices.empty() ? 0 : progressShare / (2.0 * double(devices.size()));
    const auto advance = [&] {
        if (advanceProgress)
            advanceProgress(share);
    };
    for (tZentrifugendaten& device : devices) {
        advance();
        // Cleared first, so a device that never gives an accepted answer is left with an empty
        // answer.
        device.answerText = QByteArray();
        for (int attempt = 0; attempt < triesPerTelegram; ++attempt) {
            device.requestText = payloadTemplate;
            sendFieldbusTelegram(&device, 0, TelegramClass::Request, {});
            const auto answer = takeWaitingAnswer();
            if (answer && isAcceptedDeviceAnswer(*answer, device.busAddress, answerPrefix, answerLength)) {
                device.answerText = answerPayload(*answer);
                break;
            }
        }
        advance();
    }
}

QString TFieldbusTelegramLayer::readDeviceTypeAtAddress(
    int address, const std::function<QString(int interfaceCode)>& typeNameByInterfaceCode)
{
    int digit = -1;
    // -1 means not yet read; the loop ends at the first non-negative digit, and after three failed
    // rounds -1 is passed on.
    for (int attempt = 0; attempt < triesPerTelegram && digit < 0; ++attempt) {
        sendFieldbusTelegram(nullptr, address, TelegramClass::Request, withHexAddress("aaK", address));
        if (const auto answer = takeWaitingAnswer())
            digit = deviceTypeDigitOf(*answer, address);
    }
    return deviceTypeNameOf(digit, typeNameByInterfaceCode);
}

// Receiving ----------------------------------------------------------------------------

void TFieldbusTelegramLayer::TransmitterBroadcastMsg(const QByteArray& text, int key, MessageHandle sender)
{
    if (!acceptsFrom(key, text, sender))
        return;
    receivedKey = key;
    receivedText = text;
    // Only the latest message of an interval counts, and the interval runs from the first.
    if (!links.receiveTimer.isActive())
        links.receiveTimer.start(receiveIntervalMs);
}

// Each key is taken only from the interface program; anything else is dropped before it
// could replace a message that waits to be handled.
bool TFieldbusTelegramLayer::acceptsFrom(int key, const QByteArray& text, MessageHandle sender) const
{
    switch (BroadcastKey(key)) {
    case BroadcastKey::InterfaceGreeting: {
        bool ok = false;
        // The greeting carries the sender's handle in decimal. It must match the sender and belong
        // to the started process; with no process set, no greeting is taken.
        const MessageHandle greeted = text.toUInt(&ok, 10);
        return ok && greeted == sender && interfaceProcess != 0 &&
               processOfHandle(sender) == interfaceProcess;
    }
    case BroadcastKey::InterfaceGone:
    case BroadcastKey::CentrifugesStarted:
    case BroadcastKey::BusAnswer:
        // These keys count only once a greeting has set the interface handle.
        return interfaceWindow != 0 && sender == interfaceWindow;
    default:
        return false;
    }
}

void TFieldbusTelegramLayer::BusTimeoutTimer()
{
    // A copy: a message that arrives while this one is handled replaces the stored text.
    const QByteArray text = receivedText;
    Broadcastmeldung_auswerten(receivedKey, text);
}

void TFieldbusTelegramLayer::Broadcastmeldung_auswerten(int key, const QByteArray& text)
{
    switch (BroadcastKey(key)) {
    case BroadcastKey::InterfaceGreeting:
        // The handle was checked against the sender in acceptsFrom; the reply confirms the
        // greeting.
        interfaceWindow = text.toUInt();
        links.transport.send(interfaceWindow, BroadcastKey::InterfaceAccepted, {});
        break;
    case BroadcastKey::InterfaceGone:
        interfaceWindow = 0;
        break;
    case BroadcastKey::CentrifugesStarted:
        centrifugesStartedFlag = true;
        startedCentrifugeAddresses = text;
        break;
    case BroadcastKey::BusAnswer:
        receiveTelegramBytes(text);
        break;
    default:
        break;
    }
}

void TFieldbusTelegramLayer::ComPortReceiveData(const QByteArray& bytes)
{
    receiveTelegramBytes(bytes);
}

void TFieldbusTelegramLayer::receiveTelegramBytes(const QByteArray& bytes)
{
    using namespace FieldbusControl;
    for (const char c : bytes) {
        switch (c) {
        case STX:
            // A new STX discards anything gathered since the previous one.
            receiveBuffer.clear();
            receiveState = ReceiveState::Receiving;
            break;
        case ETX:
            links.answerTimer.stop();
            if (receiveState == ReceiveState::Receiving)
                receiveState = ReceiveState::Complete;
            else
                failTelegram(TelegramFault::NoStart);
            break;
        case ENQ:
            links.answerTimer.stop();
            failTelegram(TelegramFault::Enquiry);
            break;
        case ACK:
            links.answerTimer.stop();
            ackFlag = true;
            break;
        case NAK:
            links.answerTimer.stop();
            failureFlag = true;
            failTelegram(TelegramFault::Refused);
            break;
        default:
            // Bytes outside an STX…ETX frame are ignored.
            if (receiveState == ReceiveState::Receiving)
                receiveBuffer += c;
            break;
        }
    }
    // The whole chunk is parsed first, and the complete telegram is then handled once.
    if (receiveState != ReceiveState::Complete)
        return;
    if (pollingMode)
        Interfacetelegramm_auswerten();
    else
        Kommunikationsfehler_pruefen();
}

void TFieldbusTelegramLayer::Interfacetelegramm_auswerten()
{
    // The answer leaves the receive path before anything acts on it: acting may send the
    // next telegram, whose answer must find the path empty.
    const QByteArray text = std::exchange(receiveBuffer, {});
    receiveState = ReceiveState::Idle;
    // An answer with no device in hand, such as after releaseCurrentDevice, is dropped.
    if (!currentDevice)
        return;
    if (const TelegramFault fault = checkPollingAnswer(text, currentAddress); fault != TelegramFault::None) {
        failTelegram(fault);
    } else if (isErrorTelegram(text)) {
        Fehlertelegramm_auswerten(text);
    } else {
        storeAnswerPayload(text);
        handOverAnswer();
    }
}

void TFieldbusTelegramLayer::storeAnswerPayload(const QByteArray& received)
{
    answerList.append(answerPayload(received));
}

void TFieldbusTelegramLayer::handOverAnswer()
{
    // With no handler the payload simply stays in the answer list.
    if (!pollHandler)
        return;
    try {
        pollHandler->processDeviceAnswer(*currentDevice);
    } catch (...) {
        pollHandler->continueWithNextDevice();
    }
}

void TFieldbusTelegramLayer::Fehlertelegramm_auswerten(const QByteArray& text)
{
    const int code = errorTelegramCode(text);
    if (code == 0) {
        failTelegram(TelegramFault::LineError);
    } else if (code >= 10 && code <= 49) {
        // Codes 10 to 49 reset the line at the interface's address. The pause keeps the event loop
        // running, so other events can run before the telegram is failed.
        links.comPort.write(
            frameTelegram(buildTelegramText(interfaceBusAddress, TelegramClass::Interface, "RL")));
        links.pause(lineResetPauseMs);
        failTelegram(TelegramFault::LineError);
    } else if (lastClass == TelegramClass::Interface) {
        // 50-62, and codes the interface does not document, which must not leave the
        // telegram unsettled either.
        failureFlag = true;
    } else {
        // Other codes of non-interface telegrams go through the normal repetition.
        failTelegram(TelegramFault::ErrorTelegram);
    }
}

void TFieldbusTelegramLayer::Kommunikationsfehler_pruefen()
{
    // A telegram that passes stays complete for the waiting step to take.
    if (const TelegramFault fault = checkWaitingAnswer(receiveBuffer); fault != TelegramFault::None)
        failTelegram(fault);
}

void TFieldbusTelegramLayer::RS232TimerTimer()
{
    // A timeout with part of a frame received is Incomplete; with nothing received it is NoAnswer.
    failTelegram(receiveState == ReceiveState::Receiving ? TelegramFault::Incomplete
                                                         : TelegramFault::NoAnswer);
}

void TFieldbusTelegramLayer::failTelegram(TelegramFault reason)
{
    lastFaultReason = reason;
    if (!Sendeschleife_starten(reason))
        Kommunikation_abbrechen();
}

// Returns false when the device is to be given up.
bool TFieldbusTelegramLayer::Sendeschleife_starten(TelegramFault reason)
{
    // The waiting start step counts its failed tries itself.
    if (!pollingMode && (lastClass == TelegramClass::Interface || lastClass == TelegramClass::Request)) {
        // The flag ends the wait at once, and true keeps the device from being given up.
        failureFlag = true;
        return true;
    }
    // With three tries, the first and second failures leave 2 and 1 and resend; the third leaves 0
    // and sets the failure flag. stopBusForPollRequest also uses up a try.
    --remainingTries;
    // A bad answer to a poll request stops the bus once; the request is repeated all the
    // same, so the device is given up only after its third failure and the poll goes on.
    if (pollingMode && lastClass == TelegramClass::Request && pollRequest && stopsTheBus(reason))
        writeBusStop();
    if (remainingTries > 0) {
        transmit();
        return true;
    }
    failureFlag = true;
    // Outside polling an exhausted command only fails its wait; while polling the device is given
    // up.
    return !pollingMode;
}

void TFieldbusTelegramLayer::Kommunikation_abbrechen()
{
    if (!currentDevice)
        return;
    // The device is marked lost and the poll is told to move on.
    currentDevice->lost = true;
    if (pollHandler)
        pollHandler->continueWithNextDevice();
}
