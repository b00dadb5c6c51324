#include "virtual/bridgmar/MainUnit.h"

#include "comm/LegacyDeviceCommunication.h"
#include "platform/EventWait.h"
#include "virtual/bridgmar/ProgramShell.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace Bridgmar {

namespace {

constexpr int transmitTimeoutMs = 2000;
constexpr int decodeIntervalMs = 100;
constexpr int veloStartDelayMs = 250;
constexpr int quitDelayMs = 1000;
constexpr int errorNoCentrifuge = 60;

const QString manualStartText = QStringLiteral(
    "The virtual fieldbus interface software cannot be started\n\rmanually. It will be started by "
    "Quorlane Plus if fieldbus\n\rdevices are registered in the device management.");
const QString timeoutText = QStringLiteral("A timeout occurred while connecting to Quorlane Plus.\n\rPlease "
                                           "try to start the demo of Quorlane Plus again.");
const QString invalidHandleText = QStringLiteral(
    "The Quorlane Plus handle is invalid. Please try to start\n\rthe demo of Quorlane Plus again.");

// A decimal message handle from a command line or a message text; 0 when it is none.
MessageHandle parseHandle(const QString& text)
{
    bool ok = false;
    const MessageHandle handle = text.toUInt(&ok, 10);
    return ok ? handle : 0;
}

// A bus address 1 to 30 from a message text, or 0.
int parseAddress(const QByteArray& text)
{
    bool ok = false;
    const int address = text.trimmed().toInt(&ok, 10);
    return ok && address >= 1 && address <= TWndMain::maxAddress ? address : 0;
}

// The bus addresses 1 to 30 that a comma list names.
std::array<bool, TWndMain::maxAddress + 1> listedAddresses(const QByteArray& list)
{
    std::array<bool, TWndMain::maxAddress + 1> listed{};
    for (const QByteArray& item : list.split(',')) {
        if (const int address = parseAddress(item))
            listed[address] = true;
    }
    return listed;
}

// The payload of an error telegram: "E" and the code in two decimal digits.
QByteArray errorPayload(int code)
{
    return 'E' + QByteArray::number(code).rightJustified(2, '0');
}

} // namespace

TWndMain::TWndMain(const QStringList& parameters, TProgramShell& shell, QWidget* parent)
    : QWidget(parent), parameters(parameters), shell(shell)
{
    buildWindow();
    Transmitter.OnBroadcastMsg = [this](const QByteArray& text, double number, int key,
                                        MessageHandle sender) {
        TransmitterBroadcastMsg(text, number, key, sender);
    };
    TransmitTimer.setSingleShot(true);
    DecodeTimer.setSingleShot(true);
    DecodeTimer.setInterval(decodeIntervalMs);
    VeloStartTimer.setSingleShot(true);
    VeloStartTimer.setInterval(veloStartDelayMs);
    connect(&TransmitTimer, &QTimer::timeout, this, &TWndMain::TransmitTimerEvent);
    connect(&DecodeTimer, &QTimer::timeout, this, &TWndMain::DecodeTimerEvent);
    connect(&VeloStartTimer, &QTimer::timeout, this, &TWndMain::VeloStartTimerEvent);
    Sleeper.setInterval(quitDelayMs);
}

void TWndMain::buildWindow()
{
    setWindowTitle(QStringLiteral("Virtual Fieldbus Interface V2.1"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(230, 45);
    // It comes up while the main program's dialogs wait for the user: it takes no keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    placeTopRight();
    auto* label = new QLabel(QStringLiteral("Quorlane Plus will close this window!"), this);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(15);
    label->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(label);
    auto* quit = new QAction(QStringLiteral("Quit"), this);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X));
    connect(quit, &QAction::triggered, this, &TWndMain::MenuQuitClick);
    addAction(quit);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Before the window is first shown, where the position given is the frame's: the title bar
// stays on the screen under a window manager.
void TWndMain::placeTopRight()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().right() + 1 - frameGeometry().width(), screen->geometry().top());
}

void TWndMain::FormShow()
{
    Velocornliste_loeschen();
    connected = false;
    if (parameters.isEmpty())
        shell.showError(manualStartText);
    else
        connectToStarter();
    if (!connected)
        shell.endProgram();
}

// The start-up handshake: greet the starter with our handle and wait for its answer.
void TWndMain::connectToStarter()
{
    quorlaneHandle = parseHandle(parameters.first());
    if (quorlaneHandle == 0) {
        shell.showError(invalidHandleText);
        return;
    }
    TransmitTimeout_starten(transmitTimeoutMs);
    sendTo(quorlaneHandle, BroadcastKey::InterfaceGreeting, QByteArray::number(OwnHandle()));
    pumpEventsUntil([this] { return connected || timeOut; });
    if (!connected)
        shell.showError(timeoutText);
}

void TWndMain::MenuQuitClick()
{
    Anwendung_beenden();
}

void TWndMain::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    shell.endProgram();
}

void TWndMain::TransmitterBroadcastMsg(const QByteArray& text, double number, int key, MessageHandle sender)
{
    if (!acceptsFrom(key, text, sender))
        return;
    receivedKey = key;
    receivedNumber = number;
    receivedText = text;
    receivedSender = sender;
    // Only the latest message of an interval counts, and the interval runs from the first.
    if (!DecodeTimer.isActive())
        DecodeTimer.start();
}

// Each key is taken only from the partner that sends it; anything else is dropped
// before it could replace a message that is waiting to be handled.
bool TWndMain::acceptsFrom(int key, const QByteArray& text, MessageHandle sender) const
{
    switch (BroadcastKey(key)) {
    case BroadcastKey::InterfaceAccepted:
    case BroadcastKey::StartCentrifuges:
    case BroadcastKey::EndCentrifuges:
    case BroadcastKey::BusTelegram:
    case BroadcastKey::EndInterface:
        return quorlaneHandle != 0 && sender == quorlaneHandle;
    case BroadcastKey::CentrifugeGreeting:
        return greetingAddress(sender) != 0;
    case BroadcastKey::CentrifugeClosing:
        return registeredAddress(sender) == parseAddress(text) && registeredAddress(sender) != 0;
    case BroadcastKey::CentrifugeAnswer:
        return registeredAddress(sender) != 0;
    default:
        return false;
    }
}

int TWndMain::greetingAddress(MessageHandle sender) const
{
    for (int address = 1; address <= maxAddress; ++address) {
        if (greetingProcesses[address] != 0 && processOfHandle(sender) == greetingProcesses[address])
            return address;
    }
    return 0;
}

int TWndMain::registeredAddress(MessageHandle sender) const
{
    for (int address = 1; address <= maxAddress; ++address) {
        if (sender != 0 && velocorHandles[address] == sender)
            return address;
    }
    return 0;
}

void TWndMain::DecodeTimerEvent()
{
    DecodeTimer.stop();
    switch (BroadcastKey(receivedKey)) {
    case BroadcastKey::InterfaceAccepted:
        connected = true;
        break;
    case BroadcastKey::StartCentrifuges:
        Zentrifugen_starten(receivedText);
        break;
    case BroadcastKey::EndCentrifuges:
        Zentrifugen_beenden(receivedText);
        break;
    case BroadcastKey::BusTelegram:
        handleBusTelegram(receivedText);
        break;
    case BroadcastKey::EndInterface:
        Anwendung_beenden();
        break;
    case BroadcastKey::CentrifugeGreeting:
        Zentrifuge_registrieren(receivedText);
        break;
    case BroadcastKey::CentrifugeClosing:
        Zentrifuge_abmelden(receivedText);
        break;
    case BroadcastKey::CentrifugeAnswer:
        if (Zentrifugentelegramm_auswerten(receivedText))
            Zelbustelegramm_senden();
        break;
    default:
        break;
    }
}

void TWndMain::TransmitTimeout_starten(int ms)
{
    timeOut = false;
    TransmitTimer.start(ms);
}

void TWndMain::TransmitTimerEvent()
{
    TransmitTimer.stop();
    timeOut = true;
}

void TWndMain::Velocornliste_loeschen()
{
    startFlags.fill(false);
    velocorHandles.fill(0);
    greetingProcesses.fill(0);
}

void TWndMain::Zentrifugen_starten(const QByteArray& list)
{
    const auto listed = listedAddresses(list);
    for (int address = 1; address <= maxAddress; ++address)
        startFlags[address] = startFlags[address] || listed[address];
    VeloStartTimer.start();
}

void TWndMain::VeloStartTimerEvent()
{
    VeloStartTimer.stop();
    // A list that arrives during a round gets a round of its own afterwards: the round's
    // wait shares the time-out and the address being started.
    if (roundRunning) {
        roundRequested = true;
        return;
    }
    roundRunning = true;
    startedCount = 0;
    startedAddresses.clear();
    for (int address = 1; address <= maxAddress; ++address) {
        if (startFlags[address] && velocorHandles[address] == 0) {
            ++startedCount;
            startedAddresses << QByteArray::number(address);
            startCentrifuge(address);
        }
    }
    roundRunning = false;
    Zentrifugenstart_melden();
    if (std::exchange(roundRequested, false))
        VeloStartTimer.start();
}

// The round goes on with the next address once the wait is over; a greeting that comes
// later still registers the address, as the Velocor waits for its answer from its greeting.
void TWndMain::startCentrifuge(int address)
{
    ExecFile.CommandLine = TExecFile::siblingProgram(QStringLiteral("velocor"));
    ExecFile.Parameters = {QString::number(OwnHandle())};
    // A program that did not start cannot greet: no need to wait for it.
    if (!ExecFile.Execute())
        return;
    greetingProcesses[address] = ExecFile.ProcessId();
    roundPlaces[address] = startedCount;
    TransmitTimeout_starten(transmitTimeoutMs);
    pumpEventsUntil([this, address] { return velocorHandles[address] != 0 || timeOut; });
}

void TWndMain::Zentrifuge_registrieren(const QByteArray& handleText)
{
    bool ok = false;
    const MessageHandle handle = handleText.toUInt(&ok, 10);
    if (!ok) {
        shell.showError(
            QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(handleText)));
        return;
    }
    // A greeting that names another messenger registers nothing.
    const int address = greetingAddress(handle);
    if (handle != receivedSender || address == 0)
        return;
    greetingProcesses[address] = 0;
    velocorHandles[address] = handle;
    sendTo(handle, BroadcastKey::CentrifugeAccepted, QByteArray::number(roundPlaces[address]), address);
}

// Which addresses the round started, so that whoever asked for them can end just those.
void TWndMain::Zentrifugenstart_melden()
{
    sendTo(quorlaneHandle, BroadcastKey::CentrifugesStarted, startedAddresses.join(','));
}

void TWndMain::Zentrifuge_abmelden(const QByteArray& addressText)
{
    const int address = parseAddress(addressText);
    if (address == 0 || velocorHandles[address] == 0)
        return;
    sendTo(velocorHandles[address], BroadcastKey::CentrifugeClosed, {});
    velocorHandles[address] = 0;
    startFlags[address] = false;
}

void TWndMain::Zentrifugen_beenden(const QByteArray& list)
{
    const auto listed = listedAddresses(list);
    for (int address = 1; address <= maxAddress; ++address) {
        if (!list.isEmpty() && !listed[address])
            continue;
        // One that greets only now is not taken in any more.
        greetingProcesses[address] = 0;
        if (velocorHandles[address] == 0)
            continue;
        sendTo(velocorHandles[address], BroadcastKey::EndCentrifuge, {});
        velocorHandles[address] = 0;
        startFlags[address] = false;
    }
}

void TWndMain::Anwendung_beenden()
{
    Zentrifugen_beenden();
    Sleeper.Delay(quitDelayMs);
    shell.endProgram();
}

void TWndMain::handleBusTelegram(const QByteArray& text)
{
    if (!Zelbustelegramm_auswerten(text)) {
        Zelbusenquire_senden();
        return;
    }
    if (!Zelbustelegramm_pruefen()) {
        Zelbusfehler_senden();
        return;
    }
    switch (telegramType) {
    case TelegramClass::Interface:
        handleInterfaceCommand();
        break;
    case TelegramClass::Command:
        if (Zentrifugentelegramm_senden())
            Zelbusacknoledge_senden();
        else
            Busfehler_senden(errorNoCentrifuge);
        break;
    default:
        if (!Zentrifugentelegramm_senden())
            Busfehler_senden(errorNoCentrifuge);
        break;
    }
}

void TWndMain::handleInterfaceCommand()
{
    switch (Kommandotelegramm_auswerten()) {
    case 1: // "RL"
        Zelbusenquire_senden();
        break;
    case 3: // "SV"
        Softwareversion_senden();
        break;
    default:
        break;
    }
}

bool TWndMain::Zelbustelegramm_auswerten(const QByteArray& text)
{
    if (text.size() < 2 || text.front() != FieldbusControl::STX || text.back() != FieldbusControl::ETX)
        return false;
    const QByteArray inner = text.mid(1, text.size() - 2);
    // A type digit above 2 is read here and refused by the check with its own error code.
    const auto header = readTelegramHeader(inner, 16);
    if (!checkTelegramChecksum(inner) || !header)
        return false;
    telegramAddress = header->address;
    telegramType = header->telegramClass;
    telegramData = answerPayload(inner);
    return true;
}

bool TWndMain::Zelbustelegramm_pruefen()
{
    telegramError = 0;
    if (telegramAddress > maxAddress)
        telegramError = 30;
    if (telegramType > 2)
        telegramError = 31;
    if (telegramAddress == 0 && telegramType == 2)
        telegramError = 32;
    if (telegramData.size() > maxTelegramPayload)
        telegramError = 21;
    return telegramError == 0;
}

int TWndMain::Kommandotelegramm_auswerten() const
{
    static const QByteArray commands[] = {"RL", "TA", "SV", "PR", "PS", "SB"};
    for (int i = 0; i < int(std::size(commands)); ++i) {
        if (telegramData == commands[i])
            return i + 1;
    }
    return 0;
}

bool TWndMain::Zentrifugentelegramm_senden()
{
    const MessageHandle handle = telegramAddress >= 1 ? velocorHandles[telegramAddress] : 0;
    if (handle == 0)
        return false;
    sendTo(handle, BroadcastKey::CentrifugeTelegram, telegramData);
    return true;
}

bool TWndMain::Zentrifugentelegramm_auswerten(const QByteArray& text)
{
    const int address = hexAddressOf(text);
    if (address < 0)
        return false;
    answerAddress = address;
    answerData = text.mid(2);
    return true;
}

// The answer keeps the type of the telegram checked last and carries its address twice:
// in decimal in front, in hexadecimal at the head of the payload.
void TWndMain::Zelbustelegramm_senden()
{
    sendTelegram(answerAddress, telegramType, withHexAddress("aa" + answerData, answerAddress));
}

void TWndMain::Zelbusfehler_senden()
{
    sendTelegram(interfaceBusAddress, TelegramClass::Interface, errorPayload(telegramError));
}

void TWndMain::Softwareversion_senden()
{
    sendTelegram(interfaceBusAddress, TelegramClass::Interface, "SV0934V01");
}

void TWndMain::Busfehler_senden(int code)
{
    sendTelegram(telegramAddress, TelegramClass::Interface, errorPayload(code));
}

void TWndMain::Zelbusacknoledge_senden()
{
    Zelbusuebertragung_ausfuehren(QByteArray(1, FieldbusControl::ACK));
}

void TWndMain::Zelbusenquire_senden()
{
    Zelbusuebertragung_ausfuehren(QByteArray(1, FieldbusControl::ENQ));
}

void TWndMain::Zelbusuebertragung_ausfuehren(const QByteArray& text)
{
    sendTo(quorlaneHandle, BroadcastKey::BusAnswer, text);
}

void TWndMain::sendTelegram(int address, int type, const QByteArray& payload)
{
    Zelbusuebertragung_ausfuehren(frameTelegram(buildTelegramText(address, type, payload)));
}

void TWndMain::sendTo(MessageHandle target, BroadcastKey key, const QByteArray& text, double number)
{
    Transmitter.TargetHandle = target;
    Transmitter.Key = quint32(key);
    Transmitter.OutText = text;
    Transmitter.OutData = number;
    Transmitter.Send();
}

} // namespace Bridgmar
