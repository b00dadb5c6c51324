#include "comm/FieldbusPollCycleClass.h"

#include "comm/FieldbusRunSteps.h"
#include "comm/LegacyDataProcessing.h"
#include "comm/LegacyDeviceCommunication.h"
#include "data/ProgramConfigurationClass.h"
#include "platform/Clock.h"
#include "platform/DayCountDateTime.h"
#include "platform/HexDigits.h"
#include "platform/OneShotTimer.h"

#include <algorithm>
#include <array>

namespace {

const QByteArray statusRequest = QByteArrayLiteral("aaZ0");
const QByteArray textInputRequest = QByteArrayLiteral("aaW100");
const QByteArray statusAnswer = QByteArrayLiteral("z0");
const QByteArray valuePageAnswer = QByteArrayLiteral("w0");
const QByteArray textInputAnswer = QByteArrayLiteral("w1");
constexpr int anyLength = -1;

// "aaw100", the flag digit, then the text.
constexpr int textInputFlagPosition = 6;
constexpr int textInputTextPosition = 7;

constexpr int repeatsBeforeLost = 2;
constexpr int wrongPagesBeforeDrop = 3;
// The poll counters grow by the periods a cycle overran, counted in a byte.
constexpr qint64 overrunPeriodRange = 256;

enum class PollRate
{
    EveryCycle,
    EveryFifth,
    // A step the run cycle does not know: polled now and put to the no-recording step.
    UnknownStep,
};

// The entry steps and those that wait for the operator are asked in every cycle; so are the
// steps 4, 12 and 13, which are never entered.
constexpr std::array<qint32, 14> everyCycleSteps = {CycleStep::loadingUser,
                                                    CycleStep::product,
                                                    CycleStep::bags,
                                                    4,
                                                    CycleStep::ready,
                                                    12,
                                                    13,
                                                    CycleStep::qcRunWithBags,
                                                    CycleStep::endCode,
                                                    CycleStep::unloadingUser,
                                                    CycleStep::runResult,
                                                    CycleStep::bagResult,
                                                    CycleStep::qcReady,
                                                    CycleStep::scheduleFailure};

PollRate pollRateOfStep(qint32 step)
{
    if (step > TFieldbusPollCycle::lastKnownStep)
        return PollRate::UnknownStep;
    if (std::find(everyCycleSteps.begin(), everyCycleSteps.end(), step) != everyCycleSteps.end())
        return PollRate::EveryCycle;
    return PollRate::EveryFifth;
}

// While the device is off or around a run, a missing status is asked for again; in the
// entry steps the next cycle asks anyway.
bool repeatsMissingStatus(qint32 step)
{
    return step == CycleStep::switchedOff ||
           (step >= CycleStep::processStarted && step <= CycleStep::noRecording);
}

bool startsWithIgnoringCase(const QByteArray& text, const QByteArray& prefix)
{
    return text.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

bool sameDigit(char a, char b)
{
    return hexDigitValue(a) >= 0 && hexDigitValue(a) == hexDigitValue(b);
}

bool isAnswerToRequestedPage(const QByteArray& answer, const QByteArrayList& queue)
{
    if (queue.isEmpty() || queue.first().size() <= pageIndexPosition)
        return false;
    const QByteArray& request = queue.first();
    return sameDigit(request[pageGroupPosition], answer[pageGroupPosition]) &&
           sameDigit(request[pageIndexPosition], answer[pageIndexPosition]);
}

bool isTakenPageFlag(char flag)
{
    return flag == '1' || flag == '2';
}

} // namespace

QString unansweredDeviceMessage(qint32 busAddress)
{
    return QStringLiteral("Bei der Abfrage der Geräte traten Probleme auf.\r\n"
                          "Dieses Problem betrifft das Gerät: %1.")
        .arg(busAddress);
}

TFieldbusPollCycle::TFieldbusPollCycle(const TProgramConfiguration& configuration,
                                       const TFieldbusPollLinks& links)
    : configuration(configuration), links(links)
{
    links.intervalTimer.OnTimer = [this] { IntervallTimerTimer(); };
}

TFieldbusPollCycle::~TFieldbusPollCycle()
{
    links.intervalTimer.stop();
    links.intervalTimer.OnTimer = nullptr;
}

void TFieldbusPollCycle::startPolling(tFieldbusDeviceList& list)
{
    devices = &list;
    cycleInProgress = false;
    polling = true;
    links.intervalTimer.start(cycleIntervalMs);
}

void TFieldbusPollCycle::forgetDevices()
{
    links.intervalTimer.stop();
    devices = nullptr;
    cycleInProgress = false;
    polling = false;
}

void TFieldbusPollCycle::noteCycleStart()
{
    // The cycle's time becomes the runs' start and end times and names their files: taken on
    // the database's grid, the stored time names the same files (and month folder) again.
    cycleStartTime = roundTo6Decimals(links.clock.now());
    cycleStartMs = links.clock.elapsedMs();
}

bool TFieldbusPollCycle::decodeStatusAnswer(tZentrifugendaten& device)
{
    if (!decodeDeviceErrors(*this, device))
        return false;
    decodeStatusFlags(device);
    updateLidState(device);
    return true;
}

bool TFieldbusPollCycle::storeValuePageAnswer(tZentrifugendaten& device)
{
    tValuePage page;
    if (!decodeValuePage(device, page))
        return false;
    storeValuePage(*this, device, page, false);
    return true;
}

// The cycle ------------------------------------------------------------------------------

void TFieldbusPollCycle::IntervallTimerTimer()
{
    links.intervalTimer.stop();
    if (stopRequested) {
        runStop();
        return;
    }
    if (!devices)
        return;
    try {
        noteCycleStart();
        current = devices->begin();
        cycleInProgress = true;
        if (!RS232Anfrage_ausgeben()) {
            cycleInProgress = false;
            Abtastintervall_starten();
        }
    } catch (...) {
        abandonCycle();
    }
}

void TFieldbusPollCycle::runStop()
{
    polling = false;
    cycleInProgress = false;
    try {
        if (OnStop)
            OnStop();
    } catch (...) {
        // Nothing may leave a timer handler; the polling has ended either way.
    }
}

// From the current device on, the first one that the poll table asks this cycle gets its
// status request; false when no device is left.
bool TFieldbusPollCycle::RS232Anfrage_ausgeben()
{
    links.layer.answers().clear();
    for (; current != devices->end(); ++current) {
        tZentrifugendaten& device = *current;
        device.lost = false;
        expireRepeatRunData(device);
        if (requestByPollTable(device))
            return true;
    }
    return false;
}

bool TFieldbusPollCycle::requestByPollTable(tZentrifugendaten& device)
{
    qint32 kind = PendingRequest::StatusThenValuePages;
    switch (pollRateOfStep(device.cycleStep)) {
    case PollRate::EveryCycle:
        kind = PendingRequest::StatusThenTextInput;
        break;
    case PollRate::EveryFifth:
        if (++device.pollCounter < device.pollLimit)
            return false;
        break;
    case PollRate::UnknownStep:
        device.cycleStep = stepAfterUnknownStep;
        break;
    }
    device.pollCounter = 0;
    device.refreshMark = true;
    requestDeviceState(device, kind);
    return true;
}

void TFieldbusPollCycle::Abfragezyklus_fortsetzen()
{
    if (!cycleInProgress)
        return;
    noteLostDevice(*current);
    current->pendingRequest = PendingRequest::None;
    ++current;
    if (RS232Anfrage_ausgeben())
        return;
    cycleInProgress = false;
    refreshWindows();
    Abtastintervall_starten();
}

// The next cycle starts on the 2000 ms grid of this one's start; the periods that this
// cycle overran count as polls that the devices missed.
void TFieldbusPollCycle::Abtastintervall_starten()
{
    if (!devices)
        return;
    const qint64 elapsed = std::max<qint64>(0, links.clock.elapsedMs() - cycleStartMs);
    const qint64 intoPeriod = elapsed % cycleIntervalMs;
    const auto overrun = qint32(elapsed / cycleIntervalMs % overrunPeriodRange);
    for (tZentrifugendaten& device : *devices)
        device.pollCounter += overrun;
    const bool closeToGrid = intoPeriod >= cycleIntervalMs - shortestIntervalMs;
    links.intervalTimer.start(closeToGrid ? cycleIntervalMs : int(cycleIntervalMs - intoPeriod));
}

// The lost flag is cleared before every request; the time of the loss stays until the
// device answers again.  Without the interface nothing answers: no device counts as lost.
void TFieldbusPollCycle::noteLostDevice(tZentrifugendaten& device)
{
    if (!device.lost || device.lostSince != 0 || links.layer.interfaceHandle() == 0)
        return;
    device.lostSince = cycleStartTime;
    try {
        links.windows.reportLostDevice(unansweredDeviceMessage(device.busAddress));
    } catch (...) {
        // A message that cannot be shown must not end the polling.
    }
}

void TFieldbusPollCycle::refreshWindows()
{
    try {
        switch (configuration.systemConfig.displayStyle) {
        case 0:
            links.windows.refreshFieldbusPanelWindows();
            break;
        case 1:
            links.windows.refreshFieldbusDetailedWindow();
            break;
        default:
            break;
        }
    } catch (...) {
        // A window that cannot show the values must not end the polling.
    }
}

// Answers ----------------------------------------------------------------------------------

void TFieldbusPollCycle::processDeviceAnswer(tZentrifugendaten& device)
{
    // An answer that arrives while the device is being handed on, or after the poll has
    // left it, is not the one the poll waits for.
    if (handlingAnswer || !isCurrent(device))
        return;
    bool moveOn = true;
    try {
        moveOn = handleAnswer(device);
    } catch (...) {
        // The data units could not take this answer: the poll goes on with the next device.
    }
    if (moveOn)
        continueOrAbandon();
}

// True when the device is done with for this cycle.
bool TFieldbusPollCycle::handleAnswer(tZentrifugendaten& device)
{
    struct Handling
    {
        bool& flag;
        explicit Handling(bool& flag) : flag(flag) { flag = true; }
        ~Handling() { flag = false; }
    } handling(handlingAnswer);
    moveOnRequested = false;

    switch (device.pendingRequest) {
    case PendingRequest::StatusThenTextInput:
    case PendingRequest::StatusThenValuePages:
        processStateAnswer(device, device.pendingRequest);
        break;
    case PendingRequest::ValuePage:
        processValuePageAnswer(device);
        break;
    case PendingRequest::TextInput:
        processTextInputAnswer(device);
        break;
    default:
        // Nothing was asked of it: waiting here would hold up the cycle for good.
        return true;
    }
    if (moveOnRequested)
        return true;
    if (device.pendingRequest != PendingRequest::None)
        return false;
    // A device given up has told nothing new: its run goes on from what it last told.
    if (!device.lost)
        links.runCycle.executeInstrumentCycle(device);
    return true;
}

void TFieldbusPollCycle::continueWithNextDevice()
{
    if (handlingAnswer) {
        moveOnRequested = true;
        return;
    }
    continueOrAbandon();
}

void TFieldbusPollCycle::continueOrAbandon()
{
    try {
        Abfragezyklus_fortsetzen();
    } catch (...) {
        abandonCycle();
    }
}

// What is left of the cycle is given up; the next one comes on the grid all the same.
void TFieldbusPollCycle::abandonCycle()
{
    cycleInProgress = false;
    Abtastintervall_starten();
}

bool TFieldbusPollCycle::isCurrent(const tZentrifugendaten& device) const
{
    return devices && cycleInProgress && current != devices->end() && &*current == &device;
}

// The device's answer of that kind, taken from the answer list; the device's other
// answers go with it, those of other devices stay.
std::optional<QByteArray> TFieldbusPollCycle::takeDevicePayload(const tZentrifugendaten& device,
                                                                const QByteArray& prefix, int length)
{
    const QByteArray address = withHexAddress("aa", device.busAddress);
    const QByteArray expected = address + prefix;
    std::optional<QByteArray> found;
    QList<QByteArray>& answers = links.layer.answers();
    for (auto answer = answers.begin(); answer != answers.end();) {
        if (!startsWithIgnoringCase(*answer, address)) {
            ++answer;
            continue;
        }
        if (!found && startsWithIgnoringCase(*answer, expected) &&
            (length == anyLength || answer->size() == length))
            found = *answer;
        answer = answers.erase(answer);
    }
    return found;
}

void TFieldbusPollCycle::expireRepeatRunData(tZentrifugendaten& device) const
{
    tWdhldaten& repeat = device.wdhldaten;
    if (repeat.valid && repeat.validUntil < cycleStartTime)
        repeat.valid = false;
}

// Status --------------------------------------------------------------------------------------

void TFieldbusPollCycle::requestDeviceState(tZentrifugendaten& device, qint32 kind)
{
    device.pendingRequest = kind;
    links.layer.sendPollRequest(device, statusRequest);
}

void TFieldbusPollCycle::processStateAnswer(tZentrifugendaten& device, qint32 kind)
{
    const auto payload = takeDevicePayload(device, statusAnswer, statusAnswerLength);
    if (payload)
        device.answerText = *payload;
    if (!payload || !decodeStatusAnswer(device)) {
        retryStateRequest(device);
        return;
    }
    device.retryCount = 0;
    device.pendingRequest = PendingRequest::None;
    device.lostSince = 0;
    queueChangedValuePages(device);
    if (kind == PendingRequest::StatusThenTextInput)
        requestTextInput(device);
    else
        requestNextValuePage(device);
}

// The first unusable answer to a request also stops the bus; then the request is repeated,
// or given up as the device's step says.
void TFieldbusPollCycle::retryStateRequest(tZentrifugendaten& device)
{
    links.layer.stopBusForPollRequest();
    if (repeatsMissingStatus(device.cycleStep)) {
        repeatOrGiveUp(device);
        return;
    }
    device.pageQueue.clear();
    device.pendingRequest = PendingRequest::None;
    device.retryCount = 0;
}

void TFieldbusPollCycle::retryValuePageRequest(tZentrifugendaten& device)
{
    links.layer.stopBusForPollRequest();
    repeatOrGiveUp(device);
}

void TFieldbusPollCycle::repeatOrGiveUp(tZentrifugendaten& device)
{
    if (++device.retryCount <= repeatsBeforeLost) {
        // The same request again, within the tries it was sent with.
        links.layer.sendFieldbusTelegram(&device, 0, TelegramClass::Request, {});
        return;
    }
    device.pageQueue.clear();
    device.lost = true;
    device.pendingRequest = PendingRequest::None;
    device.retryCount = 0;
}

// Value pages ---------------------------------------------------------------------------------

void TFieldbusPollCycle::requestNextValuePage(tZentrifugendaten& device)
{
    if (device.pageQueue.isEmpty())
        return;
    device.pendingRequest = PendingRequest::ValuePage;
    links.layer.sendPollRequest(device, device.pageQueue.first());
}

void TFieldbusPollCycle::processValuePageAnswer(tZentrifugendaten& device)
{
    const auto payload = takeDevicePayload(device, valuePageAnswer, valuePageAnswerLength);
    if (!payload) {
        retryValuePageRequest(device);
        return;
    }
    device.pendingRequest = PendingRequest::None;
    device.answerText = *payload;
    if (!isAnswerToRequestedPage(*payload, device.pageQueue))
        countWrongValuePage(device);
    else if (!isTakenPageFlag(payload->at(pageFlagPosition)))
        dropValuePageRequest(device);
    else if (storeValuePageAnswer(device))
        dropValuePageRequest(device);
    else
        countWrongValuePage(device);
    requestNextValuePage(device);
}

void TFieldbusPollCycle::countWrongValuePage(tZentrifugendaten& device)
{
    if (++device.retryCount >= wrongPagesBeforeDrop)
        dropValuePageRequest(device);
}

// Each page has its tries of its own.
void TFieldbusPollCycle::dropValuePageRequest(tZentrifugendaten& device)
{
    if (!device.pageQueue.isEmpty())
        device.pageQueue.removeFirst();
    device.retryCount = 0;
}

// Text input -----------------------------------------------------------------------------------

void TFieldbusPollCycle::requestTextInput(tZentrifugendaten& device)
{
    device.pendingRequest = PendingRequest::TextInput;
    links.layer.sendPollRequest(device, textInputRequest);
}

void TFieldbusPollCycle::processTextInputAnswer(tZentrifugendaten& device)
{
    const auto payload = takeDevicePayload(device, textInputAnswer, anyLength);
    if (!payload) {
        // Repeated like a page, so that a device that keeps answering wrongly cannot hold
        // up the poll.
        retryValuePageRequest(device);
        return;
    }
    device.pendingRequest = PendingRequest::None;
    if (payload->size() > textInputTextPosition && payload->at(textInputFlagPosition) == '1') {
        device.barcodeText = payload->mid(textInputTextPosition);
        device.barcodeSource = BarcodeSource::Centrifuge;
        links.runCycle.processDeviceBarcode(device);
    }
    // The device may have been given up from inside the processing's display commands.
    if (!moveOnRequested)
        requestNextValuePage(device);
}

// The setup catalogue ------------------------------------------------------------------------

std::optional<TSettingsLimitsInformation>
TFieldbusPollCycle::getSettingsLimits(const TSetupInformation& setup)
{
    return links.catalogue.getSettingsLimits(setup);
}

std::optional<QString> TFieldbusPollCycle::getRotorTypeName(qint64 rotorTypeId)
{
    return links.catalogue.getRotorTypeName(rotorTypeId);
}

std::optional<QString> TFieldbusPollCycle::getRotorTypeNameByCode(qint32 rotorCode)
{
    return links.catalogue.getRotorTypeNameByCode(rotorCode);
}

std::optional<qint64> TFieldbusPollCycle::getRotorTypeIdByIdentifier(qint32 rotorIdentifier)
{
    return links.catalogue.getRotorTypeIdByIdentifier(rotorIdentifier);
}

std::optional<qint32> TFieldbusPollCycle::getRotorCode(qint64 rotorTypeId)
{
    return links.catalogue.getRotorCode(rotorTypeId);
}

std::optional<qint32> TFieldbusPollCycle::getRotorIdentifier(const TSetupInformation& setup)
{
    return links.catalogue.getRotorIdentifier(setup);
}

std::optional<QString> TFieldbusPollCycle::getProfileFileName(const TSetupInformation& setup)
{
    return links.catalogue.getProfileFileName(setup);
}
