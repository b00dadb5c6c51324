/*
 * Shows a network centrifuge as a small panel with three value tiles and the shared message tile,
 * all at fixed pixel positions set in the constructor. On a non-spontaneous show it claims a free
 * cell of the main window's panel grid and moves its outer window there, then lets the base class
 * register and fill it. When the window is closed it deletes itself; its destructor then gives the
 * cell back and removes the panel from the main window. Each update picks speed or RCF and run
 * time or ACE from the set values' active flags.
 */
#include "ui/main/NetworkPanelWindowClass.h"

#include "data/UserManagerClass.h"
#include "ui/main/NetworkDeviceTexts.h"

#include <QLabel>
#include <QMdiSubWindow>

namespace {

constexpr int tileWidth = 84;
constexpr int tileHeight = 50;

} // namespace

TNetworkPanelWindow::TNetworkPanelWindow(const TNetworkWindowLinks& links, QWidget* parent)
    : TNetworkDeviceWindow(links, parent)
{
    setFixedSize(clientWidth, clientHeight);
    const std::array<QLabel**, 3> headers = {&Data1Header, &Data2Header, &Data3Header};
    const std::array<QLabel**, 3> values = {&Data1Value, &Data2Value, &Data3Value};
    static constexpr std::array<const char*, 3> headerNames = {"Data1Header", "Data2Header", "Data3Header"};
    static constexpr std::array<const char*, 3> valueNames = {"Data1Value", "Data2Value", "Data3Value"};
    for (std::size_t i = 0; i < headers.size(); ++i) {
        // Tiles are 84 wide with a 3-pixel gap, starting at x 4. Their left edges are 4, 91 and
        // 178, so the last tile ends at 262, inside the 266-wide client area.
        const int left = 4 + int(i) * (tileWidth + 3);
        addValueTile(this, QRect(left, 4, tileWidth, tileHeight));
        *headers[i] = addTileLabel(this, headerNames[i], {}, QRect(left + 2, 7, tileWidth - 4, 14), 11);
        *values[i] = addTileLabel(this, valueNames[i], {}, QRect(left + 2, 23, tileWidth - 4, 26), 16, true);
    }
    // Only the temperature header is fixed; the other two headers are rewritten on every update.
    Data3Header->setText(QStringLiteral("Temperatur"));
    buildMessageTile(QRect(4, 58, 258, 29), QRect(8, 61, 134, 23), QRect(146, 61, 56, 23),
                     QRect(204, 61, 56, 23));
}

TNetworkPanelWindow::~TNetworkPanelWindow()
{
    // gridColumn stays -1 until a cell is taken, so only a placed panel releases one. Both
    // callbacks may be empty and are checked first.
    if (gridColumn >= 0 && links().clearPanelWindowPosition)
        links().clearPanelWindowPosition(gridColumn, gridRow);
    if (links().removeNetworkPanelWindow)
        links().removeNetworkPanelWindow(this);
}

QWidget* TNetworkPanelWindow::outerWindow()
{
    // Inside an MDI area the frame, not the panel, is the window that gets measured and moved.
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    return frame ? static_cast<QWidget*>(frame) : this;
}

void TNetworkPanelWindow::FormShow()
{
    QWidget* outer = outerWindow();
    int freeRow = -1;
    int freeColumn = -1;
    // Shown again, a placed panel keeps its cell rather than take a second one.
    if (gridColumn < 0 && links().getVacantPanelWindowPosition &&
        links().getVacantPanelWindowPosition(outer->width(), outer->height(), freeRow, freeColumn)) {
        gridColumn = freeColumn;
        gridRow = freeRow;
        // Cells have the outer window's size. A panel in column 2, row 1 lands at x = 2 × frame
        // width and y = 1 × frame height.
        outer->move(gridColumn * outer->width(), gridRow * outer->height());
    }
    TNetworkDeviceWindow::FormShow();
}

void TNetworkPanelWindow::FormActivate()
{
    // An unbound panel (id 0) leaves the main window's device selection unchanged.
    if (instrumentId() != 0 && links().setDeviceListOnNetworkDevice)
        links().setDeviceListOnNetworkDevice(instrumentId());
}

void TNetworkPanelWindow::FormClose()
{
    links().users.resetAutoLogOffDeadline();
    TNetworkDeviceWindow::FormClose();
}

void TNetworkPanelWindow::updateWindowContent()
{
    const TSettingsInformation& actual = status().actualValues;
    const TSettingsInformation& set = status().setValues;
    // The set values decide which quantity is shown; the actual values supply the number.
    if (set.isRcfValueActive()) {
        Data1Header->setText(QStringLiteral("RZB Wert"));
        Data1Value->setText(QString::number(actual.SPEED_RCF));
    } else {
        Data1Header->setText(QStringLiteral("Drehzahl"));
        Data1Value->setText(QString::number(actual.SPEED_RPM));
    }
    if (set.isAceValueActive()) {
        Data2Header->setText(QStringLiteral("ACE Wert"));
        Data2Value->setText(buildStringFromAceValue(actual.ACE_VALUE));
    } else {
        Data2Header->setText(QStringLiteral("Laufzeit"));
        Data2Value->setText(buildStringFromTimeValue(actual.RUNTIME));
    }
    Data3Value->setText(QString::number(actual.TEMPERATURE));
    showErrorOrState();
}

// Offline shows only the marker in the first tile, and the headers keep their last text. Both
// buttons are hidden regardless of any lock or error.
void TNetworkPanelWindow::showOfflineContent()
{
    Data1Value->setText(QStringLiteral("OFFLINE"));
    Data2Value->clear();
    Data3Value->clear();
    LabStatusMessage->clear();
    hideMessageButtons();
}
