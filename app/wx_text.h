#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

// Every conversion between the engine's native text (UTF-8 bytes on Linux) and the toolkit's
// strings goes through these two functions.
namespace quorvan {

// Native UTF-8 to a toolkit string. A byte that does not belong to well-formed UTF-8 becomes
// U+FFFD; the rest is kept.
inline wxString ToWx(std::string_view native) {
    wxString text = wxString::FromUTF8(native.data(), native.size());
    if (!text.empty() || native.empty()) {
        return text;
    }
    // Not UTF-8 as a whole: convert sequence by sequence so that one bad byte costs one
    // character, not the whole text.
    text.clear();
    std::size_t at = 0;
    while (at < native.size()) {
        const auto lead = static_cast<unsigned char>(native[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        const wxString one =
            at + length <= native.size() && lead >= 0xC2 && lead <= 0xF4
                ? wxString::FromUTF8(native.data() + at, length)
                : (lead < 0x80 ? wxString(static_cast<wchar_t>(lead)) : wxString());
        if (one.empty()) {
            text += wxUniChar(0xFFFD);
            ++at;
        } else {
            text += one;
            at += length;
        }
    }
    return text;
}

// A toolkit string to native UTF-8.
inline std::string FromWx(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

}  // namespace quorvan
