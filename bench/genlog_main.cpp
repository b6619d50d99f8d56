// quorvan-genlog: writes a generated conference-room log for the benchmarks.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/log_generator.h"
#include "platform/posix/iconv_text_codec.h"

namespace {

// The shape names repeat the table that FindLogShape searches in the generator, so a shape added
// there needs its name here too.
constexpr const char* kUsage =
    "Usage: quorvan-genlog [--shape SHAPE] N OUT [SEED]\n"
    "Writes a CP932 log of N postings (1 to 99999), numbered 1 to N, to OUT. The same N and\n"
    "SEED (default 1) always give the same bytes. A summary line goes to standard error.\n"
    "SHAPE (default plain) changes the numbers, dates or replies: plain, wrap, two-logs,\n"
    "three-logs, repeats, roots-out-of-order, dates-out-of-order, late-replies, five-years,\n"
    "mixed.\n";

// Takes the whole text as one decimal number or fails. strtoull tells overflow from a real maximum
// through errno alone, hence the reset before the call. The test of `end` refuses a text without
// digits, and the test for the NUL refuses leftovers, as in "12x".
bool ParseNumber(const char* text, unsigned long long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long long postings = 0;
    unsigned long long seed = 1;
    quorvan::bench::LogShape shape = quorvan::bench::LogShape::kPlain;
    if (argc >= 3 && std::strcmp(argv[1], "--shape") == 0) {
        if (!quorvan::bench::FindLogShape(argv[2], shape)) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        // Drops the option and its value, so that N, OUT and SEED stand at argv[1], argv[2] and
        // argv[3] with or without a shape.
        argc -= 2;
        argv += 2;
    }
    if (argc < 3 || argc > 4 || !ParseNumber(argv[1], postings) || postings < 1 ||
        postings > quorvan::bench::kMaxPostings || (argc == 4 && !ParseNumber(argv[3], seed))) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const auto codec = quorvan::CIconvTextCodec::Create();
    if (!codec) {
        std::fputs("quorvan-genlog: the system has no CP932 conversion\n", stderr);
        return 1;
    }
    quorvan::bench::LogStats stats;
    const std::string log = quorvan::bench::GenerateLog(static_cast<std::int32_t>(postings), seed,
                                                        *codec, &stats, shape);
    // OUT is opened once the log is complete, so a wrong argument or an unavailable conversion
    // leaves an existing file as it was.
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "quorvan-genlog: cannot create %s: %s\n", argv[2],
                     std::strerror(errno));
        return 1;
    }
    const bool written = std::fwrite(log.data(), 1, log.size(), out) == log.size();
    // The file is closed even after a short write, and a failed close counts as a failure too,
    // since buffered bytes may be written only then.
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "quorvan-genlog: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(stderr,
                 "quorvan-genlog: %d postings, %d replies, deepest reply %d, %lld bytes, "
                 "%d numbers below the one before, %d equal to it\n",
                 stats.postings, stats.replies, stats.maxDepth, static_cast<long long>(stats.bytes),
                 stats.drops, stats.repeats);
    return 0;
}
