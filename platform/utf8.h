#pragma once

#include <cstddef>
#include <string_view>

namespace quorvan {

// The length of the longest prefix of `text` of at most maxBytes bytes that does not end inside
// a UTF-8 sequence. Bytes that are not UTF-8 count as characters of their own.
inline std::size_t Utf8Fit(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text.size();
    }
    std::size_t end = maxBytes;
    // If the byte after the cut continues a sequence (10xxxxxx), move the cut back to the
    // sequence's lead byte; more than three continuation bytes are not UTF-8 and are kept.
    std::size_t back = 0;
    while (back < 3 && end - back > 0 &&
           (static_cast<unsigned char>(text[end - back]) & 0xC0) == 0x80) {
        ++back;
    }
    if (back > 0 && (static_cast<unsigned char>(text[end - back]) & 0xC0) == 0xC0) {
        end -= back;
    }
    return end;
}

}  // namespace quorvan
