/*
 * Checks a shell link reader and writer from three sides: composed bytes are read back, hand-built
 * bytes in another layout are parsed, and shortcuts are saved and loaded through a memory and a
 * POSIX file system. The small helpers build and take apart little-endian fields on their own, so
 * expected bytes don't come from the writer under test. Damage tests start from a good composed
 * file and change or cut a few bytes. The save tests break one step of a write and then look at
 * what is left under the shortcut's name and beside it.
 */
#include "params/shortcut_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fake/memory_file_system.h"
#include "platform/posix/posix_file_system.h"
#include "tests/support/file_system_env.h"
#include "tests/support/sync_recorder.h"
#include "tests/support/test_codecs.h"

namespace quorvan {
namespace {

// Reads a little-endian field, lowest byte first: 4C 00 00 00 gives 0x4C. An offset too near the
// end makes at() throw, so a bad offset fails the test instead of reading past the string.
std::uint32_t U32At(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Without the cast to unsigned char, a byte such as 0xFF could be sign-extended and set
        // the bits of the bytes above it.
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(at + i)))
                 << (8 * i);
    }
    return value;
}

// Appends the low 16 bits, lowest byte first, and drops anything above them: 0x1234 becomes 34 12.
void PutU16(std::string& out, std::size_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// The low half goes first, which keeps the whole field little-endian: 0x12345678 becomes 78 56 34
// 12.
void PutU32(std::string& out, std::size_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// A shell link header with `flags` and nothing else.
std::string Header(std::uint32_t flags) {
    std::string bytes;
    // The header starts with its own size, 0x4C or 76 bytes. The class id follows at 4 to 19 and
    // the flags at 20, the offsets the corruption test relies on.
    PutU32(bytes, 0x4C);
    // The explicit length is needed because the class id holds NULs, where a plain C string would
    // end.
    bytes += std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
    PutU32(bytes, flags);
    // Fills the fields after the flags with zeros up to the fixed header size, so a test sets only
    // the ones it cares about.
    bytes.resize(0x4C, '\0');
    return bytes;
}

// Writes a count and then the text without adding a terminator. The count is in UTF-16 units, not
// bytes: "icon.ico" gives 08 00 and then 16 bytes.
void PutUtf16String(std::string& out, std::u16string_view text) {
    PutU16(out, text.size());
    for (const char16_t unit : text) {
        PutU16(out, unit);
    }
}

// Returns the properties even when parsing fails, so callers can check what a refused file leaves
// behind. The check is an EXPECT because an ASSERT can't be used in a function that returns a
// value.
ShortcutProperties Parsed(std::string_view bytes, ShortcutParseStatus expected) {
    const test::CUtf8TestCodec codec;
    ShortcutProperties properties;
    EXPECT_EQ(ParseShortcutFile(bytes, codec, properties), expected);
    return properties;
}

// The fields are target path, arguments and description, in that order. The path is plain ASCII,
// while the other two mix in multi-byte text, and one argument is empty, so quoting and encoding
// are both exercised.
const ShortcutProperties kSample = {
    "/usr/local/bin/Quorvan",
    "\"\xE8\xB6\xA3\xE5\x91\xB3\" \"FABCDE\" \"12\" \"\" \"/home/u/log.txt\" \"/srv/12/\" \"1\" "
    "\"3\"",
    "HTML\xE5\xBD\xA2\xE5\xBC\x8F - FABCDE_12",
};

TEST(ShortcutFile, WriterLaysOutTheHeaderAndBlocks) {
    const test::CUtf8TestCodec codec;
    std::string bytes;
    ASSERT_TRUE(ComposeShortcutFile(kSample, codec, bytes));
    // Room for the header and the smallest link info header, 76 + 28 = 104 bytes, must be there
    // before any offset is read.
    ASSERT_GE(bytes.size(), 0x4Cu + 0x1Cu);
    // 0xA6 is 0x80 + 0x20 + 0x04 + 0x02: Unicode strings, arguments, description and link info.
    // There is no identifier list, so the link info follows the header directly.
    EXPECT_EQ(bytes.substr(0, 0x4C), [] {
        std::string header = Header(0xA6);
        header[60] = 1;  // show command: normal
        return header;
    }());
    // The link info starts with its own size, which is used here to cut out the block. Offsets
    // inside it count from its start, not from the start of the file.
    const std::string info = bytes.substr(0x4C, U32At(bytes, 0x4C));
    EXPECT_EQ(U32At(info, 4), 0x1Cu);  // a CP932 path needs no UTF-16 form
    EXPECT_EQ(U32At(info, 8), 1u);
    const std::size_t volume = U32At(info, 0x0C);
    EXPECT_EQ(U32At(info, volume + 4), 3u);  // a fixed drive
    // The extra character takes in the terminating NUL, so a path that runs on into other bytes
    // fails as well.
    EXPECT_EQ(info.substr(U32At(info, 0x10), kSample.targetPath.size() + 1),
              kSample.targetPath + '\0');
    // Four zero bytes close the file, the block that ends the list of extra data.
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0'));
    EXPECT_EQ(Parsed(bytes, ShortcutParseStatus::kOk).targetPath, kSample.targetPath);
}

TEST(ShortcutFile, WriterThenReaderGivesThePropertiesBack) {
    const test::CUtf8TestCodec codec;
    const std::vector<ShortcutProperties> samples = {
        kSample,
        {"", "", ""},
        // A path with characters CP932 lacks gets its UTF-16 form as well.
        {"/opt/\xF0\x9F\x98\x80/Quorvan", std::string(3000, 'a'), "\xC3\xA9t\xC3\xA9"},
        {"/opt/\xE6\xBC\xA2/Quorvan", "x", "y"},  // a CP932 path: ANSI form only
        {"/opt/a\xE2\x88\x92"
         "b",
         "", ""},  // U+2212 has only a look-alike in CP932
    };
    // The three texts are compared one by one, so a failure names the property that was lost. The
    // second sample shows that empty texts survive the round trip too.
    for (const ShortcutProperties& sample : samples) {
        SCOPED_TRACE(sample.targetPath);
        std::string bytes;
        ASSERT_TRUE(ComposeShortcutFile(sample, codec, bytes));
        const ShortcutProperties back = Parsed(bytes, ShortcutParseStatus::kOk);
        EXPECT_EQ(back.targetPath, sample.targetPath);
        EXPECT_EQ(back.arguments, sample.arguments);
        EXPECT_EQ(back.description, sample.description);
    }
    std::string bytes;
    ASSERT_TRUE(ComposeShortcutFile(samples[2], codec, bytes));
    const std::string info = bytes.substr(0x4C, U32At(bytes, 0x4C));
    // The header grows from 0x1C to 0x24 bytes, because the two offsets of the UTF-16 forms take
    // four bytes each: 28 + 8 = 36.
    EXPECT_EQ(U32At(info, 4), 0x24u);
    // The ANSI form still has to be there, with one question mark for the whole character although
    // it takes four bytes in UTF-8. The length 15 is 14 characters and the NUL.
    EXPECT_EQ(info.substr(U32At(info, 0x10), 15), std::string("/opt/?/Quorvan\0", 15));
}

// Each string's length is stored in 16 bits. 0xFFFF units just fit, while 0x10000 would wrap to a
// count of 0, so the writer has to refuse it rather than cut the text.
TEST(ShortcutFile, TextsBeyondTheFormatAreRefused) {
    const test::CUtf8TestCodec codec;
    std::string bytes;
    EXPECT_TRUE(ComposeShortcutFile({"/p", std::string(0xFFFF, 'a'), ""}, codec, bytes));
    EXPECT_FALSE(ComposeShortcutFile({"/p", std::string(0x10000, 'a'), ""}, codec, bytes));
    EXPECT_FALSE(ComposeShortcutFile({"/p", "", std::string(0x10000, 'a')}, codec, bytes));
}

// Tries each length from 0 to one byte short of the whole file, so a cut falls inside each field
// and string once.
TEST(ShortcutFile, EveryTruncationIsRefusedSafely) {
    const test::CUtf8TestCodec codec;
    std::string whole;
    ASSERT_TRUE(ComposeShortcutFile(kSample, codec, whole));
    // The terminal block is not needed to read the properties.
    const std::size_t needed = whole.size() - 4;
    for (std::size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        // An exactly sized copy, so a read past the data is caught by the address sanitizer.
        const auto copy = std::make_unique<char[]>(size + 1);
        whole.copy(copy.get(), size);
        ShortcutProperties properties;
        const ShortcutParseStatus status =
            ParseShortcutFile(std::string_view(copy.get(), size), codec, properties);
        // Below 0x4C bytes there is no full header to recognise. From there up to needed the
        // header promises blocks that are cut off. The last four sizes lack only part or all of
        // the closing block and still parse.
        const ShortcutParseStatus expected = size < 0x4C     ? ShortcutParseStatus::kNotAShortcut
                                             : size < needed ? ShortcutParseStatus::kDamaged
                                                             : ShortcutParseStatus::kOk;
        EXPECT_EQ(status, expected);
    }
}

TEST(ShortcutFile, CorruptHeadersAndSizes) {
    const test::CUtf8TestCodec codec;
    std::string good;
    ASSERT_TRUE(ComposeShortcutFile(kSample, codec, good));
    // A case overwrites the good file from offset at with bytes, and status is what the reader
    // must then report.
    struct Case {
        const char* what;
        std::size_t at;
        std::string bytes;
        ShortcutParseStatus status;
    };
    // The first two cases break what identifies a shortcut, so they give kNotAShortcut. The others
    // keep the identity and break the structure behind it. The last turns flag byte 0xA6 into
    // 0xA7, which announces an identifier list where the link info really starts.
    const Case cases[] = {
        {"header size", 0, std::string("\x4D", 1), ShortcutParseStatus::kNotAShortcut},
        {"class id", 19, std::string("\x47", 1), ShortcutParseStatus::kNotAShortcut},
        {"link info size past the end", 0x4C, std::string("\xFF\xFF\xFF\xFF", 4),
         ShortcutParseStatus::kDamaged},
        {"link info size 0", 0x4C, std::string(4, '\0'), ShortcutParseStatus::kDamaged},
        {"an identifier list without its bytes", 20, std::string("\xA7", 1),
         ShortcutParseStatus::kDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        // Replaces as many bytes as it inserts, so the blocks behind the damage keep their
        // offsets.
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        const ShortcutProperties properties = Parsed(bytes, c.status);
        // A refused file must not hand back arguments, not even ones that could still be found in
        // it.
        EXPECT_EQ(properties.arguments, "");
    }
    // Neither an empty file nor a plain line of quoted arguments may pass for a shortcut. The line
    // has 47 characters, fewer than a header.
    Parsed("", ShortcutParseStatus::kNotAShortcut);
    Parsed("\"forum\" \"GO\" \"12\" \"room\" \"a.txt\" \"out/\" \"0\" \"0\"",
           ShortcutParseStatus::kNotAShortcut);
}

// The link info's size stays intact here, so the reader can still step over the block to the
// strings. That is why the status remains kOk and the arguments survive.
TEST(ShortcutFile, DamagedLinkInfoOffsetsLeaveOnlyTheTargetEmpty) {
    const test::CUtf8TestCodec codec;
    std::string bytes;
    ASSERT_TRUE(ComposeShortcutFile(kSample, codec, bytes));
    const std::size_t infoSize = U32At(bytes, 0x4C);
    // 0x10 holds the offset of the base path and 0x0C that of the volume data. Only the first is
    // needed for the target, so damage to the second must leave the path readable.
    for (const std::size_t field : {0x10u, 0x0Cu}) {
        std::string damaged = bytes;
        // The base path offset at the link info's last byte: an unterminated string.
        const std::string offset = {static_cast<char>(infoSize - 1), 0, 0, 0};
        damaged.replace(0x4C + field, 4, field == 0x10 ? offset : std::string(4, '\xFF'));
        const ShortcutProperties properties = Parsed(damaged, ShortcutParseStatus::kOk);
        EXPECT_EQ(properties.targetPath, field == 0x10 ? "" : kSample.targetPath);
        EXPECT_EQ(properties.arguments, kSample.arguments);
    }
}

TEST(ShortcutFile, ReadsOtherWritersFiles) {
    // An identifier list, ANSI (CP932) strings counted in bytes with their NUL, a relative path
    // and a working directory before the arguments, and an ANSI link info with a suffix.
    std::string ansi = Header(0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20);
    // The list is six bytes long: one item of four bytes that counts its own size field, then an
    // empty item as the end mark. The reader has to skip it to reach the link info.
    PutU16(ansi, 6);
    ansi += std::string("\x04\x00\xAA\xBB\x00\x00", 6);
    std::string info(0x1C, '\0');
    // The volume data is 17 bytes: its size 0x11, drive type 3, serial number 0, label offset 0x10
    // and an empty label, which is the single NUL at that offset.
    info += std::string("\x11\0\0\0\x03\0\0\0\0\0\0\0\x10\0\0\0\0", 17);
    // The positions are taken while the block grows. Here base is 28 + 17 = 45, and after a path
    // of six bytes with its NUL the suffix starts at 51.
    const std::size_t base = info.size();
    info += std::string("C:\\\x8a\xbf\0", 6);  // C:\漢
    const std::size_t suffix = info.size();
    info += std::string("Quorvan.exe\0", 12);
    // Fills in a header field once the layout is known. It overwrites four zero bytes and so moves
    // nothing. The block's size may be set only after the last append, when it is 63.
    auto set = [&info](std::size_t at, std::size_t value) {
        std::string field;
        PutU32(field, value);
        info.replace(at, 4, field);
    };
    set(0, info.size());
    set(4, 0x1C);
    set(8, 1);
    set(0x0C, 0x1C);
    set(0x10, base);
    set(0x18, suffix);
    ansi += info;
    // The order is fixed by the format: description, relative path, working directory, arguments.
    // Two of the counts include a NUL and two don't, and the reader must take both without leaving
    // a NUL in the text.
    for (const std::string_view text :
         {std::string_view("\x8e\xef\x96\xa1\0", 5), std::string_view("..\\a", 4),
          std::string_view("C:\\", 3), std::string_view("\"a\" \"b\"\0", 8)}) {
        PutU16(ansi, text.size());
        ansi += text;
    }
    const ShortcutProperties fromAnsi = Parsed(ansi, ShortcutParseStatus::kOk);
    EXPECT_EQ(fromAnsi.description, "\xE8\xB6\xA3\xE5\x91\xB3");  // 趣味
    EXPECT_EQ(fromAnsi.arguments, "\"a\" \"b\"");
    // The target is base path and suffix joined as they stand, with no separator put between them.
    EXPECT_EQ(fromAnsi.targetPath, "C:\\\xE6\xBC\xA2Quorvan.exe");

    // Unicode strings whose count includes a terminating NUL, and an ignored icon location.
    std::string unicode = Header(0x4 | 0x20 | 0x40 | 0x80);
    PutUtf16String(unicode, std::u16string(u"name\0", 5));
    PutUtf16String(unicode, std::u16string(u"\"x\" \"y\"\0", 8));
    PutUtf16String(unicode, u"icon.ico");
    const ShortcutProperties fromUnicode = Parsed(unicode, ShortcutParseStatus::kOk);
    // The count was 5, but the NUL it covers must not become part of the text.
    EXPECT_EQ(fromUnicode.description, "name");
    EXPECT_EQ(fromUnicode.arguments, "\"x\" \"y\"");
    // Flag 0x2 is not set, so there is no link info to take a path from. That is no damage: the
    // status is kOk and the target stays empty.
    EXPECT_EQ(fromUnicode.targetPath, "");
}

TEST(ShortcutFile, FilesThroughTheFileSystem) {
    const test::CUtf8TestCodec codec;
    CMemoryFileSystem files;
    ASSERT_EQ(WriteShortcutFile(files, "a.lnk", kSample, codec), ShortcutFileStatus::kOk);
    // The old text shows whether the reader really sets the output. In the failing cases below it
    // must be cleared, not left as it was.
    std::string arguments = "stale";
    EXPECT_EQ(ReadShortcutArguments(files, "a.lnk", codec, arguments), ShortcutFileStatus::kOk);
    EXPECT_EQ(arguments, kSample.arguments);

    ASSERT_TRUE(files.AddFile("text.lnk", "not a shortcut"));
    // One byte over the limit is refused as unreadable. The content is only zeros, so a reader
    // that parsed it would report kNotAShortcut instead.
    ASSERT_TRUE(files.AddFile("big.lnk", std::string(kShortcutFileMaxBytes + 1, '\0')));
    struct Case {
        const char* path;
        ShortcutFileStatus status;
    };
    for (const Case& c : {Case{"missing.lnk", ShortcutFileStatus::kCannotOpen},
                          Case{"text.lnk", ShortcutFileStatus::kNotAShortcut},
                          Case{"big.lnk", ShortcutFileStatus::kCannotRead}}) {
        arguments = "stale";
        EXPECT_EQ(ReadShortcutArguments(files, c.path, codec, arguments), c.status) << c.path;
        EXPECT_EQ(arguments, "") << c.path;
    }

    // The number counts from the file system's first open, so the count so far plus one picks the
    // next open.
    files.FailNthOpen(files.OpenCount() + 1);
    EXPECT_EQ(WriteShortcutFile(files, "b.lnk", kSample, codec), ShortcutFileStatus::kCannotOpen);
    // The length is refused with a status of its own, and no file appears under the name.
    EXPECT_EQ(WriteShortcutFile(files, "c.lnk", {"/p", std::string(0x10000, 'a'), ""}, codec),
              ShortcutFileStatus::kTooLong);
    EXPECT_FALSE(files.HasFile("c.lnk"));
}

// Breaks a save at its write, its close and its rename in turn. Each time the old bytes must still
// be under the name, with no second file beside them.
TEST(ShortcutFile, AFailedSaveLeavesTheOldShortcutAndNoTemporaryFile) {
    const test::CUtf8TestCodec codec;
    struct Case {
        const char* what;
        void (*fault)(CMemoryFileSystem&);
    };
    const Case cases[] = {
        {"write", [](CMemoryFileSystem& fs) { fs.FailNthWrite(1, 10); }},
        {"close", [](CMemoryFileSystem& fs) { fs.FailNthClose(1); }},
        {"rename", [](CMemoryFileSystem& fs) { fs.FailNthRename(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new file system for each case, so one fault and its leftovers can't reach the next.
        CMemoryFileSystem files;
        ASSERT_TRUE(files.AddFolder("/cwd/"));
        ASSERT_TRUE(files.AddFile("/cwd/a.lnk", "old shortcut"));
        c.fault(files);
        EXPECT_EQ(WriteShortcutFile(files, "/cwd/a.lnk", kSample, codec),
                  ShortcutFileStatus::kCannotWrite);
        EXPECT_EQ(files.AllFiles(), std::vector<std::string>{"/cwd/a.lnk"});
        EXPECT_EQ(files.FileBytes("/cwd/a.lnk"), "old shortcut");
        // The file must be given up on each failing path, including the one where the close itself
        // fails.
        EXPECT_EQ(files.OpenFileCount(), 0);
    }
}

// On the real file system: a link of the shortcut's name, and a disk that takes only part of it.
class ShortcutOnDisk : public testing::Test {
  protected:
    // With an empty prefix the tests would work in the current folder, so they stop here.
    void SetUp() override { ASSERT_FALSE(folder.Prefix().empty()); }
    // Lists the folder's names, which also shows a leftover temporary file. They are sorted
    // because a directory iterator gives them in no fixed order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Prefix())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    test::CTempFolder folder;
    CPosixFileSystem files;
    const test::CUtf8TestCodec codec;
};

TEST_F(ShortcutOnDisk, ALinkOfTheShortcutsNameIsReplacedNotWrittenThrough) {
    const std::string path = folder.Prefix() + "a.lnk";
    const std::string other = folder.Prefix() + "other.txt";
    // The stream is a temporary object, so the file is written and closed at the end of this
    // statement, before the link to it is made.
    std::ofstream(other, std::ios::binary) << "someone's file";
    ASSERT_EQ(symlink(other.c_str(), path.c_str()), 0);

    ASSERT_EQ(WriteShortcutFile(files, path, kSample, codec), ShortcutFileStatus::kOk);
    EXPECT_EQ(test::ReadPathBytes(other), "someone's file");
    struct stat info {};
    // lstat looks at the name itself. stat would follow a link and report a regular file even if
    // the link were still there.
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    std::string arguments;
    EXPECT_EQ(ReadShortcutArguments(files, path, codec, arguments), ShortcutFileStatus::kOk);
    EXPECT_EQ(arguments, kSample.arguments);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.lnk", "other.txt"}));
}

TEST_F(ShortcutOnDisk, TheNewShortcutReachesTheDiskBeforeItTakesTheName) {
    // Renamed before its bytes are on the disk, a power failure could leave an empty shortcut
    // where the old one was.
    const std::string path = folder.Prefix() + "a.lnk";
    // The second round finds the shortcut that the first one saved, so the order matters. hadOne
    // itself only labels the trace.
    for (const bool hadOne : {false, true}) {
        SCOPED_TRACE(hadOne ? "replacing a shortcut" : "a new shortcut");
        const test::CSyncRecorder recorder;
        ASSERT_EQ(WriteShortcutFile(files, path, kSample, codec), ShortcutFileStatus::kOk);
        EXPECT_TRUE(recorder.FlushedBeforeRenamedTo(path));
    }
}

TEST_F(ShortcutOnDisk, AFullDiskLeavesNoPartOfTheShortcut) {
    const std::string path = folder.Prefix() + "a.lnk";
    for (const bool hadOne : {false, true}) {
        SCOPED_TRACE(hadOne ? "replacing a shortcut" : "a new shortcut");
        if (hadOne) {
            // Saved before the limit is set. In the first round nothing is there, so a failed save
            // must leave the folder empty.
            ASSERT_EQ(WriteShortcutFile(files, path, kSample, codec), ShortcutFileStatus::kOk);
        }
        const std::optional<std::string> before = test::ReadPathBytes(path);
        // The file size limit stands for a full disk: the system takes the first 100 bytes and
        // refuses the rest.
        rlimit previous{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
        // By default this signal ends the process when a write passes the limit. Ignored, the
        // write fails with an error that the code under test can handle.
        const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        // Only the soft limit is lowered, so the process may raise it again afterwards. A shortcut
        // has at least 104 bytes, so 100 is sure to cut it.
        limited.rlim_cur = 100;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const ShortcutFileStatus status = WriteShortcutFile(files, path, kSample, codec);
        // The limit and the signal handler belong to the whole process, so both are put back
        // before the checks and the next round.
        setrlimit(RLIMIT_FSIZE, &previous);
        signal(SIGXFSZ, oldHandler);

        EXPECT_EQ(status, ShortcutFileStatus::kCannotWrite);
        EXPECT_EQ(test::ReadPathBytes(path), before);
        EXPECT_EQ(Names(), hadOne ? std::vector<std::string>{"a.lnk"} : std::vector<std::string>{});
    }
}

// The program's own shortcut, read back by an independent reader of the format.
TEST(ShortcutFile, IndependentReaderAgrees) {
    if (std::system("command -v lnkinfo >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "lnkinfo (Debian package liblnk-utils) is not installed";
    }
    const test::CUtf8TestCodec codec;
    const std::filesystem::path folder =
        std::filesystem::path(QUORVAN_BINARY_DIR) / "tests" / "params" / "lnkinfo";
    std::filesystem::create_directories(folder);
    const std::vector<ShortcutProperties> samples = {
        {std::filesystem::read_symlink("/proc/self/exe").string(), kSample.arguments,
         kSample.description},
        // A path CP932 cannot hold. (This reader decodes characters beyond U+FFFF wrongly, so
        // the sample keeps to the first plane.)
        {"/opt/caf\xC3\xA9/Quorvan", "\"caf\xC3\xA9\" \"\" \"1\"", "\xED\x95\x9C"},
    };
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const ShortcutProperties& sample = samples[i];
        SCOPED_TRACE(sample.targetPath);
        std::string bytes;
        ASSERT_TRUE(ComposeShortcutFile(sample, codec, bytes));
        const std::filesystem::path file = folder / ("sample" + std::to_string(i) + ".lnk");
        std::ofstream(file, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The code page tells the reader how to decode the ANSI strings. Error output joins the
        // normal output, so a failed check can print the tool's complaint.
        const std::string command = "lnkinfo -c windows-932 '" + file.string() + "' 2>&1";
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            std::size_t got = 0;
            // Reads until the tool closes its output, since one read may return only part of it.
            // If the pipe can't be opened, output stays empty and the searches below fail.
            while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
                output.append(buffer, got);
            }
            EXPECT_EQ(pclose(pipe), 0) << output;
        }
        // The label before the value and the newline after it make the search match the whole
        // value, not just the start of a longer one.
        EXPECT_NE(output.find("\tDescription\t\t\t: " + sample.description + "\n"),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find("\tCommand line arguments\t\t: " + sample.arguments + "\n"),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find("\tLocal path\t\t\t: " + sample.targetPath + "\n"), std::string::npos)
            << output;
    }
}

}  // namespace
}  // namespace quorvan
