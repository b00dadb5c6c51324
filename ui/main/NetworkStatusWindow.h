#pragma once

#include "comm/NetworkCommunicationClass.h"
#include "ui/main/WindowsColors.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class TCommunicationHandler;

// One listed network centrifuge.
struct TDisplayData
{
    qint64 instrumentId = 0;
    QString ipAddress;
    QString serialNumber;
    qint32 status = 200;
    bool startDone = false;
    qint32 gridRow = 0;
};

// The list of network centrifuges with their connection status while the network road
// starts or stops, and on request from the instrument management.  It follows the devices'
// events (WM_USER+1) and, once every device has a first outcome, asks whether devices
// managed by another installation shall be taken over.
class TWndNetworkStatus : public QDialog, public TNetworkStatusDisplay
{
public:
    static constexpr int closeDelayMs = 2500;
    static constexpr int decisionDelayMs = 1500;
    static constexpr int designRows = 10;

    // A wait that keeps the program's events running (the sleeper); tests pass one that
    // does not wait on the clock.
    using TDelay = std::function<void(int ms)>;

    explicit TWndNetworkStatus(TCommunicationHandler& handler, TDelay delay = {}, QWidget* parent = nullptr);

    void initializeProgressWindow(int deviceCount) override;
    void addInstrumentToList(const QString& ipAddress, const QString& serialNumber,
                             qint64 instrumentId) override;
    void showAtSystemStartup(bool automaticStart) override;
    void showAtSystemShutdown() override;
    void showFromManagerwindow();
    void closeWindowDelayed(bool stayRegistered) override;

    void handleNetworkMessage(quint64 wParam, qint64 lParam);
    void BtnSchliessenClick();
    bool startSequenceIsCompleted() const;
    bool foreignDevicesDetected() const;

    static QString getDeviceStatusText(qint32 status);
    static TColor getDeviceStatusColor(qint32 status);

    const std::vector<TDisplayData>& entries() const { return displayData; }
    // The grid's rows, its header row included.
    int gridRowCount() const;
    QTableWidget& grid() const { return *HgInstrumentList; }

protected:
    bool event(QEvent* event) override;

private:
    void requestDecisionOnForeignDevices();
    void showWithHeight(int clientHeight);
    void writeStatusCell(const TDisplayData& entry);
    void rewriteStatusTexts();
    void centreOnScreen();

    TCommunicationHandler& communication;
    TDelay delay;
    std::vector<TDisplayData> displayData;
    bool automaticStart = false;
    bool decisionAsked = false;

    QLabel* MsgMainTxt = nullptr;
    QLabel* MsgInfoTxt = nullptr;
    QTableWidget* HgInstrumentList = nullptr;
    QPushButton* BtnSchliessen = nullptr;
};
