#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// The rows of a list query in blocks of a fixed size.  A year of runs is read without moving
// the rows read so far to ever larger memory, and clearing keeps the blocks for the next
// query, which writes over the rows that are left in them.
template <class TRow>
class TRowBlocks
{
public:
    using value_type = TRow;

    TRow& emplace_back()
    {
        if (count == blocks.size() * blockRows)
            blocks.push_back(std::make_unique<TRow[]>(blockRows));
        TRow& row = (*this)[count++];
        row = TRow();
        return row;
    }

    TRow& operator[](std::size_t index) { return blocks[index / blockRows][index % blockRows]; }
    const TRow& operator[](std::size_t index) const { return blocks[index / blockRows][index % blockRows]; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }

    void clear() { count = 0; }
    // Clears and lets go of the memory.
    void release()
    {
        blocks.clear();
        count = 0;
    }

private:
    static constexpr std::size_t blockRows = 4096;

    std::vector<std::unique_ptr<TRow[]>> blocks;
    std::size_t count = 0;
};
