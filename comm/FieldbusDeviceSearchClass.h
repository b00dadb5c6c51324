#pragma once

#include "data/InstrumentInformationClass.h"

#include <QString>
#include <functional>
#include <vector>

class TFieldbusSearchPartners;
class TFieldbusTelegramLayer;
class TSetupManager;

// A centrifuge that answered at a bus address: its device type name, or "<unbekannt>" for
// the general device code.
struct TFoundDevice
{
    int address = 0;
    QString typeName;
};

// The search for fieldbus centrifuges: each bus address is asked for its device type
// through the telegram layer.  It runs only while no poll does, since it takes the answers
// that the poll would.  The interface program and the installation's centrifuges that do
// not run are started for it and ended after it.
class TFieldbusDeviceSearch
{
public:
    static constexpr int firstAddress = 1;
    static constexpr int lastAddress = 30;
    static constexpr int interfaceQueryTries = 3;
    static const QString unknownType;
    static const QString notInstalled;
    // The interface code of the device type that a centrifuge of unknown type is taken for.
    static constexpr int generalInterfaceCode = 6;

    // typeNameByInterfaceCode: the name of the device type that reports that code.
    TFieldbusDeviceSearch(TFieldbusTelegramLayer& layer, TFieldbusSearchPartners& partners,
                          std::function<QString(int interfaceCode)> typeNameByInterfaceCode);

    // Asks the interface, then every address while `stopped` is false; `checking` hears of
    // each address first.  Without an answer of the interface nothing is found.
    std::vector<TFoundDevice> search(const std::function<void(int address)>& checking,
                                     const std::function<bool()>& stopped);
    bool unknownTypeFound() const { return unknownTypes; }
    // Whether the interface answered the last search.
    bool interfaceAnswered() const { return interfaceFound; }

    // A new fieldbus instrument logging its runs for each device found, in order: named
    // "Kestrova" and its address, the address as its serial number.
    static void buildInstruments(const std::vector<TFoundDevice>& found, const TSetupManager& setups,
                                 TInstrumentsDataArray& instruments);

private:
    TFieldbusTelegramLayer& layer;
    TFieldbusSearchPartners& partners;
    std::function<QString(int interfaceCode)> typeNameByInterfaceCode;
    bool unknownTypes = false;
    bool interfaceFound = false;
};
