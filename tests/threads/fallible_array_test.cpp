#include "threads/fallible_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>

namespace quorvan {
namespace {

// Reservations from the C heap (calloc, whose untouched pages cost nothing), with counts and
// failures on demand.
class CFakeBlockMemory final : public BlockMemory {
  public:
    void* Reserve(std::size_t bytes) override {
        if (failReserve) {
            return nullptr;
        }
        void* const block = std::calloc(bytes, 1);
        if (block != nullptr) {
            reserved[block] = bytes;
        }
        return block;
    }
    bool Commit(void* block, std::size_t bytes) override {
        EXPECT_LE(bytes, reserved.at(block));
        if (failCommit) {
            return false;
        }
        committed[block] = bytes;
        return true;
    }
    void Release(void* block, std::size_t bytes) override {
        EXPECT_EQ(reserved.at(block), bytes);
        reserved.erase(block);
        committed.erase(block);
        std::free(block);
    }

    bool failReserve = false;
    bool failCommit = false;
    std::map<void*, std::size_t> reserved;
    std::map<void*, std::size_t> committed;
};

// Installs a BlockMemory for one test and takes it away after.
class FallibleArrayTest : public ::testing::Test {
  protected:
    FallibleArrayTest() { UseBlockMemory(&m_memory); }
    ~FallibleArrayTest() override { UseBlockMemory(nullptr); }
    CFakeBlockMemory m_memory;
};

using Array = CFallibleArray<std::uint32_t>;
constexpr std::size_t kLarge = Array::kReserveFromBytes / sizeof(std::uint32_t);

// Fills elements [from, to) with their own index.
void Fill(Array& array, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        array[i] = static_cast<std::uint32_t>(i);
    }
}

// Whether elements [0, filled) hold their index and [filled, Capacity()) zero.
bool Holds(const Array& array, std::size_t filled) {
    for (std::size_t i = 0; i < array.Capacity(); ++i) {
        if (array[i] != (i < filled ? i : 0)) {
            return false;
        }
    }
    return true;
}

TEST_F(FallibleArrayTest, LargeBlocksGrowInPlaceWithinTheirReservation) {
    Array array;
    ASSERT_TRUE(array.Resize(kLarge / 2));
    Fill(array, 0, kLarge / 2);
    EXPECT_TRUE(m_memory.reserved.empty());  // small blocks stay in the heap

    ASSERT_TRUE(array.Resize(kLarge));
    ASSERT_EQ(m_memory.reserved.size(), 1u);
    const std::uint32_t* const block = array.Data();
    EXPECT_EQ(m_memory.reserved.begin()->first, block);
    EXPECT_GE(m_memory.reserved.begin()->second, Array::kLeastReservation);
    EXPECT_TRUE(Holds(array, kLarge / 2));

    // Growing by 64 elements at a time, as the table does: the block never moves.
    Fill(array, kLarge / 2, kLarge);
    for (std::size_t count = kLarge; count < 3 * kLarge; count += 64) {
        ASSERT_TRUE(array.Resize(count));
    }
    EXPECT_EQ(array.Data(), block);
    EXPECT_TRUE(Holds(array, kLarge));
    EXPECT_LE(m_memory.committed.at(array.Data()), 4 * kLarge * sizeof(std::uint32_t));

    ASSERT_TRUE(array.Resize(0));
    EXPECT_TRUE(m_memory.reserved.empty());
}

TEST_F(FallibleArrayTest, BlocksMoveWhenTheirReservationIsFull) {
    CFallibleArray<unsigned char> array;
    ASSERT_TRUE(array.Resize(Array::kReserveFromBytes));
    array[0] = 7;
    const unsigned char* const block = array.Data();
    ASSERT_TRUE(array.Resize(Array::kLeastReservation + 1));
    EXPECT_NE(array.Data(), block);
    EXPECT_EQ(array[0], 7);
    EXPECT_EQ(array[Array::kLeastReservation], 0);
    EXPECT_EQ(m_memory.reserved.size(), 1u);
}

TEST_F(FallibleArrayTest, WithoutAddressRoomBlocksStayInTheHeap) {
    struct Case {
        const char* name;
        bool failReserve;
        bool failCommit;
    };
    for (const Case& c : {Case{"no reservation", true, false}, Case{"no commit", false, true}}) {
        SCOPED_TRACE(c.name);
        m_memory.failReserve = c.failReserve;
        m_memory.failCommit = c.failCommit;
        Array array;
        ASSERT_TRUE(array.Resize(kLarge / 2));
        Fill(array, 0, kLarge / 2);
        ASSERT_TRUE(array.Resize(2 * kLarge));
        EXPECT_TRUE(Holds(array, kLarge / 2));
        EXPECT_TRUE(m_memory.reserved.empty());
    }
}

TEST_F(FallibleArrayTest, AFailedCommitLeavesTheArrayAsItWas) {
    Array array;
    ASSERT_TRUE(array.Resize(kLarge));
    Fill(array, 0, kLarge);
    m_memory.failCommit = true;
    // Past the room committed so far (the block took half again as much), growth must commit.
    EXPECT_FALSE(array.Resize(4 * kLarge));
    EXPECT_EQ(array.Capacity(), kLarge);
    EXPECT_TRUE(Holds(array, kLarge));
    m_memory.failCommit = false;
    EXPECT_TRUE(array.Resize(4 * kLarge));
    EXPECT_TRUE(Holds(array, kLarge));
}

}  // namespace
}  // namespace quorvan
