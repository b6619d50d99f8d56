#include "platform/posix/posix_block_memory.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/block_memory_contract.h"

namespace quorvan {
namespace {

TEST(PosixBlockMemory, KeepsTheContract) {
    CPosixBlockMemory memory;
    test::ExpectBlockMemoryContract(memory);
    // Room beyond what the system can map is refused, not cut.
    EXPECT_EQ(memory.Reserve(SIZE_MAX - 4096), nullptr);
}

}  // namespace
}  // namespace quorvan
