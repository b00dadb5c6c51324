/*
 * Bag result-code catalogue entries add no fields to the shared result-code ones, only the copy,
 * clone and reset that their own list type needs.
 */
#pragma once

#include "data/RecordArrays.h"
#include "data/ResultCodeInformationClass.h"

#include <memory>

// An entry of the bag result-code catalogue.
class TBagResultInformation : public TResultCodeInformation
{
public:
    // Assigning a default-built entry resets every inherited field as well.
    void clear() { *this = TBagResultInformation(); }
    void assign(const TBagResultInformation& other) { *this = other; }
    std::unique_ptr<TBagResultInformation> clone() const
    {
        return std::make_unique<TBagResultInformation>(*this);
    }
};

using TBagResultsDataArray = TOwnedRecords<TBagResultInformation>;
