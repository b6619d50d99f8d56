// Log reader throughput over generated logs: whole-file and streaming mode, from memory (the
// reader's own cost) and from a file on disk through the POSIX file system (what a run pays).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "bench/bench_inputs.h"
#include "log/log_reader.h"
#include "platform/posix/posix_file_system.h"

namespace quorvan::bench {
namespace {

// A read-only File over bytes in memory, so the reader's scan is measured without system calls.
class CMemoryFile final : public File {
  public:
    explicit CMemoryFile(std::string_view data) : m_data(data) {}
    bool Size(std::uint64_t& size) override {
        size = m_data.size();
        return true;
    }
    bool Position(std::uint64_t& position) override {
        position = m_position;
        return true;
    }
    bool SeekToEnd(std::uint64_t& position) override {
        m_position = m_data.size();
        position = m_position;
        return true;
    }
    bool Read(void* buffer, std::size_t size, std::size_t& got) override {
        got = std::min(size, m_data.size() - m_position);
        std::memcpy(buffer, m_data.data() + m_position, got);
        m_position += got;
        return true;
    }
    bool Write(const void*, std::size_t) override { return false; }
    bool Close() override { return true; }

  private:
    std::string_view m_data;
    std::size_t m_position = 0;
};

CLogReader::Options ReaderOptions(bool streaming) {
    CLogReader::Options options;
    // Whole-file mode for any size, so both modes are measured on both logs.
    options.wholeFileLimit = streaming ? 0 : SIZE_MAX;
    return options;
}

std::size_t ReadAllLines(File& file, const CLogReader::Options& options) {
    CLogReader reader(options);
    reader.Open(file);
    std::size_t lines = 0;
    while (char* line = reader.NextLine()) {
        benchmark::DoNotOptimize(line);
        ++lines;
    }
    reader.Close();
    return lines;
}

// Args: postings, streaming (0 whole-file, 1 streaming).
void BM_ReadLinesFromMemory(benchmark::State& state) {
    const std::string& log = CachedLog(static_cast<std::int32_t>(state.range(0)));
    const CLogReader::Options options = ReaderOptions(state.range(1) != 0);
    std::size_t lines = 0;
    for (auto _ : state) {
        CMemoryFile file(log);
        lines = ReadAllLines(file, options);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(log.size()));
    state.counters["lines"] = static_cast<double>(lines);
}

// The log written once per size to a temporary file, removed at exit.
const std::string& LogFile(std::int32_t postings) {
    static std::map<std::int32_t, std::string> paths;
    auto found = paths.find(postings);
    if (found != paths.end()) {
        return found->second;
    }
    char path[] = "/tmp/quorvan-bench-log-XXXXXX";
    const int fd = mkstemp(path);
    const std::string& log = CachedLog(postings);
    if (fd < 0 || write(fd, log.data(), log.size()) != static_cast<ssize_t>(log.size()) ||
        close(fd) != 0) {
        std::perror("writing the benchmark log");
        std::abort();
    }
    static struct Cleanup {
        ~Cleanup() {
            for (const auto& entry : paths) {
                unlink(entry.second.c_str());
            }
        }
    } cleanup;
    return paths.emplace(postings, path).first->second;
}

// Args: postings, streaming. Reads through the page cache: the file was just written.
void BM_ReadLinesFromFile(benchmark::State& state) {
    const auto postings = static_cast<std::int32_t>(state.range(0));
    const std::string& path = LogFile(postings);
    const CLogReader::Options options = ReaderOptions(state.range(1) != 0);
    CPosixFileSystem fs;
    for (auto _ : state) {
        auto file = fs.Open(path, OpenMode::kReadExisting);
        benchmark::DoNotOptimize(ReadAllLines(*file, options));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(CachedLog(postings).size()));
}

BENCHMARK(BM_ReadLinesFromMemory)
    ->ArgNames({"postings", "streaming"})
    ->ArgsProduct({{10000, 99999}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLinesFromFile)
    ->ArgNames({"postings", "streaming"})
    ->ArgsProduct({{10000, 99999}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvan::bench
