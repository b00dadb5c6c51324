/*
 * Declares the run result-code entry on top of the shared result-code fields, with a reset, a copy
 * and a heap clone, and names its owned list.
 */
#pragma once

#include "data/RecordArrays.h"
#include "data/ResultCodeInformationClass.h"

#include <memory>

// An entry of the run result-code catalogue.
class TRunResultInformation : public TResultCodeInformation
{
public:
    // Resets every field, the inherited ones included, by assigning a default-built entry.
    void clear() { *this = TRunResultInformation(); }
    void assign(const TRunResultInformation& other) { *this = other; }
    std::unique_ptr<TRunResultInformation> clone() const
    {
        return std::make_unique<TRunResultInformation>(*this);
    }
};

using TRunResultsDataArray = TOwnedRecords<TRunResultInformation>;
