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
// The first bytes of a log, where the NULs of UTF-16 without a byte-order mark are looked for:
// a few postings' headers, whose ASCII characters give them.
constexpr std::size_t kUtf16SampleSize = 4096;
// The fewest NULs that tell UTF-16: a few characters of one header line.
constexpr std::size_t kLeastUtf16Nuls = 8;
// The malformed stretches after which a log without a byte-order mark is judged: Shift-JIS text
// gives them in its first lines, UTF-8 with a few damaged bytes never.
constexpr std::uint64_t kMostMalformedStretches = 64;
// 〓 in CP932: what stands for a character that cannot be shown.
constexpr std::string_view kReplacementMark = "\x81\xAC";
constexpr char16_t kReplacementCharacter = 0xFFFD;

// The characters that other tables give for a CP932 character, and the CP932 table's own form.
// `nearest`: CP932 has not the character itself, and `to` is another character, its nearest form.
struct Alias {
    char32_t from;
    char32_t to;
    bool nearest;
};
constexpr Alias kAliases[] = {
    {0x00A2, 0xFFE0, false},  // ¢  the plain Shift-JIS table's 0x81 0x91
    {0x00A3, 0xFFE1, false},  // £  0x81 0x92
    {0x00A5, 0x005C, true},   // ¥  JIS-Roman 0x5C, in CP932 the backslash
    {0x00AC, 0xFFE2, false},  // ¬  0x81 0xCA
    {0x2014, 0x2015, false},  // —  0x81 0x5C
    {0x2016, 0x2225, false},  // ‖  0x81 0x61
    {0x203E, 0x007E, true},   // ‾  JIS-Roman 0x7E, in CP932 the tilde
    {0x2212, 0xFF0D, false},  // −  0x81 0x7C
    {0x301C, 0xFF5E, false},  // 〜 0x81 0x60
};

const Alias* FindAlias(char32_t codePoint) {
    for (const Alias& alias : kAliases) {
        if (alias.from == codePoint) {
            return &alias;
        }
    }
    return nullptr;
}

bool IsUtf16(LogEncoding encoding) {
    return encoding == LogEncoding::kUtf16Le || encoding == LogEncoding::kUtf16Be ||
           encoding == LogEncoding::kUtf16LeNoBom || encoding == LogEncoding::kUtf16BeNoBom;
}

bool IsSurrogate(char16_t unit, char16_t first) {
    return unit >= first && unit <= first + 0x3FF;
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
        case LogEncoding::kUtf16LeNoBom:
            return "UTF-16LE (no byte-order mark)";
        case LogEncoding::kUtf16BeNoBom:
            return "UTF-16BE (no byte-order mark)";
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
        case LogEncoding::kUtf16LeNoBom:
        case LogEncoding::kUtf16BeNoBom:
            break;
    }
    return 0;
}

void CLogEncodingDetector::Feed(std::string_view bytes) {
    const auto* byte = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = byte + bytes.size();
    while (byte < end && !m_decided) {
        if (m_sampled < kUtf16SampleSize) {
            FeedStart(*byte++);
            continue;
        }
        if (*byte < 0x80 && m_pending == 0) {
            // A run of ASCII outside a sequence changes nothing but the place.
            const unsigned char* const run = byte;
            if (m_firstMalformed) {
                while (byte < end && *byte < 0x80) {
                    ++byte;
                }
            } else {
                // Lines are counted only up to the first malformed sequence, the one place told.
                while (byte < end && *byte < 0x80) {
                    m_at.line += (*byte == '\r' || (*byte == '\n' && !m_afterCr)) ? 1 : 0;
                    m_afterCr = *byte == '\r';
                    ++byte;
                }
            }
            m_at.offset += static_cast<std::uint64_t>(byte - run);
            m_inMalformedStretch = false;
            continue;
        }
        FeedUtf8(*byte++);
        // So many malformed stretches tell Shift-JIS, and whether it is UTF-8 in the main is
        // judged on them.
        m_decided = m_malformedStretches >= kMostMalformedStretches && m_pending == 0;
    }
}

void CLogEncodingDetector::FeedStart(unsigned char byte) {
    if (m_startLength < 3) {
        m_start[m_startLength++] = byte;
    }
    FeedSample(byte);
    FeedUtf8(byte);
    if (m_startLength >= 2 && m_start[0] == 0xFF && m_start[1] == 0xFE) {
        m_decision = LogEncoding::kUtf16Le;
        m_decided = m_byteOrderMark = true;
    } else if (m_startLength >= 2 && m_start[0] == 0xFE && m_start[1] == 0xFF) {
        m_decision = LogEncoding::kUtf16Be;
        m_decided = m_byteOrderMark = true;
    } else if (m_startLength == 3 && m_start[0] == 0xEF && m_start[1] == 0xBB &&
               m_start[2] == 0xBF) {
        m_decision = LogEncoding::kUtf8Bom;
        m_decided = m_byteOrderMark = true;
    } else if (m_sampled == kUtf16SampleSize) {
        // The sample tells UTF-16 for good.
        m_decided = IsUtf16Sample(true) || IsUtf16Sample(false) ||
                    (m_malformedStretches >= kMostMalformedStretches && m_pending == 0);
    }
}

void CLogEncodingDetector::FeedSample(unsigned char byte) {
    if (byte == 0) {
        ++(m_sampled % 2 == 0 ? m_evenNuls : m_oddNuls);
    }
    ++m_sampled;
}

bool CLogEncodingDetector::IsUtf16Sample(bool nulsAtOddOffsets) const {
    const std::size_t nuls = nulsAtOddOffsets ? m_oddNuls : m_evenNuls;
    const std::size_t others = nulsAtOddOffsets ? m_evenNuls : m_oddNuls;
    // The other parity's NULs are characters such as U+3000 and U+4E00, whose other half is
    // NUL: a few among the ASCII characters' many.
    return nuls >= kLeastUtf16Nuls && others * 4 <= nuls;
}

void CLogEncodingDetector::FeedUtf8(unsigned char byte) {
    if (m_pending > 0) {
        if (byte >= m_low && byte <= m_high) {
            m_low = 0x80;
            m_high = 0xBF;
            if (--m_pending == 0) {
                ++m_wellFormed;
                m_inMalformedStretch = false;
            }
            ++m_at.offset;
            return;
        }
        // The byte that breaks a sequence starts afresh.
        Malformed();
        m_pending = 0;
    }
    if (byte < 0x80) {
        m_inMalformedStretch = false;
        if (!m_firstMalformed) {
            m_at.line += (byte == '\r' || (byte == '\n' && !m_afterCr)) ? 1 : 0;
            m_afterCr = byte == '\r';
        }
        ++m_at.offset;
        return;
    }
    m_afterCr = false;
    m_sequenceStart = m_at;
    if (!Utf8Lead(byte, m_pending, m_low, m_high)) {
        m_pending = 0;
        Malformed();
    }
    ++m_at.offset;
}

void CLogEncodingDetector::Malformed() {
    if (!m_firstMalformed) {
        m_firstMalformed = m_sequenceStart;
    }
    if (!m_inMalformedStretch) {
        ++m_malformedStretches;
        m_inMalformedStretch = true;
    }
}

LogEncoding CLogEncodingDetector::Result() const {
    if (m_byteOrderMark) {
        return m_decision;
    }
    if (IsUtf16Sample(true)) {
        return LogEncoding::kUtf16LeNoBom;
    }
    if (IsUtf16Sample(false)) {
        return LogEncoding::kUtf16BeNoBom;
    }
    // A log shorter than three bytes may still be a byte-order mark of UTF-16 alone; such logs
    // are decided in Feed once their second byte came.
    if (m_firstMalformed || m_pending != 0 || m_wellFormed == 0) {
        return LogEncoding::kShiftJis;  // malformed, cut short at the end, or plain ASCII
    }
    return LogEncoding::kUtf8;
}

std::optional<LogPlace> CLogEncodingDetector::Utf8End() const {
    if (Result() != LogEncoding::kShiftJis) {
        return std::nullopt;
    }
    std::optional<LogPlace> first = m_firstMalformed;
    std::uint64_t stretches = m_malformedStretches;
    if (m_pending != 0) {
        // The log's end cuts the last sequence short.
        first = first.value_or(m_sequenceStart);
        stretches += m_inMalformedStretch ? 0 : 1;
    }
    // Real Shift-JIS text is malformed UTF-8 in nearly every word, with a well-formed sequence
    // here and there by chance; UTF-8 with a damaged byte is one stretch among many sequences.
    if (!first || m_wellFormed < 2 * stretches) {
        return std::nullopt;
    }
    return first;
}

PassStatus DetectLogEncoding(File& file, LogEncoding& encoding, std::optional<LogPlace>* utf8End) {
    std::uint64_t start = 0;
    if (!file.Position(start)) {
        return PassStatus::kReadFailed;
    }
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kScanReadSize]);
    if (!buffer) {
        return PassStatus::kOutOfMemory;
    }
    CLogEncodingDetector detector;
    for (;;) {
        std::size_t got = 0;
        if (!file.Read(buffer.get(), kScanReadSize, got)) {
            return PassStatus::kReadFailed;
        }
        got = std::min(got, kScanReadSize);
        detector.Feed(std::string_view(buffer.get(), got));
        if (detector.IsDecided() || got < kScanReadSize) {
            break;
        }
    }
    const LogEncoding result = detector.Result();
    if (!file.Seek(start + ByteOrderMarkLength(result))) {
        return PassStatus::kReadFailed;
    }
    encoding = result;
    if (utf8End != nullptr) {
        *utf8End = detector.Utf8End();
    }
    return PassStatus::kOk;
}

CLogTranscoder::CLogTranscoder(File& source, LogEncoding encoding, const TextCodec& codec,
                               std::size_t sourceReadSize)
    : m_source(source),
      m_encoding(encoding),
      m_codec(codec),
      m_sourceReadSize(std::clamp<std::size_t>(sourceReadSize, 1, kSourceReadSize)),
      m_nextOffset(ByteOrderMarkLength(encoding)) {}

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
    m_pieceOffset = m_nextOffset - carried;
    m_piece.resize(carried + m_sourceReadSize);
    std::size_t got = 0;
    if (!m_source.Read(m_piece.data() + carried, m_sourceReadSize, got)) {
        return false;
    }
    got = std::min(got, m_sourceReadSize);
    m_nextOffset += got;
    if (got < m_sourceReadSize) {
        m_sourceEnded = true;
    }
    const std::size_t length = carried + got;
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_piece.data());
    const std::uint64_t malformedBefore = m_malformed;
    if (IsUtf16(m_encoding)) {
        DecodeUtf16(bytes, length, m_sourceEnded);
    } else {
        DecodeUtf8(bytes, length, m_sourceEnded);
    }
    // The codec writes 〓 for the malformed sequences' U+FFFD too, and counts them with the
    // characters it has no code for.
    m_replaced +=
        m_codec.Utf16ToCp932(m_units, kReplacementMark, m_out) - (m_malformed - malformedBefore);
    return true;
}

void CLogTranscoder::PutCodePoint(char32_t codePoint) {
    // Lines are counted only up to the first malformed sequence, the one place told.
    if (!m_firstMalformed) {
        if (codePoint == '\r' || (codePoint == '\n' && !m_afterCr)) {
            ++m_lineEnds;
        }
        m_afterCr = codePoint == '\r';
    }
    if (codePoint < 0xA2) {
        AppendUtf16(codePoint, m_units);
        return;
    }
    const Alias* alias = FindAlias(codePoint);
    if (alias == nullptr) {
        AppendUtf16(codePoint, m_units);
        return;
    }
    m_nearestForm += alias->nearest ? 1 : 0;
    AppendUtf16(alias->to, m_units);
}

void CLogTranscoder::PutMalformed(std::uint64_t offset) {
    if (!m_firstMalformed) {
        m_firstMalformed = LogPlace{offset, m_lineEnds + 1};
    }
    ++m_malformed;
    m_units.push_back(kReplacementCharacter);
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
            PutMalformed(m_pieceOffset + i);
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
        if (malformed) {
            PutMalformed(m_pieceOffset + i);
        } else {
            PutCodePoint(codePoint);
        }
        i += j;
    }
}

void CLogTranscoder::DecodeUtf16(const unsigned char* bytes, std::size_t length, bool atEnd) {
    const bool littleEndian =
        m_encoding == LogEncoding::kUtf16Le || m_encoding == LogEncoding::kUtf16LeNoBom;
    const auto unitAt = [&](std::size_t at) {
        return static_cast<char16_t>(littleEndian ? bytes[at] | (bytes[at + 1] << 8)
                                                  : (bytes[at] << 8) | bytes[at + 1]);
    };
    std::size_t i = 0;
    for (; i + 1 < length; i += 2) {
        const char16_t unit = unitAt(i);
        if (IsSurrogate(unit, 0xD800)) {
            if (i + 3 >= length && !atEnd) {
                break;  // a pair's first half at the piece's end waits for its second half
            }
            if (i + 3 < length && IsSurrogate(unitAt(i + 2), 0xDC00)) {
                m_units.push_back(unit);
                m_units.push_back(unitAt(i + 2));
                i += 2;
                continue;
            }
            PutMalformed(m_pieceOffset + i);  // a first half without its second
        } else if (IsSurrogate(unit, 0xDC00)) {
            PutMalformed(m_pieceOffset + i);  // a second half without its first
        } else {
            PutCodePoint(unit);
        }
    }
    if (i < length) {
        if (atEnd) {
            PutMalformed(m_pieceOffset + i);  // an odd last byte
        } else {
            m_carry.assign(reinterpret_cast<const char*>(bytes + i), length - i);
        }
    }
}

}  // namespace quorvan
