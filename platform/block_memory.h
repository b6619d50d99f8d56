#pragma once

#include <cstddef>

namespace quorvan {

// Address room for the large arrays that grow with the log: the thread table's entries, titles
// and indexes, and the tree pages' index. A block is reserved once, far larger than it first
// needs, and its memory is taken into use as the array grows, so the array never moves; where
// the system offers large pages, the block is backed by them. Both spare a run most of the page
// faults and address translations that a block growing through the C heap costs. One
// implementation serves every thread of the process.
class BlockMemory {
  public:
    virtual ~BlockMemory() = default;

    // Reserves `bytes` of address room, none of it usable yet. Null when the system has none.
    virtual void* Reserve(std::size_t bytes) = 0;

    // Makes the first `bytes` (within the reservation) of a block from Reserve usable: what was
    // usable keeps its bytes, what is added reads as zero bytes. False, with nothing changed,
    // when the system has no memory for them.
    [[nodiscard]] virtual bool Commit(void* block, std::size_t bytes) = 0;

    // Gives back a block from Reserve and its `bytes` of address room.
    virtual void Release(void* block, std::size_t bytes) = 0;
};

}  // namespace quorvan
