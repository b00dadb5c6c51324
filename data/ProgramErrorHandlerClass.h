#pragma once

#include <QString>
#include <memory>
#include <vector>

// One collected error: who reported it, its code and, where an exception was caught,
// that exception's message.
class TProgramErrorObject
{
public:
    TProgramErrorObject() = default;
    TProgramErrorObject(const QString& context, const QString& detail, int code)
        : context(context), code(code), detail(detail)
    {
    }

    QString context;
    int code = 0;
    QString detail;
};

using TErrorObjectsArray = std::vector<std::unique_ptr<TProgramErrorObject>>;

// The program-wide collector: an operation called from outside its class clears it,
// adds codes on failure and returns a plain result; the caller reads the codes.
class TProgramErrorHandler
{
public:
    bool succeeded() const { return entries.empty(); }
    void clearErrors();

    void addError(const QString& context, int code, const QString& detail);
    void addError(const QString& context, int code);
    void addError(int code, const QString& detail);
    void addError(int code);

    int getErrorCount() const { return int(entries.size()); }
    bool hasError(int code) const;

    // Copy into the caller's object; false (object untouched) past the last entry.
    bool getError(int index, TProgramErrorObject& error) const;
    bool getFirstError(TProgramErrorObject& error);
    bool getNextError(TProgramErrorObject& error);

private:
    TErrorObjectsArray entries;
    int cursor = 0;
};

// Created before every other single object and never released.
extern TProgramErrorHandler* const ProgramErrorHandler;
