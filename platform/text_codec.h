#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvan {

// Conversion between the platform's native encoding (UTF-8, on Linux and in the Windows
// build alike) and CP932, the encoding of logs and archives.
class TextCodec {
  public:
    virtual ~TextCodec() = default;

    // CP932 bytes to native text. A byte sequence that is not CP932 becomes U+FFFD (or '?' where
    // the native encoding has no replacement character); the rest is kept.
    virtual std::string ToNative(std::string_view cp932) const = 0;
    // Native text to CP932. A character that CP932 cannot hold becomes an HTML numeric
    // character reference ("&#128512;"); nothing is dropped or replaced by '?'. An invalid
    // native byte is written as the reference of U+FFFD.
    virtual std::string ToCp932(std::string_view native) const = 0;
    // Native text to CP932 only if every character has a CP932 form: false otherwise, and
    // `cp932` is then unspecified.
    virtual bool TryToCp932(std::string_view native, std::string& cp932) const = 0;
    // Native text to UTF-16 and back, as shortcut files store text. Invalid input becomes
    // U+FFFD (or '?' where the native encoding lacks it).
    virtual std::u16string ToUtf16(std::string_view native) const = 0;
    virtual std::string FromUtf16(std::u16string_view utf16) const = 0;
    // UTF-16 text to CP932, appended to `cp932`: each character without an exact CP932 code, and
    // each unpaired surrogate, is written as the CP932 bytes `replacement`. Returns how many
    // characters were replaced. A surrogate pair must not be split between two calls.
    virtual std::size_t Utf16ToCp932(std::u16string_view utf16, std::string_view replacement,
                                     std::string& cp932) const = 0;
    // The length of the longest prefix of `native` that has at most maxBytes bytes and does not
    // end inside a character.
    virtual std::size_t FitNative(std::string_view native, std::size_t maxBytes) const = 0;
};

}  // namespace quorvan
