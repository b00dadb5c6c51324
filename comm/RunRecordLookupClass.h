#pragma once

#include "data/BagResultInformationClass.h"
#include "data/InstrumentInformationClass.h"
#include "data/ProductInformationClass.h"
#include "data/RunResultInformationClass.h"
#include "data/UserInformationClass.h"

#include <QtGlobal>

// The records a run refers to by id, as the instrument, user, product and result-code
// managers hand them out.  The run manager's and the exports' lookups inherit it virtually,
// so that the program body can answer both through one object.
class TRunRecordLookup
{
public:
    virtual ~TRunRecordLookup() = default;

    // Fill the record of that id, older versions included; false when it is not found.
    virtual bool getInstrument(qint64 id, TInstrumentInformation& instrument) = 0;
    virtual bool getUser(qint64 id, TUserInformation& user) = 0;
    // The very row of that id, where getUser() answers an older version with the one that
    // replaced it: what a run names across files.
    virtual bool getUserRow(qint64 id, TUserInformation& user) = 0;
    virtual bool getProduct(qint64 id, TProductInformation& product) = 0;
    virtual bool getRunResult(qint64 id, TRunResultInformation& resultCode) = 0;
    virtual bool getBagResult(qint64 id, TBagResultInformation& resultCode) = 0;
};
