/*
 * Runs the fieldbus side of the program: it starts the interface program, has it start the
 * centrifuges, reads every centrifuge once and then hands the device list to the poll cycle.
 * startBusCommunication drives the start and executeFieldbusStartSequence runs the reading steps
 * in a fixed order behind the progress window; a step that fails yields the text of its error box,
 * and the device list is removed again. A stop requested while polling runs at the poll's next
 * tick through poll.OnStop; otherwise terminateFieldbusCommunication runs at once. The end of the
 * interface program is tied to its start by a start counter and a weak pointer, so a late or
 * orphaned end notice is ignored.
 */
#include "comm/FieldbusCommunicationClass.h"

#include "comm/BroadcastKey.h"
#include "comm/Execfile.h"
#include "comm/FieldbusDisplayTexts.h"
#include "comm/FieldbusRunSteps.h"
#include "comm/FieldbusTransportClass.h"
#include "comm/LegacyDataProcessing.h"
#include "data/ProgramConfigurationClass.h"
#include "platform/ChildProcess.h"
#include "platform/EventWait.h"
#include "platform/MessageBoxes.h"

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <algorithm>
#include <utility>

namespace {

// The heading and info texts of the progress window: the first pair while the bus starts, the
// second while it stops.
const QString startHeading = QStringLiteral("Bussystem wird gestartet!");
const QString connectInfo = QStringLiteral("Verbinde mit Leitstation ...");
const QString stopHeading = QStringLiteral("Bussystem wird angehalten!");
const QString deactivateInfo = QStringLiteral("Deaktiviere Teilnehmer ...");

// These texts are returned by runStartSteps and shown as errors. The incompatible-software text is
// only a warning, and the start still succeeds after it.
const QString interfaceProgramMissingText =
    QStringLiteral("Das Feldbus-Schnittstellenprogramm Bridgmar konnte nicht\r\n"
                   "gestartet werden. Ohne dieses Programm ist keine Kommunikation\r\n"
                   "mit den Zentrifugen am Feldbus möglich.");
const QString interfaceMissingText =
    QStringLiteral("Das Programm konnte die Kommunikation mit dem externen\r\n"
                   "Leitinterface nicht aufbauen. Bitte prüfen Sie die\r\n"
                   "Anschlüsse und die Spannungsversorgung.");
const QString noDevicesText = QStringLiteral("Es sind keine Zentrifugen im Netzwerk angemeldet!\r\n"
                                             "Ein Start der Kommunikation ist daher nicht möglich.\r\n"
                                             "Bitte rufen Sie die Konfiguration zur Einrichtung\r\n"
                                             "des Netzwerkes auf!");
const QString communicationProblemText =
    QStringLiteral("Es traten Kommunikationsprobleme mit einer oder\r\n"
                   "mehreren Zentrifugen im Netzwerk auf. Überprüfen\r\n"
                   "Sie die Netzwerkkonfiguration und starten Sie die\r\n"
                   "Kommunikation erneut.");
const QString incompatibleSoftwareText =
    QStringLiteral("Während der Prüfung der Zentrifugen wurde Software gefunden,\r\n"
                   "die nicht vollständig kompatibel ist. Bitte prüfen Sie die\r\n"
                   "Softwareversionen in der Programmkonfiguration!");

// The whole gauge. A reading step that asks every device once uses all of it.
constexpr double wholeProgress = 100;
// There are two groups, '0' and '1', so the value pages take 2 × 16 = 32 requests.
constexpr int valuePagesPerGroup = 16;

} // namespace

bool pumpEventsWithTimeout(const std::function<bool()>& done, int timeoutMs)
{
    // The timeout becomes a deadline counted from this call.
    return pumpEventsUntil(done, QDeadlineTimer(timeoutMs));
}

qint64 launchBridgmar(MessageHandle starter, std::function<void()> ended)
{
    TExecFile execFile;
    // The program is named by its absolute path in this program's folder, so no PATH lookup takes
    // place.
    execFile.CommandLine = TExecFile::siblingProgram(QStringLiteral("bridgmar"));
    // The interface program gets the starter's message handle as decimal text, its only argument.
    execFile.Parameters = {QString::number(starter)};
    execFile.OnEnded = std::move(ended);
    // A failed start gives 0, which isInterfaceStarted reads as no program.
    return execFile.Execute() ? execFile.ProcessId() : 0;
}

TFieldbusCommunication::TFieldbusCommunication(const TProgramConfiguration& configuration,
                                               const TFieldbusCommunicationLinks& links)
    : configuration(configuration), links(links), poll(configuration, links.poll)
{
    layer().setPollHandler(&poll);
    // requestBusStop only marks the stop, and the poll's tick then calls back here to carry it
    // out.
    poll.OnStop = [this] { terminateFieldbusCommunication(); };
}

TFieldbusCommunication::~TFieldbusCommunication()
{
    // The layer is reached through links, so it is told to drop its pointer to the poll member
    // before that member is destroyed.
    layer().setPollHandler(nullptr);
    layer().releaseCurrentDevice();
}

// The interface program ---------------------------------------------------------------

bool TFieldbusCommunication::startInterfaceProgram()
{
    // A process id is kept, so the running program is reused and no second one is started.
    if (isInterfaceStarted())
        return true;
    // A program ended earlier on purpose says nothing about the one that runs.
    const quint64 start = ++interfaceStarts;
    // The callback holds only a weak pointer to alive, so an end notice after this object is gone
    // does nothing. The captured start number tells this program's end from a later one's.
    interfaceProcess = links.launchInterface(links.transport.ownHandle(),
                                             [this, running = std::weak_ptr<bool>(alive), start] {
                                                 if (!running.expired())
                                                     interfaceProgramEnded(start);
                                             });
    layer().setInterfaceProcess(interfaceProcess);
    return isInterfaceStarted();
}

void TFieldbusCommunication::endInterfaceProgram()
{
    sendToInterface(BroadcastKey::EndInterface, {});
    // One that never greeted cannot be asked; it would linger with its centrifuges.
    if (layer().interfaceHandle() == 0)
        endChildProcess(interfaceProcess);
    // The process id and greeting handle are forgotten in both cases. The next start therefore
    // launches anew, and this program's own end notice then fails the isInterfaceStarted check.
    forgetInterfaceProgram();
}

// A program that ends while the bus is polled stops the communication as a stop would;
// the owner hears of it once the stop has run.
void TFieldbusCommunication::interfaceProgramEnded(quint64 start)
{
    // For example, the end of start 1 heard after start 2 has begun has 1 != 2 and is ignored. So
    // is an end after endInterfaceProgram has already forgotten the program.
    if (start != interfaceStarts || !isInterfaceStarted())
        return;
    forgetInterfaceProgram();
    // If the bus is not polled, the program is only forgotten: there is no stop and no
    // OnInterfaceEnded.
    if (!poll.isPolling())
        return;
    // terminateFieldbusCommunication reads this flag to pick the InterfaceEnded cause and to call
    // OnInterfaceEnded.
    stoppedByInterfaceEnd = true;
    stopBusCommunication();
}

void TFieldbusCommunication::forgetInterfaceProgram()
{
    interfaceProcess = 0;
    layer().setInterfaceProcess(0);
    layer().clearInterfaceHandle();
}

TSearchPartners TFieldbusCommunication::startSearchPartners(bool centrifuges)
{
    // Only what this call started is recorded, so endSearchPartners undoes that and nothing that
    // was running before.
    TSearchPartners started;
    if (!isInterfaceStarted())
        started.interfaceProgram = startInterfaceProgram();
    waitForGreeting();
    // The centrifuge list is taken from the layer only when the start round was reported over in
    // time.
    if (centrifuges && startCentrifuges())
        started.centrifuges = layer().startedCentrifuges();
    return started;
}

// The interface program ends its centrifuges with itself.
void TFieldbusCommunication::endSearchPartners(const TSearchPartners& started)
{
    if (started.interfaceProgram)
        endInterfaceProgram();
    else if (!started.centrifuges.isEmpty())
        sendToInterface(BroadcastKey::EndCentrifuges, started.centrifuges);
}

// Only the interface program that greeted gets messages: without its handle a message
// would go to every program.
bool TFieldbusCommunication::sendToInterface(BroadcastKey key, const QByteArray& text)
{
    const MessageHandle target = layer().interfaceHandle();
    // A handle of 0 means no program has greeted, or the greeting was forgotten.
    if (target == 0)
        return false;
    links.transport.send(target, key, text);
    return true;
}

// Start ------------------------------------------------------------------------------------

void TFieldbusCommunication::startBusCommunication()
{
    // Without fieldbus instruments nothing happens, not even the progress window.
    if (!links.instruments.hasFieldbusInstruments())
        return;
    connectInterfaceProgram();
    startCentrifuges();
    // Stale answers are dropped before the start sequence reads. Polling mode stays off while the
    // devices are queried.
    layer().answers().clear();
    layer().setPollingMode(false);
    links.poll.runCycle.setFirstCycleStep(
        CycleStep::firstStep(configuration.flowControlConfig.logLoadingUser));
    // Polling begins only after a successful start. On failure the start sequence has already
    // removed the device list.
    if (executeFieldbusStartSequence())
        poll.startPolling(devices);
    // The receive path is reset whether or not the start succeeded.
    layer().resetReceivePath();
}

// A program started at boot that has not greeted yet is waited for, not started again.
void TFieldbusCommunication::connectInterfaceProgram()
{
    startInterfaceProgram();
    waitForGreeting();
    // The pause runs even when no greeting came within the timeout.
    links.pause(afterGreetingPauseMs);
}

// A program that ended, or never started, greets nobody: it is not waited for.
void TFieldbusCommunication::waitForGreeting()
{
    // The wait ends on a greeting, or once the program's end has forgotten its process, and at the
    // latest after 10000 ms.
    links.waitUntil([this] { return layer().interfaceHandle() != 0 || !isInterfaceStarted(); },
                    interfaceGreetingTimeoutMs);
}

bool TFieldbusCommunication::startCentrifuges()
{
    TInstrumentsDataArray instruments;
    links.instruments.getFieldbusInstruments(instruments);
    QByteArrayList addresses;
    for (const auto& instrument : instruments)
        addresses << QByteArray::number(instrument->FIELDBUS_ADDRESS);
    // With no addresses nothing is sent, and the round counts as not started.
    if (addresses.isEmpty())
        return false;
    // The flag is cleared before the request, so a report from an earlier round cannot end this
    // wait.
    layer().clearCentrifugesStarted();
    if (!sendToInterface(BroadcastKey::StartCentrifuges, addresses.join(',')))
        return false;
    // For 3 addresses: 5000 + 2500 × 3 = 12500 ms, which leaves 500 ms per centrifuge beyond the
    // interface's 2000 ms.
    const int timeoutMs =
        centrifugeStartTimeoutMs + centrifugeStartTimeoutPerAddressMs * int(addresses.size());
    return links.waitUntil([this] { return layer().centrifugesStarted(); }, timeoutMs);
}

bool TFieldbusCommunication::executeFieldbusStartSequence()
{
    TFieldbusStartProgress& progress = links.progress;
    progress.Fortschrittsanzeige_einrichten(startHeading, connectInfo);
    progress.show();
    // What the data units record while the devices are read carries the start's time.
    poll.noteCycleStart();
    const QString failure = runStartSteps();
    progress.hide();
    if (!failure.isEmpty()) {
        // This clears the stop request, the bus-interface-found flag and the device list before
        // the error box is shown.
        terminateFieldbusStartSequence();
        showError(failure);
        return false;
    }
    // An incompatible device only draws a warning, and the start still counts as successful.
    if (!areAllDevicesCompatible())
        showWarning(incompatibleSoftwareText);
    return true;
}

// The text that tells why the start failed; empty when it succeeded.
QString TFieldbusCommunication::runStartSteps()
{
    // The steps run in order and the first failure ends them. The || chain short-circuits, so the
    // states are not read when the configurations failed.
    if (!isInterfaceStarted())
        return interfaceProgramMissingText;
    if (!layer().queryInterfaceVersion(interfaceQueryTries))
        return interfaceMissingText;
    // An empty instrument list gives 0 devices and the "no centrifuges" text.
    if (buildListOfFieldbusDevices() == 0)
        return noDevicesText;
    if (!readDeviceConfigurations() || !readDeviceSoftwareIds() || !readDeviceStates())
        return communicationProblemText;
    // Value pages and the run release cannot fail the start.
    readDeviceValuePages();
    setInitialRunRelease();
    return {};
}

void TFieldbusCommunication::terminateFieldbusStartSequence()
{
    poll.clearStopRequest();
    layer().clearBusInterfaceFound();
    removeListOfFieldbusDevices();
}

int TFieldbusCommunication::buildListOfFieldbusDevices()
{
    // The old list is removed first, so a repeated build does not append to it.
    removeListOfFieldbusDevices();
    TInstrumentsDataArray instruments;
    links.instruments.getFieldbusInstruments(instruments);
    for (const auto& instrument : instruments)
        initializeFieldbusDeviceData(devices.emplace_back(), *instrument);
    return int(devices.size());
}

void TFieldbusCommunication::initializeFieldbusDeviceData(tZentrifugendaten& device,
                                                          const TInstrumentInformation& instrument)
{
    device.instrumentId = instrument.ID;
    device.busAddress = instrument.FIELDBUS_ADDRESS;
    device.description = instrument.DESCRIPTION;
    device.serialNumber = instrument.SERIAL_NUMBER;
    device.operationMode = OperationMode(instrument.OPERATION_MODE);
    device.deviceTypeName = links.instruments.getDeviceTypeName(instrument.DEVICETYPE_ID);
    device.setup.DEVICETYPE_ID = instrument.DEVICETYPE_ID;
    device.setup.EMULATIONTYPE_ID = instrument.EMULATIONTYPE_ID;
    links.instruments.getDeviceConfiguration(device.setup, device.deviceConfig);
    // Each device starts with no run data of its own.
    clearRunData(device);
}

void TFieldbusCommunication::removeListOfFieldbusDevices()
{
    // The layer and the poll let go of the devices before the list they were taken from is
    // emptied.
    layer().releaseCurrentDevice();
    poll.forgetDevices();
    devices.clear();
}

// The reading steps ----------------------------------------------------------------------

bool TFieldbusCommunication::readDeviceConfigurations()
{
    return readFromAllDevices(QStringLiteral("Lese Konfiguration ein ..."), "aaK", "k", 4,
                              [](tZentrifugendaten& device) {
                                  // The configuration is the answer from its third character on.
                                  device.configurationText = device.answerText.text().mid(2);
                                  return true;
                              });
}

bool TFieldbusCommunication::readDeviceSoftwareIds()
{
    return readFromAllDevices(QStringLiteral("Lese Software ID ein ..."), "aaV", "v", 10,
                              [](tZentrifugendaten& device) {
                                  // The software id is the answer from its fourth character on.
                                  // The flag set here is later checked by areAllDevicesCompatible.
                                  device.softwareIdText = device.answerText.text().mid(3);
                                  device.softwareCompatible = isSoftwareCompatible(device.softwareIdText);
                                  return true;
                              });
}

// The pages are all read in the next step, so the changed ones are not queued here.
bool TFieldbusCommunication::readDeviceStates()
{
    return readFromAllDevices(QStringLiteral("Ermittle Gerätezustand ..."), "aaZ0", "z0", statusAnswerLength,
                              [this](tZentrifugendaten& device) {
                                  // A status answer that does not decode counts as unanswered, so
                                  // the user is asked about that device.
                                  if (!poll.decodeStatusAnswer(device))
                                      return false;
                                  // Each device's run cycle is set up from the status just
                                  // decoded.
                                  links.poll.runCycle.setUpInstrumentCycle(device);
                                  return true;
                              });
}

void TFieldbusCommunication::readDeviceValuePages()
{
    links.progress.Fortschrittsanzeige_update(QStringLiteral("Lade Gerätewerte ..."));
    links.pause(readingStepPauseMs);
    for (const char group : {'0', '1'}) {
        for (int index = 0; index < valuePagesPerGroup; ++index) {
            // Each of the 32 requests goes to every device with its own progress share.
            queryAllDevices(valuePageRequest(group, index), "w0", valuePageAnswerLength,
                            valuePageProgressShare);
            for (tZentrifugendaten& device : devices) {
                // A device that did not answer is skipped silently; this step never asks the user
                // or fails.
                if (!device.answerText.text().isEmpty())
                    poll.storeValuePageAnswer(device);
            }
        }
    }
    links.pause(readingStepPauseMs);
}

// Every device is asked, then each answer is taken; a device without a usable answer is
// reported, and the user's Abort fails the step.
bool TFieldbusCommunication::readFromAllDevices(const QString& info, const QByteArray& request,
                                                const QByteArray& answerPrefix, int answerLength,
                                                const std::function<bool(tZentrifugendaten&)>& takeAnswer)
{
    links.progress.Fortschrittsanzeige_update(info);
    links.pause(readingStepPauseMs);
    queryAllDevices(request, answerPrefix, answerLength, wholeProgress);
    bool complete = true;
    for (tZentrifugendaten& device : devices) {
        // takeAnswer is not called for an empty answer.
        const bool taken = !device.answerText.text().isEmpty() && takeAnswer(device);
        // OK moves on to the next device. Abort ends the loop, the remaining devices are not
        // checked, and the step fails.
        if (!taken && !confirmUnansweredDevice(device)) {
            complete = false;
            break;
        }
    }
    // The closing pause also runs after an Abort.
    links.pause(readingStepPauseMs);
    return complete;
}

void TFieldbusCommunication::queryAllDevices(const QByteArray& request, const QByteArray& answerPrefix,
                                             int answerLength, double progressShare)
{
    layer().queryAllFieldbusDevices(
        devices, request, answerPrefix, answerLength, progressShare,
        [this](double share) { links.progress.Fortschrittsanzeige_anpassen(share); });
}

// The box offers OK and Abort; the facade's Cancel button is that Abort.
bool TFieldbusCommunication::confirmUnansweredDevice(const tZentrifugendaten& device)
{
    // Only OK counts as consent; anything else returns false.
    return showError(unansweredDeviceMessage(device.busAddress), TMessageButtons::OkCancel) ==
           TMessageAnswer::Ok;
}

bool TFieldbusCommunication::areAllDevicesCompatible() const
{
    // The list is never empty here, because runStartSteps has already refused an empty one.
    return std::all_of(devices.begin(), devices.end(),
                       [](const tZentrifugendaten& device) { return device.softwareCompatible; });
}

// A monitored centrifuge may start a run only when the program releases it.
void TFieldbusCommunication::setInitialRunRelease()
{
    for (tZentrifugendaten& device : devices)
        layer().sendRunRelease(device, device.operationMode != OperationMode::Monitoring);
}

// Stop -----------------------------------------------------------------------------------

void TFieldbusCommunication::stopBusCommunication()
{
    if (!links.instruments.hasFieldbusInstruments())
        return;
    links.progress.Fortschrittsanzeige_einrichten(stopHeading, deactivateInfo);
    links.progress.show();
    // The progress window stays shown until the poll's tick runs the stop through OnStop.
    if (poll.isPolling()) {
        poll.requestBusStop();
        return;
    }
    // No tick would ever come to run the stop.
    terminateFieldbusCommunication();
}

void TFieldbusCommunication::terminateFieldbusCommunication()
{
    // The runs in progress end with the stop's time.
    poll.noteCycleStart();
    // The runs in progress end with this cause for every device.
    const TBusStopCause cause =
        stoppedByInterfaceEnd ? TBusStopCause::InterfaceEnded : TBusStopCause::Requested;
    for (tZentrifugendaten& device : devices)
        links.poll.runCycle.interruptInstrumentCycle(device, cause);
    // The devices are deactivated while the list still holds them; it is removed just after.
    deactivateAllFieldbusDevices();
    poll.clearStopRequest();
    layer().clearBusInterfaceFound();
    layer().answers().clear();
    removeListOfFieldbusDevices();
    // Without a greeted program there is no handle, so this ending message is skipped.
    if (layer().interfaceHandle() != 0) {
        links.pause(beforeEndingCentrifugesPauseMs);
        // The message carries no address list, unlike the one in endSearchPartners.
        sendToInterface(BroadcastKey::EndCentrifuges, {});
    }
    // The gauge shows full whatever share the deactivation reached.
    links.progress.Fortschrittsanzeige_maximieren();
    links.pause(afterStopPauseMs);
    links.progress.hide();
    // The exchange resets the flag, so the next stop counts as requested. OnInterfaceEnded runs
    // only after all cleanup.
    if (std::exchange(stoppedByInterfaceEnd, false) && OnInterfaceEnded)
        OnInterfaceEnded();
}

void TFieldbusCommunication::deactivateAllFieldbusDevices()
{
    // Polling mode is off while the three messages go to each device, and back on afterwards.
    layer().setPollingMode(false);
    // Three messages per device split the gauge. With 4 devices each step adds 100 / 12 ≈ 8.33,
    // reaching 100 after the last one. An empty list gives 0 and avoids a division by zero.
    const double share = devices.empty() ? 0 : wholeProgress / (3.0 * double(devices.size()));
    const auto advance = [&] { links.progress.Fortschrittsanzeige_anpassen(share); };
    for (tZentrifugendaten& device : devices) {
        layer().showDisplayText(device, FieldbusDisplay::systemOffline, 0, 0, 0);
        advance();
        layer().sendRunRelease(device, true);
        advance();
        layer().sendReaderLock(device, false);
        advance();
    }
    layer().setPollingMode(true);
}
