/*
 * Checks that reading a file through CReadAheadFile gives the same bytes and positions as its
 * source. Each test puts patterned bytes into an in-memory file system, opens them as the source,
 * wraps that in the reader and collects what Read delivers. One test varies file and read sizes
 * around the block size; the other makes a source read fail, then seeks and reads again.
 */
#include "log/read_ahead.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/fake/memory_file_system.h"

namespace quorvan {
namespace {

// Bytes that tell every offset apart from its neighbours.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // The i / 251 term keeps the pattern from repeating every 256 bytes: offset 0 gives 0,
        // offset 256 gives 1793 & 0xFF = 1.
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

TEST(ReadAheadTest, GivesTheSourcesBytesAndPositionsWhateverTheReadSizes) {
    constexpr std::size_t kBlock = CReadAheadFile::kBlockSize;
    for (const std::size_t fileSize :
         {std::size_t{0}, std::size_t{1}, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 17}) {
        // The last size needs bytes from more than two blocks in one call.
        for (const std::size_t readSize :
             {std::size_t{1}, std::size_t{100}, std::size_t{8192}, kBlock, 2 * kBlock + 5}) {
            SCOPED_TRACE(testing::Message() << "file " << fileSize << ", reads " << readSize);
            CMemoryFileSystem files;
            const std::string bytes = Pattern(fileSize);
            ASSERT_TRUE(files.AddFile("log.txt", bytes));
            std::unique_ptr<File> source = files.Open("log.txt", OpenMode::kReadExisting);
            ASSERT_TRUE(source);
            CReadAheadFile file(*source);
            std::string out;
            std::string piece(readSize, '\0');
            for (;;) {
                std::uint64_t position = 0;
                ASSERT_TRUE(file.Position(position));
                // The position counts the bytes handed out so far, however far the source has been
                // read ahead.
                ASSERT_EQ(position, out.size());
                std::size_t got = 0;
                ASSERT_TRUE(file.Read(piece.data(), readSize, got));
                out.append(piece, 0, got);
                // Fewer bytes than asked for only at the end.
                if (got < readSize) {
                    break;
                }
            }
            EXPECT_EQ(out, bytes);
            // Starts at 1 so that the 0 below must come from Read itself.
            std::size_t got = 1;
            EXPECT_TRUE(file.Read(piece.data(), readSize, got));
            EXPECT_EQ(got, 0u);
        }
    }
}

TEST(ReadAheadTest, AFailedReadOfTheSourceFailsTheReadWholeAndSeekingStartsAfresh) {
    CMemoryFileSystem files;
    const std::string bytes = Pattern(3 * CReadAheadFile::kBlockSize);
    ASSERT_TRUE(files.AddFile("log.txt", bytes));
    files.FailReadWhen([](const CMemoryFileSystem::FileOperation& op) { return op.index == 2; });
    std::unique_ptr<File> source = files.Open("log.txt", OpenMode::kReadExisting);
    ASSERT_TRUE(source);
    CReadAheadFile file(*source);
    std::string piece(5000, '\0');
    std::string out;
    std::size_t got = 0;
    // The first block is given out whole; the read that needs the second fails and gives
    // nothing, not a short read that would be taken for the end.
    while (file.Read(piece.data(), piece.size(), got)) {
        // Also bounds the loop: without a failure, the short read at the end of the file stops the
        // test here.
        ASSERT_EQ(got, piece.size());
        out.append(piece);
    }
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(out, bytes.substr(0, out.size()));
    // The failing read must be one that would have reached the end of the first block or gone past
    // it.
    EXPECT_GE(out.size() + piece.size(), CReadAheadFile::kBlockSize);

    ASSERT_TRUE(file.Seek(10));
    ASSERT_TRUE(file.Read(piece.data(), 100, got));
    EXPECT_EQ(piece.substr(0, got), bytes.substr(10, 100));
    std::uint64_t position = 0;
    ASSERT_TRUE(file.Position(position));
    // 10 from the seek plus the 100 bytes read.
    EXPECT_EQ(position, 110u);
    EXPECT_FALSE(file.Write("x", 1));
}

}  // namespace
}  // namespace quorvan
