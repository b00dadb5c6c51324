#pragma once

#include "comm/RunRecordLookupClass.h"
#include "data/RunInformationClass.h"

#include <QString>
#include <QtGlobal>

// What the run exports need to know beyond the run itself: the run manager hands out the
// run, and the instrument, user, product, result-code and setup managers the records and
// catalogue names it refers to.  The program body implements it over those managers.
class TRunExportLookup : public virtual TRunRecordLookup
{
public:
    // The run that a key addresses (a temporary key or a database id); nil when none.
    virtual const TRunInformation* findRun(qint64 runKey) = 0;

    // Catalogue names; empty when not found.
    virtual QString getDeviceTypeName(qint64 id) = 0;
    virtual QString getEmulationTypeName(qint64 id) = 0;
    virtual QString getRotorTypeName(qint64 id) = 0;
    virtual QString getBucketTypeName(qint64 id) = 0;
};
