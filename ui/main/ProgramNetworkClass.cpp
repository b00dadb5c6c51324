/*
 * Creates the network status window and the network communication together, lazily, on the first
 * ask for either; the seams read at construction give the status window's delay and, when set, the
 * links' waitUntil.
 */
#include "ui/main/ProgramNetworkClass.h"

#include "comm/CommunicationHandlerClass.h"
#include "comm/RealtimeDataManagerClass.h"
#include "data/InstrumentManagerClass.h"

namespace {

const TNetworkSeams* installedSeams = nullptr;

} // namespace

TProgramNetwork::TProgramNetwork(QWidget& mainWindow)
    : mainWindow(mainWindow), seams(installedSeams ? *installedSeams : TNetworkSeams{})
{}

TWndNetworkStatus& TProgramNetwork::statusWindow()
{
    if (!status)
        create();
    return *status;
}

TNetworkCommunication& TProgramNetwork::communication()
{
    if (!road)
        create();
    return *road;
}

void TProgramNetwork::create()
{
    // Parented to the main window, so Qt deletes it with that window; the communication reports to
    // it through the links.
    status = new TWndNetworkStatus(*CommunicationHandler, seams.statusDelay, &mainWindow);
    TNetworkCommunicationLinks links{*InstrumentManager, *RealtimeDataManager, *CommunicationHandler,
                                     *status};
    if (seams.waitUntil)
        links.waitUntil = seams.waitUntil;
    road = std::make_unique<TNetworkCommunication>(links);
}

void installNetworkSeams(const TNetworkSeams* seams)
{
    installedSeams = seams;
}
