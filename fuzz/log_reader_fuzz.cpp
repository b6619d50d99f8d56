// The log reader over arbitrary bytes. Oracle: whole-file and streaming reads give the same lines,
// except the empty first line that streaming mode yields when the data begin with a line end;
// small reads give the lines of 8192-byte reads; a heap too small for a long line ends the lines
// early, never with a wrong one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "log/log_reader.h"

namespace {

using quorvan::CLogReader;

// A read-only file over the fuzzer's bytes.
class CBytesFile final : public quorvan::File {
  public:
    CBytesFile(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Size(std::uint64_t& size) override {
        size = m_size;
        return true;
    }
    bool Position(std::uint64_t& position) override {
        position = m_position;
        return true;
    }
    bool SeekToEnd(std::uint64_t& position) override {
        m_position = m_size;
        position = m_position;
        return true;
    }
    bool Read(void* buffer, std::size_t size, std::size_t& got) override {
        got = std::min(size, m_size - m_position);
        if (got > 0) {
            std::memcpy(buffer, m_data + m_position, got);
        }
        m_position += got;
        return true;
    }
    bool Write(const void*, std::size_t) override { return false; }
    bool Close() override { return true; }

  private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct Run {
    std::vector<std::string> lines;
    bool wholeFile = false;
    bool outOfMemory = false;
};

Run ReadAll(const std::uint8_t* data, std::size_t size, const CLogReader::Options& options) {
    CBytesFile file(data, size);
    CLogReader reader(options);
    reader.Open(file);
    Run run;
    while (char* line = reader.NextLine()) {
        const std::size_t length = reader.LineLength();
        Check(std::strlen(line) == length);
        Check(std::memchr(line, '\r', length) == nullptr &&
              std::memchr(line, '\n', length) == nullptr);
        run.lines.emplace_back(line, length);
        Check(run.lines.size() <= size + 1);
    }
    Check(reader.NextLine() == nullptr);
    run.wholeFile = reader.IsWholeFileMode();
    run.outOfMemory = reader.OutOfMemory();
    Check(!reader.ReadFailed());
    reader.Close();
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Run whole = ReadAll(data, size, {});
    Check(whole.wholeFile && !whole.outOfMemory);

    const Run streamed = ReadAll(data, size, {.wholeFileLimit = 0});
    Check(!streamed.wholeFile && !streamed.outOfMemory);
    std::vector<std::string> expected;
    if (size > 0 && (data[0] == '\r' || data[0] == '\n')) {
        expected.emplace_back();
    }
    expected.insert(expected.end(), whole.lines.begin(), whole.lines.end());
    Check(streamed.lines == expected);

    // Small reads put read boundaries everywhere; each read moves the unfinished line, so keep
    // them to inputs where that stays cheap.
    if (size > 0 && size <= 65536) {
        const std::size_t readSize = 1 + data[size - 1] % 16;
        const Run small = ReadAll(data, size, {.wholeFileLimit = 0, .readSize = readSize});
        Check(small.lines == streamed.lines);
    }

    // A heap that holds only the first block: lines stop early, and every one delivered is right.
    const Run limited =
        ReadAll(data, size, {.wholeFileLimit = 0, .memoryLimit = CLogReader::kFirstHeapCapacity});
    Check(limited.lines.size() <= streamed.lines.size());
    Check(std::equal(limited.lines.begin(), limited.lines.end(), streamed.lines.begin()));
    Check(limited.outOfMemory || limited.lines == streamed.lines);
    return 0;
}
