#include "log/log_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fake/memory_file_system.h"
#include "platform/utf8.h"
#ifdef _WIN32
#include "platform/win32/win32_text_codec.h"
#else
#include "platform/posix/iconv_text_codec.h"
#endif

namespace quorvan {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// The platform's own codec: the conversion to CP932 is the one the run uses.
std::unique_ptr<TextCodec> PlatformCodec() {
#ifdef _WIN32
    return std::make_unique<CWin32TextCodec>(932);
#else
    return CIconvTextCodec::Create();
#endif
}

// CP932 text in each of the UTF encodings, through the codec's own tables.
std::string Encode(const TextCodec& codec, std::string_view cp932, LogEncoding encoding) {
    const std::u16string units = codec.ToUtf16(codec.ToNative(cp932));
    std::string bytes;
    if (encoding == LogEncoding::kUtf8 || encoding == LogEncoding::kUtf8Bom) {
        // UTF-8 by hand: the native encoding of the Windows build is not UTF-8.
        if (encoding == LogEncoding::kUtf8Bom) {
            bytes = "\xEF\xBB\xBF";
        }
        bytes += Utf16ToUtf8(units);
        return bytes;
    }
    const bool little = encoding == LogEncoding::kUtf16Le || encoding == LogEncoding::kUtf16LeNoBom;
    if (ByteOrderMarkLength(encoding) > 0) {
        bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    }
    for (const char16_t unit : units) {
        const auto low = static_cast<char>(unit & 0xFF);
        const auto high = static_cast<char>(unit >> 8);
        bytes += little ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

LogEncoding DetectWhole(std::string_view bytes) {
    CLogEncodingDetector detector;
    detector.Feed(bytes);
    return detector.Result();
}

// Shift-JIS text that is also well-formed UTF-8: 縺ｱ is E3 81 B1, the UTF-8 of ぱ. The first byte
// puts the end of a 64 KiB read between two characters.
std::string ShiftJisLikeUtf8(std::size_t bytes) {
    std::string text = "x";
    while (text.size() < bytes) {
        text += "\xE3\x81\xB1";
    }
    return text;
}

// `bytes` repeated `times` times.
std::string Repeat(std::string_view bytes, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += bytes;
    }
    return text;
}

TEST(LogEncodingTest, DetectionTable) {
    struct Case {
        std::string bytes;
        LogEncoding expected;
        std::optional<LogPlace> utf8End;  // where a log read as Shift-JIS stops being UTF-8
    };
    const std::string hatsu = "\xE7\x99\xBA";  // 発 in UTF-8
    const Case cases[] = {
        {"", LogEncoding::kShiftJis, {}},
        {"00001 03/01/05 12:00 plain ASCII\r\n", LogEncoding::kShiftJis, {}},  // nothing to tell
        {"\x94\xad\x8c\xbe", LogEncoding::kShiftJis, {}},      // 発言 in Shift-JIS
        {"\xE7\x99\xBA\xE8\xA8\x80", LogEncoding::kUtf8, {}},  // 発言 in UTF-8
        {"\xE3\x81\xB1", LogEncoding::kUtf8, {}},  // 縺ｱ or ぱ: valid both ways, so UTF-8
        // A Shift-JIS kanji whose second byte is ASCII, then あ: never UTF-8.
        {"\xE3\x41\x82\xA0", LogEncoding::kShiftJis, {}},
        {"\xE7\x99\xBA\xE8\xA8"s, LogEncoding::kShiftJis, {}},      // cut inside the last character
        {"\xE7\x99\xBA\x94\xad"s, LogEncoding::kShiftJis, {}},      // malformed after a good start
        {"\xC0\x80\xE7\x99\xBA"s, LogEncoding::kShiftJis, {}},      // overlong
        {"\xED\xA0\x80\xE7\x99\xBA"s, LogEncoding::kShiftJis, {}},  // an encoded surrogate
        {"\xF4\x90\x80\x80", LogEncoding::kShiftJis, {}},           // above U+10FFFF
        {"\xF0\x9F\x98\x80", LogEncoding::kUtf8, {}},               // U+1F600
        {"\xEF\xBB\xBF", LogEncoding::kUtf8Bom, {}},                // the mark alone
        {"\xEF\xBB\xBF\x94\xad\x8c\xbe", LogEncoding::kUtf8Bom, {}},  // the mark decides
        {"\xEF\xBB\x94\xad", LogEncoding::kShiftJis, {}},             // not quite the mark
        {"\xFF\xFE"s, LogEncoding::kUtf16Le, {}},
        {"\xFF\xFE\x30\x00"s, LogEncoding::kUtf16Le, {}},
        {"\xFE\xFF\x00\x30"s, LogEncoding::kUtf16Be, {}},
        {"\xFF", LogEncoding::kShiftJis, {}},
        {"\xFE\x30\x00"s, LogEncoding::kShiftJis, {}},
        // UTF-8 but for one damaged byte, on line 3 (lines end at CR LF, CR and LF): twice as
        // many good sequences as bad stretches or more, so UTF-8 in the main.
        {hatsu + "\r\n" + hatsu + "\r\xFF\x99\xBA\n", LogEncoding::kShiftJis, LogPlace{9, 3}},
        {hatsu + "\n" + hatsu + "\xFF", LogEncoding::kShiftJis, LogPlace{7, 2}},
        {hatsu + "\n" + hatsu + "\xFF\n\xFF", LogEncoding::kShiftJis, {}},     // two stretches
        {hatsu + "\xFF", LogEncoding::kShiftJis, {}},                          // one against one
        {hatsu + hatsu + "\xE7\x99", LogEncoding::kShiftJis, LogPlace{6, 1}},  // cut at the end
        {hatsu + hatsu + "\xE7\x41", LogEncoding::kShiftJis, LogPlace{6, 1}},  // ASCII inside
        // UTF-16 without a byte-order mark: the NUL halves of ASCII characters at odd offsets
        // (little-endian) or even ones (big-endian), eight at least, a few of the other parity
        // (U+3000 and U+4E00 have a NUL half too) allowed.
        {Repeat("0\0"sv, 8), LogEncoding::kUtf16LeNoBom, {}},
        {Repeat("\0"
                "0"sv,
                8),
         LogEncoding::kUtf16BeNoBom,
         {}},
        {Repeat("0\0"sv, 8) + Repeat("\x00\x30"sv, 2), LogEncoding::kUtf16LeNoBom, {}},
        {Repeat("0\0"sv, 8) + Repeat("\x00\x30"sv, 3), LogEncoding::kShiftJis, {}},
        {Repeat("0\0"sv, 7), LogEncoding::kShiftJis, {}},
        {std::string(64, '\0'), LogEncoding::kShiftJis, {}},  // NULs at every offset: no text
        // Only the first 4 KiB are looked at.
        {std::string(4096, 'a') + Repeat("0\0"sv, 100), LogEncoding::kShiftJis, {}},
        {"x" + Repeat("0\0"sv, 2047) + "\xE7", LogEncoding::kUtf16BeNoBom, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes.substr(0, 40)));
        CLogEncodingDetector whole;
        whole.Feed(c.bytes);
        EXPECT_EQ(whole.Result(), c.expected);
        EXPECT_EQ(whole.Utf8End(), c.utf8End);
        // Fed one byte at a time, the answer is the same.
        CLogEncodingDetector bytewise;
        for (const char byte : c.bytes) {
            bytewise.Feed(std::string_view(&byte, 1));
        }
        EXPECT_EQ(bytewise.Result(), c.expected);
        EXPECT_EQ(bytewise.Utf8End(), c.utf8End);
    }
}

TEST(LogEncodingTest, ShiftJisTextIsDecidedInItsFirstKilobytesAndNothingAfterChangesTheAnswer) {
    // Shift-JIS 発言 and a space: malformed UTF-8 in every word. Decided past the first 4 KiB.
    const std::string shiftJis = Repeat("\x94\xad\x8c\xbe "sv, 1000);
    CLogEncodingDetector detector;
    detector.Feed(std::string_view(shiftJis).substr(0, 4000));
    EXPECT_FALSE(detector.IsDecided());
    detector.Feed(std::string_view(shiftJis).substr(4000));
    ASSERT_TRUE(detector.IsDecided());
    // UTF-8 after it does not make it UTF-8 in the main.
    detector.Feed(Repeat("\xE7\x99\xBA"sv, 1000));
    EXPECT_EQ(detector.Result(), LogEncoding::kShiftJis);
    EXPECT_EQ(detector.Utf8End(), std::nullopt);

    // UTF-8 with a damaged byte in every line: many stretches, but UTF-8 in the main, told at
    // the first.
    const std::string line = Repeat("\xE7\x99\xBA"sv, 20) + "\xFF\r\n";
    CLogEncodingDetector damaged;
    damaged.Feed(Repeat(line, 200));
    EXPECT_TRUE(damaged.IsDecided());
    EXPECT_EQ(damaged.Result(), LogEncoding::kShiftJis);
    EXPECT_EQ(damaged.Utf8End(), (LogPlace{60, 1}));

    // UTF-8 stays undecided to its last byte, which may still be malformed.
    CLogEncodingDetector utf8;
    utf8.Feed(Repeat("\xE7\x99\xBA"sv, 10000));
    EXPECT_FALSE(utf8.IsDecided());
    EXPECT_EQ(utf8.Result(), LogEncoding::kUtf8);
}

TEST(LogEncodingTest, ShiftJisThatLooksLikeUtf8ForItsFirstKilobytesStaysShiftJis) {
    const std::unique_ptr<TextCodec> codec = PlatformCodec();
    ASSERT_TRUE(codec);
    // Past the scan's first read (64 KiB) and its second, then a Shift-JIS 発言 or a half-width
    // ｱ that no UTF-8 sequence can hold.
    for (const std::size_t prefix : {std::size_t{3000}, std::size_t{70000}, std::size_t{140000}}) {
        for (const std::string_view tail : {"\x94\xad\x8c\xbe"sv, "\xB1\r\n"sv}) {
            SCOPED_TRACE(prefix);
            const std::string log = ShiftJisLikeUtf8(prefix) + std::string(tail) + "\r\n";
            CMemoryFileSystem files;
            ASSERT_TRUE(files.AddFolder("/in/"));
            ASSERT_TRUE(files.AddFile("/in/log.txt", log));
            std::unique_ptr<File> file = files.Open("/in/log.txt", OpenMode::kReadExisting);
            ASSERT_TRUE(file);
            LogEncoding encoding = LogEncoding::kUtf8;
            std::optional<LogPlace> utf8End;
            ASSERT_EQ(DetectLogEncoding(*file, encoding, &utf8End), PassStatus::kOk);
            EXPECT_EQ(encoding, LogEncoding::kShiftJis);
            // Not in silence: where the UTF-8 ends is told.
            EXPECT_EQ(utf8End, (LogPlace{ShiftJisLikeUtf8(prefix).size(), 1}));
            // The file is read from its start again, byte for byte.
            std::string again(log.size() + 1, '\0');
            std::size_t got = 0;
            ASSERT_TRUE(file->Read(again.data(), again.size(), got));
            EXPECT_EQ(again.substr(0, got), log);
        }
    }
    // The same text without its tail is UTF-8.
    EXPECT_EQ(DetectWhole(ShiftJisLikeUtf8(140000)), LogEncoding::kUtf8);
}

TEST(LogEncodingTest, DetectionLeavesTheFileAfterTheByteOrderMarkAndReportsFailedReads) {
    CMemoryFileSystem files;
    ASSERT_TRUE(files.AddFolder("/in/"));
    ASSERT_TRUE(files.AddFile("/in/bom.txt", "\xEF\xBB\xBFxy"));
    std::unique_ptr<File> file = files.Open("/in/bom.txt", OpenMode::kReadExisting);
    ASSERT_TRUE(file);
    LogEncoding encoding = LogEncoding::kShiftJis;
    ASSERT_EQ(DetectLogEncoding(*file, encoding), PassStatus::kOk);
    EXPECT_EQ(encoding, LogEncoding::kUtf8Bom);
    char rest[8] = {};
    std::size_t got = 0;
    ASSERT_TRUE(file->Read(rest, sizeof rest, got));
    EXPECT_EQ(std::string_view(rest, got), "xy");

    // The second read of a log that is UTF-8 so far fails: no answer, and the failure is told.
    ASSERT_TRUE(files.AddFile("/in/long.txt", ShiftJisLikeUtf8(100000)));
    files.FailReadWhen(
        [reads = std::make_shared<int>(0)](const CMemoryFileSystem::FileOperation& op) {
            return op.path == "/in/long.txt" && ++*reads == 2;
        });
    std::unique_ptr<File> failing = files.Open("/in/long.txt", OpenMode::kReadExisting);
    ASSERT_TRUE(failing);
    encoding = LogEncoding::kUtf16Be;
    EXPECT_EQ(DetectLogEncoding(*failing, encoding), PassStatus::kReadFailed);
    EXPECT_EQ(encoding, LogEncoding::kUtf16Be);
}

// Reads the whole of `file` in reads of `readSize` bytes.
bool ReadAll(File& file, std::size_t readSize, std::string& bytes) {
    bytes.clear();
    std::string piece(readSize, '\0');
    for (;;) {
        std::size_t got = 0;
        if (!file.Read(piece.data(), readSize, got)) {
            return false;
        }
        bytes.append(piece, 0, got);
        if (got < readSize) {
            return true;
        }
    }
}

// Transcodes `bytes` (after the byte-order mark) in the given read sizes.
std::string Transcode(const TextCodec& codec, std::string_view bytes, LogEncoding encoding,
                      std::size_t sourceReadSize, std::size_t readSize,
                      std::uint64_t* replaced = nullptr) {
    CMemoryFileSystem files;
    EXPECT_TRUE(files.AddFolder("/in/"));
    EXPECT_TRUE(
        files.AddFile("/in/log.txt", std::string(bytes.substr(ByteOrderMarkLength(encoding)))));
    std::unique_ptr<File> source = files.Open("/in/log.txt", OpenMode::kReadExisting);
    CLogTranscoder transcoder(*source, encoding, codec, sourceReadSize);
    std::string out;
    EXPECT_TRUE(ReadAll(transcoder, readSize, out));
    if (replaced != nullptr) {
        *replaced = transcoder.ReplacedCount();
    }
    return out;
}

constexpr LogEncoding kUtfEncodings[] = {LogEncoding::kUtf8,         LogEncoding::kUtf8Bom,
                                         LogEncoding::kUtf16Le,      LogEncoding::kUtf16Be,
                                         LogEncoding::kUtf16LeNoBom, LogEncoding::kUtf16BeNoBom};

TEST(LogEncodingTest, TranscodingGivesTheShiftJisOriginalWhateverTheReadSizes) {
    const std::unique_ptr<TextCodec> codec = PlatformCodec();
    ASSERT_TRUE(codec);
    // Kanji, kana, half-width ｱ, 表 (second byte 0x5C), the NEC ① and the IBM ⅰ, ～ and ―,
    // every line end, and a NUL.
    const std::string original =
        "00001 03/01/05 12:00 ID \x94\xad\x8c\xbe\x82\xaa\xb1\x95\x5c\r\n"
        "\x87\x40\xfa\x40\x81\x60\x81\x5c\rCR\nLF\r\n\r\nA\0B"s;
    for (const LogEncoding encoding : kUtfEncodings) {
        const std::string bytes = Encode(*codec, original, encoding);
        EXPECT_EQ(DetectWhole(bytes), encoding) << LogEncodingName(encoding);
        for (const std::size_t sourceReadSize :
             std::initializer_list<std::size_t>{1u, 2u, 3u, 5u, 8192u}) {
            for (const std::size_t readSize : std::initializer_list<std::size_t>{1u, 7u, 8192u}) {
                SCOPED_TRACE(testing::Message() << LogEncodingName(encoding) << " source reads "
                                                << sourceReadSize << ", reads " << readSize);
                std::uint64_t replaced = 99;
                EXPECT_EQ(Transcode(*codec, bytes, encoding, sourceReadSize, readSize, &replaced),
                          original);
                EXPECT_EQ(replaced, 0u);
            }
        }
    }
}

TEST(LogEncodingTest, WhatCp932CannotHoldOrIsMalformedBecomesTheGetaMarkAndIsCounted) {
    const std::unique_ptr<TextCodec> codec = PlatformCodec();
    ASSERT_TRUE(codec);
    struct Case {
        LogEncoding encoding;
        std::string_view bytes;  // after the byte-order mark
        std::string_view expected;
        std::uint64_t replaced;  // no CP932 code
        std::uint64_t malformed;
        std::optional<LogPlace> firstMalformed;  // its offset counts the byte-order mark
        std::uint64_t nearestForm = 0;
    };
    const Case cases[] = {
        {LogEncoding::kUtf8, "a\xF0\x9F\x98\x80z"sv, "a\x81\xACz"sv, 1, 0, {}},        // an emoji
        {LogEncoding::kUtf8, "\xC3\xA9t\xC3\xA9"sv, "\x81\xACt\x81\xAC"sv, 2, 0, {}},  // é
        {LogEncoding::kUtf8Bom, "a\x94\xad\x8c\xbe"sv, "a\x81\xAC\x81\xAC\x81\xAC\x81\xAC"sv, 0, 4,
         LogPlace{4, 1}},
        {LogEncoding::kUtf8Bom, "a\r\n\rb\nc\xE7\x99"sv, "a\r\n\rb\nc\x81\xAC"sv, 0, 1,
         LogPlace{10, 4}},  // cut at the end: one mark, on the fourth line
        {LogEncoding::kUtf8Bom,
         "\xE7\x99"
         "a\xFF"sv,
         "\x81\xAC"
         "a\x81\xAC"sv,
         0, 2, LogPlace{3, 1}},  // broken by the byte that starts afresh: one mark each
        {LogEncoding::kUtf8Bom, "\xEF\xBF\xBD"sv, "\x81\xAC"sv, 1, 0, {}},  // U+FFFD in the log
        // Forms that decode to a value no UTF-8 may carry are malformed, a mark for each byte
        // that cannot go on the sequence: never the NUL or the '/' they would spell, never a
        // character of the system's table, and counted as marked.
        {LogEncoding::kUtf8Bom, "a\xC0\x80z"sv, "a\x81\xAC\x81\xACz"sv, 0, 2,
         LogPlace{4, 1}},  // U+0000 in two bytes
        {LogEncoding::kUtf8Bom, "\xE0\x80\xAF"sv, "\x81\xAC\x81\xAC\x81\xAC"sv, 0, 3,
         LogPlace{3, 1}},  // '/' in three bytes
        {LogEncoding::kUtf8Bom, "\xF0\x82\x82\xAC"sv, "\x81\xAC\x81\xAC\x81\xAC\x81\xAC"sv, 0, 4,
         LogPlace{3, 1}},  // U+20AC in four bytes
        {LogEncoding::kUtf8Bom, "\xED\xA0\x80\xED\xBF\xBF"sv,
         "\x81\xAC\x81\xAC\x81\xAC\x81\xAC\x81\xAC\x81\xAC"sv, 0, 6,
         LogPlace{3, 1}},  // the surrogates U+D800 and U+DFFF
        {LogEncoding::kUtf8Bom, "\xF4\x90\x80\x80\xF5\x80"sv,
         "\x81\xAC\x81\xAC\x81\xAC\x81\xAC\x81\xAC\x81\xAC"sv, 0, 6,
         LogPlace{3, 1}},  // U+110000, and a lead byte of values further above
        {LogEncoding::kUtf16Le, "a\0\x3D\xD8\x00\xDE"sv, "a\x81\xAC"sv, 1, 0, {}},  // a pair
        {LogEncoding::kUtf16Le,
         "\n\0\x3D\xD8"
         "a\0"sv,
         "\n\x81\xAC"
         "a"sv,
         0, 1, LogPlace{4, 2}},  // a first half alone
        {LogEncoding::kUtf16LeNoBom, "\x00\xDEz\0"sv, "\x81\xACz"sv, 0, 1, LogPlace{0, 1}},
        {LogEncoding::kUtf16Be, "\0a\x30"sv, "a\x81\xAC"sv, 0, 1, LogPlace{4, 1}},  // odd last byte
        {LogEncoding::kUtf16Be, "\xFE\xFF"sv, "\x81\xAC"sv, 1, 0, {}},  // a second mark is a
                                                                        // character
        // The plain Shift-JIS table's forms read as the CP932 characters; JIS-Roman's ¥ and ‾
        // become their nearest forms, and are counted.
        {LogEncoding::kUtf8,
         "\xE3\x80\x9C\xE2\x80\x96\xE2\x88\x92\xC2\xA2\xC2\xA3\xC2\xAC\xE2\x80\x94\xC2\xA5\xE2"
         "\x80\xBE"sv,
         "\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA\x81\x5C\x5C\x7E"sv,
         0,
         0,
         {},
         2},
        {LogEncoding::kUtf16BeNoBom, "\0\xA5\0\\"sv, "\\\\"sv, 0, 0, {}, 1},  // ¥ and \ alike
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        for (const std::size_t sourceReadSize : std::initializer_list<std::size_t>{1u, 8192u}) {
            CMemoryFileSystem files;
            ASSERT_TRUE(files.AddFolder("/in/"));
            ASSERT_TRUE(files.AddFile("/in/log.txt", std::string(c.bytes)));
            std::unique_ptr<File> source = files.Open("/in/log.txt", OpenMode::kReadExisting);
            ASSERT_TRUE(source);
            CLogTranscoder transcoder(*source, c.encoding, *codec, sourceReadSize);
            std::string out;
            ASSERT_TRUE(ReadAll(transcoder, 8192, out));
            EXPECT_EQ(out, c.expected);
            EXPECT_EQ(transcoder.ReplacedCount(), c.replaced);
            EXPECT_EQ(transcoder.MalformedCount(), c.malformed);
            EXPECT_EQ(transcoder.FirstMalformed(), c.firstMalformed);
            EXPECT_EQ(transcoder.NearestFormCount(), c.nearestForm);
        }
    }
}

TEST(LogEncodingTest, AFailedReadOfTheSourceFailsEveryReadAfterIt) {
    const std::unique_ptr<TextCodec> codec = PlatformCodec();
    ASSERT_TRUE(codec);
    CMemoryFileSystem files;
    ASSERT_TRUE(files.AddFolder("/in/"));
    ASSERT_TRUE(files.AddFile("/in/log.txt", std::string(100, 'a')));
    files.FailReadWhen([](const CMemoryFileSystem::FileOperation& op) { return op.index == 2; });
    std::unique_ptr<File> source = files.Open("/in/log.txt", OpenMode::kReadExisting);
    ASSERT_TRUE(source);
    CLogTranscoder transcoder(*source, LogEncoding::kUtf8, *codec, 10);
    char buffer[64];
    std::size_t got = 99;
    // The first source read gives 10 bytes; the read needs more, and the second fails: nothing
    // is delivered rather than a short read, which would be taken for the end.
    EXPECT_FALSE(transcoder.Read(buffer, sizeof buffer, got));
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(transcoder.Read(buffer, sizeof buffer, got));
    EXPECT_EQ(got, 0u);
    std::uint64_t size = 0;
    EXPECT_FALSE(transcoder.Size(size));  // a reader over it reads in pieces
}

}  // namespace
}  // namespace quorvan
