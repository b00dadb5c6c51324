/*
 * Holds one row of the emulation-type catalogue, an ID and a name, copied whole by assign or
 * clone, and collects such rows as TOwnedRecords.
 */
#pragma once

#include "data/RecordArrays.h"

#include <QString>
#include <QtGlobal>
#include <memory>

// A row of the read-only emulation-type catalogue.
class TEmulationTypeInformation
{
public:
    qint64 ID = 0;
    QString NAME;

    void assign(const TEmulationTypeInformation& other) { *this = other; }
    std::unique_ptr<TEmulationTypeInformation> clone() const
    {
        return std::make_unique<TEmulationTypeInformation>(*this);
    }
};

using TEmulationTypesDataArray = TOwnedRecords<TEmulationTypeInformation>;
