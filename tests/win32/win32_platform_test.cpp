// The Windows platform layer against the system itself (under Wine in CI): the codec's code
// pages, the path rules of shortcuts and chosen folders, the file system's modes, and how
// message boxes are asked and answered.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_block_memory.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_folder_chooser.h"
#include "platform/win32/win32_run_ui.h"
#include "platform/win32/win32_shell_services.h"
#include "platform/win32/win32_text_codec.h"
#include "tests/support/block_memory_contract.h"
#include "tests/win32/win32_test_support.h"
#include "win32/shell_link_store.h"

namespace quorvan {
namespace {

using test::CTempFolder;

// The lane runs every test under code page 932 and again under 1252, each chosen by the
// locale it gives Wine; this says that the programs really ran under the one it meant.
TEST(Win32Lane, RunsUnderTheAnsiCodePageItWasGiven) {
    const char* expected = std::getenv("QUORVAN_ANSI_CODE_PAGE");
    if (expected == nullptr) {
        GTEST_SKIP() << "QUORVAN_ANSI_CODE_PAGE is not set";
    }
    EXPECT_EQ(::GetACP(), static_cast<UINT>(std::atoi(expected)));
}

TEST(Win32TextCodec, NativeTextIsUtf8WhateverTheAnsiCodePage) {
    // The lane runs every test under code page 932 and under 1252: nothing may depend on it.
    const CWin32TextCodec codec;
    EXPECT_EQ(codec.NativeCodePage(), unsigned{CP_UTF8});
    const std::string cp932 = "\x95\x5c\x8e\xa6 \x83\\ C:\\";  // 表示 ソ C:\ .
    EXPECT_EQ(codec.ToCp932("表示 ソ C:\\"), cp932);
    EXPECT_EQ(codec.ToNative(cp932), "表示 ソ C:\\");
    EXPECT_EQ(codec.ToUtf16("表示 ソ C:\\"), u"表示 ソ C:\\");
    EXPECT_EQ(codec.FromUtf16(u"表示 ソ C:\\"), "表示 ソ C:\\");
    // A cut never splits a character.
    EXPECT_EQ(codec.FitNative("表示", 5), 3u);
    EXPECT_EQ(codec.FitNative("表示", 6), 6u);
    EXPECT_EQ(codec.FitNative("a😀", 4), 1u);

    // A codec whose native code page is CP932 converts nothing.
    const CWin32TextCodec japanese(932);
    EXPECT_EQ(japanese.ToCp932(cp932), cp932);
    EXPECT_EQ(japanese.ToNative(cp932), cp932);
    EXPECT_EQ(japanese.FitNative(cp932, 3), 2u);  // 0x5C as a trail byte stays with its lead
    EXPECT_EQ(japanese.FitNative("\x95", 1), 1u);
}

TEST(WideText, Utf8AndUtf16RoundTripEveryName) {
    struct Case {
        std::wstring wide;
        std::string utf8;
    };
    const Case kCases[] = {
        {L"C:\\ログ\\表", "C:\\ログ\\表"},
        {L"caf\u00e9 \U0001F600", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {std::wstring(1, wchar_t(0xD800)) + L"x", "\xED\xA0\x80x"},  // an unpaired surrogate
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Utf8FromWide(c.wide), c.utf8);
        EXPECT_EQ(WideFromUtf8(c.utf8), c.wide);
    }
    EXPECT_EQ(WideFromUtf8("a\xFF"), L"a\uFFFD");  // a byte that begins no character
}

TEST(Win32TextCodec, WhatCp932CannotHoldBecomesAReferenceNeverAQuestionMark) {
    // A UTF-8 system stands for any code page wider than CP932.
    const CWin32TextCodec codec(CP_UTF8);
    struct Case {
        const char* native;
        const char* cp932;
    };
    const Case kCases[] = {
        {"abc", "abc"},           {"趣味の部屋", "\x8e\xef\x96\xa1\x82\xcc\x95\x94\x89\xae"},
        {"a😀b", "a&#128512;b"},    // outside the BMP: one reference for the pair
        {"café", "caf&#233;"},     // no best-fit look-alike 'e'
        {"x\xFFy", "x&#65533;y"},  // not UTF-8 at all
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.native);
        EXPECT_EQ(codec.ToCp932(c.native), c.cp932);
    }
    std::string cp932;
    EXPECT_TRUE(codec.TryToCp932("趣味", cp932));
    EXPECT_FALSE(codec.TryToCp932("a😀", cp932));
    EXPECT_FALSE(codec.TryToCp932("caf\xC3\xA9", cp932));
    // A lead byte without its trail byte is not a character.
    EXPECT_EQ(codec.ToNative("\x82\xa0\x81"), "あ\xEF\xBF\xBD");
}

TEST(Win32FolderChooser, ADriveRootKeepsItsBackslashOtherFoldersGetOne) {
    EXPECT_EQ(FolderWithBackslash("C:\\"), "C:\\");
    EXPECT_EQ(FolderWithBackslash("C:\\web\\12"), "C:\\web\\12\\");
    EXPECT_EQ(FolderWithBackslash("C:\\表"), "C:\\表\\");
}

TEST(ShellLinkStore, OnlyAPlainFileNameIsJoinedToTheFolder) {
    const CShellLinkStore store;
    const FileNameLimits limits = CWin32ShellServices(nullptr).NameLimits();
    std::string kana;
    for (int i = 0; i < 100; ++i) {
        kana += "ア";
    }
    struct Case {
        const char* folder;
        std::string name;
        const char* path;  // null: refused
    };
    const Case kCases[] = {
        {"C:\\Tools", "a.lnk", "C:\\Tools\\a.lnk"},
        {"C:\\", "a.lnk", "C:\\a.lnk"},
        {"C:\\表", "a.lnk", "C:\\表\\a.lnk"},
        {"C:\\Tools", "表.lnk", "C:\\Tools\\表.lnk"},
        {"C:\\Tools", "é😀.lnk", "C:\\Tools\\é😀.lnk"},  // no CP932 form: still a name
        {"C:\\Tools", "..\\evil.lnk", nullptr},
        {"C:\\Tools", "a/b.lnk", nullptr},
        {"C:\\Tools", "c:x.lnk", nullptr},
        {"C:\\Tools", "a?.lnk", nullptr},
        {"C:\\Tools", "a\tb.lnk", nullptr},
        {"C:\\Tools", "a.lnk.", nullptr},
        {"C:\\Tools", "..", nullptr},
        {"C:\\Tools", "", nullptr},
        {"C:\\Tools", std::string(250, 'a') + ".lnk", nullptr},  // the path passes 259 units
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> path = store.PathInFolder(c.folder, c.name, limits);
        if (c.path == nullptr) {
            EXPECT_FALSE(path.has_value()) << *path;
        } else {
            EXPECT_EQ(path.value_or("(refused)"), c.path);
        }
    }
    // 100 characters of 3 bytes each: 300 bytes of a name, yet 114 units of a path the system
    // takes.
    EXPECT_EQ(store.PathInFolder("C:\\Tools", kana + ".lnk", limits),
              "C:\\Tools\\" + kana + ".lnk");
}

TEST(Win32FileSystem, OpenModesListingAndDeletion) {
    const CTempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    CWin32FileSystem fs;
    const std::string a = folder.Path() + "a.html";
    EXPECT_EQ(fs.Open(a, OpenMode::kReadExisting), nullptr);  // never created by reading

    auto file = fs.Open(a, OpenMode::kWriteOpenAlways);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Write("head"));
    ASSERT_TRUE(file->Close());
    file = fs.Open(a, OpenMode::kWriteOpenAlways);  // kept, and appended to at its end
    std::uint64_t end = 0;
    ASSERT_TRUE(file->SeekToEnd(end));
    EXPECT_EQ(end, 4u);
    ASSERT_TRUE(file->Write(" body"));
    ASSERT_TRUE(file->Close());
    EXPECT_EQ(test::ReadFileBytes(a), "head body");

    // The run reads while others may write, and writes while others may read.
    auto reader = fs.Open(a, OpenMode::kReadExisting);
    ASSERT_NE(reader, nullptr);
    auto writer = fs.Open(a, OpenMode::kWriteCreateAlways);  // replaced: empty again
    ASSERT_NE(writer, nullptr);
    std::uint64_t size = 1;
    ASSERT_TRUE(writer->Size(size));
    EXPECT_EQ(size, 0u);
    char buffer[16];
    std::size_t got = 1;
    ASSERT_TRUE(reader->Read(buffer, sizeof buffer, got));
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(writer->Read(buffer, sizeof buffer, got));  // the wrong direction fails
    reader.reset();
    writer.reset();

    ASSERT_TRUE(test::MakeFolder(folder.Path() + "sub"));
    EXPECT_EQ(fs.Open(folder.Path() + "sub", OpenMode::kWriteOpenAlways), nullptr);
    EXPECT_EQ(fs.Open("NUL", OpenMode::kWriteCreateAlways), nullptr);  // a device, not a file
    const std::string locked = folder.Path() + "locked.html";
    ASSERT_TRUE(test::WriteFileBytes(locked, "x"));
    ASSERT_TRUE(::SetFileAttributesW(WideFromUtf8(locked).c_str(), FILE_ATTRIBUTE_READONLY));

    std::vector<FolderEntry> entries;
    ASSERT_TRUE(fs.ListFolder(folder.Path(), entries));
    std::vector<std::string> files;
    std::vector<std::string> folders;
    for (const FolderEntry& entry : entries) {
        (entry.isDirectory ? folders : files).push_back(entry.name);
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(files, (std::vector<std::string>{"a.html", "locked.html"}));
    EXPECT_EQ(folders, (std::vector<std::string>{".", "..", "sub"}));

    EXPECT_FALSE(fs.Delete(locked));  // a read-only file survives the emptying
    EXPECT_TRUE(fs.Delete(a));
    EXPECT_FALSE(fs.Delete(a));
    EXPECT_FALSE(fs.ListFolder(folder.Path() + "missing\\", entries));
}

TEST(Win32FileSystem, OpenLogFolderLocksAndReplacingRenames) {
    const CTempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    CWin32FileSystem fs;
    const std::string log = folder.Path() + "room.log";
    ASSERT_TRUE(test::WriteFileBytes(log, "log"));
    ASSERT_TRUE(test::WriteFileBytes(folder.Path() + "copy.log", "log"));
    auto reader = fs.Open(log, OpenMode::kReadExisting);
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(fs.IsSameFile(log, *reader));
    EXPECT_FALSE(fs.IsSameFile(folder.Path() + "copy.log", *reader));
    EXPECT_FALSE(fs.IsSameFile(folder.Path() + "missing.log", *reader));
    EXPECT_FALSE(fs.Delete(log));  // open without shared deletion
    reader.reset();

    // One lock per folder, whatever the case of its name and with or without the backslash.
    std::unique_ptr<FolderLock> lock;
    ASSERT_EQ(fs.LockFolder(folder.Path(), lock), FolderLockStatus::kLocked);
    std::string other = folder.Path().substr(0, folder.Path().size() - 1);
    for (char& c : other) {
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    std::unique_ptr<FolderLock> second;
    EXPECT_EQ(fs.LockFolder(folder.Path(), second), FolderLockStatus::kBusy);
    EXPECT_EQ(fs.LockFolder(other, second), FolderLockStatus::kBusy);
    EXPECT_EQ(fs.LockFolder(folder.Path() + "missing\\", second), FolderLockStatus::kNotLocked);
    lock.reset();
    EXPECT_EQ(fs.LockFolder(other, second), FolderLockStatus::kLocked);

    const std::string shortcut = folder.Path() + "a.lnk";
    ASSERT_TRUE(test::WriteFileBytes(shortcut, "old"));
    std::string temporary;
    auto file = fs.CreateTemporaryBeside(shortcut, temporary);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(temporary.rfind(folder.Path(), 0), 0u) << temporary;
    ASSERT_TRUE(file->Write("new"));
    ASSERT_TRUE(file->Close());
    EXPECT_TRUE(fs.Rename(temporary, shortcut));
    EXPECT_EQ(test::ReadFileBytes(shortcut), "new");
    EXPECT_EQ(test::Attributes(temporary), INVALID_FILE_ATTRIBUTES);

    ASSERT_TRUE(::SetFileAttributesW(WideFromUtf8(shortcut).c_str(), FILE_ATTRIBUTE_READONLY));
    file = fs.CreateTemporaryBeside(shortcut, temporary);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Close());
    EXPECT_FALSE(fs.Rename(temporary, shortcut));  // a read-only file is not replaced
    EXPECT_EQ(test::ReadFileBytes(shortcut), "new");
    EXPECT_TRUE(fs.Delete(temporary));
    ASSERT_TRUE(::SetFileAttributesW(WideFromUtf8(shortcut).c_str(), FILE_ATTRIBUTE_NORMAL));
}

TEST(Win32FileSystem, ReachesNamesNoAnsiCodePageHoldsAndSaysWhyAnOpenFailed) {
    // Japanese, accented and outside the BMP: no single ANSI code page spells all of them.
    const CTempFolder folder("-ログ-é-😀");
    ASSERT_FALSE(folder.Path().empty());
    CWin32FileSystem fs;
    const std::string name = "表示-café-😀.html";
    auto file = fs.Open(folder.Path() + name, OpenMode::kWriteCreateAlways);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Write("x"));
    ASSERT_TRUE(file->Close());
    EXPECT_EQ(test::FilesIn(folder.Path()), std::vector<std::string>{name});
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(fs.ListFolder(folder.Path(), entries));
    std::unique_ptr<FolderLock> lock;
    EXPECT_EQ(fs.LockFolder(folder.Path(), lock), FolderLockStatus::kLocked);
    EXPECT_TRUE(fs.CreateFolder(folder.Path() + "サブ"));
    EXPECT_NE(test::Attributes(folder.Path() + "サブ"), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(fs.Delete(folder.Path() + name));

    EXPECT_EQ(fs.Open(folder.Path() + "無い\\a.html", OpenMode::kWriteCreateAlways), nullptr);
    EXPECT_FALSE(fs.LastError().empty());
    EXPECT_EQ(fs.LastError().find('\n'), std::string::npos);
    EXPECT_EQ(SystemMessage(0), "");
}

TEST(Win32RunUi, RequestsBecomeMessageBoxTypesAndResultsAnswers) {
    MessageRequest question;
    question.buttons = MessageButtons::kYesNo;
    question.icon = MessageIcon::kQuestion;
    question.defaultButton = 1;
    EXPECT_EQ(MessageBoxType(question), UINT{MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2});
    MessageRequest done;
    done.buttons = MessageButtons::kOkCancel;
    done.icon = MessageIcon::kInformation;
    EXPECT_EQ(MessageBoxType(done), UINT{MB_OKCANCEL | MB_ICONINFORMATION});

    EXPECT_EQ(AnswerFor(MessageButtons::kYesNo, IDYES), MessageAnswer::kYes);
    EXPECT_EQ(AnswerFor(MessageButtons::kYesNo, 0), MessageAnswer::kNo);  // the box failed
    EXPECT_EQ(AnswerFor(MessageButtons::kOkCancel, IDCANCEL), MessageAnswer::kCancel);
    EXPECT_EQ(AnswerFor(MessageButtons::kOk, IDCANCEL), MessageAnswer::kOk);
}

TEST(Win32BlockMemory, KeepsTheContract) {
    CWin32BlockMemory memory;
    test::ExpectBlockMemoryContract(memory);
}

}  // namespace
}  // namespace quorvan
