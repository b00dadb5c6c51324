#pragma once

#include "comm/FieldbusCommunicationClass.h"

#include <QString>
#include <QtGlobal>

class TCommunicationHandler;
class TInstrumentManager;
class TRealtimeDataManager;

// The network status window as the network road's start and stop use it.
class TNetworkStatusDisplay
{
public:
    virtual ~TNetworkStatusDisplay() = default;

    // An empty list for that many devices; the window receives the devices' events.
    virtual void initializeProgressWindow(int deviceCount) = 0;
    virtual void addInstrumentToList(const QString& ipAddress, const QString& serialNumber,
                                     qint64 instrumentId) = 0;
    // At an automatic start nobody is asked about devices of another installation.
    virtual void showAtSystemStartup(bool automaticStart) = 0;
    virtual void showAtSystemShutdown() = 0;
    // Hidden after a short wait; it keeps receiving the events when it stays registered.
    virtual void closeWindowDelayed(bool stayRegistered) = 0;
};

struct TNetworkCommunicationLinks
{
    TInstrumentManager& instruments;
    TRealtimeDataManager& realtimeData;
    TCommunicationHandler& handler;
    TNetworkStatusDisplay& statusWindow;
    TFieldbusWait waitUntil = pumpEventsWithTimeout;
};

// The network part of the main window's communication control: it gives every network
// instrument its real-time data and its device with the data still to be sent, starts the
// tick and waits until every device reached a first outcome; the stop ends every device
// and clears them.  Nothing happens without network instruments.
class TNetworkCommunication
{
public:
    // A device that never answers settles after its response time-out of 10 ticks; a
    // slow one that connects, polls and exchanges its data takes longer.
    static constexpr int settleTimeoutMs = 60000;
    // A device in the middle of an exchange ends it first; a device of another
    // installation that waits for the user's decision never ends on its own.
    static constexpr int terminateTimeoutMs = 30000;

    explicit TNetworkCommunication(const TNetworkCommunicationLinks& roadLinks) : links(roadLinks) {}

    void startNetworkCommunication(bool atStartUp);
    void stopNetworkCommunication();

private:
    TNetworkCommunicationLinks links;
};
