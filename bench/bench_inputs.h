#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/log_generator.h"
#include "log/log_format.h"

namespace quorvan::bench {

// The seed of every benchmark's generated log.
inline constexpr std::uint64_t kBenchSeed = 1;

// The generated log of `postings` postings (seed kBenchSeed), made once per process and kept.
const std::string& CachedLog(std::int32_t postings);

// The postings of a cached log, cut by the log format's own rules.
struct LogParts {
    std::vector<std::string> headerLines;  // raw, without the line end
    std::vector<PostingHeader> headers;
    std::vector<std::string> bodies;  // body lines, each followed by one LF, as the run collects
    std::size_t headerBytes = 0;
    std::size_t fieldBytes = 0;  // titles and sender IDs together
    std::size_t bodyBytes = 0;
};
const LogParts& CachedParts(std::int32_t postings);

// Every header-shaped line of a generated log of `postings` postings in `shape`, in log order,
// parsed: what a caller registering each header line would give the thread table (the run reads
// a line numbered below the posting before it as a body line instead).
struct HeaderLines {
    std::vector<std::string> lines;
    std::vector<PostingHeader> headers;
    std::size_t bytes = 0;
};
const HeaderLines& CachedHeaderLines(std::int32_t postings, LogShape shape);

}  // namespace quorvan::bench
