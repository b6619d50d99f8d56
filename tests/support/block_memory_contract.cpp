/*
 * Takes one 16 MiB reservation through a partial commit, a full commit and release, checking bytes
 * at the edges of each committed range.
 */
#include "tests/support/block_memory_contract.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace quorvan::test {

void ExpectBlockMemoryContract(BlockMemory& memory) {
    constexpr std::size_t kReserved = std::size_t{16} << 20;
    constexpr std::size_t kFirst = std::size_t{3} << 20;
    auto* const block = static_cast<unsigned char*>(memory.Reserve(kReserved));
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(memory.Commit(block, kFirst));
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[kFirst - 1], 0);
    std::memset(block, 0x5A, kFirst);

    // The size counts from the block's start, so this commits the first 3 MiB again; their 0x5A
    // bytes must survive.
    ASSERT_TRUE(memory.Commit(block, kReserved));
    EXPECT_EQ(block[0], 0x5A);
    EXPECT_EQ(block[kFirst - 1], 0x5A);
    EXPECT_EQ(block[kReserved - 1], 0);
    // Reading zero does not prove the last byte is writable, so it is also written.
    block[kReserved - 1] = 1;
    memory.Release(block, kReserved);

    EXPECT_EQ(memory.Reserve(0), nullptr);
}

}  // namespace quorvan::test
