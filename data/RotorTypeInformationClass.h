/*
 * Declares the read-only rotor-type record, which holds plain values, with a whole-object copy and
 * a heap clone, and names its owned list.
 */
#pragma once

#include "data/RecordArrays.h"

#include <QString>
#include <QtGlobal>
#include <memory>

// A row of the read-only rotor-type catalogue.
class TRotorTypeInformation
{
public:
    qint64 ID = 0;
    QString NAME;
    QString ORDER_NUMBER;
    qint32 ROTOR_CODE = 0;
    qint32 CONTAINER_COUNT = 0;
    QString PICTURE;

    void assign(const TRotorTypeInformation& other) { *this = other; }
    // The clone is a separate heap copy of every field.
    std::unique_ptr<TRotorTypeInformation> clone() const
    {
        return std::make_unique<TRotorTypeInformation>(*this);
    }
};

using TRotorTypesDataArray = TOwnedRecords<TRotorTypeInformation>;
