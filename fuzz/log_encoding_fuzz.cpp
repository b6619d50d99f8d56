// The encoding scan and the conversion of re-saved logs over arbitrary bytes. The first byte of
// the input seeds the sizes of the pieces; the rest is the log. Oracles: the scan gives the same
// answer fed whole, fed in pieces and read from a file, and leaves the file after the byte-order
// mark; a UTF-8 answer needs a byte above 0x7F; the conversion gives the same bytes and the same
// count of 〓 whatever the sizes of the source's reads and of the reads asked of it; and a CP932
// text that the codec carries to UTF-8 and back unchanged comes back unchanged from its UTF-8,
// its UTF-8 with a byte-order mark, and its UTF-16 in either byte order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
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
std::string Convert(const std::string& bytes, LogEncoding encoding, unsigned seed,
                    std::uint64_t& replaced) {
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
    replaced = transcoder.ReplacedCount();
    return out;
}

void CheckConversion(const std::string& bytes, LogEncoding encoding, unsigned seed) {
    std::uint64_t wholeReplaced = 0;
    const std::string whole = Convert(bytes, encoding, 0, wholeReplaced);
    std::uint64_t pieceReplaced = 0;
    Check(Convert(bytes, encoding, seed, pieceReplaced) == whole);
    Check(pieceReplaced == wholeReplaced);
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
    if (encoding == LogEncoding::kUtf8) {
        Check(std::any_of(bytes.begin(), bytes.end(),
                          [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
    }

    CMemoryFileSystem files;
    std::unique_ptr<File> file = OpenBytes(files, bytes);
    LogEncoding detected = LogEncoding::kShiftJis;
    Check(DetectLogEncoding(*file, detected) == quorvan::LogEncodingStatus::kOk);
    Check(detected == encoding);
    std::uint64_t position = 0;
    Check(file->Position(position) && position == ByteOrderMarkLength(encoding));

    // The bytes as each UTF encoding, whatever the scan said.
    CheckConversion(bytes, LogEncoding::kUtf8, seed);
    CheckConversion(bytes, LogEncoding::kUtf16Le, seed);
    CheckConversion(bytes, LogEncoding::kUtf16Be, seed);

    // Taken as CP932: its UTF forms convert back to it.
    const std::string utf8 = Codec().ToNative(bytes);
    if (Codec().ToCp932(utf8) == bytes) {
        std::u16string units = Codec().ToUtf16(utf8);
        std::string little = "\xFF\xFE";
        std::string big = "\xFE\xFF";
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
                     {little, LogEncoding::kUtf16Le},
                     {big, LogEncoding::kUtf16Be}};
        for (const auto& form : forms) {
            std::uint64_t replaced = 0;
            Check(Convert(form.log, form.encoding, seed, replaced) == bytes);
            Check(replaced == 0);
        }
    }
    return 0;
}
