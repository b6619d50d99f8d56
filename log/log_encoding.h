#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace quorvan {

// The encoding a log is stored in. Logs are written in Shift-JIS (CP932), but many were re-saved
// on other machines as UTF-8 or UTF-16 on their way to the user.
enum class LogEncoding {
    kShiftJis,  // CP932, read byte for byte
    kUtf8,      // UTF-8 without a byte-order mark
    kUtf8Bom,   // UTF-8 after the byte-order mark EF BB BF
    kUtf16Le,   // UTF-16, little-endian, after the byte-order mark FF FE
    kUtf16Be,   // UTF-16, big-endian, after the byte-order mark FE FF
};

// The encoding's name for users: "Shift-JIS", "UTF-8", "UTF-8 (with byte-order mark)",
// "UTF-16LE", "UTF-16BE".
[[nodiscard]] const char* LogEncodingName(LogEncoding encoding);

// The length of the byte-order mark that starts a log in `encoding`: 0, 2 or 3.
[[nodiscard]] std::size_t ByteOrderMarkLength(LogEncoding encoding);

// Tells a log's encoding from its bytes, given in pieces of any size. A byte-order mark at the
// start decides (UTF-8, UTF-16LE, UTF-16BE). Without one, bytes that are well-formed UTF-8 from
// the first to the last and hold at least one multi-byte sequence are UTF-8; everything else is
// Shift-JIS. Japanese UTF-8 is often also a valid Shift-JIS byte sequence, so Shift-JIS validity
// decides nothing; Shift-JIS text is seldom well-formed UTF-8 for long, but may be for its first
// kilobytes, so no answer but a byte-order mark's or a malformed sequence's is final before the
// last byte.
class CLogEncodingDetector {
  public:
    // Takes the next bytes of the log.
    void Feed(std::string_view bytes);
    // Whether the answer is final whatever bytes follow: a byte-order mark was met, or bytes that
    // are not UTF-8.
    [[nodiscard]] bool IsDecided() const { return m_decided; }
    // The encoding of the bytes fed so far, taken as the whole log.
    [[nodiscard]] LogEncoding Result() const;

  private:
    void FeedUtf8(unsigned char byte);

    unsigned char m_start[3] = {};  // the first bytes, for the byte-order mark
    std::size_t m_startLength = 0;
    bool m_decided = false;
    LogEncoding m_decision = LogEncoding::kShiftJis;
    // UTF-8 validation: continuation bytes still expected and the range of the next one.
    int m_pending = 0;
    unsigned char m_low = 0x80;
    unsigned char m_high = 0xBF;
    bool m_multiByte = false;
};

enum class LogEncodingStatus {
    kOk,
    kReadFailed,   // a read of the log failed, or its position could not be taken or set back
    kOutOfMemory,  // the scan's buffer could not be allocated
};

// Reads `file` from its position until its encoding is decided (to its end, unless a byte-order
// mark or a malformed UTF-8 sequence decides it earlier), in pieces of bounded size, and sets
// `encoding`. On kOk the position is back where it was, after the byte-order mark if there is
// one, so the next read gives the log's first character. On failure the position is unspecified
// and `encoding` is left as it was.
[[nodiscard]] LogEncodingStatus DetectLogEncoding(File& file, LogEncoding& encoding);

// The bytes of a log in UTF-8 or UTF-16, given as CP932 as they are read: the bytes its Shift-JIS
// original holds, so every column, line and byte of the archive are the original's. Reads the
// source from its position (the first byte after the byte-order mark) in pieces of bounded size,
// and converts piece by piece, carrying a character split between two pieces over to the next;
// memory stays bounded whatever the log's size.
//
// A character with no CP932 code (only possible in a log edited after it was re-saved), a
// malformed sequence and an unpaired surrogate become 〓 (0x81 0xAC), the customary mark of a
// character that cannot be shown; ReplacedCount tells how many. The forms that the plain
// Shift-JIS table gives for ～ ∥ － ￠ ￡ ￢ ― and the JIS-Roman ¥ and ‾ are read as the CP932
// characters they stand for (0x81 0x60, 0x81 0x61, 0x81 0x7C, 0x81 0x91, 0x81 0x92, 0x81 0xCA,
// 0x81 0x5C, 0x5C, 0x7E).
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

    // Characters written as 〓 so far.
    [[nodiscard]] std::uint64_t ReplacedCount() const { return m_replaced; }

  private:
    // Reads and converts the next piece of the source into m_out. False if the read failed.
    [[nodiscard]] bool Refill();
    void DecodeUtf8(const unsigned char* bytes, std::size_t length, bool atEnd);
    void DecodeUtf16(const unsigned char* bytes, std::size_t length, bool atEnd);
    void PutCodePoint(char32_t codePoint);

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
};

}  // namespace quorvan
