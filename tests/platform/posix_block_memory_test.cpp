#include "platform/posix/posix_block_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace quorvan {
namespace {

TEST(PosixBlockMemory, CommittedMemoryIsZeroAndKeepsItsBytesAsItGrows) {
    CPosixBlockMemory memory;
    constexpr std::size_t kReserved = std::size_t{16} << 20;
    auto* const block = static_cast<unsigned char*>(memory.Reserve(kReserved));
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(memory.Commit(block, 3 << 20));
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[(3 << 20) - 1], 0);
    std::memset(block, 0x5A, 3 << 20);

    ASSERT_TRUE(memory.Commit(block, kReserved));
    EXPECT_EQ(block[0], 0x5A);
    EXPECT_EQ(block[(3 << 20) - 1], 0x5A);
    EXPECT_EQ(block[kReserved - 1], 0);
    block[kReserved - 1] = 1;
    memory.Release(block, kReserved);
}

TEST(PosixBlockMemory, RoomBeyondTheSystemsIsRefused) {
    CPosixBlockMemory memory;
    EXPECT_EQ(memory.Reserve(SIZE_MAX - 4096), nullptr);
    EXPECT_EQ(memory.Reserve(0), nullptr);
}

}  // namespace
}  // namespace quorvan
