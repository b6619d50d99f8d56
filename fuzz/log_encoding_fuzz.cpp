// The encoding scan and the conversion of re-saved logs over arbitrary bytes. The first byte of
// the input seeds the sizes of the pieces; the rest is the log. Oracles: the scan gives the same
// answer (the encoding and where the UTF-8 ends) fed whole, fed in pieces and read from a file,
// and leaves the file after the byte-order mark; a UTF-8 answer needs a byte above 0x7F, a
// UTF-16 answer without a byte-order mark a NUL, and where the UTF-8 ends is told only of a log
// read as Shift-JIS, inside it; the conversion gives the same bytes, the same counts and the same
// first malformed place whatever the sizes of the source's reads and of the reads asked of it;
// and a CP932 text that the codec carries to UTF-8 and back unchanged comes back unchanged from
// its UTF-8, its UTF-8 with a byte-order mark, and its UTF-16 in either byte order, with a
// byte-order mark or without.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "log/log_encoding.h"
#include "platform/fake/memory_file_system.h"
#include "platform/posix/iconv_text_codec.h"

namespace {

using quorvan::CLogEncodingDetector;
using quorvan::CLogTranscoder;
using quorvan::CMemoryFileSystem;
using quorvan::File;
using quorvan::LogEncoding;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Sizes from 1 to `most`, drawn from a small generator seeded by the input.
class CSizes {
  public:
    explicit CSizes(unsigned seed) : m_state(seed * 2654435761u + 1) {}
    std::size_t Next(std::size_t most) {
        m_state = m_state * 1103515245u + 12345u;
        return 1 + (m_state >> 8) % most;
    }

  private:
    unsigned m_state;
};

const quorvan::TextCodec& Codec() {
    static const std::unique_ptr<quorvan::CIconvTextCodec> codec =
        quorvan::CIconvTextCodec::Create();
    Check(codec != nullptr);
    return *codec;
}

std::unique_ptr<File> OpenBytes(CMemoryFileSystem& files, const std::string& bytes) {
    Check(files.AddFolder("/in/") && files.AddFile("/in/log", bytes));
    std::unique_ptr<File> file = files.Open("/in/log", quorvan::OpenMode::kReadExisting);
    Check(file != nullptr);
    return file;
}

// Converts `bytes` (from the first byte after the byte-order mark) with the given sizes; 0 for
// the largest reads.
// What a conversion counted and where its first malformed sequence is.
struct Counts {
    std::uint64_t replaced = 0;
    std::uint64_t malformed = 0;
    std::uint64_t nearestForm = 0;
    std::optional<quorvan::LogPlace> firstMalformed;

    bool operator==(const Counts&) const = default;
};

std::string Convert(const std::string& bytes, LogEncoding encoding, unsigned seed, Counts& counts) {
    CMemoryFileSystem files;
    std::unique_ptr<File> source =
        OpenBytes(files, bytes.substr(std::min(bytes.size(), ByteOrderMarkLength(encoding))));
    CSizes sizes(seed);
    const std::size_t sourceReadSize = seed == 0 ? CLogTranscoder::kSourceReadSize : sizes.Next(64);
    CLogTranscoder transcoder(*source, encoding, Codec(), sourceReadSize);
    std::string out;
    char buffer[8192];
    for (;;) {
        const std::size_t ask = seed == 0 ? sizeof buffer : sizes.Next(100);
        std::size_t got = 0;
        Check(transcoder.Read(buffer, ask, got));
        Check(got <= ask);
        out.append(buffer, got);
        if (got < ask) {
            break;
        }
    }
    // Once at the end, always at the end.
    std::size_t got = 1;
    Check(transcoder.Read(buffer, sizeof buffer, got) && got == 0);
    counts = {transcoder.ReplacedCount(), transcoder.MalformedCount(),
              transcoder.NearestFormCount(), transcoder.FirstMalformed()};
    Check(!counts.firstMalformed == (counts.malformed == 0));
    Check(!counts.firstMalformed || counts.firstMalformed->offset < bytes.size());
    return out;
}

void CheckConversion(const std::string& bytes, LogEncoding encoding, unsigned seed) {
    Counts wholeCounts;
    const std::string whole = Convert(bytes, encoding, 0, wholeCounts);
    Counts pieceCounts;
    Check(Convert(bytes, encoding, seed, pieceCounts) == whole);
    Check(pieceCounts == wholeCounts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const unsigned seed = data[0] + 1u;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    CLogEncodingDetector whole;
    whole.Feed(bytes);
    const LogEncoding encoding = whole.Result();
    CLogEncodingDetector pieces;
    CSizes sizes(seed);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t n = std::min(bytes.size() - at, sizes.Next(16));
        pieces.Feed(std::string_view(bytes).substr(at, n));
        at += n;
    }
    Check(pieces.Result() == encoding);
    const std::optional<quorvan::LogPlace> utf8End = whole.Utf8End();
    Check(pieces.Utf8End() == utf8End);
    if (encoding == LogEncoding::kUtf8) {
        Check(std::any_of(bytes.begin(), bytes.end(),
                          [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
    }
    if (encoding == LogEncoding::kUtf16LeNoBom || encoding == LogEncoding::kUtf16BeNoBom) {
        Check(bytes.find('\0') != std::string::npos);
    }
    if (utf8End) {
        Check(encoding == LogEncoding::kShiftJis && utf8End->offset < bytes.size());
        Check(utf8End->line <=
              1 + static_cast<std::uint64_t>(std::count_if(
                      bytes.begin(), bytes.end(), [](char c) { return c == '\r' || c == '\n'; })));
    }

    CMemoryFileSystem files;
    std::unique_ptr<File> file = OpenBytes(files, bytes);
    LogEncoding detected = LogEncoding::kShiftJis;
    std::optional<quorvan::LogPlace> detectedEnd;
    Check(DetectLogEncoding(*file, detected, &detectedEnd) == quorvan::PassStatus::kOk);
    Check(detected == encoding);
    Check(detectedEnd == utf8End);
    std::uint64_t position = 0;
    Check(file->Position(position) && position == ByteOrderMarkLength(encoding));

    // The bytes as each UTF encoding, whatever the scan said.
    CheckConversion(bytes, LogEncoding::kUtf8, seed);
    CheckConversion(bytes, LogEncoding::kUtf16Le, seed);
    CheckConversion(bytes, LogEncoding::kUtf16Be, seed);
    CheckConversion(bytes, LogEncoding::kUtf16LeNoBom, seed);

    // Taken as CP932: its UTF forms convert back to it.
    const std::string utf8 = Codec().ToNative(bytes);
    if (Codec().ToCp932(utf8) == bytes) {
        std::u16string units = Codec().ToUtf16(utf8);
        std::string little;
        std::string big;
        for (const char16_t unit : units) {
            little += static_cast<char>(unit & 0xFF);
            little += static_cast<char>(unit >> 8);
            big += static_cast<char>(unit >> 8);
            big += static_cast<char>(unit & 0xFF);
        }
        const struct {
            std::string log;
            LogEncoding encoding;
        } forms[] = {{utf8, LogEncoding::kUtf8},
                     {"\xEF\xBB\xBF" + utf8, LogEncoding::kUtf8Bom},
                     {"\xFF\xFE" + little, LogEncoding::kUtf16Le},
                     {"\xFE\xFF" + big, LogEncoding::kUtf16Be},
                     {little, LogEncoding::kUtf16LeNoBom},
                     {big, LogEncoding::kUtf16BeNoBom}};
        for (const auto& form : forms) {
            Counts counts;
            Check(Convert(form.log, form.encoding, seed, counts) == bytes);
            Check(counts.replaced == 0 && counts.malformed == 0);
        }
    }
    return 0;
}
