#pragma once

#include "data/BagResultInformationClass.h"
#include "data/InstrumentInformationClass.h"
#include "data/ProductInformationClass.h"
#include "data/RunInformationClass.h"
#include "data/RunResultInformationClass.h"
#include "data/UserInformationClass.h"

#include <QString>
#include <QtGlobal>

// What the run exports need to know beyond the run itself: the run manager hands out the
// run, and the instrument, user, product, result-code and setup managers the records and
// catalogue names it refers to.  The program body implements it over those managers.
class TRunExportLookup
{
public:
    virtual ~TRunExportLookup() = default;

    // The run that a key addresses (a temporary key or a database id); nil when none.
    virtual const TRunInformation* findRun(qint64 runKey) = 0;

    // Fill the record of that id, older versions included; false when it is not found.
    virtual bool getInstrument(qint64 id, TInstrumentInformation& instrument) = 0;
    virtual bool getUser(qint64 id, TUserInformation& user) = 0;
    virtual bool getProduct(qint64 id, TProductInformation& product) = 0;
    virtual bool getRunResult(qint64 id, TRunResultInformation& resultCode) = 0;
    virtual bool getBagResult(qint64 id, TBagResultInformation& resultCode) = 0;

    // Catalogue names; empty when not found.
    virtual QString getDeviceTypeName(qint64 id) = 0;
    virtual QString getEmulationTypeName(qint64 id) = 0;
    virtual QString getRotorTypeName(qint64 id) = 0;
    virtual QString getBucketTypeName(qint64 id) = 0;
};
