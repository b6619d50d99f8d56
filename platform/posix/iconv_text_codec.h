#pragma once

#include <iconv.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/text_codec.h"

namespace quorvan {

// The TextCodec of Linux: UTF-8 as the native encoding, CP932 through the system's
// iconv "CP932" table (the Windows code page with the NEC and IBM extensions, never the plain
// Shift-JIS table, which differs for ～ − ¢ £ ¬ ‖).
//
// The CP932 table's own one-way mappings are kept: UTF-8 to CP932 also maps a few look-alike
// characters onto a CP932 code that reads back as its usual form (U+2212 − to 0x81 0x7C, which
// reads back as U+FF0D －; U+301C 〜 to 0x81 0x60, read back as U+FF5E ～; U+00A5 ¥ to 0x5C).
//
// Thread-safety: every member may be called from any thread at the same time; the iconv
// descriptors are used under an internal lock, one conversion at a time.
class CIconvTextCodec final : public TextCodec {
  public:
    // Opens the conversions. Returns null if the system has no CP932 or UTF-8 table. The caller
    // owns the codec.
    [[nodiscard]] static std::unique_ptr<CIconvTextCodec> Create();
    ~CIconvTextCodec() override;
    CIconvTextCodec(const CIconvTextCodec&) = delete;
    CIconvTextCodec& operator=(const CIconvTextCodec&) = delete;

    // CP932 to UTF-8. A byte that does not begin a CP932 character (or a lead byte without a
    // valid trail byte) becomes U+FFFD, and conversion goes on with the byte after it.
    std::string ToNative(std::string_view cp932) const override;
    // UTF-8 to CP932. A character without a CP932 code becomes "&#N;" (N its decimal code
    // point); each byte that is not part of well-formed UTF-8 becomes "&#65533;".
    std::string ToCp932(std::string_view native) const override;
    // UTF-8 to CP932; false at the first character without a CP932 code or the first byte that
    // is not well-formed UTF-8.
    bool TryToCp932(std::string_view native, std::string& cp932) const override;
    // UTF-8 to UTF-16 and back; each byte that is not well-formed UTF-8, and each unpaired
    // surrogate, becomes U+FFFD.
    std::u16string ToUtf16(std::string_view native) const override;
    std::string FromUtf16(std::u16string_view utf16) const override;
    // UTF-16 to CP932 through the same table as ToCp932, its one-way mappings included.
    std::size_t Utf16ToCp932(std::u16string_view utf16, std::string_view replacement,
                             std::string& cp932) const override;
    // Utf8Fit: the longest prefix of at most maxBytes bytes that does not end inside a character.
    std::size_t FitNative(std::string_view native, std::size_t maxBytes) const override;

  private:
    CIconvTextCodec(iconv_t toNative, iconv_t toCp932);

    mutable std::mutex m_mutex;
    iconv_t m_toNative;  // CP932 to UTF-8
    iconv_t m_toCp932;   // UTF-8 to CP932
};

}  // namespace quorvan
