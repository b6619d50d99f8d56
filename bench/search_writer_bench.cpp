// The search writer's own work on the postings of a generated log: the texts of meta.js and the
// text files, and the index, done on the calling thread (no worker threads), into files that keep
// nothing, so that the figure is the writer's processor time and not the file system's.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "platform/posix/iconv_text_codec.h"
#include "search/search_files.h"

namespace quorvan::bench {
namespace {

// Files that take every write and keep none of it.
class CDiscardingFile final : public File {
  public:
    using File::Write;
    bool Size(std::uint64_t& size) override {
        size = m_size;
        return true;
    }
    bool Position(std::uint64_t& position) override {
        position = m_size;
        return true;
    }
    bool SeekToEnd(std::uint64_t& position) override { return Position(position); }
    bool Read(void*, std::size_t, std::size_t& got) override {
        got = 0;
        return false;
    }
    bool Write(const void* data, std::size_t size) override {
        benchmark::DoNotOptimize(data);
        m_size += size;
        return true;
    }
    bool Close() override { return true; }

  private:
    std::uint64_t m_size = 0;
};

class CDiscardingFileSystem final : public FileSystem {
  public:
    std::unique_ptr<File> Open(const std::string&, OpenMode) override {
        return std::make_unique<CDiscardingFile>();
    }
    bool ListFolder(const std::string&, std::vector<FolderEntry>& entries) override {
        entries.clear();
        return true;
    }
    bool Delete(const std::string&) override { return true; }
    bool IdentityOf(const std::string&, FileIdentity&) override { return false; }
    bool IsSystemFolder(const std::string&) override { return false; }
    bool CreateFolder(const std::string&) override { return true; }
    FolderLockStatus LockFolder(const std::string&, std::unique_ptr<FolderLock>&) override {
        return FolderLockStatus::kNotLocked;
    }
    std::unique_ptr<File> CreateTemporaryBeside(const std::string&, std::string& path) override {
        path = "temporary";
        return std::make_unique<CDiscardingFile>();
    }
    bool Rename(const std::string&, const std::string&) override { return true; }
};

void BM_SearchWriter(benchmark::State& state) {
    const LogParts& parts = CachedParts(static_cast<std::int32_t>(state.range(0)));
    const auto codec = CIconvTextCodec::Create();
    CDiscardingFileSystem fs;
    for (auto _ : state) {
        CSearchWriter writer(fs, *codec, "out/", '/', false);
        if (writer.Begin() != PassStatus::kOk) {
            state.SkipWithError("Begin failed");
            return;
        }
        for (std::size_t i = 0; i < parts.headers.size(); ++i) {
            if (writer.Add(parts.headers[i], parts.bodies[i], "mes.html") != PassStatus::kOk) {
                state.SkipWithError("Add failed");
                return;
            }
        }
        if (writer.Finish("F", "tree.html", "mes.html") != PassStatus::kOk) {
            state.SkipWithError("Finish failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(parts.fieldBytes + parts.bodyBytes));
}

// What every run with search files pays however short its log: the writer's tables of the
// characters, the codec's units as the writer is made and the worker's tables as its first
// batch comes (here one posting, on the calling thread).
void BM_SearchWriterTables(benchmark::State& state) {
    const LogParts& parts = CachedParts(10000);
    const auto codec = CIconvTextCodec::Create();
    CDiscardingFileSystem fs;
    for (auto _ : state) {
        CSearchWriter writer(fs, *codec, "out/", '/', false);
        if (writer.Begin() != PassStatus::kOk ||
            writer.Add(parts.headers[0], parts.bodies[0], "mes.html") != PassStatus::kOk ||
            writer.Finish("F", "tree.html", "mes.html") != PassStatus::kOk) {
            state.SkipWithError("the writer failed");
            return;
        }
    }
}

BENCHMARK(BM_SearchWriterTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchWriter)->Arg(10000)->Arg(99999)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvan::bench
