/*
 * Base of the panel and detail windows of one fieldbus centrifuge. Fenster_einrichten stores the
 * bus address, sets the title, resets the run display and refreshes. Each refresh looks the record
 * up again by address and then updates values, error line, status line, run display and buttons,
 * in that order. The button handlers look the record up again too and re-check the step before
 * acting. Closing by the user is refused; only closeByProgram lets the window close, after the
 * manager's refresh has finished.
 */
#include "ui/main/BusDeviceWindowClass.h"

#include "comm/FieldbusRunSteps.h"
#include "data/UserManagerClass.h"
#include "ui/main/BagDataInputWindow.h"
#include "ui/main/CentrifugeRelease.h"
#include "ui/main/DeviceWindowManagerClass.h"
#include "ui/main/FieldbusDeviceAccessClass.h"
#include "ui/main/GuardedHandlers.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/RoundedTileClass.h"
#include "ui/main/TextMessageWindow.h"

#include <QCloseEvent>
#include <QStyle>

namespace {

constexpr int buttonSize = 20;

} // namespace

TBusDeviceWindow::TBusDeviceWindow(TBusDeviceModel model, TDeviceWindowManager& manager,
                                   const QSize& clientSize)
    : QMdiSubWindow(nullptr, deviceWindowFlags), client(new QWidget), deviceModel(model), owner(&manager)
{
    // Closing deletes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    // No system menu either: nothing in the window offers to close it.
    setSystemMenu(nullptr);
    setFont(formFont());
    client->setFixedSize(clientSize);
    setWidget(client);
}

TBusDeviceWindow::~TBusDeviceWindow() = default;

void TBusDeviceWindow::Fenster_einrichten(const tZentrifugendaten& record)
{
    // Only the address is kept; record() finds the record again each time, so the window never
    // holds a pointer to a record that may be removed.
    address = record.busAddress;
    instrument = record.instrumentId;
    Fenstertitel_anzeigen(record);
    // Clears the panel's run display setup, so a run shown after this picks its mode from the new
    // record.
    hideRunDisplay();
    Fenster_aktualisieren();
}

void TBusDeviceWindow::Fenstertitel_anzeigen(const tZentrifugendaten& record)
{
    if (!owner)
        return;
    // An unknown name style leaves the title as it was.
    if (const auto title = deviceWindowTitle(record, owner->deviceNameStyle()))
        setWindowTitle(*title);
}

void TBusDeviceWindow::Fenster_aktualisieren()
{
    const tZentrifugendaten* device = record();
    // With no manager, no stored address or no record at that address, the window keeps what it
    // shows.
    if (!device)
        return;
    Werte_anzeigen(*device);
    Fehlermeldung_anzeigen(*device);
    Statusmeldung_anzeigen(*device);
    if (isRunDisplayed(*device))
        showRunDisplay(*device);
    else
        hideRunDisplay();
    Schaltflaechen_einrichten(*device);
}

void TBusDeviceWindow::Werte_anzeigen(const tZentrifugendaten& record)
{
    const TDisplayTexts texts = displayTexts(record);
    for (auto text = texts.begin(); text != texts.end(); ++text) {
        // Only keys with a value label in this window are applied; the others are ignored.
        if (QLabel* label = valueLabels.value(text.key()))
            label->setText(text.value());
    }
}

void TBusDeviceWindow::Fehlermeldung_anzeigen(const tZentrifugendaten& record)
{
    const QString error = deviceErrorText(record, isDetail());
    // An empty text is not written, so the hidden line keeps its last text.
    if (!error.isEmpty())
        Fehlermeldung->setText(error);
    Fehlermeldung->setVisible(!error.isEmpty());
}

void TBusDeviceWindow::Statusmeldung_anzeigen(const tZentrifugendaten& record)
{
    const std::optional<QString> status = deviceStatusText(record, isDetail());
    // A step without a text of its own keeps the last one.
    if (status && !status->isEmpty())
        Statusmeldung->setText(*status);
    Statusmeldung->setVisible(status.has_value());
}

void TBusDeviceWindow::Schaltflaechen_einrichten(const tZentrifugendaten& record)
{
    BtnBarcodeEingabe->setVisible(isBagInputOffered(record));
    BtnSperreAufheben->setVisible(isReleaseOffered(record));
    BtnMeldung->setVisible(!record.messages.isEmpty());
}

tZentrifugendaten* TBusDeviceWindow::record() const
{
    // Before Fenster_einrichten has stored an address there is no record.
    return owner && address ? owner->links().fieldbus.find(*address) : nullptr;
}

QString TBusDeviceWindow::valueText(const QString& name) const
{
    const QLabel* label = valueLabels.value(name);
    return label ? label->text() : QString();
}

// Buttons -----------------------------------------------------------------------------------

void TBusDeviceWindow::BtnBarcodeEingabeClick()
{
    const tZentrifugendaten* device = record();
    // The step may have moved on since the button was shown, so it is checked again.
    if (!device || !isBagInputOffered(*device))
        return;
    TWndBeutelInput& bagInput = owner->links().bagInput;
    bagInput.Fenster_initialisieren(*device);
    bagInput.show();
    bagInput.raise();
}

void TBusDeviceWindow::BtnMeldungClick()
{
    const tZentrifugendaten* device = record();
    if (device && !device->messages.isEmpty())
        owner->links().textMessage.showText(device->messages.join(QStringLiteral("\r\n")));
}

void TBusDeviceWindow::BtnSperreAufhebenClick()
{
    const tZentrifugendaten* device = record();
    if (!device || device->cycleStep != CycleStep::locked)
        return;
    const TDeviceWindowLinks& links = owner->links();
    // Nothing happens unless the user check allows releasing the centrifuge.
    if (!mayReleaseCentrifuge(links.users, links.password, links.reportUserAccessError))
        return;
    // The dialog pumped the event loop: the device may be gone since.
    if (tZentrifugendaten* released = record())
        Zentrifuge_entsperren(*released);
}

void TBusDeviceWindow::Zentrifuge_entsperren(tZentrifugendaten& record)
{
    // Setting released hides the release button through isReleaseOffered in the refresh below.
    record.checks.released = true;
    // The poll asks the device again in the next cycle.
    record.pollCounter = record.pollLimit;
    Schaltflaechen_einrichten(record);
}

// Closing -----------------------------------------------------------------------------------

void TBusDeviceWindow::closeByProgram()
{
    // Set before close() so that closeEvent accepts this close; other close requests are ignored.
    closeAllowed = true;
    close();
}

void TBusDeviceWindow::closeEvent(QCloseEvent* event)
{
    if (!closeAllowed) {
        event->ignore();
        return;
    }
    runGuarded(QStringLiteral("Schließen des Gerätefensters"), [this] {
        if (!owner)
            return;
        // Waits for a running refresh before closing, then has the bag input window check its
        // release for this address.
        owner->waitWhileRefreshRunning();
        if (address)
            owner->links().bagInput.Fensterfreigabe_pruefen(*address);
    });
    QMdiSubWindow::closeEvent(event);
}

// Building ----------------------------------------------------------------------------------

TRoundedTile* TBusDeviceWindow::addTile(const QRect& geometry)
{
    // Tiles are children of the fixed-size client widget, so their geometry is in client
    // coordinates.
    auto* tile = new TRoundedTile(client);
    tile->setGeometry(geometry);
    return tile;
}

QLabel* TBusDeviceWindow::addLabel(QWidget* parent, const char* name, const QString& text,
                                   const QRect& geometry, int pointSize, bool bold, Qt::Alignment alignment)
{
    QLabel* label = placedLabel(parent, name, text, geometry);
    label->setFont(formFont(pointSize, bold ? QFont::Bold : QFont::Normal));
    label->setAlignment(alignment);
    return label;
}

QLabel* TBusDeviceWindow::addValueLabel(QWidget* parent, const char* name, const QRect& geometry,
                                        int pointSize, bool bold)
{
    QLabel* label = addLabel(parent, name, {}, geometry, pointSize, bold);
    // The label starts empty and is registered through followRecord, so the record's texts can
    // reach it by object name.
    followRecord(label);
    return label;
}

void TBusDeviceWindow::addMessageLines(QWidget* tile, const QRect& line, const QRect& timeLine)
{
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    Fehlermeldung = addLabel(tile, "Fehlermeldung", {}, line, 8, true, left);
    // Only the error line is red.
    QPalette red = Fehlermeldung->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Fehlermeldung->setPalette(red);
    Statusmeldung = addLabel(tile, "Statusmeldung", {}, line, 8, false, left);
    Laufmeldung = addLabel(tile, "Laufmeldung", {}, line, 8, false, left);
    TimeProgress = addLabel(tile, "TimeProgress", {}, timeLine, 8, true, left);
    for (QLabel* label : {Fehlermeldung, Statusmeldung, Laufmeldung, TimeProgress})
        label->hide();
}

void TBusDeviceWindow::addButtons(QWidget* parent, const QPoint& first)
{
    // Buttons sit in a row 22 px apart (20 px button, 2 px gap); from the panel's start at x 178
    // they go to 178, 200 and 222.
    const QPoint step(buttonSize + 2, 0);
    BtnBarcodeEingabe =
        addButton(parent, "BtnBarcodeEingabe", first, QStyle::SP_FileDialogDetailedView,
                  QStringLiteral("Probendaten eingeben"), &TBusDeviceWindow::BtnBarcodeEingabeClick,
                  QStringLiteral("Öffnen der Probendateneingabe"));
    BtnSperreAufheben =
        addButton(parent, "BtnSperreAufheben", first + step, QStyle::SP_DialogYesButton,
                  QStringLiteral("Sperre aufheben"), &TBusDeviceWindow::BtnSperreAufhebenClick,
                  QStringLiteral("Aufheben der Zentrifugensperre"));
    BtnMeldung = addButton(parent, "BtnMeldung", first + 2 * step, QStyle::SP_MessageBoxWarning,
                           QStringLiteral("Gerätemeldungen"), &TBusDeviceWindow::BtnMeldungClick,
                           QStringLiteral("Anzeigen der Gerätemeldungen"));
}

QToolButton* TBusDeviceWindow::addButton(QWidget* parent, const char* name, const QPoint& at,
                                         QStyle::StandardPixmap icon, const QString& hint,
                                         void (TBusDeviceWindow::*click)(), const QString& failedAction)
{
    auto* button = placed(new QToolButton(parent), name, QRect(at, QSize(buttonSize, buttonSize)));
    button->setAutoRaise(true);
    button->setIcon(style()->standardIcon(icon));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(hint);
    // Hidden until Schaltflaechen_einrichten shows it for a record.
    button->hide();
    // The click calls the member through the pointer on this window, inside runGuarded with the
    // action text given.
    connect(button, &QToolButton::clicked, this,
            [this, click, failedAction] { runGuarded(failedAction, [this, click] { (this->*click)(); }); });
    return button;
}
