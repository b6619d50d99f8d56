#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

// One character decoded from UTF-8: its code point and length, or length 0 if the bytes at the
// start are not well-formed UTF-8 (overlong forms, surrogates and values above U+10FFFF are
// not).
struct Utf8Character {
    char32_t codePoint = 0;
    std::size_t length = 0;
};

inline Utf8Character DecodeUtf8Character(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.empty()) {
        return {};
    }
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte, narrowed for some lead bytes
    unsigned char high = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80;   // no overlong forms
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return {};
    }
    if (text.size() < length) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            return {};
        }
        value = (value << 6) | (next & 0x3Fu);
    }
    return {value, length};
}

// Whether `text` is well-formed UTF-8 throughout (as DecodeUtf8Character reads it). The empty
// text is.
inline bool IsUtf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = DecodeUtf8Character(text).length;
        if (length == 0) {
            return false;
        }
        text.remove_prefix(length);
    }
    return true;
}

// Appends the UTF-16 form of `codePoint` (at most U+10FFFF): a surrogate pair above U+FFFF.
inline void AppendUtf16(char32_t codePoint, std::u16string& out) {
    if (codePoint >= 0x10000) {
        const char32_t offset = codePoint - 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(codePoint));
    }
}

// Appends the UTF-8 form of `codePoint` (at most U+10FFFF) to `out`.
inline void AppendUtf8(char32_t codePoint, std::string& out) {
    const auto put = [&](std::uint32_t bits) { out.push_back(static_cast<char>(bits)); };
    const std::uint32_t c = codePoint;
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
// UTF-8 to UTF-16. False, `utf16` unspecified, if `utf8` is not UTF-8 (an overlong form, a
// surrogate, a code point beyond U+10FFFF or a cut sequence).
inline bool Utf8ToUtf16(std::string_view utf8, std::u16string& utf16) {
    utf16.clear();
    while (!utf8.empty()) {
        const Utf8Character decoded = DecodeUtf8Character(utf8);
        if (decoded.length == 0) {
            return false;
        }
        AppendUtf16(decoded.codePoint, utf16);
        utf8.remove_prefix(decoded.length);
    }
    return true;
}

inline std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 3);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char32_t unit = utf16[i];
        char32_t codePoint = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            codePoint = 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00u);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            codePoint = 0xFFFD;
        }
        AppendUtf8(codePoint, out);
    }
    return out;
}

}  // namespace quorvan
