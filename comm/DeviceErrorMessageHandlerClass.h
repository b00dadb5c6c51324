#pragma once

#include <QString>
#include <cstdint>

// Turns a network centrifuge's error code into its German text.  The controller
// generations number their errors differently, so the instrument's device type chooses
// one of four text tables.
class TDeviceErrorMessageHandler
{
public:
    // deviceTypeId is the device type of the instrument that reported the code; a caller
    // that could not read the instrument passes 0, which has no table either.
    void getErrorMessageForDeviceType(std::int32_t code, QString& text, std::int64_t deviceTypeId) const;
    // The same for the instrument, read through the instrument manager.
    void getErrorMessage(std::int32_t code, QString& text, std::int64_t instrumentId) const;

    // A code missing from the table gives "Fehlernummer für Gerät nicht definiert!".
    void getTableAErrorText(std::int32_t code, QString& text) const;
    void getTableBErrorText(std::int32_t code, QString& text) const;
    void getTableCErrorText(std::int32_t code, QString& text) const;
    void getTableDErrorText(std::int32_t code, QString& text) const;
};

extern TDeviceErrorMessageHandler* const DeviceErrorMessageHandler;
