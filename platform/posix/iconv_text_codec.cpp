#include "platform/posix/iconv_text_codec.h"

#include <cerrno>
#include <cstdint>

#include "platform/utf8.h"

namespace quorvan {
namespace {

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);
constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";  // U+FFFD
constexpr char32_t kReplacement = 0xFFFD;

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
        const Utf8Character decoded = DecodeUtf8Character(rest);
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
        Utf8Character decoded = DecodeUtf8Character(native);
        if (decoded.length == 0) {
            decoded = {kReplacement, 1};
        }
        native.remove_prefix(decoded.length);
        AppendUtf16(decoded.codePoint, out);
    }
    return out;
}

std::string CIconvTextCodec::FromUtf16(std::u16string_view utf16) const {
    return Utf16ToUtf8(utf16);
}

std::size_t CIconvTextCodec::Utf16ToCp932(std::u16string_view utf16, std::string_view replacement,
                                          std::string& cp932) const {
    // An unpaired surrogate becomes U+FFFD here, which CP932 has no code for.
    const std::string utf8 = FromUtf16(utf16);
    std::size_t replaced = 0;
    const std::lock_guard<std::mutex> lock(m_mutex);
    static_cast<void>(
        Convert(m_toCp932, utf8, cp932, [&](std::string_view rest, std::string& text) {
            const Utf8Character decoded = DecodeUtf8Character(rest);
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
