/*
 * Holds one process-wide pointer, null at first, published with release and read with acquire by
 * any thread.
 */
#include "threads/fallible_array.h"

#include <atomic>

namespace quorvan {

namespace {

std::atomic<BlockMemory*> g_blockMemory{nullptr};

}  // namespace

void UseBlockMemory(BlockMemory* memory) {
    g_blockMemory.store(memory, std::memory_order_release);
}

BlockMemory* BlockMemoryInUse() {
    return g_blockMemory.load(std::memory_order_acquire);
}

}  // namespace quorvan
