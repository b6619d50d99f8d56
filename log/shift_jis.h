#pragma once

#include <cstddef>

namespace quorvan {

// The byte-level facts of a conference-room log, in one place: which CP932 bytes form a
// double-byte character, where the fields of a header line stand, and how large a log the reader
// takes in one piece. Everything that must not split a character or cut a field includes this.

// Whether `byte` opens a CP932 double-byte character: 0x81 to 0x9F and 0xE0 to 0xFC. Cast a
// plain char to unsigned char first; every lead byte is negative as a plain char.
constexpr bool IsCp932LeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Whether `byte` may close a CP932 double-byte character: 0x40 to 0x7E and 0x80 to 0xFC.
constexpr bool IsCp932TrailByte(unsigned char byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// The columns of a header line, byte offsets from the line's start. The first 21 bytes are
// ASCII; the sender field and the title may hold double-byte characters, which a cut at these
// columns does not look at.
inline constexpr std::size_t kPostingNumberWidth = 5;  // columns 0 to 4, five digits
inline constexpr std::size_t kMarkColumn = 5;          // a space in every header line
inline constexpr std::size_t kDateTimeColumn = 6;      // YY/MM/DD HH:MM
inline constexpr std::size_t kDateTimeWidth = 14;
inline constexpr std::size_t kHeaderShapeWidth = 21;  // the columns IsHeaderLine tests
inline constexpr std::size_t kSenderColumn = 21;
inline constexpr std::size_t kSenderWidth = 19;  // padded with spaces to column 39
// The thread table's copy of the sender leaves the field's last column (39) out.
inline constexpr std::size_t kTableSenderWidth = 18;
inline constexpr std::size_t kTitleColumn = 40;

// A reply's title opens with a reference "RE:NNNNN ": "RE:", the five digits of the posting
// answered, and a space. The reply's own text follows it.
inline constexpr std::size_t kReplyReferenceWidth = 9;
inline constexpr std::size_t kReplyTextColumn = kTitleColumn + kReplyReferenceWidth;  // 49

// The log reader reads a rest of the file below this many bytes (8 MiB) in one piece; a larger
// rest is read in pieces.
inline constexpr std::size_t kWholeFileLimit = 8388608;

}  // namespace quorvan
