#include "log/log_encoding.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/utf8.h"

namespace quorvan {

namespace {

// Bytes asked for by one read of the encoding scan.
constexpr std::size_t kScanReadSize = 65536;
// 〓 in CP932: what stands for a character that cannot be shown.
constexpr std::string_view kReplacementMark = "\x81\xAC";
constexpr char32_t kReplacementCharacter = 0xFFFD;

// The characters that other tables give for a CP932 character, and the CP932 table's own form.
struct Alias {
    char32_t from;
    char32_t to;
};
constexpr Alias kAliases[] = {
    {0x00A2, 0xFFE0},  // ¢  the plain Shift-JIS table's 0x81 0x91
    {0x00A3, 0xFFE1},  // £  0x81 0x92
    {0x00A5, 0x005C},  // ¥  JIS-Roman 0x5C
    {0x00AC, 0xFFE2},  // ¬  0x81 0xCA
    {0x2014, 0x2015},  // —  0x81 0x5C
    {0x2016, 0x2225},  // ‖  0x81 0x61
    {0x203E, 0x007E},  // ‾  JIS-Roman 0x7E
    {0x2212, 0xFF0D},  // −  0x81 0x7C
    {0x301C, 0xFF5E},  // 〜 0x81 0x60
};

char32_t Canonical(char32_t codePoint) {
    for (const Alias& alias : kAliases) {
        if (alias.from == codePoint) {
            return alias.to;
        }
    }
    return codePoint;
}

// For a UTF-8 lead byte: how many continuation bytes follow and the range of the first of them
// (narrowed so that overlong forms, surrogates and values above U+10FFFF are malformed). False
// for a byte that cannot begin a sequence of two or more bytes.
bool Utf8Lead(unsigned char lead, int& continuation, unsigned char& low, unsigned char& high) {
    low = 0x80;
    high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuation = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation = 2;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation = 3;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return false;
    }
    return true;
}

}  // namespace

const char* LogEncodingName(LogEncoding encoding) {
    switch (encoding) {
        case LogEncoding::kShiftJis:
            return "Shift-JIS";
        case LogEncoding::kUtf8:
            return "UTF-8";
        case LogEncoding::kUtf8Bom:
            return "UTF-8 (with byte-order mark)";
        case LogEncoding::kUtf16Le:
            return "UTF-16LE";
        case LogEncoding::kUtf16Be:
            return "UTF-16BE";
    }
    return "Shift-JIS";
}

std::size_t ByteOrderMarkLength(LogEncoding encoding) {
    switch (encoding) {
        case LogEncoding::kUtf8Bom:
            return 3;
        case LogEncoding::kUtf16Le:
        case LogEncoding::kUtf16Be:
            return 2;
        case LogEncoding::kShiftJis:
        case LogEncoding::kUtf8:
            break;
    }
    return 0;
}

void CLogEncodingDetector::Feed(std::string_view bytes) {
    for (const char byte : bytes) {
        if (m_decided) {
            return;
        }
        const auto c = static_cast<unsigned char>(byte);
        // ASCII outside a sequence, past the place of a byte-order mark, changes nothing.
        if (c < 0x80 && m_pending == 0 && m_startLength == 3) {
            continue;
        }
        if (m_startLength < 3) {
            m_start[m_startLength++] = c;
        }
        FeedUtf8(c);
        if (m_startLength >= 2 && m_start[0] == 0xFF && m_start[1] == 0xFE) {
            m_decision = LogEncoding::kUtf16Le;
            m_decided = true;
        } else if (m_startLength >= 2 && m_start[0] == 0xFE && m_start[1] == 0xFF) {
            m_decision = LogEncoding::kUtf16Be;
            m_decided = true;
        } else if (m_startLength == 3 && m_start[0] == 0xEF && m_start[1] == 0xBB &&
                   m_start[2] == 0xBF) {
            m_decision = LogEncoding::kUtf8Bom;
            m_decided = true;
        } else if (m_pending < 0 && m_startLength == 3) {
            // Malformed UTF-8 past the place of a byte-order mark: Shift-JIS whatever follows.
            m_decision = LogEncoding::kShiftJis;
            m_decided = true;
        }
    }
}

void CLogEncodingDetector::FeedUtf8(unsigned char byte) {
    if (m_pending < 0) {
        return;  // malformed already
    }
    if (m_pending > 0) {
        if (byte < m_low || byte > m_high) {
            m_pending = -1;
            return;
        }
        --m_pending;
        m_low = 0x80;
        m_high = 0xBF;
        return;
    }
    if (byte < 0x80) {
        return;
    }
    if (!Utf8Lead(byte, m_pending, m_low, m_high)) {
        m_pending = -1;
        return;
    }
    m_multiByte = true;
}

LogEncoding CLogEncodingDetector::Result() const {
    if (m_decided) {
        return m_decision;
    }
    // A log shorter than three bytes may still be a byte-order mark of UTF-16 alone; such logs
    // are decided in Feed once their second byte came.
    if (m_pending != 0 || !m_multiByte) {
        return LogEncoding::kShiftJis;  // malformed, cut short at the end, or plain ASCII
    }
    return LogEncoding::kUtf8;
}

LogEncodingStatus DetectLogEncoding(File& file, LogEncoding& encoding) {
    std::uint64_t start = 0;
    if (!file.Position(start)) {
        return LogEncodingStatus::kReadFailed;
    }
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kScanReadSize]);
    if (!buffer) {
        return LogEncodingStatus::kOutOfMemory;
    }
    CLogEncodingDetector detector;
    for (;;) {
        std::size_t got = 0;
        if (!file.Read(buffer.get(), kScanReadSize, got)) {
            return LogEncodingStatus::kReadFailed;
        }
        got = std::min(got, kScanReadSize);
        detector.Feed(std::string_view(buffer.get(), got));
        if (detector.IsDecided() || got < kScanReadSize) {
            break;
        }
    }
    const LogEncoding result = detector.Result();
    if (!file.Seek(start + ByteOrderMarkLength(result))) {
        return LogEncodingStatus::kReadFailed;
    }
    encoding = result;
    return LogEncodingStatus::kOk;
}

CLogTranscoder::CLogTranscoder(File& source, LogEncoding encoding, const TextCodec& codec,
                               std::size_t sourceReadSize)
    : m_source(source),
      m_encoding(encoding),
      m_codec(codec),
      m_sourceReadSize(std::clamp<std::size_t>(sourceReadSize, 1, kSourceReadSize)) {}

bool CLogTranscoder::Size(std::uint64_t& size) {
    static_cast<void>(size);
    return false;
}

bool CLogTranscoder::Position(std::uint64_t& position) {
    static_cast<void>(position);
    return false;
}

bool CLogTranscoder::SeekToEnd(std::uint64_t& position) {
    static_cast<void>(position);
    return false;
}

bool CLogTranscoder::Write(const void* data, std::size_t size) {
    static_cast<void>(data);
    static_cast<void>(size);
    return false;
}

bool CLogTranscoder::Read(void* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    if (m_failed) {
        return false;
    }
    auto* out = static_cast<char*>(buffer);
    std::size_t filled = 0;
    while (filled < size) {
        if (m_outAt == m_out.size()) {
            if (m_sourceEnded) {
                break;
            }
            if (!Refill()) {
                // What this read gathered is dropped with it: a short read would be taken for
                // the log's end.
                m_failed = true;
                return false;
            }
            continue;
        }
        const std::size_t n = std::min(size - filled, m_out.size() - m_outAt);
        std::memcpy(out + filled, m_out.data() + m_outAt, n);
        m_outAt += n;
        filled += n;
    }
    got = filled;
    return true;
}

bool CLogTranscoder::Refill() {
    m_out.clear();
    m_outAt = 0;
    m_units.clear();
    // The carried bytes of a split character come first, then the new piece.
    m_piece.assign(m_carry);
    m_carry.clear();
    const std::size_t carried = m_piece.size();
    m_piece.resize(carried + m_sourceReadSize);
    std::size_t got = 0;
    if (!m_source.Read(m_piece.data() + carried, m_sourceReadSize, got)) {
        return false;
    }
    got = std::min(got, m_sourceReadSize);
    if (got < m_sourceReadSize) {
        m_sourceEnded = true;
    }
    const std::size_t length = carried + got;
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_piece.data());
    if (m_encoding == LogEncoding::kUtf16Le || m_encoding == LogEncoding::kUtf16Be) {
        DecodeUtf16(bytes, length, m_sourceEnded);
    } else {
        DecodeUtf8(bytes, length, m_sourceEnded);
    }
    m_replaced += m_codec.Utf16ToCp932(m_units, kReplacementMark, m_out);
    return true;
}

void CLogTranscoder::PutCodePoint(char32_t codePoint) {
    AppendUtf16(Canonical(codePoint), m_units);
}

void CLogTranscoder::DecodeUtf8(const unsigned char* bytes, std::size_t length, bool atEnd) {
    std::size_t i = 0;
    while (i < length) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            PutCodePoint(lead);
            ++i;
            continue;
        }
        int continuation = 0;
        unsigned char low = 0;
        unsigned char high = 0;
        if (!Utf8Lead(lead, continuation, low, high)) {
            PutCodePoint(kReplacementCharacter);
            ++i;
            continue;
        }
        char32_t codePoint = lead & (0x3Fu >> continuation);
        std::size_t j = 1;
        bool malformed = false;
        for (; j <= static_cast<std::size_t>(continuation); ++j) {
            if (i + j == length) {
                if (!atEnd) {
                    // The piece ends inside the character: it is finished with the next piece.
                    m_carry.assign(reinterpret_cast<const char*>(bytes + i), length - i);
                    return;
                }
                malformed = true;
                break;
            }
            const unsigned char next = bytes[i + j];
            if (next < (j == 1 ? low : 0x80) || next > (j == 1 ? high : 0xBF)) {
                malformed = true;
                break;
            }
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }
        // A malformed sequence is one mark for the bytes up to the one that broke it, which
        // starts afresh.
        PutCodePoint(malformed ? kReplacementCharacter : codePoint);
        i += j;
    }
}

void CLogTranscoder::DecodeUtf16(const unsigned char* bytes, std::size_t length, bool atEnd) {
    const bool littleEndian = m_encoding == LogEncoding::kUtf16Le;
    std::size_t i = 0;
    for (; i + 1 < length; i += 2) {
        const auto unit = static_cast<char16_t>(littleEndian ? bytes[i] | (bytes[i + 1] << 8)
                                                             : (bytes[i] << 8) | bytes[i + 1]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 >= length && !atEnd) {
            break;  // a pair's first half at the piece's end waits for its second half
        }
        // Surrogates go to the codec as they are: a pair is one character, a lone one is
        // replaced there.
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            m_units.push_back(unit);
        } else {
            PutCodePoint(unit);
        }
    }
    if (i < length) {
        if (atEnd) {
            PutCodePoint(kReplacementCharacter);  // an odd last byte
        } else {
            m_carry.assign(reinterpret_cast<const char*>(bytes + i), length - i);
        }
    }
}

}  // namespace quorvan
