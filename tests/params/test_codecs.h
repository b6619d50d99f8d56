#pragma once

// Codecs for the parameter tests: a UTF-8 native codec over glibc's iconv (the desktop
// platforms' case) and a CP932 native codec (the ANSI Windows case), where only the
// character-boundary rule matters.
#include <iconv.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/text_codec.h"
#include "platform/utf8.h"

namespace quorvan::test {

// Converts all of `in`; false if iconv meets a character it cannot convert or invalid input.
inline bool IconvConvert(const char* to, const char* from, std::string_view in, std::string& out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    std::string input(in);
    out.assign(input.size() * 4 + 16, '\0');
    char* inPtr = input.data();
    std::size_t inLeft = input.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return result != static_cast<std::size_t>(-1) && inLeft == 0;
}

class Utf8TestCodec : public TextCodec {
  public:
    std::string ToNative(std::string_view cp932) const override {
        std::string out;
        return IconvConvert("UTF-8", "CP932", cp932, out) ? out : std::string("\xEF\xBF\xBD");
    }
    std::string ToCp932(std::string_view native) const override {
        std::string out;
        return IconvConvert("CP932", "UTF-8", native, out) ? out : std::string("&#65533;");
    }
    bool TryToCp932(std::string_view native, std::string& cp932) const override {
        return IconvConvert("CP932", "UTF-8", native, cp932);
    }
    std::u16string ToUtf16(std::string_view native) const override {
        std::string bytes;
        if (!IconvConvert("UTF-16LE", "UTF-8", native, bytes)) {
            return u"\xFFFD";
        }
        std::u16string out(bytes.size() / 2, u'\0');
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                           static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
        }
        return out;
    }
    std::string FromUtf16(std::u16string_view utf16) const override {
        std::string bytes;
        for (const char16_t unit : utf16) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        std::string out;
        return IconvConvert("UTF-8", "UTF-16LE", bytes, out) ? out : std::string("\xEF\xBF\xBD");
    }
    std::size_t FitNative(std::string_view native, std::size_t maxBytes) const override {
        return Utf8Fit(native, maxBytes);
    }
};

// Native text is CP932: only the cut at a character boundary is needed of it.
class Cp932NativeTestCodec : public Utf8TestCodec {
  public:
    std::size_t FitNative(std::string_view native, std::size_t maxBytes) const override {
        std::size_t at = 0;
        while (at < native.size()) {
            const auto lead = static_cast<unsigned char>(native[at]);
            const bool pair = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
            const std::size_t length = pair && at + 1 < native.size() ? 2 : 1;
            if (at + length > maxBytes) {
                break;
            }
            at += length;
        }
        return at;
    }
};

}  // namespace quorvan::test
