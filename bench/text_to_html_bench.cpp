// TextToHtml throughput on the texts of a generated log: titles and sender IDs in field mode
// (as the message blocks and tree rows convert them), bodies in body mode (as the message
// blocks convert them), each appended to a buffer that is reused, as the run's buffers are.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_inputs.h"
#include "html/byte_buffer.h"
#include "html/text_to_html.h"

namespace quorvan::bench {
namespace {

constexpr std::int32_t kPostings = 10000;

void BM_TextToHtmlFields(benchmark::State& state) {
    const LogParts& parts = CachedParts(kPostings);
    CByteBuffer out;
    for (auto _ : state) {
        for (const PostingHeader& header : parts.headers) {
            out.Clear();
            TextToHtml(header.title, kFieldMode, out);
            TextToHtml(header.senderId, kFieldMode, out);
            benchmark::DoNotOptimize(out.View().data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(parts.fieldBytes));
}

void BM_TextToHtmlBodies(benchmark::State& state) {
    const LogParts& parts = CachedParts(kPostings);
    CByteBuffer out;
    for (auto _ : state) {
        for (const std::string& body : parts.bodies) {
            out.Clear();
            TextToHtml(body, kBodyMode, out);
            benchmark::DoNotOptimize(out.View().data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(parts.bodyBytes));
}

BENCHMARK(BM_TextToHtmlFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextToHtmlBodies)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvan::bench
