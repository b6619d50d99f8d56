#pragma once

// Codecs for the parameter tests: the platform's codec (native UTF-8, the desktop platforms'
// case) and a CP932 native codec (the ANSI Windows case), where only the character-boundary
// rule differs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "log/shift_jis.h"
#include "platform/posix/iconv_text_codec.h"
#include "platform/text_codec.h"

namespace quorvan::test {

class CUtf8TestCodec : public TextCodec {
  public:
    CUtf8TestCodec() : m_codec(CIconvTextCodec::Create()) { EXPECT_NE(m_codec, nullptr); }

    std::string ToNative(std::string_view cp932) const override { return m_codec->ToNative(cp932); }
    std::string ToCp932(std::string_view native) const override { return m_codec->ToCp932(native); }
    bool TryToCp932(std::string_view native, std::string& cp932) const override {
        return m_codec->TryToCp932(native, cp932);
    }
    std::u16string ToUtf16(std::string_view native) const override {
        return m_codec->ToUtf16(native);
    }
    std::string FromUtf16(std::u16string_view utf16) const override {
        return m_codec->FromUtf16(utf16);
    }
    std::size_t Utf16ToCp932(std::u16string_view utf16, std::string_view replacement,
                             std::string& cp932) const override {
        return m_codec->Utf16ToCp932(utf16, replacement, cp932);
    }
    std::size_t FitNative(std::string_view native, std::size_t maxBytes) const override {
        return m_codec->FitNative(native, maxBytes);
    }

  private:
    std::unique_ptr<CIconvTextCodec> m_codec;
};

// Native text is CP932: a cut steps over double-byte characters.
class CCp932NativeTestCodec : public CUtf8TestCodec {
  public:
    std::size_t FitNative(std::string_view native, std::size_t maxBytes) const override {
        std::size_t at = 0;
        while (at < native.size()) {
            const auto lead = static_cast<unsigned char>(native[at]);
            const bool pair = IsCp932LeadByte(lead);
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
