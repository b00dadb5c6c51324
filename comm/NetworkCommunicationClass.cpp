/*
 * Starts and stops the network instruments' communication. At the start each instrument gets a
 * status-window entry, real-time data and a device with its pending update requests; then the tick
 * starts and the call blocks until all devices settle or the timeout passes. The stop asks every
 * device to terminate, waits likewise, then clears the devices, their programs and the real-time
 * data.
 */
#include "comm/NetworkCommunicationClass.h"

#include "comm/CommunicationHandlerClass.h"
#include "comm/RealtimeDataManagerClass.h"
#include "data/InstrumentManagerClass.h"

void TNetworkCommunication::startNetworkCommunication(bool atStartUp)
{
    if (!links.instruments.hasNetworkInstruments())
        return;
    TInstrumentsDataArray instruments;
    links.instruments.getNetworkInstruments(instruments);
    links.statusWindow.initializeProgressWindow(int(instruments.size()));
    for (const auto& instrument : instruments) {
        links.statusWindow.addInstrumentToList(instrument->IP_ADDRESS, instrument->SERIAL_NUMBER,
                                               instrument->ID);
        links.realtimeData.addInstrument(instrument->ID);
        // A device that cannot be added keeps its window entry and real-time data but gets no
        // requests.
        if (!links.handler.addNetworkDevice(instrument->IP_ADDRESS, instrument->ID))
            continue;
        // The flags follow the order of the data bits, 0x1 first.
        quint32 bit = 1;
        for (const auto& flag : TInstrumentInformation::updateFlags) {
            if (((*instrument).*flag.get)())
                links.handler.raiseRequestOnDevice(bit, instrument->ID);
            // The bit moves on for every flag, set or not, so each flag keeps its own bit
            // position.
            bit <<= 1;
        }
    }
    links.statusWindow.showAtSystemStartup(atStartUp);
    links.handler.startCommunication();
    links.waitUntil([this] { return links.handler.allDevicesSettled(); }, settleTimeoutMs);
    links.statusWindow.closeWindowDelayed(true);
}

void TNetworkCommunication::stopNetworkCommunication()
{
    if (!links.instruments.hasNetworkInstruments())
        return;
    links.statusWindow.showAtSystemShutdown();
    links.handler.raiseRequestOnAllDevices(nrbTerminate);
    links.waitUntil([this] { return links.handler.allDevicesTerminated(); }, terminateTimeoutMs);
    // Communication stops after the wait returns, whatever its outcome, so devices have had the
    // chance to end their exchanges first.
    links.handler.stopCommunication();
    links.handler.clearNetworkDevices();
    links.handler.endDevicePrograms();
    links.realtimeData.clearRealtimeData();
    links.statusWindow.closeWindowDelayed(false);
}
