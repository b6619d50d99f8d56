// The Windows platform layer against the system itself (under Wine in CI): the codec's code
// pages, the path rules of shortcuts and chosen folders, the file system's modes, and how
// message boxes are asked and answered.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/shell_link_store.h"
#include "platform/win32/win32_block_memory.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_folder_chooser.h"
#include "platform/win32/win32_run_ui.h"
#include "platform/win32/win32_text_codec.h"
#include "tests/support/block_memory_contract.h"
#include "tests/win32/win32_test_support.h"

namespace quorvan {
namespace {

using test::CTempFolder;
using test::FromUtf8;

TEST(Win32TextCodec, TheNativeCodePageIsCp932UnderTheJapaneseLocale) {
    // Every other test of the Windows build assumes it; the CI lane runs Wine under ja_JP.
    ASSERT_EQ(::GetACP(), 932u);
    const CWin32TextCodec codec;
    const std::string text = "\x95\x5c\x8e\xa6 \x83\\ C:\\";  // 表示 ソ C:\ .
    EXPECT_EQ(codec.ToCp932(text), text);
    EXPECT_EQ(codec.ToNative(text), text);
    EXPECT_EQ(codec.ToUtf16(text), u"表示 ソ C:\\");
    EXPECT_EQ(codec.FromUtf16(u"表示 ソ C:\\"), text);
    // A cut never keeps a lead byte without its trail byte, also when the trail byte is '\'.
    EXPECT_EQ(codec.FitNative(text, 3), 2u);
    EXPECT_EQ(codec.FitNative(text, 4), 4u);
    EXPECT_EQ(codec.FitNative("\x95", 1), 1u);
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
    EXPECT_EQ(FolderWithBackslash("C:\\\x95\x5c"), "C:\\\x95\x5c\\");  // ends in 表
}

TEST(ShellLinkStore, OnlyAPlainFileNameIsJoinedToTheFolder) {
    const CShellLinkStore store;
    const FileNameLimits limits{259, 259};
    struct Case {
        const char* folder;
        std::string name;
        const char* path;  // null: refused
    };
    const Case kCases[] = {
        {"C:\\Tools", "a.lnk", "C:\\Tools\\a.lnk"},
        {"C:\\", "a.lnk", "C:\\a.lnk"},
        {"C:\\\x95\x5c", "a.lnk", "C:\\\x95\x5c\\a.lnk"},  // folder 表: its 0x5C is no separator
        {"C:\\Tools", "\x95\x5c.lnk", "C:\\Tools\\\x95\x5c.lnk"},  // 表.lnk is a plain name
        {"C:\\Tools", "\x83|.lnk", "C:\\Tools\\\x83|.lnk"},        // so is a trail byte '|'
        {"C:\\Tools", "..\\evil.lnk", nullptr},
        {"C:\\Tools", "a/b.lnk", nullptr},
        {"C:\\Tools", "c:x.lnk", nullptr},
        {"C:\\Tools", "a?.lnk", nullptr},
        {"C:\\Tools", "a\tb.lnk", nullptr},
        {"C:\\Tools", "a.lnk.", nullptr},
        {"C:\\Tools", "..", nullptr},
        {"C:\\Tools", "", nullptr},
        {"C:\\Tools", std::string(250, 'a') + ".lnk", nullptr},  // the path passes 259 bytes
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

    ASSERT_TRUE(::CreateDirectoryA((folder.Path() + "sub").c_str(), nullptr));
    EXPECT_EQ(fs.Open(folder.Path() + "sub", OpenMode::kWriteOpenAlways), nullptr);
    EXPECT_EQ(fs.Open("NUL", OpenMode::kWriteCreateAlways), nullptr);  // a device, not a file
    const std::string locked = folder.Path() + "locked.html";
    ASSERT_TRUE(test::WriteFileBytes(locked, "x"));
    ASSERT_TRUE(::SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY));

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
    EXPECT_EQ(::GetFileAttributesA(temporary.c_str()), INVALID_FILE_ATTRIBUTES);

    ASSERT_TRUE(::SetFileAttributesA(shortcut.c_str(), FILE_ATTRIBUTE_READONLY));
    file = fs.CreateTemporaryBeside(shortcut, temporary);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Close());
    EXPECT_FALSE(fs.Rename(temporary, shortcut));  // a read-only file is not replaced
    EXPECT_EQ(test::ReadFileBytes(shortcut), "new");
    EXPECT_TRUE(fs.Delete(temporary));
    ASSERT_TRUE(::SetFileAttributesA(shortcut.c_str(), FILE_ATTRIBUTE_NORMAL));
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
