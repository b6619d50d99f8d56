#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace quorvan::bench
