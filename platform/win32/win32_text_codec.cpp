#include "platform/win32/win32_text_codec.h"

#include <windows.h>

#include <cstdint>

#include "platform/utf8.h"

namespace quorvan {
namespace {

constexpr unsigned kCp932 = 932;
constexpr wchar_t kReplacement = 0xFFFD;

// Multibyte text of `codePage` to UTF-16. Each character that is not one of the code page
// becomes U+FFFD, whatever the system's own default for such bytes.
std::wstring Widen(unsigned codePage, std::string_view text) {
    std::wstring out;
    if (text.empty()) {
        return out;
    }
    const int size = static_cast<int>(text.size());
    const int needed =
        ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (needed > 0) {
        out.resize(static_cast<std::size_t>(needed));
        ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, out.data(),
                              needed);
        return out;
    }
    // Some byte is not a character: convert one character at a time.
    while (!text.empty()) {
        const std::size_t length = CharacterLength(codePage, text);
        wchar_t units[2] = {};
        const int got = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(),
                                              static_cast<int>(length), units, 2);
        if (got > 0) {
            out.append(units, static_cast<std::size_t>(got));
            text.remove_prefix(length);
        } else {
            out.push_back(kReplacement);
            text.remove_prefix(1);
        }
    }
    return out;
}

// UTF-16 to multibyte text of `codePage`, with the system's default character for what the
// code page lacks. `lossy` tells whether that happened (never for UTF-8).
std::string Narrow(unsigned codePage, std::wstring_view text, DWORD flags, bool* lossy) {
    std::string out;
    if (lossy != nullptr) {
        *lossy = false;
    }
    if (text.empty()) {
        return out;
    }
    const int size = static_cast<int>(text.size());
    BOOL usedDefault = FALSE;
    BOOL* used = lossy != nullptr ? &usedDefault : nullptr;
    const int needed =
        ::WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, nullptr, used);
    if (needed <= 0) {
        if (lossy != nullptr) {
            *lossy = true;
        }
        return out;
    }
    out.resize(static_cast<std::size_t>(needed));
    usedDefault = FALSE;
    ::WideCharToMultiByte(codePage, flags, text.data(), size, out.data(), needed, nullptr, used);
    if (lossy != nullptr) {
        *lossy = usedDefault != FALSE;
    }
    return out;
}

// The code point of the UTF-16 character at `at` and its length in units; an unpaired
// surrogate stands for itself.
char32_t CodePointAt(std::wstring_view text, std::size_t at, std::size_t& units) {
    const char32_t unit = text[at];
    if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
        text[at + 1] <= 0xDFFF) {
        units = 2;
        return 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(text[at + 1]) - 0xDC00);
    }
    units = 1;
    return unit;
}

// UTF-16 to CP932 with exact mappings only. Without `references`, stops at the first character
// CP932 lacks and returns false; with it, writes that character as "&#N;".
bool ToCp932Exact(std::wstring_view wide, bool references, std::string& out) {
    bool lossy = false;
    out = Narrow(kCp932, wide, WC_NO_BEST_FIT_CHARS, &lossy);
    if (!lossy) {
        return true;
    }
    out.clear();
    for (std::size_t at = 0; at < wide.size();) {
        std::size_t units = 1;
        const char32_t codePoint = CodePointAt(wide, at, units);
        const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
        std::string one;
        if (!surrogate) {
            one = Narrow(kCp932, wide.substr(at, units), WC_NO_BEST_FIT_CHARS, &lossy);
        }
        if (surrogate || lossy || one.empty()) {
            if (!references) {
                return false;
            }
            out += "&#";
            out += std::to_string(static_cast<std::uint32_t>(surrogate ? kReplacement : codePoint));
            out += ';';
        } else {
            out += one;
        }
        at += units;
    }
    return true;
}

std::wstring_view AsWide(std::u16string_view text) {
    // wchar_t is 16 bits on Windows: the two views hold the same units.
    return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}

}  // namespace

std::size_t CharacterLength(unsigned codePage, std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    if (codePage == CP_UTF8) {
        const std::size_t length = DecodeUtf8Character(text).length;
        return length == 0 ? 1 : length;
    }
    if (text.size() >= 2 && ::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[0]))) {
        return 2;
    }
    return 1;
}

CWin32TextCodec::CWin32TextCodec() : m_native(CP_UTF8) {}

std::string CWin32TextCodec::ToNative(std::string_view cp932) const {
    return Narrow(m_native, Widen(kCp932, cp932), 0, nullptr);
}

std::string CWin32TextCodec::ToCp932(std::string_view native) const {
    std::string out;
    static_cast<void>(ToCp932Exact(Widen(m_native, native), true, out));
    return out;
}

bool CWin32TextCodec::TryToCp932(std::string_view native, std::string& cp932) const {
    // A byte that is not a native character became U+FFFD, which CP932 has no code for.
    return ToCp932Exact(Widen(m_native, native), false, cp932);
}

std::u16string CWin32TextCodec::ToUtf16(std::string_view native) const {
    const std::wstring wide = Widen(m_native, native);
    return {reinterpret_cast<const char16_t*>(wide.data()), wide.size()};
}

std::string CWin32TextCodec::FromUtf16(std::u16string_view utf16) const {
    return Narrow(m_native, AsWide(utf16), 0, nullptr);
}

std::size_t CWin32TextCodec::Utf16ToCp932(std::u16string_view utf16, std::string_view replacement,
                                          std::string& cp932) const {
    const std::wstring_view wide = AsWide(utf16);
    bool lossy = false;
    const std::string whole = Narrow(kCp932, wide, WC_NO_BEST_FIT_CHARS, &lossy);
    if (!lossy) {
        cp932 += whole;
        return 0;
    }
    std::size_t replaced = 0;
    for (std::size_t at = 0; at < wide.size();) {
        std::size_t units = 1;
        const char32_t codePoint = CodePointAt(wide, at, units);
        const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
        std::string one;
        if (!surrogate) {
            one = Narrow(kCp932, wide.substr(at, units), WC_NO_BEST_FIT_CHARS, &lossy);
        }
        if (surrogate || lossy || one.empty()) {
            cp932 += replacement;
            ++replaced;
        } else {
            cp932 += one;
        }
        at += units;
    }
    return replaced;
}

std::size_t CWin32TextCodec::FitNative(std::string_view native, std::size_t maxBytes) const {
    std::size_t end = 0;
    while (end < native.size()) {
        const std::size_t length = CharacterLength(m_native, native.substr(end));
        if (end + length > maxBytes) {
            break;
        }
        end += length;
    }
    return end;
}

}  // namespace quorvan
