#include "log/log_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace quorvan {
namespace {

using namespace std::string_view_literals;

// A read-only file over bytes in memory, with failures on demand.
class CMemoryFile final : public File {
  public:
    explicit CMemoryFile(std::string_view bytes, std::uint64_t position = 0)
        : m_bytes(bytes), m_position(position) {}

    std::size_t readCap = SIZE_MAX;  // the most bytes one read delivers
    int failingRead = 0;             // the read call (counted from 1) that fails; 0 for none
    bool sizeFails = false;
    int reads = 0;

    bool Size(std::uint64_t& size) override {
        size = m_bytes.size();
        return !sizeFails;
    }
    bool Position(std::uint64_t& position) override {
        position = m_position;
        return true;
    }
    bool SeekToEnd(std::uint64_t& position) override {
        m_position = m_bytes.size();
        position = m_position;
        return true;
    }
    bool Read(void* buffer, std::size_t size, std::size_t& got) override {
        got = 0;
        if (++reads == failingRead) {
            return false;
        }
        if (m_position < m_bytes.size()) {
            got = std::min({size, readCap, static_cast<std::size_t>(m_bytes.size() - m_position)});
            std::memcpy(buffer, m_bytes.data() + m_position, got);
            m_position += got;
        }
        return true;
    }
    bool Write(const void*, std::size_t) override { return false; }
    bool Close() override { return true; }

  private:
    std::string m_bytes;
    std::uint64_t m_position;
};

// Every line until NextLine gives null, checking LineLength on each and that null stays null.
std::vector<std::string> ReadAll(CLogReader& reader, std::size_t byteCount) {
    std::vector<std::string> lines;
    while (char* line = reader.NextLine()) {
        EXPECT_EQ(reader.LineLength(), std::strlen(line));
        lines.emplace_back(line, reader.LineLength());
        if (lines.size() > byteCount + 1) {
            ADD_FAILURE() << "more lines than bytes";
            break;
        }
    }
    EXPECT_EQ(reader.NextLine(), nullptr);
    EXPECT_EQ(reader.NextLine(), nullptr);
    return lines;
}

std::vector<std::string> ReadAll(CMemoryFile& file, const CLogReader::Options& options) {
    CLogReader reader(options);
    reader.Open(file);
    auto lines = ReadAll(reader, 1 << 24);
    reader.Close();
    return lines;
}

struct Mode {
    const char* name;
    CLogReader::Options options;
    bool wholeFile;
};
// Small read sizes put a read boundary at every position of the short cases.
const Mode kModes[] = {
    {"whole-file", {}, true},
    {"streaming", {.wholeFileLimit = 0}, false},
    {"streaming, 1-byte reads", {.wholeFileLimit = 0, .readSize = 1}, false},
    {"streaming, 2-byte reads", {.wholeFileLimit = 0, .readSize = 2}, false},
};

struct LinesCase {
    std::string_view bytes;
    std::vector<std::string> lines;  // in whole-file mode
};

const LinesCase kLineCases[] = {
    {""sv, {}},
    {"p\r\nq\nr\rs"sv, {"p", "q", "r", "s"}},  // all three line ends; last line without one
    {"p\r\n"sv, {"p"}},                        // no empty line after the last line end
    {"p\r"sv, {"p"}},
    {"p"sv, {"p"}},
    {"p\n\n"sv, {"p", ""}},
    {"p\n\rq"sv, {"p", "", "q"}},  // LF CR is two line ends
    {"p\r\r\nq"sv, {"p", "", "q"}},
    {"\r\np"sv, {"p"}},  // a leading line end is stepped over in whole-file mode only
    {"\np"sv, {"p"}},
    {"\rp"sv, {"p"}},
    {"\r\n"sv, {}},
    {"\n\rp"sv, {"", "p"}},
    {"\r\r\n"sv, {""}},
    {"a\0b\0"sv, {"a b "}},  // NUL reads as space, also as the last byte
    {"\0"sv, {" "}},
    {"\0\r\n\0"sv, {" ", " "}},
    {"\t\x0b\x0c \x7f\r"sv, {"\t\x0b\x0c \x7f"}},  // other control bytes are data
    {"\x83"
     "e\x83L\x83X\x83g\r\n\x82\xa0\xfc\xfc\x80"sv,  // テキスト; high bytes are data
     {"\x83"
      "e\x83L\x83X\x83g",
      "\x82\xa0\xfc\xfc\x80"}},
};

TEST(LogReaderTest, SplitsLinesInEveryMode) {
    for (const auto& c : kLineCases) {
        // Streaming mode reads the first line from the start without stepping over a line end.
        const bool leadingLineEnd = !c.bytes.empty() && (c.bytes[0] == '\r' || c.bytes[0] == '\n');
        std::vector<std::string> streamed;
        if (leadingLineEnd) {
            streamed.emplace_back();
        }
        streamed.insert(streamed.end(), c.lines.begin(), c.lines.end());
        for (const auto& mode : kModes) {
            SCOPED_TRACE(testing::Message()
                         << mode.name << ": " << testing::PrintToString(c.bytes));
            CMemoryFile file(c.bytes);
            CLogReader reader(mode.options);
            reader.Open(file);
            EXPECT_EQ(reader.IsWholeFileMode(), mode.wholeFile);
            EXPECT_EQ(ReadAll(reader, c.bytes.size()), mode.wholeFile ? c.lines : streamed);
            EXPECT_FALSE(reader.OutOfMemory());
            EXPECT_FALSE(reader.ReadFailed());
        }
    }
}

TEST(LogReaderTest, LineEndsAreFoundWhereverTheyFallInAWordOfEightBytes) {
    // Lines of 0 to 19 bytes with line ends of every kind, so that the ends fall at every
    // position of an eight-byte word; the line bytes are neighbours of CR and LF in value and
    // bytes with the high bit set, which a word-wise search must not take for a line end.
    const char kFill[] = {'\x0b', '\x0c', '\x0e', '\x8a', '\x8d', '\x09', '\xff', 'a', '\x01'};
    const std::string_view kEnds[] = {"\r\n", "\n", "\r"};
    std::string bytes;
    std::vector<std::string> expected;
    std::size_t k = 0;
    for (std::size_t length = 0; length < 20; ++length) {
        for (const std::string_view end : kEnds) {
            std::string line;
            for (std::size_t i = 0; i < length; ++i) {
                line += kFill[k++ % std::size(kFill)];
            }
            bytes += line;
            bytes += end;
            expected.push_back(line);
        }
    }
    // The whole-file mode steps over the empty first line's end; no line here starts empty.
    bytes.insert(0, "x");
    expected[0].insert(0, "x");
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        CMemoryFile file(bytes);
        EXPECT_EQ(ReadAll(file, mode.options), expected);
    }
}

TEST(LogReaderTest, LineEndAcrossReadBoundaryIsOneLineEnd) {
    // The first read takes 8192 bytes: a line of 8191 and the byte after it.
    const std::string line(8191, 'a');
    struct Case {
        std::string tail;  // what follows the line
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"\r\nq", {line, "q"}},  // CR ends one read, LF starts the next
        {"\r\n", {line}},           {"\r", {line}},
        {"\rq", {line, "q"}},       {"\r\r\nq", {line, "", "q"}},
        {"\n\nq", {line, "", "q"}}, {std::string("\0\r\n", 3), {line + " "}},
    };
    for (const auto& c : cases) {
        const std::string bytes = line + c.tail;
        for (const auto& mode : kModes) {
            SCOPED_TRACE(testing::Message()
                         << mode.name << ": tail " << testing::PrintToString(c.tail));
            CMemoryFile file(bytes);
            EXPECT_EQ(ReadAll(file, mode.options), c.lines);
        }
    }
}

TEST(LogReaderTest, StreamingBufferGrowsOnlyForLongLines) {
    struct Case {
        std::size_t lineLength;
        std::size_t memoryLimit;
        std::size_t capacity;  // after all lines
    };
    const Case cases[] = {
        {8191, 0, 8448},  // fits the inline block: no allocation at all
        {8192, SIZE_MAX, 33024},
        {33024 - 256 - 1, SIZE_MAX, 33024},
        {100000, SIZE_MAX, 131328},  // 33,024, then 32,768 more three times
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lineLength);
        // Three lines, the long one first and again at a shifted place.
        const std::string longLine(c.lineLength, 'x');
        const std::string bytes = longLine + "\r\n" + "mid\n" + longLine;
        CMemoryFile file(bytes);
        CLogReader reader({.wholeFileLimit = 0, .memoryLimit = c.memoryLimit});
        reader.Open(file);
        EXPECT_EQ(ReadAll(reader, bytes.size()),
                  (std::vector<std::string>{longLine, "mid", longLine}));
        EXPECT_EQ(reader.Capacity(), c.capacity);
        EXPECT_FALSE(reader.OutOfMemory());
    }
}

TEST(LogReaderTest, GrowthFailureEndsLinesWithoutCrash) {
    struct Case {
        std::size_t memoryLimit;
        std::size_t lineLength;
    };
    const Case cases[] = {
        {0, 9000},           // the first heap block cannot be had
        {40000, 100000},     // the first growth works, the second fails
        {33024, 33024 * 2},  // exactly the first block, not one byte more
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memoryLimit);
        const std::string bytes = "first\r\n" + std::string(c.lineLength, 'x') + "\nlast\n";
        CMemoryFile file(bytes);
        CLogReader reader({.wholeFileLimit = 0, .memoryLimit = c.memoryLimit});
        reader.Open(file);
        EXPECT_EQ(ReadAll(reader, bytes.size()), std::vector<std::string>{"first"});
        EXPECT_TRUE(reader.OutOfMemory());
    }
}

TEST(LogReaderTest, WholeFileBlockFailureFallsBackToStreaming) {
    CMemoryFile file("\r\np\nq"sv);
    CLogReader reader({.memoryLimit = 0});
    reader.Open(file);
    EXPECT_FALSE(reader.IsWholeFileMode());
    EXPECT_EQ(ReadAll(reader, 5), (std::vector<std::string>{"", "p", "q"}));
    EXPECT_FALSE(reader.OutOfMemory());
}

// Reservations from the C heap, counted, with failures on demand.
class CCountingBlockMemory final : public BlockMemory {
  public:
    void* Reserve(std::size_t bytes) override {
        if (failReserve) {
            return nullptr;
        }
        void* const block = std::calloc(bytes, 1);
        held += block != nullptr ? 1 : 0;
        return block;
    }
    bool Commit(void*, std::size_t) override { return !failCommit; }
    void Release(void* block, std::size_t) override {
        --held;
        std::free(block);
    }

    bool failReserve = false;
    bool failCommit = false;
    int held = 0;  // reservations not given back
};

TEST(LogReaderTest, AWholeFileBlockIsReservedInTheBlockMemoryGivenAndGivenBackOnClose) {
    // Past the size from which a block is reserved, with a NUL to become a space.
    std::string bytes;
    std::vector<std::string> lines;
    for (std::size_t i = 0; bytes.size() < CLogReader::kReserveFromBytes; ++i) {
        std::string line(3 + i % 97, static_cast<char>('a' + i % 26));
        bytes += line + "\r\n";
        lines.push_back(std::move(line));
    }
    bytes[1] = '\0';
    lines[0][1] = ' ';
    struct Case {
        std::size_t size;
        bool failReserve;
        bool failCommit;
        std::size_t memoryLimit;
        int held;  // reservations while the file is open
        bool wholeFile;
    };
    const std::size_t size = bytes.size();
    for (const Case c : {Case{size, false, false, SIZE_MAX, 1, true},
                         Case{size, true, false, SIZE_MAX, 0, true},  // from the heap
                         Case{size, false, true, SIZE_MAX, 0, true},
                         Case{size, false, false, size, 0, false},     // over the limit: streaming
                         Case{4, false, false, SIZE_MAX, 0, true}}) {  // small: from the heap
        SCOPED_TRACE(testing::Message() << c.size << " bytes, reserve fails " << c.failReserve
                                        << ", commit fails " << c.failCommit);
        CCountingBlockMemory memory;
        memory.failReserve = c.failReserve;
        memory.failCommit = c.failCommit;
        const std::string_view data = std::string_view(bytes).substr(0, c.size);
        CMemoryFile file(data);
        CLogReader reader({.memoryLimit = c.memoryLimit, .blockMemory = &memory});
        reader.Open(file);
        EXPECT_EQ(reader.IsWholeFileMode(), c.wholeFile);
        EXPECT_EQ(memory.held, c.held);
        const std::vector<std::string> got = ReadAll(reader, data.size());
        if (c.size == size) {
            EXPECT_TRUE(got == lines);
        } else {
            EXPECT_EQ(got, (std::vector<std::string>{"a a"}));
        }
        reader.Close();
        EXPECT_EQ(memory.held, 0);
    }
}

TEST(LogReaderTest, SizeThatCannotBeTakenGivesStreaming) {
    CMemoryFile file("p\nq"sv);
    file.sizeFails = true;
    CLogReader reader;
    reader.Open(file);
    EXPECT_FALSE(reader.IsWholeFileMode());
    EXPECT_EQ(ReadAll(reader, 3), (std::vector<std::string>{"p", "q"}));
}

TEST(LogReaderTest, WholeFileLimitWithTheDefaultThreshold) {
    // Lines of varied lengths and line ends, some NULs, every line non-empty so that a CR line end
    // never meets an LF that begins an empty line. The last line ends in LF at byte 8,388,608.
    const std::size_t size = kWholeFileLimit;
    std::string bytes;
    bytes.reserve(size);
    std::vector<std::string> lines;
    const char* const kEnds[] = {"\r\n", "\n", "\r"};
    for (std::size_t i = 0; bytes.size() < size - 400; ++i) {
        std::string line(1 + (i * 37) % 301, static_cast<char>('A' + i % 26));
        if (i % 11 == 0) {
            line[line.size() / 2] = '\0';
        }
        bytes += line;
        bytes += kEnds[i % 3];
        std::replace(line.begin(), line.end(), '\0', ' ');
        lines.push_back(std::move(line));
    }
    std::string last(size - 1 - bytes.size(), 'Z');
    bytes += last;
    bytes += '\n';
    lines.push_back(last);
    ASSERT_EQ(bytes.size(), size);

    struct Case {
        std::size_t size;
        bool wholeFile;
    };
    // Without its final LF the smaller file has the same lines.
    for (const Case c : {Case{size - 1, true}, Case{size, false}}) {
        SCOPED_TRACE(c.size);
        CMemoryFile file(std::string_view(bytes).substr(0, c.size));
        CLogReader reader;
        reader.Open(file);
        EXPECT_EQ(reader.IsWholeFileMode(), c.wholeFile);
        EXPECT_TRUE(ReadAll(reader, c.size) == lines);
        EXPECT_EQ(file.reads, c.wholeFile ? 1 : 1025);  // one read, or 8192 bytes at a time
    }
}

TEST(LogReaderTest, ReadsFromTheCurrentPosition) {
    const auto bytes = "skip\nabc\r\ndef"sv;
    struct Case {
        std::uint64_t position;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {5, {"abc", "def"}},
        {4, {"abc", "def"}},  // the rest begins with a line end
        {11, {"ef"}},
        {13, {}},  // at the end
        {20, {}},  // past the end
    };
    for (const auto& c : cases) {
        for (const auto& mode : kModes) {
            SCOPED_TRACE(testing::Message() << mode.name << ": position " << c.position);
            CMemoryFile file(bytes, c.position);
            auto expected = c.lines;
            if (c.position == 4 && !mode.wholeFile) {
                expected.insert(expected.begin(), "");
            }
            EXPECT_EQ(ReadAll(file, mode.options), expected);
        }
    }
}

TEST(LogReaderTest, ShortReadEndsTheData) {
    // A read that delivers fewer bytes than asked for is the end of the file in both modes.
    for (const auto& mode : {kModes[0], kModes[1]}) {
        SCOPED_TRACE(mode.name);
        CMemoryFile file("abc\r\ndef"sv);
        file.readCap = 4;
        EXPECT_EQ(ReadAll(file, mode.options), std::vector<std::string>{"abc"});
    }
}

TEST(LogReaderTest, FailedReadEndsTheLines) {
    std::string bytes;
    for (int i = 0; bytes.size() < 20000; ++i) {
        bytes += "line " + std::to_string(i) + "\r\n";
    }
    {
        SCOPED_TRACE("streaming, second read fails");
        CMemoryFile file(bytes);
        file.failingRead = 2;
        CLogReader reader({.wholeFileLimit = 0});
        reader.Open(file);
        // The lines of the first 8192 bytes, the cut last one included.
        std::vector<std::string> expected;
        CMemoryFile firstRead(std::string_view(bytes).substr(0, 8192));
        expected = ReadAll(firstRead, {});
        EXPECT_EQ(ReadAll(reader, bytes.size()), expected);
        EXPECT_TRUE(reader.ReadFailed());
        EXPECT_EQ(file.reads, 2);
    }
    for (const auto& mode : kModes) {
        SCOPED_TRACE(testing::Message() << mode.name << ", first read fails");
        CMemoryFile file(bytes);
        file.failingRead = 1;
        CLogReader reader(mode.options);
        reader.Open(file);
        EXPECT_EQ(ReadAll(reader, bytes.size()), std::vector<std::string>{});
        EXPECT_TRUE(reader.ReadFailed());
    }
}

TEST(LogReaderTest, LifecycleAndReuse) {
    CLogReader reader({.wholeFileLimit = 0});
    EXPECT_EQ(reader.NextLine(), nullptr);  // before Open

    // A grown buffer is freed when the reader opens another file (the leak checker watches).
    const std::string longLine(20000, 'x');
    CMemoryFile first(longLine + "\nrest");
    reader.Open(first);
    char* line = reader.NextLine();
    ASSERT_NE(line, nullptr);
    line[0] = 'y';  // the caller may change the line's bytes
    EXPECT_EQ(reader.Capacity(), 33024u);

    CMemoryFile second("p\nq"sv);
    reader.Open(second);
    EXPECT_EQ(reader.Capacity(), 8448u);
    ASSERT_NE(line = reader.NextLine(), nullptr);
    EXPECT_STREQ(line, "p");
    reader.Close();
    EXPECT_EQ(reader.NextLine(), nullptr);  // after Close
    reader.Close();
}

TEST(LogReaderTest, SpacesForNulsStaysInItsRange) {
    char bytes[] = {'\0', 'a', '\0', '\0', 'b', '\0'};
    CLogReader::SpacesForNuls(bytes, 5);
    EXPECT_EQ(std::string_view(bytes, 6), " a  b\0"sv);
    CLogReader::SpacesForNuls(nullptr, 0);
}

}  // namespace
}  // namespace quorvan
