#pragma once

#include "comm/StatusInformationClass.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class TConfigurationHandler;
class TDeviceErrorMessageHandler;
class TDeviceRequestTarget;
class TInstrumentManager;
class TProductManager;
class TRealtimeDataManager;
class TRegistryHandler;
class TUserManager;
class TWndPassword;
class TWndTextMessage;

// What the network device windows work with.  The main window's device-window management
// fills it: the grid functions place the panels, the others are its own commands.
struct TNetworkWindowLinks
{
    TRealtimeDataManager& realtimeData;
    // The communication handler, which raises the unlock request on the device.
    TDeviceRequestTarget& requests;
    const TInstrumentManager& instruments;
    TUserManager& users;
    const TProductManager& products;
    // The device name style of the caption.
    const TConfigurationHandler& configuration;
    // The date and time formats of the error text.
    const TRegistryHandler& registry;
    const TDeviceErrorMessageHandler& errorTexts;
    TWndPassword& password;
    TWndTextMessage& textMessage;
    // `reportUserAccessError` of the main window, for a failed credential check.
    std::function<void(qint32 event)> reportUserAccessError;
    // `getVacantPanelWindowPosition`: takes a free cell for a panel of that outer size.
    std::function<bool(int panelWidth, int panelHeight, int& row, int& column)> getVacantPanelWindowPosition;
    std::function<void(int column, int row)> clearPanelWindowPosition;
    // `removeNetworkPanelWindow` and `setDeviceListOnNetworkDevice` of the main window.
    std::function<void(QWidget* panel)> removeNetworkPanelWindow;
    std::function<void(qint64 instrumentId)> setDeviceListOnNetworkDevice;
    // Releases the main window's reference to this detail window.
    std::function<void(QWidget* detail)> detailWindowDestroyed;
};

// What the panel and the detail window of a network centrifuge share: the instrument they
// are bound to, their copy of its last status, the notices of the real-time data
// (WM_USER+2) while shown and bound, the state or error text, the unlock request for a
// locked centrifuge and the text of an active error.  Closed only by the program; a closed
// window frees itself.
class TNetworkDeviceWindow : public QWidget
{
public:
    static constexpr quint32 stateColour = 0x8B5400;
    static constexpr quint32 errorColour = 0x3431EE;

    TNetworkDeviceWindow(const TNetworkWindowLinks& links, QWidget* parent);

    void setInstrumentIdForWindow(qint64 instrumentId);
    qint64 instrumentId() const { return instrument; }
    const TStatusInformation& status() const { return statusCopy; }
    bool isRegistered() const { return registered; }

    void handleNetworkMessage(quint64 wParam, qint64 lParam);
    void BtnUnlockCentrifugeClick();
    void BtnShowMessageClick();

    QLabel* LabStatusMessage = nullptr;
    QPushButton* BtnUnlockCentrifuge = nullptr;
    QPushButton* BtnShowMessage = nullptr;

    using QWidget::setWindowTitle;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    virtual void FormShow();
    virtual void FormClose();
    virtual void initializeWindowContent();
    virtual void updateWindowContent() = 0;
    virtual void showOfflineContent() = 0;

    // The message tile: the state or error text and the two buttons.
    void buildMessageTile(const QRect& tile, const QRect& text, const QRect& unlock, const QRect& message);
    void registerAndFill();
    void showErrorOrState();
    void showDeviceState();
    void showErrorInformation();
    void hideMessageButtons();
    void setWindowTitle();
    const TNetworkWindowLinks& links() const { return windowLinks; }

private:
    void showUnlockButton(bool shown);
    void showStatusText(const QString& text, quint32 colour);

    TNetworkWindowLinks windowLinks;
    qint64 instrument = 0;
    TStatusInformation statusCopy;
    bool registered = false;
};

// A rounded tile placed on the window.
QWidget* addValueTile(QWidget* parent, const QRect& geometry);
// A label placed on the window with the object name of its design.
QLabel* addTileLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                     int pixelSize, bool bold = false);
