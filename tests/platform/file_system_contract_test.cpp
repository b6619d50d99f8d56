// Both file systems against the same expectations: the engine's tests run on the memory file
// system, the program on the POSIX one, so the two must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/file_system_env.h"

namespace quorvan::test {
namespace {

using EnvFactory = std::function<std::unique_ptr<FileSystemEnv>()>;

// Runs each test once per file system. The parameter is a factory rather than an object, so each
// test gets a fresh environment. Tests act through Fs() with full paths from At(), and prepare or
// inspect files through m_env with names relative to its root.
class FileSystemContract : public ::testing::TestWithParam<EnvFactory> {
  protected:
    void SetUp() override {
        // The first call gets the factory, the second runs it.
        m_env = GetParam()();
        // A failure here keeps the test body from running, which with an empty root would use
        // names in the current folder.
        ASSERT_FALSE(m_env->Root().empty());
    }
    FileSystem& Fs() { return m_env->Fs(); }
    // Joins without adding a separator, so the root has to end in a slash.
    std::string At(const std::string& name) const { return m_env->Root() + name; }

    std::unique_ptr<FileSystemEnv> m_env;
};

// Reads to the end in steps of chunk, taking a short read as the end. 70000 bytes in steps of 4096
// are 17 full reads and one of 368. The chunk must not be 0, or got would equal it forever.
std::string ReadAll(File& file, std::size_t chunk) {
    std::string all;
    std::string buffer(chunk, '\0');
    std::size_t got = 0;
    do {
        if (!file.Read(buffer.data(), chunk, got)) {
            ADD_FAILURE() << "read failed";
            break;
        }
        // Only the first got bytes are new. The rest of the buffer may still hold the step before.
        all.append(buffer, 0, got);
    } while (got == chunk);
    return all;
}

TEST_P(FileSystemContract, OpenModesCreateTruncateOrKeep) {
    EXPECT_EQ(Fs().Open(At("missing"), OpenMode::kReadExisting), nullptr);
    // A failed open for reading must not create the file as a side effect.
    EXPECT_FALSE(m_env->Bytes("missing"));

    // One open followed by one write. before and after are the file's bytes around it, and a null
    // before means that no file is put there first.
    struct Case {
        OpenMode mode;
        const char* before;  // nullptr: no such file
        const char* write;
        const char* after;
    };
    const Case kCases[] = {
        {OpenMode::kWriteOpenAlways, nullptr, "new", "new"},     // created
        {OpenMode::kWriteOpenAlways, "abcdef", "XY", "XYcdef"},  // kept, written from 0
        {OpenMode::kWriteCreateAlways, nullptr, "new", "new"},   // created
        {OpenMode::kWriteCreateAlways, "abcdef", "XY", "XY"},    // truncated
        {OpenMode::kWriteCreateAlways, "abcdef", "", ""},        // truncated on open alone
    };
    int n = 0;
    for (const Case& c : kCases) {
        const std::string name = "f" + std::to_string(n++);
        SCOPED_TRACE(name);
        if (c.before != nullptr) {
            m_env->Put(name, c.before);
        }
        auto file = Fs().Open(At(name), c.mode);
        ASSERT_NE(file, nullptr);
        // A value that can't be right, so the check of 0 also proves that Position sets its
        // output.
        std::uint64_t position = 99;
        EXPECT_TRUE(file->Position(position));
        EXPECT_EQ(position, 0u);
        EXPECT_TRUE(file->Write(std::string_view(c.write)));
        EXPECT_TRUE(file->Close());
        EXPECT_EQ(m_env->Bytes(name), c.after);
    }
}

// A new file or none: whatever is under the name already is neither opened nor changed.
TEST_P(FileSystemContract, CreateNewMakesOnlyANewFile) {
    auto file = Fs().Open(At("new"), OpenMode::kWriteCreateNew);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->Write(std::string_view("ours")));
    EXPECT_TRUE(file->Close());
    EXPECT_EQ(m_env->Bytes("new"), "ours");

    m_env->Put("theirs", "abc");
    // The refusal must come before any truncation, as the unchanged bytes below show.
    EXPECT_EQ(Fs().Open(At("theirs"), OpenMode::kWriteCreateNew), nullptr);
    EXPECT_FALSE(Fs().LastError().empty());
    EXPECT_EQ(m_env->Bytes("theirs"), "abc");
    // A file that this same file system made a moment ago counts as existing too.
    EXPECT_EQ(Fs().Open(At("new"), OpenMode::kWriteCreateNew), nullptr);
    EXPECT_EQ(m_env->Bytes("new"), "ours");
}

TEST_P(FileSystemContract, SizePositionSeekAndWrite) {
    m_env->Put("log", "0123456789");
    auto file = Fs().Open(At("log"), OpenMode::kWriteOpenAlways);
    ASSERT_NE(file, nullptr);
    std::uint64_t value = 0;
    EXPECT_TRUE(file->Size(value));
    EXPECT_EQ(value, 10u);
    // Moves the position as well as reporting the end, so the write that follows appends at 10 and
    // leaves the position at 12.
    EXPECT_TRUE(file->SeekToEnd(value));
    EXPECT_EQ(value, 10u);
    EXPECT_TRUE(file->Write(std::string_view("ab")));
    EXPECT_TRUE(file->Position(value));
    EXPECT_EQ(value, 12u);
    EXPECT_TRUE(file->Size(value));
    EXPECT_EQ(value, 12u);
    EXPECT_TRUE(file->Write(nullptr, 0));  // an empty write succeeds and changes nothing
    EXPECT_TRUE(file->Close());
    EXPECT_EQ(m_env->Bytes("log"), "0123456789ab");
}

// A file that is empty as it is opened (new, or emptied by kWriteCreateAlways) knows its end, and
// that end follows every write and seek after.
TEST_P(FileSystemContract, EndOfAFileOpenedEmptyFollowsItsWrites) {
    m_env->Put("full", "0123456789");
    // The first name has no file yet and the second is emptied by its mode, so both start with an
    // end of 0.
    for (const auto& [name, mode] : {std::pair{"fresh", OpenMode::kWriteOpenAlways},
                                     std::pair{"full", OpenMode::kWriteCreateAlways}}) {
        SCOPED_TRACE(name);
        auto file = Fs().Open(At(name), mode);
        ASSERT_NE(file, nullptr);
        std::uint64_t value = 9;
        EXPECT_TRUE(file->SeekToEnd(value));
        EXPECT_EQ(value, 0u);
        EXPECT_TRUE(file->Write(std::string_view("abc")));
        EXPECT_TRUE(file->SeekToEnd(value));
        EXPECT_EQ(value, 3u);
        // Writing X at 1 turns abc into aXc and stays inside the file, so the end must remain 3.
        // Adding up the lengths written would give 4 and put the d in the wrong place.
        EXPECT_TRUE(file->Seek(1));
        EXPECT_TRUE(file->Write(std::string_view("X")));
        EXPECT_TRUE(file->SeekToEnd(value));
        EXPECT_EQ(value, 3u);
        EXPECT_TRUE(file->Write(std::string_view("d")));
        EXPECT_TRUE(file->Close());
        EXPECT_EQ(m_env->Bytes(name), "aXcd");
    }
}

TEST_P(FileSystemContract, ReadStopsShortOnlyAtTheEnd) {
    std::string bytes;
    for (int i = 0; i < 70000; ++i) {
        // 7 and 256 share no factor, so the bytes run through all 256 values before they repeat.
        bytes.push_back(static_cast<char>(i * 7 % 256));  // NULs and high bytes included
    }
    m_env->Put("big", bytes);
    // The sizes cover single bytes, a last read of one byte (69999), a file that ends exactly with
    // a chunk (70000) and a chunk larger than the file. In the exact case, only a further read of
    // 0 bytes shows the end.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{4096}, std::size_t{69999},
                              std::size_t{70000}, std::size_t{100000}}) {
        SCOPED_TRACE(chunk);
        auto file = Fs().Open(At("big"), OpenMode::kReadExisting);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(ReadAll(*file, chunk), bytes);
        // Starts at a wrong value, because the end is told by got being 0 and not by a failing
        // call.
        std::size_t got = 5;
        char byte = 0;
        EXPECT_TRUE(file->Read(&byte, 1, got));  // at the end: success, nothing read
        EXPECT_EQ(got, 0u);
        std::uint64_t position = 0;
        EXPECT_TRUE(file->Position(position));
        EXPECT_EQ(position, 70000u);
    }
}

TEST_P(FileSystemContract, WrongDirectionAndClosedFilesFail) {
    m_env->Put("f", "abc");
    auto reader = Fs().Open(At("f"), OpenMode::kReadExisting);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->Write(std::string_view("x")));
    // Opened while the reader is still open, so both handles are on the same file at once.
    auto writer = Fs().Open(At("f"), OpenMode::kWriteOpenAlways);
    ASSERT_NE(writer, nullptr);
    char buffer[4];
    // A failed read must set the count to 0, or a caller could take old buffer bytes for data.
    std::size_t got = 7;
    EXPECT_FALSE(writer->Read(buffer, sizeof buffer, got));
    EXPECT_EQ(got, 0u);

    EXPECT_TRUE(writer->Close());
    EXPECT_TRUE(writer->Close());  // a second close is harmless
    std::uint64_t value = 0;
    EXPECT_FALSE(writer->Write(std::string_view("x")));
    EXPECT_FALSE(writer->Size(value));
    EXPECT_FALSE(writer->Position(value));
    EXPECT_FALSE(writer->SeekToEnd(value));
    EXPECT_TRUE(reader->Close());
    EXPECT_FALSE(reader->Read(buffer, sizeof buffer, got));
    // The refused writes left no trace, and opening with kWriteOpenAlways did not empty the file.
    EXPECT_EQ(m_env->Bytes("f"), "abc");
}

TEST_P(FileSystemContract, FoldersAreNeitherOpenedNorDeletedNorCreated) {
    m_env->MakeFolder("sub");
    for (OpenMode mode :
         {OpenMode::kReadExisting, OpenMode::kWriteOpenAlways, OpenMode::kWriteCreateAlways}) {
        SCOPED_TRACE(static_cast<int>(mode));
        EXPECT_EQ(Fs().Open(At("sub"), mode), nullptr);
        // The modes that create a file don't create the folders above it.
        EXPECT_EQ(Fs().Open(At("nowhere/f.html"), mode), nullptr);  // no such folder
    }
    // Delete is for files only and refuses a folder even when it is empty.
    EXPECT_FALSE(Fs().Delete(At("sub")));
    EXPECT_FALSE(Fs().Delete(At("missing")));
    std::vector<FolderEntry> entries;
    // The folder can still be listed after the refused opens and the refused delete.
    EXPECT_TRUE(Fs().ListFolder(At("sub/"), entries));
    EXPECT_FALSE(Fs().ListFolder(At("nowhere/"), entries));
}

TEST_P(FileSystemContract, CreateFolderMakesOneLevelAndKeepsAnExistingFolder) {
    m_env->Put("file", "abc");
    EXPECT_TRUE(Fs().CreateFolder(At("new")));
    // Callers can ask for a folder without checking first. A file of that name is a different
    // matter and fails below, so an existing name alone is not enough for success.
    EXPECT_TRUE(Fs().CreateFolder(At("new")));  // already there: fine
    m_env->Put("new/inside", "x");
    EXPECT_EQ(m_env->Bytes("new/inside"), "x");
    EXPECT_TRUE(Fs().CreateFolder(At("new/deeper")));
    // Only the last part of the path is made, never the missing folders above it.
    EXPECT_FALSE(Fs().CreateFolder(At("missing/deeper")));  // the folder above is missing
    EXPECT_FALSE(Fs().CreateFolder(At("file")));            // a file is in the way
    EXPECT_FALSE(Fs().LastError().empty());
    EXPECT_EQ(m_env->Bytes("file"), "abc");
}

// The expected texts are the system's own messages, so the memory file system has to word its
// failures the same way. The last reason stays until another failure replaces it, which means
// LastError says nothing about whether the latest call succeeded.
TEST_P(FileSystemContract, FailuresGiveTheSystemsReasonUntilTheNextFailure) {
    m_env->MakeFolder("sub");
    m_env->Put("f", "abc");
    EXPECT_EQ(Fs().Open(At("missing"), OpenMode::kReadExisting), nullptr);
    EXPECT_EQ(Fs().LastError(), "No such file or directory");
    EXPECT_NE(Fs().Open(At("f"), OpenMode::kReadExisting), nullptr);
    EXPECT_EQ(Fs().LastError(), "No such file or directory");  // a success changes nothing
    for (OpenMode mode :
         {OpenMode::kReadExisting, OpenMode::kWriteOpenAlways, OpenMode::kWriteCreateAlways}) {
        SCOPED_TRACE(static_cast<int>(mode));
        EXPECT_EQ(Fs().Open(At("nowhere/f.html"), mode), nullptr);
        EXPECT_EQ(Fs().LastError(), "No such file or directory");
        // On Linux a plain open for reading succeeds on a folder, so kReadExisting needs a check
        // of its own to fail with this reason.
        EXPECT_EQ(Fs().Open(At("sub"), mode), nullptr);
        EXPECT_EQ(Fs().LastError(), "Is a directory");
    }
    EXPECT_FALSE(Fs().Delete(At("missing")));
    EXPECT_EQ(Fs().LastError(), "No such file or directory");
    auto reader = Fs().Open(At("f"), OpenMode::kReadExisting);
    ASSERT_NE(reader, nullptr);
    // The failure happens on the file, yet its reason is read from the file system that opened it.
    EXPECT_FALSE(reader->Write(std::string_view("x")));
    EXPECT_EQ(Fs().LastError(), "Bad file descriptor");
}

TEST_P(FileSystemContract, ListingMarksDirectoriesAndDeleteRemovesFiles) {
    m_env->MakeFolder("sub");
    m_env->Put("a.html", "a");
    m_env->Put("sub/inner.html", "inner");
    m_env->Put("\x95\x5c.txt", "sjis name bytes");  // a name with the byte 0x5C in it
    // The entry put in beforehand must be gone afterwards: a listing replaces the vector's content
    // and does not add to it.
    std::vector<FolderEntry> entries{{"stale", false}};
    ASSERT_TRUE(Fs().ListFolder(m_env->Root(), entries));
    std::vector<std::string> files;
    std::vector<std::string> folders;
    // Sorts the entries by the directory mark alone, so a wrong mark puts a name into the wrong
    // list.
    for (const FolderEntry& entry : entries) {
        (entry.isDirectory ? folders : files).push_back(entry.name);
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    std::vector<std::string> expected{"\x95\x5c.txt", "a.html"};
    // Strings compare their bytes as unsigned, so the name starting with 0x95 comes after a.html.
    // Sorting both lists saves the test from depending on that or on the listing's order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
    // The two dot entries are part of the listing, so callers have to expect them. Files inside
    // sub are not listed, because only one level is read.
    EXPECT_EQ(folders, (std::vector<std::string>{".", "..", "sub"}));

    for (const std::string& name : files) {
        EXPECT_TRUE(Fs().Delete(At(name)));
        EXPECT_FALSE(m_env->Bytes(name));
    }
    EXPECT_EQ(m_env->Bytes("sub/inner.html"), "inner");  // nothing below the folder is touched
}

// On POSIX, deleting removes the name while the data lives on until the last handle closes. The
// memory file system has to keep the bytes for open files in the same way.
TEST_P(FileSystemContract, AnOpenFileOutlivesItsDeletion) {
    m_env->Put("f", "abc");
    auto file = Fs().Open(At("f"), OpenMode::kReadExisting);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(Fs().Delete(At("f")));
    EXPECT_EQ(ReadAll(*file, 16), "abc");
    EXPECT_TRUE(file->Close());
}

// POSIX itself looks at the folder's permissions when a name is removed or replaced, not at the
// file's. Keeping a read-only file therefore takes a check before the delete and before the
// rename.
TEST_P(FileSystemContract, ReadOnlyFilesAreNeitherDeletedNorReplaced) {
    m_env->Put("ro.html", "keep");
    m_env->MakeReadOnly("ro.html");
    m_env->Put("rw.html", "gone");
    EXPECT_FALSE(Fs().Delete(At("ro.html")));
    EXPECT_TRUE(Fs().Delete(At("rw.html")));

    std::string temporary;
    // Returns the open file and puts its path into temporary, which the caller needs for the
    // rename or the clean-up.
    auto file = Fs().CreateTemporaryBeside(At("ro.html"), temporary);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->Close());
    EXPECT_FALSE(Fs().Rename(temporary, At("ro.html")));
    EXPECT_EQ(m_env->Bytes("ro.html"), "keep");
    EXPECT_FALSE(m_env->Bytes("rw.html"));
    // A refused rename leaves the temporary file where it was, so removing it is up to the caller.
    EXPECT_TRUE(Fs().Delete(temporary));
}

// Files are told apart by identity and not by content or size, and the comparison needs an open
// handle.
TEST_P(FileSystemContract, AnOpenFileIsToldFromOtherFiles) {
    m_env->Put("log", "abc");
    m_env->Put("copy", "abc");
    auto file = Fs().Open(At("log"), OpenMode::kReadExisting);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(Fs().IsSameFile(At("log"), *file));
    EXPECT_FALSE(Fs().IsSameFile(At("copy"), *file));  // the same bytes, another file
    EXPECT_FALSE(Fs().IsSameFile(At("missing"), *file));
    FileIdentity identity;
    EXPECT_FALSE(Fs().IdentityOf(At("missing"), identity));
    EXPECT_TRUE(file->Close());
    EXPECT_FALSE(Fs().IsSameFile(At("log"), *file));  // a closed file is no file
}

TEST_P(FileSystemContract, AFolderIsLockedByOneAtATime) {
    m_env->MakeFolder("sub");
    std::unique_ptr<FolderLock> first;
    // The lock lasts as long as the object handed out here. There is no unlock call, and the reset
    // below is what releases it.
    ASSERT_EQ(Fs().LockFolder(m_env->Root(), first), FolderLockStatus::kLocked);
    EXPECT_NE(first, nullptr);
    std::unique_ptr<FolderLock> second;
    // kBusy means that someone else holds the folder, while kNotLocked below means that no lock
    // could be taken at all. Neither may hand out a lock object.
    EXPECT_EQ(Fs().LockFolder(m_env->Root(), second), FolderLockStatus::kBusy);
    EXPECT_EQ(second, nullptr);
    std::unique_ptr<FolderLock> other;
    EXPECT_EQ(Fs().LockFolder(At("sub/"), other), FolderLockStatus::kLocked);  // its own lock
    EXPECT_EQ(Fs().LockFolder(At("nowhere/"), second), FolderLockStatus::kNotLocked);
    EXPECT_EQ(second, nullptr);

    first.reset();
    // The folder is free again as soon as the first lock is gone, even though the lock on sub is
    // still held.
    EXPECT_EQ(Fs().LockFolder(m_env->Root(), second), FolderLockStatus::kLocked);
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(Fs().ListFolder(m_env->Root(), entries));
    EXPECT_EQ(entries.size(), 3u);  // ".", ".." and "sub": a lock leaves nothing on disk
}

// Follows the steps of a careful save: make a temporary file in the same folder, write and close
// it, then rename it over the old one. Readers of the name see either the old bytes or the new
// ones.
TEST_P(FileSystemContract, ATemporaryFileReplacesItsNeighbourInOneStep) {
    m_env->MakeFolder("sub");
    m_env->Put("a.lnk", "old");
    std::string first;
    auto file = Fs().CreateTemporaryBeside(At("a.lnk"), first);
    ASSERT_NE(file, nullptr);
    std::string second;
    // Asked for again while the first is still open, the same neighbour must give another name, or
    // two saves would write into one file.
    auto other = Fs().CreateTemporaryBeside(At("a.lnk"), second);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(first, second);
    for (const std::string* path : {&first, &second}) {
        // rfind from position 0 is a test for a prefix. Together with the search for a further
        // slash it shows that the file lies directly in the folder and not below it.
        EXPECT_EQ(path->rfind(m_env->Root(), 0), 0u) << *path;  // in the same folder
        EXPECT_EQ(path->find('/', m_env->Root().size()), std::string::npos) << *path;
        EXPECT_EQ(m_env->Bytes(path->substr(m_env->Root().size())), "") << *path;
    }
    EXPECT_TRUE(file->Write(std::string_view("new")));
    EXPECT_TRUE(file->Close());
    EXPECT_EQ(m_env->Bytes("a.lnk"), "old");  // untouched until the rename

    EXPECT_TRUE(Fs().Rename(first, At("a.lnk")));
    EXPECT_EQ(m_env->Bytes("a.lnk"), "new");
    // The rename moves the file, so nothing is left under the temporary name.
    EXPECT_FALSE(m_env->Bytes(first.substr(m_env->Root().size())));
    EXPECT_TRUE(other->Close());
    // The refusal must leave the second file in place, since it is renamed to a free name below.
    EXPECT_FALSE(Fs().Rename(second, At("sub")));  // a folder is not replaced
    EXPECT_FALSE(Fs().Rename(At("missing"), At("b.lnk")));
    EXPECT_TRUE(Fs().Rename(second, At("b.lnk")));  // a new name
    EXPECT_EQ(m_env->Bytes("b.lnk"), "");

    std::string nowhere;
    // The temporary file goes into the target's folder, so a missing folder makes it fail.
    EXPECT_EQ(Fs().CreateTemporaryBeside(At("nowhere/a.lnk"), nowhere), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Both, FileSystemContract,
    ::testing::Values(EnvFactory([] { return std::unique_ptr<FileSystemEnv>(new CPosixEnv); }),
                      EnvFactory([] { return std::unique_ptr<FileSystemEnv>(new CMemoryEnv); })),
    [](const ::testing::TestParamInfo<EnvFactory>& param) {
        // The index follows the order of the factories above, so the two must be changed together
        // or the results carry the wrong name.
        return param.index == 0 ? std::string("Posix") : std::string("Memory");
    });

}  // namespace
}  // namespace quorvan::test
