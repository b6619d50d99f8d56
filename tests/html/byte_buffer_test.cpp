/*
 * Checks a growable byte buffer against a std::string built from the same pieces, then drives it
 * into its out-of-memory state, which lasts until the contents are replaced or cleared.
 */
#include "html/byte_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace quorvan {
namespace {

TEST(ByteBuffer, AppendsReservesAndCommits) {
    CByteBuffer buffer;
    EXPECT_EQ(buffer.View(), "");
    std::string expected;
    // The pieces add up to 13890 bytes, so contents must survive repeated growth.
    for (int i = 0; i < 3000; ++i) {
        const std::string piece = std::to_string(i) + ",";
        buffer.Append(piece);
        expected += piece;
    }
    buffer.Append('!');
    expected += '!';
    ASSERT_TRUE(buffer.Reserve(100000));
    // Fills the whole reservation, yet only the three committed bytes may show up in the view.
    std::memset(buffer.Spare(), 'z', 100000);
    buffer.Commit(3);
    expected += "zzz";
    EXPECT_EQ(buffer.View(), expected);
    EXPECT_FALSE(buffer.OutOfMemory());

    buffer.Assign("again");
    EXPECT_EQ(buffer.View(), "again");
}

TEST(ByteBuffer, RunningOutMarksTheBufferUntilCleared) {
    CByteBuffer buffer;
    buffer.SetMemoryLimit(8);
    buffer.Append("12345");
    buffer.Append("6789");  // would make 9 bytes
    EXPECT_TRUE(buffer.OutOfMemory());
    buffer.Append("x");  // fits, but the buffer is marked: ignored
    EXPECT_FALSE(buffer.Reserve(1));
    // The append that failed left no partial bytes behind.
    EXPECT_EQ(buffer.View(), "12345");

    buffer.Clear();
    EXPECT_FALSE(buffer.OutOfMemory());
    EXPECT_EQ(buffer.View(), "");
    // Exactly 8 bytes still fit, and Clear leaves the limit in place.
    buffer.Append("12345678");
    EXPECT_FALSE(buffer.OutOfMemory());
    EXPECT_EQ(buffer.View(), "12345678");

    // A size that does not fit the address space is refused, not wrapped around.
    CByteBuffer unlimited;
    unlimited.Append("abc");
    // Added to the 3 bytes held, this would wrap to 1.
    EXPECT_FALSE(unlimited.Reserve(SIZE_MAX - 1));
    EXPECT_TRUE(unlimited.OutOfMemory());
    EXPECT_EQ(unlimited.View(), "abc");
    unlimited.Assign("d");
    EXPECT_FALSE(unlimited.OutOfMemory());
    EXPECT_EQ(unlimited.View(), "d");
}

}  // namespace
}  // namespace quorvan
