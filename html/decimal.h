#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "html/byte_buffer.h"

namespace quorvan {

// `value` in decimal, padded with leading zeros to at least `minDigits` digits (1 to 16), as the
// archive writes numbers ("%u" with minDigits 1, "%05u" with 5). The text lies in `digits`.
inline std::string_view DecimalText(std::uint32_t value, int minDigits, char (&digits)[16]) {
    assert(minDigits >= 1 && minDigits <= 16);
    char* const end = digits + sizeof digits;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (end - p < minDigits) {
        *--p = '0';
    }
    return {p, static_cast<std::size_t>(end - p)};
}

// Appends `value` as DecimalText writes it.
inline void AppendDecimal(std::string& out, std::uint32_t value, int minDigits) {
    char digits[16];
    out += DecimalText(value, minDigits, digits);
}
inline void AppendDecimal(CByteBuffer& out, std::uint32_t value, int minDigits) {
    char digits[16];
    out.Append(DecimalText(value, minDigits, digits));
}

}  // namespace quorvan
