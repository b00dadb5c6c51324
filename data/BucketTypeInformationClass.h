/*
 * Holds one row of the read-only bucket-type catalogue as plain copyable fields; clone gives a
 * separately owned copy for TOwnedRecords lists, and assign copies every field over.
 */
#pragma once

#include "data/RecordArrays.h"

#include <QString>
#include <QtGlobal>
#include <memory>

// A row of the read-only bucket-type catalogue.
class TBucketTypeInformation
{
public:
    qint64 ID = 0;
    QString NAME;
    QString ORDER_NUMBER;
    qint32 SAMPLE_COUNT = 0;
    QString PICTURE;

    void assign(const TBucketTypeInformation& other) { *this = other; }
    std::unique_ptr<TBucketTypeInformation> clone() const
    {
        return std::make_unique<TBucketTypeInformation>(*this);
    }
};

using TBucketTypesDataArray = TOwnedRecords<TBucketTypeInformation>;
