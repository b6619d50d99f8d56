#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_codec.h"

namespace quorvan::bench {

// The shape of a generated log, for the generator's summary line.
struct LogStats {
    std::int32_t postings = 0;
    std::int32_t replies = 0;
    std::int32_t maxDepth = 0;
    std::int64_t bytes = 0;
    std::int32_t drops = 0;    // header lines numbered below the one before
    std::int32_t repeats = 0;  // header lines numbered as the one before
};

// The largest number of postings a log can hold: posting numbers have five digits.
inline constexpr std::int32_t kMaxPostings = 99999;

// How a generated log departs from the plain one: in its numbers, its dates or its replies. A
// log's numbers are written as they come; the run reads a header line numbered below the posting
// before it as a body line, so a shape whose numbers drop gives that posting a long body.
enum class LogShape {
    kPlain,            // numbers 1 to N in order, replies close behind their parents, ten years
    kWrap,             // the numbers wrap at 50,000: ..., 49999, 00000, 00001, ...
    kTwoLogs,          // two logs of N / 2 postings, each numbered from 1, one after the other
    kThreeLogs,        // three logs of N / 3 postings, likewise
    kRepeats,          // one posting in 20 has the number of the posting before
    kRootsOutOfOrder,  // one root in 20 numbered 1 to 500 below the posting before
    kDatesOutOfOrder,  // the first posting dated after the rest, and every 1,000 postings 100
                       // dated backwards, a day a posting
    kLateReplies,      // every reply 20 to 1,000 postings after its parent
    kFiveYears,        // the dates spread over five years (03/01/01 to 07/12/31)
    kMixed,            // repeats, drops, five years and a first posting dated after the rest
};

// The shapes in order and their names ("plain", "wrap", ...), for command lines and tables.
inline constexpr LogShape kLogShapes[] = {
    LogShape::kPlain,           LogShape::kWrap,        LogShape::kTwoLogs,
    LogShape::kThreeLogs,       LogShape::kRepeats,     LogShape::kRootsOutOfOrder,
    LogShape::kDatesOutOfOrder, LogShape::kLateReplies, LogShape::kFiveYears,
    LogShape::kMixed,
};
const char* LogShapeName(LogShape shape);
// The shape named `name`; false when no shape has that name.
bool FindLogShape(std::string_view name, LogShape& shape);

// Composes a conference-room log of `postings` postings (1 to kMaxPostings), numbered 1 to
// `postings` in order: CP932 bytes, CR LF line ends, header lines in their fixed columns, dates
// ascending over ten years (03/01/01 to 12/12/31), about a third of the postings replies in
// threads up to 20 deep, bodies of several Japanese lines with quotes ("> " and "＞"), long quoted
// lines followed by one- or two-character lines, links, and '&', '<', '>' and '"'. The same
// `postings` and `seed` always give the same bytes. `codec` turns the generator's phrases into
// CP932. `stats`, when given, receives the log's shape. Another `shape` changes the numbers, the
// dates or the replies as LogShape says; the bodies and titles are drawn as in the plain log.
std::string GenerateLog(std::int32_t postings, std::uint64_t seed, const TextCodec& codec,
                        LogStats* stats = nullptr, LogShape shape = LogShape::kPlain);

}  // namespace quorvan::bench
