/*
 * Shows the simulated centrifuge's control panel and handles its messages with the program that
 * started it. The constructor builds labels, buttons, combo boxes and a barcode-reader picture
 * around the TZentrifuge member. Each key, click and timer handler passes its action to the
 * centrifuge and then redraws the whole panel through Fenster_aktualisieren. FormShow reads the
 * partner's handle from the command line, sends a greeting and waits up to two seconds for
 * acceptance; without it the program ends. Accepted messages from that partner are decoded 25 ms
 * after the first of a burst: an acceptance, a telegram that is answered, or an end request.
 */
#include "virtual/velocor/Zf_main.h"

#include "platform/DayCountDateTime.h"
#include "platform/EventWait.h"
#include "virtual/velocor/ProgramShell.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <cmath>

namespace Velocor {

namespace {

// How long the start-up handshake waits for the answer to the greeting before it gives up.
constexpr int interfaceTimeoutMs = 2000;
// Delay from the first message of a burst until the stored message is decoded.
constexpr int decodeIntervalMs = 25;
// The run tick drives the centrifuge's run. Fenster_aktualisieren starts and stops it. The
// temperature tick runs for the whole life of the window.
constexpr int runTickMs = 500;
constexpr int temperatureTickMs = 1000;
// Fixed client size. smallWidth and largeWidth are the two widths offered by the context menu, and
// the height stays fixed.
constexpr int clientWidth = 330;
constexpr int clientHeight = 134;
constexpr int smallWidth = 250;
constexpr int largeWidth = 328;

// Error texts shown through the shell when the start fails; each failure then ends the program.
const QString manualStartText = QStringLiteral("The virtual Velocor cannot be started manually!");
const QString invalidHandleText = QStringLiteral("An exception occurred while starting the virtual Velocor!");
const QString noConnectionText =
    QStringLiteral("The virtual Velocor could not connect to the fieldbus interface!");
// FormCloseQuery shows this question; answering no keeps the window open.
const QString closeQuestion = QStringLiteral(
    "If you shut down the virtuell centrifuge, Quorlane is not\n\rable to communicate with this device any "
    "more. So please\n\rensure that communication is stopped in Quorlane!\n\rDo you want to quit this "
    "program now?");
const QString setpointPrompt = QStringLiteral("Please enter a new setpoint value !");
const QString barcodeCaption = QStringLiteral("Barcode to send ...");
const QString barcodePrompt = QStringLiteral("Please enter the barcode to be transmitted");

// Colours of the panel (Windows colour names).
const QString black = QStringLiteral("#000000");
// The colours come in pairs: the bright one marks a lit LED or active display, the dark one an
// unlit one.
const QString lime = QStringLiteral("#00FF00");
const QString green = QStringLiteral("#008000");
const QString yellow = QStringLiteral("#FFFF00");
const QString olive = QStringLiteral("#808000");
const QString red = QStringLiteral("#FF0000");
const QString maroon = QStringLiteral("#800000");

// Bridgmar's decimal handle from the command line; 0 when it is none, as 0 would
// address every program.
MessageHandle parseHandle(const QString& text)
{
    // The text is parsed as a base-10 unsigned number. Empty text, non-digits or an out-of-range
    // value fail and give 0, so "4711" gives 4711 and "0x12" gives 0.
    bool ok = false;
    const MessageHandle handle = text.toUInt(&ok, 10);
    return ok ? handle : 0;
}

// Sets both colours with a style sheet, background first. A label under 16 px tall gets a radius
// of half its height, so the 9-px indicators (radius 4) and 10-px LEDs (radius 5) look round.
// Taller labels stay square.
void paint(QLabel* label, const QString& background, const QString& foreground = black)
{
    label->setStyleSheet(QStringLiteral("background-color: %1; color: %2; border-radius: %3px;")
                             .arg(background, foreground)
                             .arg(label->height() < 16 ? label->height() / 2 : 0));
}

// The label is parented to `parent`, which owns and deletes it.
QLabel* addLabel(QWidget* parent, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    return label;
}

// The panel's parameter: the speed panel edits rpm or RCF, as the speed display shows.
int parameterOf(TWndMain::TPanel panel, int speedDisplay)
{
    // Indexed in TPanel order. The PanDZH entry is never used, because that panel returns the
    // chosen speed display instead, which is pRevolutions or pRcfValue as set by
    // chooseSpeedDisplay. Example: with the RCF display chosen, a click on PanDZH edits parameter
    // 11.
    static constexpr std::array<int, 5> parameters = {pAccelerationProfile, pBrakingProfile, pRevolutions,
                                                      pCentrifugationTime, pTemperature};
    return panel == TWndMain::PanDZH ? speedDisplay : parameters[panel];
}

// A picture of a barcode reader's window: bars of a barcode.
QPixmap readerPicture(const QSize& size)
{
    // Draws a white pixmap with black bars, leaving 4 px of margin at the sides and 3 px at top
    // and bottom.
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    int x = 4;
    for (int i = 0; x < size.width() - 4; ++i) {
        // Bar widths follow i*7%3: 1, 2, 3, 1, 2, 3... The gap is 1 px after even bars and 2 px
        // after odd ones. Example: bars start at x = 4, 6, 10, 14.
        const int width = 1 + (i * 7 % 3);
        painter.fillRect(x, 3, width, size.height() - 6, Qt::black);
        x += width + 1 + (i * 5 % 2);
    }
    return picture;
}

} // namespace

// The widgets are built before the message callback and timers are wired. Timeout and DecodeTimer
// are single-shot, so each start gives exactly one expiry. Timer is not started here; only
// Fenster_aktualisieren starts it, when the centrifuge reports a run tick.
TWndMain::TWndMain(const QStringList& parameters, TProgramShell& shell, QWidget* parent)
    : QWidget(parent), parameters(parameters), shell(shell)
{
    buildWindow();
    // Every broadcast the transmitter receives goes to TransmitterBroadcastMsg, which filters by
    // sender.
    Transmitter.OnBroadcastMsg = [this](const QByteArray& text, double number, int key,
                                        MessageHandle sender) {
        TransmitterBroadcastMsg(text, number, key, sender);
    };
    Timeout.setSingleShot(true);
    DecodeTimer.setSingleShot(true);
    DecodeTimer.setInterval(decodeIntervalMs);
    Timer.setInterval(runTickMs);
    TempTimer.setInterval(temperatureTickMs);
    connect(&Timeout, &QTimer::timeout, this, &TWndMain::TimeoutTimer);
    connect(&DecodeTimer, &QTimer::timeout, this, &TWndMain::DecodeTimerTimer);
    connect(&Timer, &QTimer::timeout, this, &TWndMain::TimerTimer);
    connect(&TempTimer, &QTimer::timeout, this, &TWndMain::TempTimerTimer);
    // Temperature ticks begin before any connection exists and never stop while the window lives.
    TempTimer.start();
    // The first redraw fills the panel and sets the run timer to match the centrifuge's initial
    // state.
    Fenster_aktualisieren();
}

void TWndMain::buildWindow()
{
    setWindowTitle(QStringLiteral("Virtual centrifuge"));
    // A fixed-size window with title, system menu and close button only, so it cannot be maximised
    // or resized.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(clientWidth, clientHeight);
    // It comes up while the main program's dialogs wait for the user: it takes no keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The 10-px font is set on the window, so every child label and button takes it unless it sets
    // its own.
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);
    buildDisplay();
    buildKeys();
    buildBarcodeReader();
    // Right-clicking the window shows these two actions, which switch between the narrow and the
    // wide width.
    auto* klein = new QAction(QStringLiteral("verkleinern"), this);
    auto* gross = new QAction(QStringLiteral("vergrößern"), this);
    connect(klein, &QAction::triggered, this, &TWndMain::PMkleinClick);
    connect(gross, &QAction::triggered, this, &TWndMain::PMgrossClick);
    addActions({klein, gross});
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TWndMain::buildDisplay()
{
    // One rectangle per panel, in TPanel order, because panels[i] is later matched back to
    // TPanel(i).
    static constexpr std::array<QRect, 5> geometries = {QRect(4, 4, 22, 26), QRect(28, 4, 22, 26),
                                                        QRect(52, 4, 58, 26), QRect(112, 4, 54, 26),
                                                        QRect(168, 4, 34, 26)};
    QFont digits(QStringLiteral("Monospace"));
    digits.setStyleHint(QFont::TypeWriter);
    digits.setPixelSize(17);
    digits.setBold(true);
    for (int i = 0; i < int(panels.size()); ++i) {
        panels[i] = addLabel(this, {}, geometries[i]);
        panels[i]->setFont(digits);
        panels[i]->setAlignment(Qt::AlignCenter);
        // The filter turns a mouse press on any panel into PanBSLClick for that panel.
        panels[i]->installEventFilter(this);
    }
    // Small indicators beside "rpm" and "g". A left click chooses that speed display, and
    // refreshPanels lights the active one. With the shown model word, byte 1 is 0x3F and bit 6 is
    // clear, so the RCF indicator and its "g" stay hidden.
    ShDZH = addLabel(this, {}, QRect(56, 34, 9, 9));
    addLabel(this, QStringLiteral("rpm"), QRect(68, 32, 24, 12));
    ShRZB = addLabel(this, {}, QRect(92, 34, 9, 9));
    auto* g = addLabel(this, QStringLiteral("g"), QRect(104, 32, 10, 12));
    ShRZB->setVisible(offersRcfDisplay);
    g->setVisible(offersRcfDisplay);
    ShDZH->installEventFilter(this);
    ShRZB->installEventFilter(this);
    // The two text lines of the display, filled from topLine and bottomLine on each redraw.
    TopLine = addLabel(this, {}, QRect(4, 46, 198, 16));
    BottomLine = addLabel(this, {}, QRect(4, 62, 198, 16));
    for (QLabel* line : {TopLine, BottomLine}) {
        line->setFont(digits);
        paint(line, black, lime);
    }
    // Shows the bus address; it stays empty until acceptGreeting fills it.
    Busadresse = addLabel(this, {}, QRect(208, 4, 30, 26));
    Busadresse->setFont(digits);
    Busadresse->setAlignment(Qt::AlignCenter);
    Busadresse->setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void TWndMain::buildKeys()
{
    // Only the buttons whose caption or enabled state refreshKeys changes are kept in members.
    OnBtn = addButton(QStringLiteral("On"), QRect(4, 84, 44, 22), &TWndMain::OnBtnClick);
    addButton(QStringLiteral("OPEN"), QRect(52, 84, 48, 22), &TWndMain::LidBtnClick);
    CloseBtn2 = addButton(QStringLiteral("Close Lid"), QRect(104, 84, 60, 22), &TWndMain::CloseBtnClick);
    addButton(QStringLiteral("QUICK STOP"), QRect(168, 84, 72, 22), &TWndMain::QsBtnClick);
    addButton(QStringLiteral("START / STOP"), QRect(244, 84, 82, 22), &TWndMain::StaStoBtnClick);
    SetBtn = addButton(QStringLiteral("Set"), QRect(208, 58, 56, 20), &TWndMain::SetBtnClick);
    EnterBtn = addButton(QStringLiteral("Enter"), QRect(270, 58, 56, 20), &TWndMain::EnterBtnClick);
    // LEDs are plain labels that refreshLeds recolours from the status flags.
    LidLed = addLabel(this, {}, QRect(71, 112, 10, 10));
    QsLed = addLabel(this, {}, QRect(199, 112, 10, 10));
    StaLed = addLabel(this, {}, QRect(266, 112, 10, 10));
    StoLed = addLabel(this, {}, QRect(294, 112, 10, 10));
    CBRotor = new QComboBox(this);
    CBRotor->setGeometry(208, 34, 56, 20);
    CBBecher = new QComboBox(this);
    CBBecher->setGeometry(270, 34, 56, 20);
    // activated fires only on a user choice, so filling the lists below does not call chooseRotor
    // or chooseBucket.
    connect(CBRotor, &QComboBox::activated, this, &TWndMain::CBRotorChange);
    connect(CBBecher, &QComboBox::activated, this, &TWndMain::CBBecherChange);
    // The combo boxes must exist before their lists are filled.
    Rotorliste_bilden();
    Becherliste_bilden();
}

QPushButton* TWndMain::addButton(const QString& caption, const QRect& geometry, void (TWndMain::*handler)())
{
    auto* button = new QPushButton(caption, this);
    button->setGeometry(geometry);
    // clicked carries a bool that the parameterless handler drops.
    connect(button, &QPushButton::clicked, this, handler);
    return button;
}

void TWndMain::buildBarcodeReader()
{
    BCL = addLabel(this, {}, QRect(242, 4, 84, 26));
    BCL->setPixmap(readerPicture(BCL->size()));
    BCL->installEventFilter(this);
    // Each group becomes a submenu. Each barcode action captures its own text and hands it to
    // BCLClick.
    for (const tBarcodeGroup& group : barcodeMenuGroups()) {
        QMenu* items = BarcodeMenu.addMenu(group.caption);
        for (const QString& barcode : group.barcodes)
            connect(items->addAction(barcode), &QAction::triggered, this,
                    [this, barcode] { BCLClick(barcode); });
    }
    // The manual-input item comes last. BCLClick recognises it by comparing its caption with
    // manualBarcodeItem.
    const QString manual = QString::fromLatin1(manualBarcodeItem);
    connect(BarcodeMenu.addAction(manual), &QAction::triggered, this, [this, manual] { BCLClick(manual); });
}

void TWndMain::Rotorliste_bilden()
{
    // The list holds only the single rotor of the simulated model.
    CBRotor->clear();
    CBRotor->addItem(QString::fromLatin1(rotorName));
}

void TWndMain::Becherliste_bilden()
{
    CBBecher->clear();
    CBBecher->addItem(QString::fromLatin1(bucketName));
}

void TWndMain::FormShow()
{
    // Reset here so the check below reflects only this start attempt.
    connected = false;
    if (parameters.isEmpty())
        shell.showError(manualStartText);
    else
        connectToBridgmar();
    // No command line, a bad handle or no acceptance all lead here. The window is not placed and
    // the program ends.
    if (!connected) {
        endProgram();
        return;
    }
    // Placement needs ordinalNumber, which acceptGreeting set during the handshake.
    placeWindow();
    setWindowTitle(windowTitle() + QStringLiteral("  [") + QLatin1String(modelName) + u']');
    Fenster_aktualisieren();
}

// The start-up handshake: greet Bridgmar with our handle and wait for its answer.
void TWndMain::connectToBridgmar()
{
    // Only the first command-line parameter is read. Handle 0 means parsing failed, and the start
    // is refused.
    bridgmarHandle = parseHandle(parameters.first());
    if (bridgmarHandle == 0) {
        shell.showError(invalidHandleText);
        return;
    }
    // The target is set before sending so the greeting reaches the starting program.
    Transmitter.TargetHandle = bridgmarHandle;
    // The timeout is started before the greeting goes out, so the wait below is bounded from the
    // moment of sending.
    InterfaceTimeout_starten(interfaceTimeoutMs);
    // The greeting carries this program's own handle as decimal text.
    send(BroadcastKey::CentrifugeGreeting, QByteArray::number(OwnHandle()));
    // The condition becomes true when acceptGreeting sets connected or TimeoutTimer sets timeOut.
    // Both are reached through timers, because an acceptance is decoded only after DecodeTimer
    // expires.
    pumpEventsUntil([this] { return connected || timeOut; });
    if (!connected)
        shell.showError(noConnectionText);
}

// The centrifuges of one start round stand one below the other at the right edge.
void TWndMain::placeWindow()
{
    // The window is left where it is when there is no primary screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect frame = frameGeometry();
        // The window sits flush with the right screen edge. Its top is (place − 1) × (frame height
        // + 5) + 80. Example: a 160-px frame at place 3 gives 2 × 165 + 80 = 410.
        move(screen->geometry().right() + 1 - frame.width(), (ordinalNumber - 1) * (frame.height() + 5) + 80);
    }
}

void TWndMain::InterfaceTimeout_starten(int ms)
{
    // Cleared on each start so an earlier expiry does not end the new wait at once.
    timeOut = false;
    Timeout.start(ms);
}

void TWndMain::TimeoutTimer()
{
    // The stop is redundant for a single-shot timer but harmless. Setting timeOut is what ends the
    // handshake wait.
    Timeout.stop();
    timeOut = true;
}

void TWndMain::TransmitterBroadcastMsg(const QByteArray& text, double number, int key, MessageHandle sender)
{
    // Only Bridgmar, which started this program, may tell it anything.
    if (bridgmarHandle == 0 || sender != bridgmarHandle)
        return;
    // Each accepted message overwrites the last one. Example: telegrams at 0 ms and 10 ms are
    // decoded together at 25 ms, and only the second is handled.
    receivedKey = key;
    receivedNumber = number;
    receivedText = text;
    // Only the latest message of an interval counts, and the interval runs from the first.
    if (!DecodeTimer.isActive())
        DecodeTimer.start();
}

void TWndMain::DecodeTimerTimer()
{
    DecodeTimer.stop();
    // Unknown keys are ignored. A later acceptance runs acceptGreeting again and may change the
    // address and place.
    switch (BroadcastKey(receivedKey)) {
    case BroadcastKey::CentrifugeAccepted:
        acceptGreeting();
        break;
    case BroadcastKey::CentrifugeTelegram:
        answerTelegram();
        break;
    case BroadcastKey::EndCentrifuge:
        endProgram();
        break;
    default:
        break;
    }
}

// Text: our place in Bridgmar's start round; number: our bus address. Anything else
// connects nothing, and the wait for the answer runs out.
void TWndMain::acceptGreeting()
{
    bool ok = false;
    // The place must be a decimal integer from 1 to 30. The number must be finite and lie in [0.5,
    // 30.5) so that it rounds into the address range. isfinite rejects NaN and infinity before the
    // range tests. Example: a number of 12 gives bus address 12.
    const int place = receivedText.toInt(&ok, 10);
    if (!ok || place < 1 || place > maxBusAddress || !std::isfinite(receivedNumber) || receivedNumber < 0.5 ||
        receivedNumber >= maxBusAddress + 0.5)
        return;
    const int address = int(roundHalfEven(receivedNumber));
    Zentrifuge.setBusAddress(address);
    ordinalNumber = place;
    Busadresse->setNum(address);
    // This is the only place that sets connected, which ends the handshake wait.
    connected = true;
}

void TWndMain::answerTelegram()
{
    // An empty answer means the centrifuge has nothing to reply, and no message is sent. The
    // redraw follows either way, because a telegram can change settings or state.
    const QByteArray answer = Zentrifuge.Telegramm_bearbeiten(receivedText);
    if (!answer.isEmpty())
        send(BroadcastKey::CentrifugeAnswer, answer);
    Fenster_aktualisieren();
}

void TWndMain::send(BroadcastKey key, const QByteArray& text)
{
    // OutData is zeroed so the number field carries nothing; only the key and text matter.
    Transmitter.Key = quint32(key);
    Transmitter.OutText = text;
    Transmitter.OutData = 0;
    Transmitter.Send();
}

void TWndMain::endProgram()
{
    // exchange makes the shell's end run once. Later calls, such as closeEvent after an end
    // message, return here.
    if (std::exchange(ending, true))
        return;
    shell.endProgram();
}

bool TWndMain::FormCloseQuery()
{
    // A no keeps the window open and sends nothing.
    if (!shell.askYesNo(closeQuestion))
        return false;
    // Bridgmar's answer is not awaited.
    Zentrifuge_abmelden();
    return true;
}

void TWndMain::Zentrifuge_abmelden()
{
    // The closing notice carries the bus address as decimal text.
    send(BroadcastKey::CentrifugeClosing, QByteArray::number(Zentrifuge.BusAddress()));
}

// Closing the window ends the program; Bridgmar's end message and a failed start end it
// without asking.
void TWndMain::closeEvent(QCloseEvent* event)
{
    // Once ending is set, the question is skipped and the close goes ahead.
    if (!ending && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    // Guarded by ending, so a close that follows an earlier endProgram does not end the shell
    // twice.
    endProgram();
}

bool TWndMain::eventFilter(QObject* watched, QEvent* event)
{
    // A right click on the reader opens its barcode menu alone, not the window's menu as well.
    if (watched == BCL && event->type() == QEvent::ContextMenu)
        return true;
    // Only mouse presses are handled below; all other events take the base path.
    if (event->type() != QEvent::MouseButtonPress)
        return QWidget::eventFilter(watched, event);
    // Only the speed indicators check which button was pressed. The reader and the panels react to
    // any button.
    const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
    if (watched == ShDZH)
        ShDZHMouseDown(button);
    else if (watched == ShRZB)
        ShRZBMouseDown(button);
    else if (watched == BCL)
        BarcodeMenu.popup(BCL->mapToGlobal(QPoint(0, BCL->height())));
    else if (const auto panel = std::find(panels.begin(), panels.end(), watched); panel != panels.end())
        PanBSLClick(TPanel(panel - panels.begin()));
    // Every press on a filtered widget is consumed, even when no handler matched.
    return true;
}

void TWndMain::OnBtnClick()
{
    // Each key handler forwards to the centrifuge and then redraws, because any key can change the
    // state, the LEDs and which keys are enabled.
    Zentrifuge.switchOnOff();
    Fenster_aktualisieren();
}

void TWndMain::CloseBtnClick()
{
    Zentrifuge.closeLid();
    Fenster_aktualisieren();
}

void TWndMain::LidBtnClick()
{
    Zentrifuge.openLid();
    Fenster_aktualisieren();
}

void TWndMain::QsBtnClick()
{
    Zentrifuge.quickStop();
    Fenster_aktualisieren();
}

void TWndMain::StaStoBtnClick()
{
    Zentrifuge.startStop();
    Fenster_aktualisieren();
}

void TWndMain::SetBtnClick()
{
    Zentrifuge.beginSetpoints();
    Fenster_aktualisieren();
}

void TWndMain::EnterBtnClick()
{
    Zentrifuge.enterSetpoints();
    Fenster_aktualisieren();
}

void TWndMain::PanBSLClick(TPanel panel)
{
    // Outside setpoint entry, a panel click does nothing.
    if (!Zentrifuge.acceptsSetpointEntry())
        return;
    const int parameter = parameterOf(panel, Zentrifuge.speedDisplay());
    // The box opens with the parameter's current edit value.
    const QString value = QString::number(Zentrifuge.editValue(parameter));
    // The box's Cancel counts like OK.
    const QString text =
        shell.inputText(QString::fromLatin1(Parameter[parameter].name), setpointPrompt, value, 0)
            .value_or(value);
    // An empty string means the centrifuge accepted the value. Otherwise the text returned is the
    // refusal shown to the user.
    const QString refusal = Zentrifuge.enterSetpoint(parameter, text);
    if (!refusal.isEmpty())
        shell.showError(refusal);
    Fenster_aktualisieren();
}

void TWndMain::BCLClick(const QString& caption)
{
    // A locked reader ignores every menu choice.
    if (Zentrifuge.readerLocked())
        return;
    if (caption == QLatin1String(manualBarcodeItem)) {
        // Unlike setpoint entry, cancelling here sends nothing and skips the redraw.
        const auto barcode =
            shell.inputText(barcodeCaption, barcodePrompt, {}, TZentrifuge::maxBarcodeLength);
        if (!barcode)
            return;
        Zentrifuge.sendBarcode(*barcode);
    } else {
        Zentrifuge.sendBarcode(caption);
    }
    Fenster_aktualisieren();
}

void TWndMain::ShDZHMouseDown(Qt::MouseButton button)
{
    // Only a left click switches the speed display.
    if (button != Qt::LeftButton)
        return;
    Zentrifuge.chooseSpeedDisplay(pRevolutions);
    Fenster_aktualisieren();
}

void TWndMain::ShRZBMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    Zentrifuge.chooseSpeedDisplay(pRcfValue);
    Fenster_aktualisieren();
}

void TWndMain::PMkleinClick()
{
    // Only the width changes; the height stays fixed.
    setFixedWidth(smallWidth);
}

void TWndMain::PMgrossClick()
{
    setFixedWidth(largeWidth);
}

void TWndMain::CBRotorChange()
{
    // The centrifuge receives the chosen text. The list holds only rotorName.
    Zentrifuge.chooseRotor(CBRotor->currentText());
}

void TWndMain::CBBecherChange()
{
    Zentrifuge.chooseBucket(CBBecher->currentText());
}

void TWndMain::TimerTimer()
{
    // The centrifuge's run step comes first, then the redraw, which also stops this timer once the
    // run no longer needs ticks.
    Zentrifuge.TimerTimer();
    Fenster_aktualisieren();
}

void TWndMain::TempTimerTimer()
{
    Zentrifuge.TempTimerTimer();
    Fenster_aktualisieren();
}

// This is the single redraw for all handlers, and the only place that starts or stops the run
// timer.
void TWndMain::Fenster_aktualisieren()
{
    refreshPanels();
    refreshLeds();
    refreshKeys();
    TopLine->setText(Zentrifuge.topLine());
    BottomLine->setText(Zentrifuge.bottomLine());
    // The timer is started only when it is inactive, so a redraw between ticks does not push the
    // next tick back by 500 ms.
    if (!Zentrifuge.runTickActive())
        Timer.stop();
    else if (!Timer.isActive())
        Timer.start();
}

void TWndMain::refreshPanels()
{
    // The texts arrive in TPanel order and match panels index for index.
    const std::array<QString, 5> texts = Zentrifuge.BuildPanelTexts();
    // All panel digits turn yellow in setpoint mode and lime otherwise.
    const QString& colour = Zentrifuge.setpointMode() ? yellow : lime;
    for (int i = 0; i < int(panels.size()); ++i) {
        panels[i]->setText(texts[i]);
        paint(panels[i], black, colour);
    }
    const bool on = Zentrifuge.switchedOn();
    // When the centrifuge is off, both indicators show dark green whatever display is chosen.
    paint(ShDZH, on && Zentrifuge.speedDisplay() == pRevolutions ? lime : green);
    paint(ShRZB, on && Zentrifuge.speedDisplay() == pRcfValue ? lime : green);
}

void TWndMain::refreshLeds()
{
    // Each LED shows its bright colour while its status flag is set.
    paint(LidLed, Zentrifuge.StatusFlagSet(sfLidLed) ? yellow : olive);
    paint(QsLed, Zentrifuge.StatusFlagSet(sfQuickStopLed) ? red : maroon);
    paint(StaLed, Zentrifuge.StatusFlagSet(sfStartLed) ? lime : olive);
    paint(StoLed, Zentrifuge.StatusFlagSet(sfStopLed) ? red : maroon);
}

void TWndMain::refreshKeys()
{
    const bool on = Zentrifuge.switchedOn();
    OnBtn->setText(on ? QStringLiteral("Off") : QStringLiteral("On"));
    // Set works only while on and not yet in setpoint mode; Enter works only in setpoint mode.
    SetBtn->setEnabled(on && !Zentrifuge.setpointMode());
    EnterBtn->setEnabled(Zentrifuge.setpointMode());
    CloseBtn2->setEnabled(Zentrifuge.lidClosable());
    // The rotor choice is enabled on the same condition as Close Lid. The bucket choice needs
    // setpoint mode and a filled list.
    CBRotor->setEnabled(Zentrifuge.lidClosable());
    CBBecher->setEnabled(Zentrifuge.setpointMode() && CBBecher->count() > 0);
}

} // namespace Velocor
