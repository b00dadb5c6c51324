/*
 * Reads the collector by index until getError fails, then clears it; restoring clears first, so
 * the collector ends holding only the gathered errors.
 */
#include "data/CollectedErrorsClass.h"

void TCollectedErrors::takeFromCollector()
{
    TProgramErrorObject error;
    for (int i = 0; ProgramErrorHandler->getError(i, error); ++i)
        errors.push_back(error);
    ProgramErrorHandler->clearErrors();
}

void TCollectedErrors::restoreToCollector() const
{
    ProgramErrorHandler->clearErrors();
    for (const TProgramErrorObject& error : errors)
        ProgramErrorHandler->addError(error.context, error.code, error.detail);
}
