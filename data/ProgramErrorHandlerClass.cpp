/*
 * Holds the program-wide error list in a single file-scope instance reached through
 * ProgramErrorHandler. Each addError overload passes empty strings for what it lacks and ends in
 * the three-argument one. getFirstError and getNextError walk the list with a shared cursor, which
 * clearErrors resets.
 */
#include "data/ProgramErrorHandlerClass.h"

#include <algorithm>

namespace {
TProgramErrorHandler collector;
}

TProgramErrorHandler* const ProgramErrorHandler = &collector;

void TProgramErrorHandler::clearErrors()
{
    entries.clear();
    cursor = 0;
}

void TProgramErrorHandler::addError(const QString& context, int code, const QString& detail)
{
    entries.push_back(std::make_unique<TProgramErrorObject>(context, detail, code));
}

void TProgramErrorHandler::addError(const QString& context, int code)
{
    addError(context, code, QString());
}

void TProgramErrorHandler::addError(int code, const QString& detail)
{
    addError(QString(), code, detail);
}

void TProgramErrorHandler::addError(int code)
{
    addError(QString(), code, QString());
}

bool TProgramErrorHandler::hasError(int code) const
{
    return std::any_of(entries.begin(), entries.end(), [code](const auto& e) { return e->code == code; });
}

bool TProgramErrorHandler::getError(int index, TProgramErrorObject& error) const
{
    if (index < 0 || index >= getErrorCount())
        return false;
    error = *entries[std::size_t(index)];
    return true;
}

bool TProgramErrorHandler::getFirstError(TProgramErrorObject& error)
{
    cursor = 0;
    return getError(cursor, error);
}

bool TProgramErrorHandler::getNextError(TProgramErrorObject& error)
{
    // The cursor moves on even past the end. Once getNextError has returned false, later calls
    // keep returning false until getFirstError or clearErrors sets the cursor back to 0.
    ++cursor;
    return getError(cursor, error);
}
