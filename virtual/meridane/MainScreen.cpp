/*
 * A simulated device touch screen: a fixed window shows a picture per state of a
 * TScreenStateMachine, which is given the window when it is built. Clicks on the picture's touch
 * areas, and choices from a right-click menu of barcodes, switches and special codes, become
 * numbered events passed to the machine through raise. The window also offers the machine's
 * outputs: showing a state's picture, overlay, barcode label and progress bar, a single-shot
 * timeout and a repeating run timer, and switching the sample menu items. FormShow must run after
 * construction. It resets the options and the state and reads the start parameter. The only
 * broadcast it acts on is an end request from the starter.
 */
#include "virtual/meridane/MainScreen.h"

#include "comm/BroadcastKey.h"
#include "virtual/meridane/JpegPictures.h"
#include "virtual/meridane/MeridaneScreensClass.h"
#include "virtual/meridane/ProgramShell.h"

#include <QActionGroup>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>

namespace Meridane {

namespace {

constexpr int clientWidth = 250;
constexpr int clientHeight = 410;
// Offset of every picture label from the window's corner.
constexpr int pictureMargin = 5;

// Same order as TOption: buildMenu and showDeviceOptions pair entries by index.
const std::array<QString, 4> optionTexts = {
    QStringLiteral("User identification when loading"), QStringLiteral("User identification when unloading"),
    QStringLiteral("Additional PIN for user"), QStringLiteral("Result codes when unloading")};

QLabel* addPictureLabel(QWidget* parent, const QRect& geometry)
{
    auto* label = new QLabel(parent);
    // Rects are in picture coordinates; for example, (0,0) lands at (5,5) in the window.
    label->setGeometry(geometry.translated(pictureMargin, pictureMargin));
    // Clicks go through to the picture, whose touch areas lie below.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

TWndMainScreen::TWndMainScreen(const QStringList& commandLine, TProgramShell& programShell,
                               const QString& pictureFolder, QWidget* parent)
    : QWidget(parent), parameters(commandLine), shell(programShell), machine(*this)
{
    // Pictures are loaded before any state can show one; the menu is built after the window, and
    // readParameter later relies on DeviceConfiguration.
    loadPictures(pictureFolder);
    buildWindow();
    buildMenu();
    Timeout.setSingleShot(true);
    RunTimer.setInterval(runTickMs);
    connect(&Timeout, &QTimer::timeout, this, &TWndMainScreen::TimeoutTimer);
    connect(&RunTimer, &QTimer::timeout, this, &TWndMainScreen::RunTimerTimer);
    // The text and number of a broadcast are ignored; only the key and the sender count.
    Transmitter.OnBroadcastMsg = [this](const QByteArray&, double, int key, MessageHandle sender) {
        TransmitterBroadcastMsg(key, sender);
    };
}

void TWndMainScreen::buildWindow()
{
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(clientWidth, clientHeight);
    // It comes up while the main program's dialogs wait for the user: it takes no keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    placeBottomRight();
    Picture = addPictureLabel(this, QRect(0, 0, pictureWidth, pictureHeight));
    Picture->setObjectName(QStringLiteral("Picture"));
    // The one label that takes the mouse; tracking delivers moves without a pressed button, and
    // the window's eventFilter sees them.
    Picture->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    Picture->setMouseTracking(true);
    Picture->installEventFilter(this);
    // Created after Picture, so it lies above it; it stays transparent, so clicks reach the touch
    // areas beneath.
    Overlay = addPictureLabel(this, QRect(0, userFieldTop, pictureWidth, overlayHeight));
    ProductBarcodeLabel = addPictureLabel(this, productBarcodeRect);
    ProductBarcodeLabel->setObjectName(QStringLiteral("ProductBarcodeLabel"));
    ProductBarcodeLabel->setAlignment(Qt::AlignCenter);
    ProductBarcodeLabel->setStyleSheet(QStringLiteral("background: white; color: black; font: bold 13px;"));
    Progress = new QProgressBar(this);
    Progress->setGeometry(runProgressRect.translated(pictureMargin, pictureMargin));
    Progress->setRange(0, 100);
    Progress->setTextVisible(false);
    Progress->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden until setNewCentrifugeState shows what its state needs.
    Overlay->hide();
    ProductBarcodeLabel->hide();
    Progress->hide();
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu.popup(mapToGlobal(at)); });
}

void TWndMainScreen::buildMenu()
{
    QMenu* mains = PopupMenu.addMenu(QStringLiteral("Mains switch"));
    auto* switchGroup = new QActionGroup(this);
    QAction* on = mains->addAction(QStringLiteral("ON"), this, &TWndMainScreen::MainsSwitchOnClick);
    QAction* off = mains->addAction(QStringLiteral("OFF"), this, &TWndMainScreen::MainsSwitchOffClick);
    // In an exclusive group, exactly one of ON and OFF is checked; OFF starts checked.
    for (QAction* item : {on, off}) {
        item->setCheckable(true);
        switchGroup->addAction(item);
    }
    off->setChecked(true);
    // The second entry raises knownEvent + 1, so each known-barcode event needs its unknown twin
    // right after it; for example, USR00x raises evUserKnown + 1.
    auto addPair = [this](const QString& title, const QString& known, const QString& other, int knownEvent,
                          void (TWndMainScreen::*handler)(int)) {
        QMenu* menu = PopupMenu.addMenu(title);
        menu->addAction(known, this, [this, handler, knownEvent] { (this->*handler)(knownEvent); });
        menu->addAction(other, this, [this, handler, knownEvent] { (this->*handler)(knownEvent + 1); });
    };
    addPair(QStringLiteral("User barcodes"), QStringLiteral("USR001"), QStringLiteral("USR00x"), evUserKnown,
            &TWndMainScreen::UserBarcodeClick);
    addPair(QStringLiteral("Process barcodes"), QStringLiteral("PRG001"), QStringLiteral("PRG00x"),
            evProgramKnown, &TWndMainScreen::ProcessBarcodeClick);
    QMenu* samples = PopupMenu.addMenu(QStringLiteral("Sample barcodes"));
    for (int i = 0; i < TScreenStateMachine::maxSamples; ++i) {
        // The index is appended, so i = 0 gives a barcode ending in 5701, and from i = 9 on the
        // barcode is one digit longer.
        const QString barcode = QStringLiteral("375204437584570%1").arg(i + 1);
        // Kept so that disableSampleMenuItems and enableSampleMenuItems can reach them.
        sampleActions[std::size_t(i)] =
            samples->addAction(barcode, this, [this, barcode] { SampleBarcodeClick(barcode); });
    }
    addPair(QStringLiteral("Run result barcodes"), QStringLiteral("RRC001"), QStringLiteral("RRC00x"),
            evRunResultKnown, &TWndMainScreen::RunResultClick);
    addPair(QStringLiteral("Sample result barcodes"), QStringLiteral("BRC001"), QStringLiteral("BRC00x"),
            evSampleResultKnown, &TWndMainScreen::SampleResultClick);
    QMenu* special = PopupMenu.addMenu(QStringLiteral("Special barcodes"));
    special->addAction(QStringLiteral("QUIT"), this, &TWndMainScreen::QUITClick);
    special->addAction(QStringLiteral("ABBR"), this, &TWndMainScreen::ABBRClick);
    special->addAction(QStringLiteral("ENDE"), this, &TWndMainScreen::ENDEClick);
    DeviceConfiguration = PopupMenu.addMenu(QStringLiteral("Device configuration"));
    for (int i = 0; i < int(optionActions.size()); ++i) {
        const auto option = TScreenStateMachine::TOption(i);
        optionActions[std::size_t(i)] = DeviceConfiguration->addAction(
            optionTexts[std::size_t(i)], this, [this, option] { DeviceOptionsClick(option); });
        optionActions[std::size_t(i)]->setCheckable(true);
    }
}

void TWndMainScreen::loadPictures(const QString& folder)
{
    QStringList names = overlayPictures();
    for (const TScreenPicture& screen : screenPictures())
        names.append(screen.name);
    for (const QString& name : names) {
        QFile file(folder + QLatin1Char('/') + name + QStringLiteral(".jpg"));
        // A missing file is skipped, and one libjpeg cannot read is stored as a null pixmap;
        // pictureNamed shows grey for both.
        if (file.open(QIODevice::ReadOnly))
            pictures.insert(name, QPixmap::fromImage(decodeJpeg(file.readAll())));
    }
}

// A picture the installation lacks shows as a grey screen, so the walk still goes on.
QPixmap TWndMainScreen::pictureNamed(const QString& name) const
{
    const QPixmap found = pictures.value(name);
    if (!found.isNull())
        return found;
    QPixmap grey(pictureWidth, pictureHeight);
    // Full picture size; an overlay trims it to its band.
    grey.fill(Qt::gray);
    return grey;
}

// At the screen's lower right corner, away from the main program's window and menus and
// below the virtual fieldbus programs at the right edge.  Placed before the window is first
// shown, the position is the frame's; the frame's height is not known yet, so room is left
// for a window manager's title bar.
void TWndMainScreen::placeBottomRight()
{
    constexpr int titleBarRoom = 32;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // For example, an available right edge at 1919 and bottom at 1039 give x = 1670 and y =
        // 1040 − 410 − 32 = 598.
        move(available.right() + 1 - width(), available.bottom() + 1 - height() - titleBarRoom);
    }
}

void TWndMainScreen::FormShow()
{
    // Options and state are reset before the parameter is read, so a restart begins from defaults.
    machine.options() = TDeviceOptions{};
    machine.setState(0);
    readParameter();
    setWindowTitle(hostName);
    // Brings the menu's check marks and enabled states in line with the reset options.
    showDeviceOptions();
}

// One parameter of three items, "handle,instrument id,host"; anything else keeps the
// defaults and offers the device configuration.
void TWndMainScreen::readParameter()
{
    // For example, "1234,7,LAB" gives handle 1234, instrument 7 and host "LAB".
    const QStringList items =
        parameters.size() == 1 ? parameters.first().split(QLatin1Char(',')) : QStringList();
    const bool started = items.size() == 3;
    // The configuration menu is offered only when no starter handed over the parameter.
    DeviceConfiguration->menuAction()->setVisible(!started);
    if (!started)
        return;
    // An unreadable number gives 0, so no end request is ever accepted afterwards.
    starterHandle = MessageHandle(items[0].trimmed().toUInt());
    instrument = items[1].trimmed().toInt();
    hostName = items[2].trimmed();
}

void TWndMainScreen::TransmitterBroadcastMsg(int key, MessageHandle sender)
{
    // The end request is honoured only from the program that passed its handle.
    if (starterHandle != 0 && sender == starterHandle && BroadcastKey(key) == BroadcastKey::EndDeviceProgram)
        shell.endProgram();
}

void TWndMainScreen::raise(int event)
{
    machine.executeStateMachine(event);
}

void TWndMainScreen::MainsSwitchOnClick()
{
    raise(evMainsOn);
}

void TWndMainScreen::MainsSwitchOffClick()
{
    raise(evMainsOff);
}

void TWndMainScreen::UserBarcodeClick(int event)
{
    raise(event);
}

void TWndMainScreen::ProcessBarcodeClick(int event)
{
    raise(event);
}

void TWndMainScreen::SampleBarcodeClick(const QString& barcode)
{
    // Stored before the event, so the machine can read it while it handles evSample.
    machine.setLastBarcode(barcode);
    raise(evSample);
}

void TWndMainScreen::RunResultClick(int event)
{
    raise(event);
}

void TWndMainScreen::SampleResultClick(int event)
{
    raise(event);
}

void TWndMainScreen::QUITClick()
{
    raise(evQuit);
}

void TWndMainScreen::ABBRClick()
{
    raise(evAbort);
}

void TWndMainScreen::ENDEClick()
{
    raise(evEnd);
}

void TWndMainScreen::DeviceOptionsClick(TScreenStateMachine::TOption option)
{
    machine.toggleOption(option);
    // All four check marks and enabled states are read back from the machine after the toggle.
    showDeviceOptions();
}

void TWndMainScreen::showDeviceOptions()
{
    const TDeviceOptions& options = machine.options();
    const std::array<bool, 4> checked = {options.userIdentificationWhenLoading,
                                         options.userIdentificationWhenUnloading, options.additionalPin,
                                         options.resultCodesWhenUnloading};
    for (std::size_t i = 0; i < optionActions.size(); ++i) {
        optionActions[i]->setChecked(checked[i]);
        optionActions[i]->setEnabled(machine.optionEnabled(TScreenStateMachine::TOption(i)));
    }
}

void TWndMainScreen::pictureMouseDown(const QPoint& point)
{
    // The lookup uses the current picture's name; a negative value means no touch area.
    const int event = touchEventAt(picture, point);
    if (event >= 0)
        raise(event);
}

bool TWndMainScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Picture && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            pictureMouseDown(mouse->position().toPoint());
    } else if (watched == Picture && event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // The pointing hand appears only over a touch area.
        Picture->setCursor(touchEventAt(picture, at) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    // The events are not swallowed, so the label still receives them.
    return QWidget::eventFilter(watched, event);
}

void TWndMainScreen::setNewCentrifugeState(int state)
{
    // Kept, because touch lookups and the cursor use the name of the shown picture.
    picture = pictureOfState(state);
    Picture->setPixmap(pictureNamed(picture));
    // The window's role names the screen, for tools that watch the windows.
    setWindowRole(picture);
    // The overlay depends on the loading identification option; an empty name hides it.
    overlay = overlayOfState(state, machine.options().userIdentificationWhenLoading);
    Overlay->setVisible(!overlay.isEmpty());
    if (!overlay.isEmpty())
        Overlay->setPixmap(pictureNamed(overlay).copy(0, 0, pictureWidth, overlayHeight));
    // State 15 shows the last chosen barcode above the overlay; state 23 shows the run progress.
    if (state == 15) {
        ProductBarcodeLabel->setText(machine.lastChosenBarcode());
        ProductBarcodeLabel->raise();
    }
    ProductBarcodeLabel->setVisible(state == 15);
    Progress->setVisible(state == 23);
    // The new picture may have other touch areas; the next mouse move sets the cursor again.
    Picture->setCursor(Qt::ArrowCursor);
}

void TWndMainScreen::startTimeout(int ms)
{
    // Starting an active timer restarts it from the full interval.
    Timeout.start(ms);
}

void TWndMainScreen::stopTimeout()
{
    Timeout.stop();
}

void TWndMainScreen::TimeoutTimer()
{
    Timeout.stop();
    raise(evTimeout);
}

void TWndMainScreen::startRunTimer()
{
    Progress->setValue(0);
    RunTimer.start();
}

void TWndMainScreen::stopRunTimer()
{
    RunTimer.stop();
}

void TWndMainScreen::RunTimerTimer()
{
    machine.runTimerTick();
    // Capped at the bar's maximum of 100.
    Progress->setValue(std::min(machine.runProgress(), Progress->maximum()));
}

void TWndMainScreen::disableSampleMenuItems()
{
    // Only the second sample barcode, ending in 5702, stays available.
    for (std::size_t i = 0; i < sampleActions.size(); ++i)
        sampleActions[i]->setEnabled(i == 1);
}

void TWndMainScreen::enableSampleMenuItems()
{
    for (QAction* item : sampleActions)
        item->setEnabled(true);
}

QString TWndMainScreen::productBarcodeText() const
{
    return ProductBarcodeLabel->text();
}

bool TWndMainScreen::progressVisible() const
{
    // isHidden reads the widget's own flag, which holds even while the window is not shown, unlike
    // isVisible.
    return !Progress->isHidden();
}

int TWndMainScreen::progressValue() const
{
    return Progress->value();
}

bool TWndMainScreen::deviceConfigurationShown() const
{
    // The flag set by readParameter, readable without opening the menu.
    return DeviceConfiguration->menuAction()->isVisible();
}

} // namespace Meridane
