// TextToHtml throughput on the texts of a generated log: titles and sender IDs in field mode
// (as the message blocks and tree rows convert them), bodies in body mode (as the message
// blocks convert them, in place).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_inputs.h"
#include "html/text_to_html.h"

namespace quorvan::bench {
namespace {

constexpr std::int32_t kPostings = 10000;

void BM_TextToHtmlFields(benchmark::State& state) {
    const LogParts& parts = CachedParts(kPostings);
    std::string out;
    for (auto _ : state) {
        for (const PostingHeader& header : parts.headers) {
            out.clear();
            TextToHtml(header.title, kFieldMode, out);
            TextToHtml(header.senderId, kFieldMode, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(parts.fieldBytes));
}

// The copy into the working string is part of each call, as the run converts its own copy.
void BM_TextToHtmlBodies(benchmark::State& state) {
    const LogParts& parts = CachedParts(kPostings);
    std::string text;
    for (auto _ : state) {
        for (const std::string& body : parts.bodies) {
            text.assign(body);
            TextToHtml(text, kBodyMode);
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(parts.bodyBytes));
}

BENCHMARK(BM_TextToHtmlFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextToHtmlBodies)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvan::bench
