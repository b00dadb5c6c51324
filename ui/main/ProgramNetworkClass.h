#pragma once

#include "comm/NetworkCommunicationClass.h"
#include "ui/main/NetworkStatusWindow.h"

#include <memory>

class QWidget;

// What a test puts in place of the network road's waits: the status window's sleeper and
// the waits for the devices to settle and to end; what is left empty stays the program's
// own.
struct TNetworkSeams
{
    TWndNetworkStatus::TDelay statusDelay;
    TFieldbusWait waitUntil;
};

// The network road of the program as the main window starts and stops it: the network
// status window and the start and stop of the network devices over the program's single
// objects.  Both are made when first asked for, not before the main window is on the
// screen.
class TProgramNetwork
{
public:
    // The status window belongs to `mainWindow`; the seams installed now are the road's.
    explicit TProgramNetwork(QWidget& mainWindow);
    TProgramNetwork(const TProgramNetwork&) = delete;
    TProgramNetwork& operator=(const TProgramNetwork&) = delete;

    TWndNetworkStatus& statusWindow();
    TNetworkCommunication& communication();

private:
    void create();

    QWidget& mainWindow;
    TNetworkSeams seams;
    TWndNetworkStatus* status = nullptr;
    std::unique_ptr<TNetworkCommunication> road;
};

// A test's seams for the network roads created while they are installed; nullptr ends that.
void installNetworkSeams(const TNetworkSeams* seams);
