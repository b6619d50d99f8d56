// Building the thread table from the headers of a generated log, in log order, as the message
// pass registers postings, then laying it out (the first read); and from every header line of
// the logs of other shapes, whose numbers restart, repeat or drop. Compare the two sizes: the
// cost should grow with the number of postings and no faster.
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
        // The first read lays the table out.
        benchmark::DoNotOptimize(table.At(0).number);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(parts.headerBytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(parts.headers.size()));
}

// Args: postings, shape (its place in kLogShapes), thread numbers as above.
void BM_ThreadTableShapes(benchmark::State& state) {
    const LogShape shape = kLogShapes[state.range(1)];
    const HeaderLines& input = CachedHeaderLines(static_cast<std::int32_t>(state.range(0)), shape);
    const bool threadNumbers = state.range(2) != 0;
    state.SetLabel(LogShapeName(shape));
    for (auto _ : state) {
        CThreadTable table;
        for (std::size_t i = 0; i < input.headers.size(); ++i) {
            const PostingHeader& header = input.headers[i];
            std::int32_t threadNo = header.number;
            if (threadNumbers && header.replyTo != -1) {
                threadNo = table.ThreadNumberOf(header.replyTo);
            }
            if (!table.Insert(header.number, header.replyTo, input.lines[i], threadNo)) {
                std::fputs("the thread table ran out of memory\n", stderr);
                std::abort();
            }
        }
        // The first read lays the table out.
        benchmark::DoNotOptimize(table.At(0).number);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.headers.size()));
}

BENCHMARK(BM_ThreadTableInsert)
    ->ArgNames({"postings", "threadnumbers"})
    ->ArgsProduct({{10000, 99999}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ThreadTableShapes)
    ->ArgNames({"postings", "shape", "threadnumbers"})
    ->ArgsProduct({{10000, 99999}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvan::bench
