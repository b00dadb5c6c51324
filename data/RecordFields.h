#pragma once

#include "data/ChangeListWriterClass.h"
#include "data/FingerprintWriterClass.h"

#include <QStringList>
#include <QtGlobal>
#include <array>
#include <cstddef>
#include <variant>

// One field of a record class that keeps its fields in a table: the key of its change-list
// line, its column and its member.  The numbers are 32-bit, signed or not; the flags are
// reached through their accessors.
template <class TRecord>
struct TNumberField
{
    const char* key;
    const char* column;
    std::variant<qint32 TRecord::*, quint32 TRecord::*> member;
};

template <class TRecord>
struct TFlagField
{
    const char* key;
    const char* column;
    bool (TRecord::*get)() const;
    void (TRecord::*set)(bool);
};

// Calls visit(key, mine, other) for each field of the table, in table order.
template <class TRecord, std::size_t N, class TVisit>
void visitFields(const std::array<TNumberField<TRecord>, N>& fields, const TRecord& mine,
                 const TRecord& other, TVisit&& visit)
{
    for (const TNumberField<TRecord>& field : fields)
        std::visit([&](auto member) { visit(field.key, mine.*member, other.*member); }, field.member);
}

template <class TRecord, std::size_t N, class TVisit>
void visitFields(const std::array<TFlagField<TRecord>, N>& fields, const TRecord& mine, const TRecord& other,
                 TVisit&& visit)
{
    for (const TFlagField<TRecord>& field : fields)
        visit(field.key, (mine.*field.get)(), (other.*field.get)());
}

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
