#include "platform/posix/iconv_text_codec.h"

#include <cerrno>
#include <cstdint>

#include "platform/utf8.h"

namespace quorvan {
namespace {

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);
constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";  // U+FFFD
constexpr char32_t kReplacement = 0xFFFD;

// One character decoded from UTF-8: its code point and length, or length 0 if the bytes at the
// start are not well-formed UTF-8 (overlong forms, surrogates and values above U+10FFFF are
// not).
struct Decoded {
    char32_t codePoint = 0;
    std::size_t length = 0;
};

Decoded DecodeUtf8(std::string_view text) {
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

void AppendUtf8(char32_t codePoint, std::string& out) {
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

// Runs `cd` over all of `input`, appending to `out`. At a byte sequence the conversion refuses,
// `onRefused(rest, out)` is given the input from there on; it appends what stands for it and
// returns how many bytes it covers, or 0 to stop the conversion. Returns false if stopped.
template <typename OnRefused>
bool Convert(iconv_t cd, std::string_view input, std::string& out, OnRefused onRefused) {
    // Back to the initial state: an earlier conversion may have stopped half-way.
    static_cast<void>(::iconv(cd, nullptr, nullptr, nullptr, nullptr));
    // iconv takes a non-const input pointer but never writes through it.
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outAt = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = ::iconv(cd, &in, &inLeft, &outAt, &outLeft);
        const int error = errno;
        out.append(buffer, static_cast<std::size_t>(outAt - buffer));
        if (result != static_cast<std::size_t>(-1) || error == E2BIG) {
            continue;  // done, or the buffer was full: go on with the rest
        }
        // EILSEQ (a sequence it cannot convert) or EINVAL (an incomplete one at the end).
        const std::size_t covered = onRefused(std::string_view(in, inLeft), out);
        if (covered == 0) {
            return false;
        }
        in += covered;
        inLeft -= covered;
        static_cast<void>(::iconv(cd, nullptr, nullptr, nullptr, nullptr));
    }
    return true;
}

void AppendReference(char32_t codePoint, std::string& out) {
    out += "&#";
    out += std::to_string(static_cast<std::uint32_t>(codePoint));
    out += ';';
}

}  // namespace

std::unique_ptr<CIconvTextCodec> CIconvTextCodec::Create() {
    const iconv_t toNative = ::iconv_open("UTF-8", "CP932");
    const iconv_t toCp932 = ::iconv_open("CP932", "UTF-8");
    if (toNative == kNoConversion || toCp932 == kNoConversion) {
        if (toNative != kNoConversion) {
            ::iconv_close(toNative);
        }
        if (toCp932 != kNoConversion) {
            ::iconv_close(toCp932);
        }
        return nullptr;
    }
    return std::unique_ptr<CIconvTextCodec>(new CIconvTextCodec(toNative, toCp932));
}

CIconvTextCodec::CIconvTextCodec(iconv_t toNative, iconv_t toCp932)
    : m_toNative(toNative), m_toCp932(toCp932) {}

CIconvTextCodec::~CIconvTextCodec() {
    ::iconv_close(m_toNative);
    ::iconv_close(m_toCp932);
}

std::string CIconvTextCodec::ToNative(std::string_view cp932) const {
    std::string out;
    out.reserve(cp932.size() * 3 / 2);
    const std::lock_guard<std::mutex> lock(m_mutex);
    static_cast<void>(Convert(m_toNative, cp932, out, [](std::string_view, std::string& text) {
        text += kReplacementUtf8;
        return std::size_t{1};
    }));
    return out;
}

std::string CIconvTextCodec::ToCp932(std::string_view native) const {
    std::string out;
    out.reserve(native.size());
    const std::lock_guard<std::mutex> lock(m_mutex);
    static_cast<void>(Convert(m_toCp932, native, out, [](std::string_view rest, std::string& text) {
        // Well-formed UTF-8 that the table lacks, or a byte that is not UTF-8 at all.
        const Decoded decoded = DecodeUtf8(rest);
        if (decoded.length == 0) {
            AppendReference(kReplacement, text);
            return std::size_t{1};
        }
        AppendReference(decoded.codePoint, text);
        return decoded.length;
    }));
    return out;
}

bool CIconvTextCodec::TryToCp932(std::string_view native, std::string& cp932) const {
    cp932.clear();
    const std::lock_guard<std::mutex> lock(m_mutex);
    return Convert(m_toCp932, native, cp932,
                   [](std::string_view, std::string&) { return std::size_t{0}; });
}

std::u16string CIconvTextCodec::ToUtf16(std::string_view native) const {
    std::u16string out;
    out.reserve(native.size());
    while (!native.empty()) {
        Decoded decoded = DecodeUtf8(native);
        if (decoded.length == 0) {
            decoded = {kReplacement, 1};
        }
        native.remove_prefix(decoded.length);
        if (decoded.codePoint >= 0x10000) {
            const char32_t offset = decoded.codePoint - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(decoded.codePoint));
        }
    }
    return out;
}

std::string CIconvTextCodec::FromUtf16(std::u16string_view utf16) const {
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
            codePoint = kReplacement;
        }
        AppendUtf8(codePoint, out);
    }
    return out;
}

std::size_t CIconvTextCodec::Utf16ToCp932(std::u16string_view utf16, std::string_view replacement,
                                          std::string& cp932) const {
    // An unpaired surrogate becomes U+FFFD here, which CP932 has no code for.
    const std::string utf8 = FromUtf16(utf16);
    std::size_t replaced = 0;
    const std::lock_guard<std::mutex> lock(m_mutex);
    static_cast<void>(
        Convert(m_toCp932, utf8, cp932, [&](std::string_view rest, std::string& text) {
            const Decoded decoded = DecodeUtf8(rest);
            text += replacement;
            ++replaced;
            return decoded.length == 0 ? std::size_t{1} : decoded.length;
        }));
    return replaced;
}

std::size_t CIconvTextCodec::FitNative(std::string_view native, std::size_t maxBytes) const {
    return Utf8Fit(native, maxBytes);
}

}  // namespace quorvan
