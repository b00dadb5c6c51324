#pragma once

#include "data/ProgramErrorHandlerClass.h"

#include <vector>

// The codes in the program's error collector, in the order of collection.
inline std::vector<int> collectedErrorCodes()
{
    std::vector<int> codes;
    TProgramErrorObject error;
    for (int i = 0; ProgramErrorHandler->getError(i, error); ++i)
        codes.push_back(error.code);
    return codes;
}

inline QString firstDetail()
{
    TProgramErrorObject error;
    ProgramErrorHandler->getError(0, error);
    return error.detail;
}
