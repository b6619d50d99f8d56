#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/pass_status.h"
#include "platform/text_codec.h"

namespace quorvan {

// The encoding a log is stored in. Logs are written in Shift-JIS (CP932), but many were re-saved
// on other machines as UTF-8 or UTF-16 on their way to the user.
enum class LogEncoding {
    kShiftJis,      // CP932, read byte for byte
    kUtf8,          // UTF-8 without a byte-order mark
    kUtf8Bom,       // UTF-8 after the byte-order mark EF BB BF
    kUtf16Le,       // UTF-16, little-endian, after the byte-order mark FF FE
    kUtf16Be,       // UTF-16, big-endian, after the byte-order mark FE FF
    kUtf16LeNoBom,  // UTF-16, little-endian, without a byte-order mark
    kUtf16BeNoBom,  // UTF-16, big-endian, without a byte-order mark
};

// The encoding's name for users: "Shift-JIS", "UTF-8", "UTF-8 (with byte-order mark)",
// "UTF-16LE", "UTF-16BE", "UTF-16LE (no byte-order mark)", "UTF-16BE (no byte-order mark)".
[[nodiscard]] const char* LogEncodingName(LogEncoding encoding);

// The length of the byte-order mark that starts a log in `encoding`: 0, 2 or 3.
[[nodiscard]] std::size_t ByteOrderMarkLength(LogEncoding encoding);

// A place in a log: a byte's offset from the log's first byte (a byte-order mark included), and
// the line it is on, counted from 1 (a line ends at CR LF, LF or CR, as the reader ends lines).
struct LogPlace {
    std::uint64_t offset = 0;
    std::uint64_t line = 1;

    friend bool operator==(const LogPlace&, const LogPlace&) = default;
};

// Tells a log's encoding from its bytes, given in pieces of any size.
//
// A byte-order mark at the start decides (UTF-8, UTF-16LE, UTF-16BE). Without one:
// - a log whose first 4 KiB hold NUL bytes (at least 8), nearly all of them at odd offsets, is
//   UTF-16LE, nearly all at even offsets UTF-16BE: the NUL halves of its ASCII characters. Text
//   in Shift-JIS or UTF-8 holds no NUL;
// - bytes that are well-formed UTF-8 from the first to the last and hold at least one
//   multi-byte sequence are UTF-8;
// - everything else is Shift-JIS, even when only a few bytes of a UTF-8 log are malformed: the
//   malformed bytes may be the Shift-JIS the log really is (縺ｱ縺ｱ... is Shift-JIS that is also
//   well-formed UTF-8), and reading a Shift-JIS log as UTF-8 would change every character of it.
//   Such a log is not read in silence: Utf8End tells where it stops being UTF-8.
// Japanese UTF-8 is often also a valid Shift-JIS byte sequence, so Shift-JIS validity decides
// nothing. No answer but a byte-order mark's is final before the first 4 KiB, and no answer but
// Shift-JIS before the last byte.
class CLogEncodingDetector {
  public:
    // Takes the next bytes of the log. Bytes fed after the answer is final change nothing.
    void Feed(std::string_view bytes);
    // Whether the answer (Result and Utf8End) is final whatever bytes follow: a byte-order mark,
    // a UTF-16 log's first 4 KiB, or a log past its first 4 KiB with 64 stretches of bytes that
    // are not UTF-8.
    [[nodiscard]] bool IsDecided() const { return m_decided; }
    // The encoding of the bytes fed so far, taken as the whole log.
    [[nodiscard]] LogEncoding Result() const;
    // For a log read as Shift-JIS that is UTF-8 in the main (its well-formed multi-byte sequences
    // at least twice as many as its stretches of malformed ones, counted up to the 64th stretch):
    // where its first malformed sequence starts, which may be a sequence the log's end cut short.
    // Nothing for any other log, a Shift-JIS log in particular.
    [[nodiscard]] std::optional<LogPlace> Utf8End() const;

  private:
    void FeedStart(unsigned char byte);  // a byte of the first 4 KiB
    void FeedSample(unsigned char byte);
    void FeedUtf8(unsigned char byte);
    void Malformed();
    [[nodiscard]] bool IsUtf16Sample(bool nulsAtOddOffsets) const;

    unsigned char m_start[3] = {};  // the first bytes, for the byte-order mark
    std::size_t m_startLength = 0;
    bool m_decided = false;
    bool m_byteOrderMark = false;
    LogEncoding m_decision = LogEncoding::kShiftJis;
    // The first 4 KiB: their NUL bytes at even and at odd offsets.
    std::size_t m_sampled = 0;
    std::size_t m_evenNuls = 0;
    std::size_t m_oddNuls = 0;
    // UTF-8 validation: continuation bytes still expected and the range of the next one.
    int m_pending = 0;
    unsigned char m_low = 0x80;
    unsigned char m_high = 0xBF;
    std::uint64_t m_wellFormed = 0;  // multi-byte sequences
    std::uint64_t m_malformedStretches = 0;
    bool m_inMalformedStretch = false;  // the last sequence was malformed
    LogPlace m_at;                      // the place of the next byte, its line while it counts
    bool m_afterCr = false;
    LogPlace m_sequenceStart;  // the lead byte of the sequence in hand
    std::optional<LogPlace> m_firstMalformed;
};

// Reads `file` from its position until its encoding is decided (CLogEncodingDetector: to its end
// unless a byte-order mark, its first 4 KiB or its stretches of bytes that are not UTF-8 decide
// earlier), in pieces of bounded size, and sets `encoding`, and `utf8End` if given (Utf8End).
// On kOk the position is back where it was, after the byte-order mark if there is one, so the
// next read gives the log's first character. kReadFailed when a read of the log failed or its
// position could not be taken or set back, kOutOfMemory when the scan's buffer could not be
// allocated: then the position is unspecified and `encoding` and `utf8End` are left as they were.
[[nodiscard]] PassStatus DetectLogEncoding(File& file, LogEncoding& encoding,
                                           std::optional<LogPlace>* utf8End = nullptr);

// The bytes of a log in UTF-8 or UTF-16, given as CP932 as they are read: the bytes its Shift-JIS
// original holds, so every column, line and byte of the archive are the original's. Reads the
// source from its position (the first byte after the byte-order mark) in pieces of bounded size,
// and converts piece by piece, carrying a character split between two pieces over to the next;
// memory stays bounded whatever the log's size.
//
// A character with no CP932 code (only possible in a log edited after it was re-saved) becomes
// 〓 (0x81 0xAC), the customary mark of a character that cannot be shown; ReplacedCount tells
// how many. A malformed sequence (UTF-8), an unpaired surrogate and an odd last byte (UTF-16)
// become 〓 as well; MalformedCount tells how many, FirstMalformed where the first starts. The
// forms that the plain Shift-JIS table gives for ～ ∥ － ￠ ￡ ￢ ― are read as the CP932
// characters they stand for (0x81 0x60, 0x81 0x61, 0x81 0x7C, 0x81 0x91, 0x81 0x92, 0x81 0xCA,
// 0x81 0x5C); the JIS-Roman ¥ and ‾, which CP932 has not, become their nearest CP932 forms \ and
// ~ (0x5C, 0x7E), the bytes they were in the log's Shift-JIS original; NearestFormCount tells
// how many.
//
// Only Read is of use: Size and Position cannot be taken (a reader over it reads in pieces), and
// nothing can be written. A failed read of the source fails this read and every later one, so
// a failure is never taken for the log's end. The source is not owned and must outlive this.
class CLogTranscoder final : public File {
  public:
    // The largest read of the source.
    static constexpr std::size_t kSourceReadSize = 8192;

    // `encoding` is one of the UTF encodings; `codec` converts to CP932.
    CLogTranscoder(File& source, LogEncoding encoding, const TextCodec& codec,
                   std::size_t sourceReadSize = kSourceReadSize);

    using File::Write;

    bool Size(std::uint64_t& size) override;
    bool Position(std::uint64_t& position) override;
    bool SeekToEnd(std::uint64_t& position) override;
    // Fills `buffer` with CP932 bytes; fewer than `size` only at the log's end.
    bool Read(void* buffer, std::size_t size, std::size_t& got) override;
    bool Write(const void* data, std::size_t size) override;
    // Does not close the source.
    bool Close() override { return true; }
    bool Identity(FileIdentity& identity) override { return m_source.Identity(identity); }

    // Characters with no CP932 code written as 〓 so far.
    [[nodiscard]] std::uint64_t ReplacedCount() const { return m_replaced; }
    // Malformed sequences written as 〓 so far, and where the first of them starts (its offset
    // counts the byte-order mark).
    [[nodiscard]] std::uint64_t MalformedCount() const { return m_malformed; }
    [[nodiscard]] const std::optional<LogPlace>& FirstMalformed() const { return m_firstMalformed; }
    // Characters written as their nearest CP932 form so far (¥ as \, ‾ as ~).
    [[nodiscard]] std::uint64_t NearestFormCount() const { return m_nearestForm; }

  private:
    // Reads and converts the next piece of the source into m_out. False if the read failed.
    [[nodiscard]] bool Refill();
    void DecodeUtf8(const unsigned char* bytes, std::size_t length, bool atEnd);
    void DecodeUtf16(const unsigned char* bytes, std::size_t length, bool atEnd);
    void PutCodePoint(char32_t codePoint);
    // Puts 〓 for a malformed sequence that starts at `offset`.
    void PutMalformed(std::uint64_t offset);

    File& m_source;
    LogEncoding m_encoding;
    const TextCodec& m_codec;
    std::size_t m_sourceReadSize;
    bool m_sourceEnded = false;
    bool m_failed = false;
    std::string m_piece;      // the piece of the source being decoded
    std::string m_carry;      // the bytes of a character the last piece split
    std::u16string m_units;   // the piece decoded, before its conversion
    std::string m_out;        // converted bytes not yet read
    std::size_t m_outAt = 0;  // the first of them
    std::uint64_t m_replaced = 0;
    std::uint64_t m_malformed = 0;
    std::uint64_t m_nearestForm = 0;
    std::uint64_t m_nextOffset = 0;   // of the source's next unread byte, in the log
    std::uint64_t m_pieceOffset = 0;  // of m_piece's first byte, in the log
    std::uint64_t m_lineEnds = 0;     // before the character in hand, until a malformed one
    bool m_afterCr = false;
    std::optional<LogPlace> m_firstMalformed;
};

}  // namespace quorvan
