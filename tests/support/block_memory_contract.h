#pragma once

#include "platform/block_memory.h"

namespace quorvan::test {

// What every BlockMemory must do, as GoogleTest expectations: a reserved block's committed
// memory reads as zero bytes, keeps its bytes as more of the block is committed, and every byte
// of the reservation can be committed; a reservation of nothing is refused.
void ExpectBlockMemoryContract(BlockMemory& memory);

}  // namespace quorvan::test
