#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Records own their children the way the list readers hand out records: one heap object
// per entry, freed together with its owner.
template <class TRecord>
using TOwnedRecords = std::vector<std::unique_ptr<TRecord>>;

// Nil outside the list: callers probe with indexes they computed themselves.
template <class TRecord>
TRecord* recordAt(const TOwnedRecords<TRecord>& records, int index)
{
    if (index < 0 || index >= int(records.size()))
        return nullptr;
    return records[std::size_t(index)].get();
}

template <class TRecord>
void appendClone(TOwnedRecords<TRecord>& records, const TRecord& record)
{
    records.push_back(record.clone());
}

// The clones are built aside and moved in, so that a record assigned to itself keeps
// its children.
template <class TRecord>
void assignClones(TOwnedRecords<TRecord>& target, const TOwnedRecords<TRecord>& source)
{
    TOwnedRecords<TRecord> copies;
    copies.reserve(source.size());
    for (const auto& record : source)
        appendClone(copies, *record);
    target = std::move(copies);
}
