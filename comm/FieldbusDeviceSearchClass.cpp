/*
 * Searches the bus addresses for centrifuges and turns what answers into new instrument records.
 * `search` starts the search partners and takes the telegram layer out of polling mode, so the
 * answers come to the search. It then asks the interface for its version and reads the device type
 * at each address until stopped. Polling mode and the partners are restored in that order, whether
 * or not the interface answered. `buildInstruments` takes the found list and resolves the type
 * names through the setup manager.
 */
#include "comm/FieldbusDeviceSearchClass.h"

#include "comm/FieldbusSearchPartnersClass.h"
#include "comm/FieldbusTelegramLayerClass.h"
#include "data/SetupManagerClass.h"

#include <memory>

const QString TFieldbusDeviceSearch::unknownType = QStringLiteral("<unbekannt>");
const QString TFieldbusDeviceSearch::notInstalled = QStringLiteral("<nicht installiert>");

TFieldbusDeviceSearch::TFieldbusDeviceSearch(TFieldbusTelegramLayer& layer, TFieldbusSearchPartners& partners,
                                             std::function<QString(int interfaceCode)> typeNameByInterfaceCode)
    : layer(layer), partners(partners), typeNameByInterfaceCode(std::move(typeNameByInterfaceCode))
{}

std::vector<TFoundDevice> TFieldbusDeviceSearch::search(const std::function<void(int address)>& checking,
                                                        const std::function<bool()>& stopped)
{
    std::vector<TFoundDevice> found;
    // Reset on each search, so `unknownTypeFound` speaks only of the last one.
    unknownTypes = false;
    const TSearchPartners started = partners.startSearchPartners(true);
    // The answers stay with the search instead of going to the poll.
    layer.setPollingMode(false);
    interfaceFound = layer.queryInterfaceVersion(interfaceQueryTries);
    if (interfaceFound) {
        for (int address = firstAddress; address <= lastAddress && !stopped(); ++address) {
            checking(address);
            const QString typeName = layer.readDeviceTypeAtAddress(address, typeNameByInterfaceCode);
            // An address that reports no installed device is left out of the result entirely.
            if (typeName == notInstalled)
                continue;
            found.push_back({address, typeName});
            // Once any device of unknown type is seen, the flag stays set for the rest of the
            // search.
            unknownTypes = unknownTypes || typeName == unknownType;
        }
        // The interface's answer made the bus count as running; the search does not start it.
        layer.clearBusInterfaceFound();
    }
    // Reached with an empty result too, when the interface gave no answer.
    layer.setPollingMode(true);
    partners.endSearchPartners(started);
    return found;
}

void TFieldbusDeviceSearch::buildInstruments(const std::vector<TFoundDevice>& found, const TSetupManager& setups,
                                             TInstrumentsDataArray& instruments)
{
    instruments.clear();
    for (const TFoundDevice& device : found) {
        // With the general code 6, the lookup is by the character '6' ('0' + 6).
        const QString typeName =
            device.typeName == unknownType
                ? setups.getDeviceTypeNameByInterfaceCode(QChar(u'0' + generalInterfaceCode))
                : device.typeName;
        auto instrument = std::make_unique<TInstrumentInformation>();
        instrument->DEVICETYPE_ID = setups.getDeviceTypeId(typeName);
        // Address 7 gives "Kestrova 07" here and serial "00000007" below.
        instrument->DESCRIPTION = QStringLiteral("Kestrova %1").arg(device.address, 2, 10, QLatin1Char('0'));
        instrument->SERIAL_NUMBER = QStringLiteral("%1").arg(device.address, 8, 10, QLatin1Char('0'));
        instrument->OPERATION_MODE = 1;
        instrument->setUseFieldbus(true);
        instrument->FIELDBUS_ADDRESS = device.address;
        instruments.push_back(std::move(instrument));
    }
}
