#pragma once

#include <cstdint>
#include <string>

#include "platform/text_codec.h"

namespace quorvan::bench {

// The shape of a generated log, for the generator's summary line.
struct LogStats {
    std::int32_t postings = 0;
    std::int32_t replies = 0;
    std::int32_t maxDepth = 0;
    std::int64_t bytes = 0;
};

// The largest number of postings a log can hold: posting numbers have five digits.
inline constexpr std::int32_t kMaxPostings = 99999;

// Composes a conference-room log of `postings` postings (1 to kMaxPostings), numbered 1 to
// `postings` in order: CP932 bytes, CR LF line ends, header lines in their fixed columns, dates
// ascending over ten years (03/01/01 to 12/12/31), about a third of the postings replies in
// threads up to 20 deep, bodies of several Japanese lines with quotes ("> " and "＞"), long quoted
// lines followed by one- or two-character lines, links, and '&', '<', '>' and '"'. The same
// `postings` and `seed` always give the same bytes. `codec` turns the generator's phrases into
// CP932. `stats`, when given, receives the log's shape.
std::string GenerateLog(std::int32_t postings, std::uint64_t seed, const TextCodec& codec,
                        LogStats* stats = nullptr);

}  // namespace quorvan::bench
