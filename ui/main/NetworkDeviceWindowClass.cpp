/*
 * Gives the panel and the detail window of a network centrifuge their shared behaviour: binding to
 * an instrument, receiving real-time notices, and showing the state or error text with the unlock
 * and message buttons. setInstrumentIdForWindow stores the instrument and fills the window at once
 * if it is visible; otherwise the next non-spontaneous show does this through FormShow and
 * registerAndFill. Each posted realtimeDataMessage goes from event to handleNetworkMessage, which
 * refreshes statusCopy and calls the subclass's updateWindowContent or showOfflineContent. The
 * status label and both buttons are used without null checks, so a subclass must call
 * buildMessageTile in its constructor before the window is shown or bound.
 */
#include "ui/main/NetworkDeviceWindowClass.h"

#include "comm/DeviceErrorMessageHandlerClass.h"
#include "comm/NetworkDeviceClass.h"
#include "comm/RealtimeDataManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/DeviceRequestTargetClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/RegistryHandlerClass.h"
#include "platform/DayCountDateTime.h"
#include "platform/MessageBoxes.h"
#include "platform/PostedMessage.h"
#include "ui/main/CentrifugeRelease.h"
#include "ui/main/NetworkDeviceTexts.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/RoundedTileClass.h"
#include "ui/main/TextMessageWindow.h"
#include "ui/main/WindowsColors.h"

#include <QCloseEvent>

TNetworkDeviceWindow::TNetworkDeviceWindow(const TNetworkWindowLinks& links, QWidget* parent)
    : QWidget(parent), windowLinks(links)
{
    // A closed window deletes itself, so no owner may keep its pointer after close; the panel's
    // destructor runs at that point and gives back its grid cell.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(formFont());
}

QWidget* addValueTile(QWidget* parent, const QRect& geometry)
{
    auto* tile = new QWidget(parent);
    tile->setGeometry(geometry);
    // A bare QWidget paints a stylesheet background and border only with WA_StyledBackground set;
    // without it the tile would stay invisible.
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setStyleSheet(
        QStringLiteral("background-color: #F4F6F8; border: 1px solid #B8C2CC; border-radius: 8px;"));
    return tile;
}

QLabel* addTileLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                     int pixelSize, bool bold)
{
    QLabel* label = placedLabel(parent, name, text, geometry);
    QFont font = label->font();
    // The size is set in pixels rather than points, so the text size stays tied to the fixed pixel
    // geometry of the tiles.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Both buttons start hidden. showUnlockButton shows the unlock button only while the device is
// locked, and showErrorInformation shows the message button only while an error code is set.
void TNetworkDeviceWindow::buildMessageTile(const QRect& tile, const QRect& text, const QRect& unlock,
                                            const QRect& message)
{
    addValueTile(this, tile);
    LabStatusMessage = addTileLabel(this, "LabStatusMessage", {}, text, 13, true);
    BtnUnlockCentrifuge = placedButton(this, "BtnUnlockCentrifuge", QStringLiteral("Freigabe"), unlock);
    BtnShowMessage = placedButton(this, "BtnShowMessage", QStringLiteral("Meldung"), message);
    BtnUnlockCentrifuge->hide();
    BtnShowMessage->hide();
    connect(BtnUnlockCentrifuge, &QPushButton::clicked, this,
            &TNetworkDeviceWindow::BtnUnlockCentrifugeClick);
    connect(BtnShowMessage, &QPushButton::clicked, this, &TNetworkDeviceWindow::BtnShowMessageClick);
}

// Can be called before or after the window is shown. While the window is hidden, registration
// waits for FormShow, so a hidden window receives no notices.
void TNetworkDeviceWindow::setInstrumentIdForWindow(qint64 instrumentId)
{
    instrument = instrumentId;
    if (isVisible())
        registerAndFill();
}

void TNetworkDeviceWindow::registerAndFill()
{
    // An id of 0 means the window is not bound: nothing is registered and the window content stays
    // empty.
    if (instrument == 0)
        return;
    // Registration comes before the snapshot is read, so a change posted after the read still
    // arrives as a notice and is not lost.
    windowLinks.realtimeData.registerNotificationWindow(this, instrument);
    registered = true;
    initializeWindowContent();
}

void TNetworkDeviceWindow::initializeWindowContent()
{
    // The lock state is shown whether or not the device is offline. Being offline takes precedence
    // over the status values.
    windowLinks.realtimeData.getDeviceStatus(statusCopy, instrument);
    setWindowTitle();
    showUnlockButton(windowLinks.realtimeData.isDeviceLocked(instrument));
    if (windowLinks.realtimeData.isDeviceOffline(instrument))
        showOfflineContent();
    else
        updateWindowContent();
}

void TNetworkDeviceWindow::setWindowTitle()
{
    TInstrumentInformation information;
    information.ID = instrument;
    windowLinks.instruments.getInstrument(information);
    // Style 1 gives the description and style 2 the IP address; any other value, 0 included, falls
    // back to the serial number.
    switch (windowLinks.configuration.getConfiguration().getDeviceNameStyle()) {
    case 1:
        setWindowTitle(QStringLiteral("Bezeichnung: ") + information.DESCRIPTION);
        break;
    case 2:
        setWindowTitle(QStringLiteral("IP Adresse: ") + information.IP_ADDRESS);
        break;
    default:
        setWindowTitle(QStringLiteral("Fabriknummer: ") + information.SERIAL_NUMBER);
        break;
    }
}

void TNetworkDeviceWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore from minimized. Only
    // shows made by the program register and fill the window again.
    if (!event->spontaneous())
        FormShow();
}

void TNetworkDeviceWindow::FormShow()
{
    registerAndFill();
}

void TNetworkDeviceWindow::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TNetworkDeviceWindow::FormClose()
{
    windowLinks.realtimeData.unregisterNotificationWindow(this);
    registered = false;
}

bool TNetworkDeviceWindow::event(QEvent* event)
{
    // Posted messages of any other kind are consumed here and never reach QWidget::event.
    if (event->type() != TPostedMessage::eventType())
        return QWidget::event(event);
    const auto* message = static_cast<TPostedMessage*>(event);
    if (message->msg == realtimeDataMessage)
        handleNetworkMessage(message->wParam, message->lParam);
    return true;
}

void TNetworkDeviceWindow::handleNetworkMessage(quint64 wParam, qint64 lParam)
{
    // wParam selects the kind of notice. Only the lock notice reads lParam, where any non-zero
    // value means locked; unknown kinds are ignored.
    switch (wParam) {
    case rdnNewStatus:
        windowLinks.realtimeData.getDeviceStatus(statusCopy, instrument);
        updateWindowContent();
        break;
    case rdnLockState:
        showUnlockButton(lParam != 0);
        break;
    case rdnOffline:
        showOfflineContent();
        break;
    default:
        break;
    }
}

void TNetworkDeviceWindow::showUnlockButton(bool shown)
{
    BtnUnlockCentrifuge->setVisible(shown);
    // Visibility and the enabled state change together. A button disabled by an unlock request is
    // therefore enabled again by the next lock notice.
    BtnUnlockCentrifuge->setEnabled(shown);
}

void TNetworkDeviceWindow::hideMessageButtons()
{
    BtnUnlockCentrifuge->hide();
    BtnShowMessage->hide();
}

void TNetworkDeviceWindow::showErrorOrState()
{
    // Any non-zero error code takes precedence over the operating state.
    if (statusCopy.error.code != 0)
        showErrorInformation();
    else
        showDeviceState();
}

void TNetworkDeviceWindow::showStatusText(const QString& text, quint32 colour)
{
    LabStatusMessage->setText(text);
    QPalette palette = LabStatusMessage->palette();
    palette.setColor(QPalette::WindowText, windowsColor(TColor(colour)));
    LabStatusMessage->setPalette(palette);
}

void TNetworkDeviceWindow::showDeviceState()
{
    showStatusText(deviceStateText(statusCopy.state), stateColour);
    BtnShowMessage->hide();
}

void TNetworkDeviceWindow::showErrorInformation()
{
    showStatusText(QStringLiteral("FEHLER AKTIV"), errorColour);
    BtnShowMessage->show();
}

void TNetworkDeviceWindow::BtnUnlockCentrifugeClick()
{
    // The lock state is checked again at click time, because the button may reflect an older
    // notice. The user check must pass before the button is disabled and the request is raised.
    if (!windowLinks.realtimeData.isDeviceLocked(instrument))
        return;
    if (!mayReleaseCentrifuge(windowLinks.users, windowLinks.password, windowLinks.reportUserAccessError))
        return;
    BtnUnlockCentrifuge->setEnabled(false);
    windowLinks.requests.raiseRequestOnDevice(nrbUnlock, instrument);
}

void TNetworkDeviceWindow::BtnShowMessageClick()
{
    // Without an active error there is nothing to show.
    if (statusCopy.error.code == 0)
        return;
    TInstrumentInformation information;
    information.ID = instrument;
    windowLinks.instruments.getInstrument(information);
    QString errorText;
    windowLinks.errorTexts.getErrorMessage(statusCopy.error.code, errorText, instrument);
    const TDateTime when = statusCopy.error.timestamp;
    // The text takes the description, the error time in the registry's date and time formats, and
    // the code padded to two digits. For example, code 7 gives "E07: " followed by the handler's
    // text.
    const QString text = messageLines(
        {QStringLiteral("An Zentrifuge \"%1\" ist am %2 um %3 der folgende Fehler aufgetreten:")
             .arg(information.DESCRIPTION, formatDateTime(windowLinks.registry.getFormatDate(), when),
                  formatDateTime(windowLinks.registry.getFormatTime(), when)),
         QString(),
         QStringLiteral("E%1: %2").arg(statusCopy.error.code, 2, 10, QLatin1Char('0')).arg(errorText)});
    windowLinks.textMessage.showText(text);
}
