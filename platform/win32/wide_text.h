#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace quorvan {

// The longest path the system's calls take, in UTF-16 units without the terminator.
inline constexpr std::size_t kMaxPathUnits = 259;

// The Windows build's native text is UTF-8: the dialog, its message boxes, the shell and the
// file system all speak UTF-16 through the system's wide calls, converted here at the boundary,
// so no ANSI code page stands between the user's text and the archive.
//
// Both conversions round-trip every name the system can hold: an unpaired surrogate (which a
// file name may carry) travels as its three-byte form, as UTF-8 would write the code point.

// UTF-8 to UTF-16. A byte that begins no character becomes U+FFFD.
inline std::wstring WideFromUtf8(std::string_view utf8) {
    std::wstring wide;
    wide.reserve(utf8.size());
    std::u16string units;
    while (!utf8.empty()) {
        const Utf8Character decoded = DecodeUtf8Character(utf8);
        if (decoded.length != 0) {
            units.clear();
            AppendUtf16(decoded.codePoint, units);
            wide.append(units.begin(), units.end());
            utf8.remove_prefix(decoded.length);
            continue;
        }
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
        if (utf8.size() >= 3 && byte(0) == 0xED && byte(1) >= 0xA0 && byte(1) <= 0xBF &&
            byte(2) >= 0x80 && byte(2) <= 0xBF) {
            wide.push_back(
                static_cast<wchar_t>(0xD000 | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu)));
            utf8.remove_prefix(3);
            continue;
        }
        wide.push_back(L'\xFFFD');
        utf8.remove_prefix(1);
    }
    return wide;
}

// UTF-16 to UTF-8.
inline std::string Utf8FromWide(std::wstring_view wide) {
    std::string utf8;
    utf8.reserve(wide.size() * 3);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char32_t unit = static_cast<char16_t>(wide[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            AppendUtf8(0x10000 + ((unit - 0xD800) << 10) +
                           (static_cast<char32_t>(static_cast<char16_t>(wide[i + 1])) - 0xDC00),
                       utf8);
            ++i;
        } else {
            AppendUtf8(unit, utf8);
        }
    }
    return utf8;
}

}  // namespace quorvan
