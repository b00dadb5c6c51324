/*
 * Searches the serial ports for the fieldbus interface and records the result in the system
 * configuration. search starts the interface program where needed and switches polling off, so the
 * version answer is left for the waiting query. It then calls probePort on each port until one
 * answers or the operator stops the search. probePort lists every port that opened or was in use,
 * and queries only ports it could open. activePort is an index into portNames and portNumbers, not
 * a port number.
 */
#include "comm/FieldbusPortSearchClass.h"

#include "comm/FieldbusSearchPartnersClass.h"
#include "comm/FieldbusTelegramLayerClass.h"
#include "data/ProgramConfigurationClass.h"

bool TFieldbusPortSearch::search(TProgramConfiguration& configuration)
{
    // An earlier answer leaves the configuration and the progress window untouched.
    if (links.layer.isBusInterfaceFound())
        return false;
    const TSearchPartners started = links.partners.startSearchPartners(false);
    // Answers stay with the waiting version query instead of going to the poll.
    links.layer.setPollingMode(false);
    links.progress.ComPortSuche_einrichten(QStringLiteral("Schnittstellensuche"),
                                           QStringLiteral("Prüfe Schnittstelle: COM %1"),
                                           QStringLiteral("Suche abbrechen"));
    links.progress.show();
    TSystemConfig& system = configuration.systemConfig;
    // The lists are rebuilt on each search; -1 keeps the loop going until a port answers.
    system.activePort = -1;
    system.portNames.clear();
    system.portNumbers.clear();
    for (int port = firstPort; port <= lastPort && system.activePort < 0 && !links.progress.isSearchStopped();
         ++port)
        probePort(configuration, port);
    // The port number is looked up by index: with COM 1 listed, COM 2 absent and COM 3 answering,
    // activePort is 1 and the message shows 3.
    if (system.activePort < 0)
        links.progress.ComPortSuche_abschliessen(QStringLiteral("Es wurde kein Interface gefunden"), 0,
                                                 QStringLiteral("Fenster schließen"));
    else
        links.progress.ComPortSuche_abschliessen(QStringLiteral("Interface gefunden an COM %1"),
                                                 system.portNumbers.at(system.activePort),
                                                 QStringLiteral("Fenster schließen"));
    links.layer.setPollingMode(true);
    links.partners.endSearchPartners(started);
    return true;
}

void TFieldbusPortSearch::probePort(TProgramConfiguration& configuration, int portNumber)
{
    links.progress.ComPortSuche_aktualisieren(QStringLiteral("Prüfe Schnittstelle: COM %1"), portNumber);
    const int code = links.openPort(portNumber);
    // An absent port is not listed; the pause keeps events flowing so a stop press is noticed.
    if (code != openedCode && code != accessDeniedCode) {
        links.pause(skippedPortPauseMs);
        return;
    }
    TSystemConfig& system = configuration.systemConfig;
    system.portNames << QStringLiteral("COM %1").arg(portNumber);
    system.portNumbers << portNumber;
    // A port in use belongs to another program: it is listed but not probed.
    if (code == openedCode && links.layer.queryInterfaceVersion(1))
        system.activePort = int(system.portNames.size()) - 1;
    links.closePort();
}
