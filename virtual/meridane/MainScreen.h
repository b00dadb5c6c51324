#pragma once

#include "comm/Brdcast.h"
#include "virtual/meridane/MeridaneStateMachineClass.h"

#include <QHash>
#include <QMenu>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>

class QAction;
class QLabel;
class QProgressBar;

namespace Meridane {

class TProgramShell;

// Meridane's window: the touch screen of a network centrifuge, one picture per state of
// the state machine, driven by clicks on the pictures' touch areas and by barcodes chosen
// from its pop-up menu.  It exchanges no data; it only ends when the program that started
// it says so.
class TWndMainScreen : public QWidget, private TScreenActions
{
public:
    static constexpr int runTickMs = 750;

    // `parameters`: the command line without the program name; `pictureFolder` holds the
    // screens as "<picture>.jpg".
    TWndMainScreen(const QStringList& parameters, TProgramShell& shell, const QString& pictureFolder,
                   QWidget* parent = nullptr);

    void FormShow();

    // The menu's commands; each barcode item raises its event.
    void MainsSwitchOnClick();
    void MainsSwitchOffClick();
    void UserBarcodeClick(int event);
    void ProcessBarcodeClick(int event);
    void SampleBarcodeClick(const QString& barcode);
    void RunResultClick(int event);
    void SampleResultClick(int event);
    void QUITClick();
    void ABBRClick();
    void ENDEClick();
    void DeviceOptionsClick(TScreenStateMachine::TOption option);
    // A click at a point of the shown picture, in its pixels.
    void pictureMouseDown(const QPoint& point);

    void TimeoutTimer();
    void RunTimerTimer();

    TScreenStateMachine& stateMachine() { return machine; }
    QMenu& popupMenu() { return PopupMenu; }
    QString shownPicture() const { return picture; }
    QString shownOverlay() const { return overlay; }
    QString productBarcodeText() const;
    bool progressVisible() const;
    int progressValue() const;
    QString host() const { return hostName; }
    qint64 instrumentId() const { return instrument; }
    bool deviceConfigurationShown() const;
    // The menu's sample items, in menu order.
    const std::array<QAction*, TScreenStateMachine::maxSamples>& sampleItems() const { return sampleActions; }
    MessageHandle OwnHandle() const { return Transmitter.OwnHandle(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setNewCentrifugeState(int state) override;
    void startTimeout(int ms) override;
    void stopTimeout() override;
    void startRunTimer() override;
    void stopRunTimer() override;
    void disableSampleMenuItems() override;
    void enableSampleMenuItems() override;

    void buildWindow();
    void placeBottomRight();
    void buildMenu();
    void loadPictures(const QString& folder);
    QPixmap pictureNamed(const QString& name) const;
    void readParameter();
    void raise(int event);
    void showDeviceOptions();
    void TransmitterBroadcastMsg(int key, MessageHandle sender);

    const QStringList parameters;
    TProgramShell& shell;
    TScreenStateMachine machine;
    QHash<QString, QPixmap> pictures;
    QString picture;
    QString overlay;

    QLabel* Picture = nullptr;
    QLabel* Overlay = nullptr;
    QLabel* ProductBarcodeLabel = nullptr;
    QProgressBar* Progress = nullptr;
    QMenu PopupMenu;
    QMenu* DeviceConfiguration = nullptr;
    std::array<QAction*, 4> optionActions{};
    std::array<QAction*, TScreenStateMachine::maxSamples> sampleActions{};
    QTimer Timeout;
    QTimer RunTimer;
    TBroadcast Transmitter;

    MessageHandle starterHandle = 0;
    qint64 instrument = 0;
    QString hostName = QStringLiteral("127.0.0.0");
};

} // namespace Meridane
