#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text_codec.h"

namespace quorvan {

// The TextCodec of the Windows build: the native encoding is UTF-8 (wide_text.h), whatever the
// system's ANSI code page, so every character the user can type reaches the archive, as CP932
// or as a reference. CP932 goes through MultiByteToWideChar and WideCharToMultiByte with code
// page 932, UTF-16 from and to the native code page.
//
// Thread-safety: holds only the code page; every member may be called from any thread.
class CWin32TextCodec final : public TextCodec {
  public:
    // UTF-8 (CP_UTF8), the native encoding of the program.
    CWin32TextCodec();
    // A given native code page; for tests of the conversions themselves.
    explicit CWin32TextCodec(unsigned nativeCodePage) : m_native(nativeCodePage) {}

    // CP932 to native. A byte that does not begin a CP932 character (or a lead byte without
    // its trail byte) becomes U+FFFD, and so '?' in a code page that lacks it.
    std::string ToNative(std::string_view cp932) const override;
    // Native to CP932. A character without an exact CP932 code (no best-fit look-alike is
    // taken) becomes "&#N;" with N its code point; a native byte that is not a character
    // becomes "&#65533;".
    std::string ToCp932(std::string_view native) const override;
    // False at the first character without an exact CP932 code.
    bool TryToCp932(std::string_view native, std::string& cp932) const override;
    std::u16string ToUtf16(std::string_view native) const override;
    std::string FromUtf16(std::u16string_view utf16) const override;
    // UTF-16 to CP932 with exact mappings only (no best-fit look-alike is taken).
    std::size_t Utf16ToCp932(std::u16string_view utf16, std::string_view replacement,
                             std::string& cp932) const override;
    // Steps over the native code page's multibyte characters, so a cut never splits one.
    std::size_t FitNative(std::string_view native, std::size_t maxBytes) const override;

    unsigned NativeCodePage() const { return m_native; }

  private:
    unsigned m_native;
};

// The length of the character of code page `codePage` that starts `text`: for UTF-8 the length
// of a well-formed sequence, else 2 for a lead byte followed by a trail byte; 1 for any other
// byte (0 for empty text).
std::size_t CharacterLength(unsigned codePage, std::string_view text);

}  // namespace quorvan
