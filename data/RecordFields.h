#pragma once

#include "data/ChangeListWriterClass.h"
#include "data/FingerprintWriterClass.h"

#include <QStringList>

// For record classes whose comparison, change list and stream all walk the same fields in
// the same order: the class lists its fields once, in a function that calls
// visit(key, mine, other) per field, and passes it here as forEach(visit).

template <class TForEach>
bool fieldsEqual(TForEach&& forEach)
{
    bool equal = true;
    forEach([&](const char*, auto mine, auto other) { equal = equal && mine == other; });
    return equal;
}

// Appends to the list; true when it added no line.
template <class TForEach>
bool appendFieldChanges(TForEach&& forEach, QStringList& list)
{
    TChangeListWriter writer(list);
    forEach([&](const char* key, auto mine, auto other) { writer.change(key, mine, other); });
    return writer.addedNone();
}

// Writes this record's value of each field; forEach must pass this record as "mine".
template <class TForEach>
void writeFields(TForEach&& forEach, TFingerprintWriter& writer)
{
    forEach([&](const char*, auto mine, auto) { writer.write(mine); });
}
