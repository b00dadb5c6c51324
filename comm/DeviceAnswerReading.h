#pragma once

#include "comm/ErrorInformationClass.h"
#include "data/SimpleJsonClass.h"

#include <cstdint>

// Reading the answers of network devices.  The accessors raise EJSONInvalidAccess for a
// value of the wrong type; the callers catch it per answer or per entry.

inline std::int32_t readInteger(const TJSONValue& value)
{
    return std::int32_t(value.asInteger());
}

// Calls `take` with the integer of `name` when the object holds it.
template <class TTake>
void readIntegerIfPresent(const TJSONObject& object, const char* name, TTake take)
{
    if (const TJSONValue* value = object.getValue(name))
        take(readInteger(*value));
}

template <class TTake>
void readBooleanIfPresent(const TJSONObject& object, const char* name, TTake take)
{
    if (const TJSONValue* value = object.getValue(name))
        take(value->asBoolean());
}

template <class TTake>
void readDateTimeIfPresent(const TJSONObject& object, const char* name, TTake take)
{
    if (const TJSONValue* value = object.getValue(name))
        take(value->asDateTime());
}

// An error object of a device: its "code" and "timestamp" where present; no object clears
// the error.
inline void readErrorInformation(const TJSONObject* error, TErrorInformation& information)
{
    if (!error) {
        information = TErrorInformation();
        return;
    }
    readIntegerIfPresent(*error, "code", [&](std::int32_t v) { information.code = v; });
    readDateTimeIfPresent(*error, "timestamp", [&](TDateTime v) { information.timestamp = v; });
}
