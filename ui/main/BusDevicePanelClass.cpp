/*
 * Builds the small window of one fieldbus centrifuge: three tiles whose header and value labels
 * carry the object names that panelDisplayTexts uses as keys, and a message tile where the error,
 * status, run message and remaining time share one spot beside the buttons. The run display
 * decides once per run between a run message and a remaining time, and hideRunDisplay resets that
 * choice. When shown, the window asks the manager for a free grid cell and moves there.
 */
#include "ui/main/BusDevicePanelClass.h"

#include "comm/FieldbusRunLinksClass.h"
#include "comm/FieldbusRunSteps.h"
#include "comm/LegacyDataProcessing.h"
#include "ui/main/DeviceWindowManagerClass.h"
#include "ui/main/FieldbusDeviceAccessClass.h"
#include "ui/main/GuardedHandlers.h"
#include "ui/main/RoundedTileClass.h"

namespace {

struct TPanelTile
{
    QRect geometry;
    const char* header;
    const char* value;
    const char16_t* caption;
};

const TPanelTile panelTiles[] = {
    {{3, 3, 81, 51}, "Wert1Header", "Wert1Value", u"Drehzahl"},
    {{88, 3, 90, 51}, "Wert2Header", "Wert2Value", u"Laufzeit"},
    {{182, 3, 81, 51}, "Wert3Header", "Wert3Value", u"Temperatur"},
};

} // namespace

TBusDevicePanel::TBusDevicePanel(TBusDeviceModel model, TDeviceWindowManager& manager)
    : TBusDeviceWindow(model, manager, clientSize)
{
    // Collected in tile order, so Wert1Header to Wert3Header match panelTiles.
    QLabel* headers[3];
    for (std::size_t i = 0; i < std::size(panelTiles); ++i) {
        const TPanelTile& tile = panelTiles[i];
        TRoundedTile* frame = addTile(tile.geometry);
        const int width = tile.geometry.width();
        headers[i] = addLabel(frame, tile.header, QString::fromUtf16(tile.caption), {2, 3, width - 4, 14});
        addValueLabel(frame, tile.value, {2, 20, width - 4, 26}, 12, true);
    }
    Wert1Header = headers[0];
    Wert2Header = headers[1];
    Wert3Header = headers[2];
    // The headers follow the record too.
    for (QLabel* header : headers)
        followRecord(header);
    TRoundedTile* messages = addTile({5, 58, 256, 29});
    // All four lines get the same rectangle; only visibility decides which one is seen.
    addMessageLines(messages, {6, 6, 170, 17}, {6, 6, 170, 17});
    addButtons(messages, {178, 4});
}

TBusDevicePanel::~TBusDevicePanel()
{
    if (manager())
        manager()->panelWindowDestroyed(*this);
}

TDisplayTexts TBusDevicePanel::displayTexts(const tZentrifugendaten& record) const
{
    return panelDisplayTexts(model(), record);
}

void TBusDevicePanel::showRunDisplay(const tZentrifugendaten& record)
{
    if (!runDisplaySetUp) {
        // Decided from the first record of a run and kept until hideRunDisplay clears
        // runDisplaySetUp.
        remainingTimeMode = record.checks.holdEnd != 0 && record.checks.brakingTime != 0;
        TimeProgress->setText(unknownRemainingTimeText());
        TimeProgress->setVisible(remainingTimeMode);
        Laufmeldung->setVisible(!remainingTimeMode);
        runDisplaySetUp = true;
    }
    if (!remainingTimeMode) {
        Laufmeldung->setText(panelRunMessage(record.cycleStep));
        return;
    }
    TFieldbusRunLinks* links = manager()->links().fieldbus.runLinks();
    // A lost device shows the unknown time; a stopped run, or no run links, shows 00:00:00.
    if (isDeviceLost(record))
        TimeProgress->setText(unknownRemainingTimeText());
    else if (record.cycleStep == CycleStep::stopped || !links)
        TimeProgress->setText(remainingTimeText(0));
    else
        TimeProgress->setText(remainingTimeText(getRemainingRunTime(*links, record, 0)));
}

void TBusDevicePanel::hideRunDisplay()
{
    Laufmeldung->hide();
    TimeProgress->hide();
    runDisplaySetUp = false;
}

void TBusDevicePanel::showEvent(QShowEvent* event)
{
    TBusDeviceWindow::showEvent(event);
    runGuarded(QStringLiteral("Platzieren des Gerätefensters"), [this] { placeOnGrid(); });
}

void TBusDevicePanel::placeOnGrid()
{
    // A panel already placed stays where it is; when no cell was free, column stays -1, so the
    // next show tries again.
    if (!manager() || column >= 0)
        return;
    int newRow = -1;
    int newColumn = -1;
    if (!manager()->getVacantPanelWindowPosition(width(), height(), newRow, newColumn))
        return;
    row = newRow;
    column = newColumn;
    // Cells are the size of the window: column 2, row 1 puts the window at 2·width(), 1·height().
    move(column * width(), row * height());
}
