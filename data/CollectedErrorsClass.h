#pragma once

#include "data/ProgramErrorHandlerClass.h"

#include <vector>

// The codes collected over several operations that each clear the collector first.
class TCollectedErrors
{
public:
    // Moves everything the collector holds to the end of this list.
    void takeFromCollector();
    // Empties the collector and puts back what was taken, in the order of taking.
    void restoreToCollector() const;

private:
    std::vector<TProgramErrorObject> errors;
};
