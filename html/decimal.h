#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvan {

// Appends `value` in decimal, padded with leading zeros to at least `minDigits` digits, as the
// archive writes numbers ("%u" with minDigits 1, "%05u" with 5).
inline void AppendDecimal(std::string& out, std::uint32_t value, int minDigits) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const auto length = static_cast<int>(result.ptr - digits);
    out.append(static_cast<std::size_t>(minDigits > length ? minDigits - length : 0), '0');
    out.append(digits, result.ptr);
}

}  // namespace quorvan
