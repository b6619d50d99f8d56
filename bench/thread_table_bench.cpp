// Building the thread table from the headers of a generated log, in log order, as the message
// pass registers postings. Insert scans for the parent and the root position and moves the
// table's tail, so the cost grows faster than the number of postings: compare the two sizes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "bench/bench_inputs.h"
#include "threads/thread_table.h"

namespace quorvan::bench {
namespace {

// Args: postings, thread numbers (1: each reply first asks ThreadNumberOf, as in message mode 3).
void BM_ThreadTableInsert(benchmark::State& state) {
    const LogParts& parts = CachedParts(static_cast<std::int32_t>(state.range(0)));
    const bool threadNumbers = state.range(1) != 0;
    for (auto _ : state) {
        CThreadTable table;
        for (std::size_t i = 0; i < parts.headers.size(); ++i) {
            const PostingHeader& header = parts.headers[i];
            std::int32_t threadNo = header.number;
            if (threadNumbers && header.replyTo != -1) {
                threadNo = table.ThreadNumberOf(header.replyTo);
            }
            if (!table.Insert(header.number, header.replyTo, parts.headerLines[i], threadNo)) {
                std::fputs("the thread table ran out of memory\n", stderr);
                std::abort();
            }
        }
        benchmark::DoNotOptimize(table.Count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(parts.headerBytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(parts.headers.size()));
}

BENCHMARK(BM_ThreadTableInsert)
    ->ArgNames({"postings", "threadnumbers"})
    ->ArgsProduct({{10000, 99999}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvan::bench
