/*
 * Pins down the in-memory file system: its folders and files, listing order, read-only marks,
 * platform flavours, temporary names, shared handles, injected faults and counters. Each test
 * makes its own file system, fills it with Add calls or arms faults, then works through Open,
 * Write, Close, Delete or Rename and reads the outcome back with FileBytes, FilesIn or the
 * counters. Faults and counters share one numbering, in which failed opens, writes, renames and
 * deletes count too, so a call added to a test shifts the number of those after it.
 */
#include "platform/fake/memory_file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace quorvan {
namespace {

// Marks folders with a trailing '/', so that one list of names checks order and kind together. A
// failed listing is reported but does not end the test, because ASSERT macros cannot be used in a
// function that returns a value.
std::vector<std::string> Listing(CMemoryFileSystem& fs, const std::string& prefix) {
    std::vector<FolderEntry> entries;
    EXPECT_TRUE(fs.ListFolder(prefix, entries));
    std::vector<std::string> names;
    for (const FolderEntry& entry : entries) {
        names.push_back(entry.isDirectory ? entry.name + "/" : entry.name);
    }
    return names;
}

// The chain stops at the first failure, so Close is not called after a failed Write; the handle is
// then closed when `file` goes out of scope.
bool WriteFile(CMemoryFileSystem& fs, const std::string& path, std::string_view text,
               OpenMode mode = OpenMode::kWriteCreateAlways) {
    auto file = fs.Open(path, mode);
    return file != nullptr && file->Write(text) && file->Close();
}

TEST(CMemoryFileSystem, FoldersAndFilesAreMadeExplicitly) {
    CMemoryFileSystem fs;
    EXPECT_FALSE(fs.AddFolder("out"));  // a prefix ends in '/'
    EXPECT_TRUE(fs.AddFolder("/web/log/"));
    EXPECT_TRUE(fs.HasFolder("/web/"));  // with every folder above it
    EXPECT_TRUE(fs.HasFolder("/"));
    EXPECT_TRUE(fs.AddFolder("/web/log/"));  // again: kept
    // Unlike AddFolder, AddFile does not make the folders above it.
    EXPECT_FALSE(fs.AddFile("/none/a.html", "x"));
    EXPECT_FALSE(fs.AddFile("/web/log", "x"));  // the name of a folder
    EXPECT_FALSE(fs.AddFile("/web/", "x"));
    EXPECT_TRUE(fs.AddFile("/web/f", "x"));
    EXPECT_FALSE(fs.AddFolder("/web/f/"));     // the name of a file
    EXPECT_TRUE(fs.AddFile("bare.txt", "y"));  // the folder "" always exists
    EXPECT_EQ(fs.AllFiles(), (std::vector<std::string>{"/web/f", "bare.txt"}));
    EXPECT_EQ(fs.FilesIn("/web/"), (std::vector<std::string>{"f"}));  // not the subfolder
    // An unknown folder gives an empty list and no error, so FilesIn alone cannot tell a missing
    // folder from an empty one.
    EXPECT_EQ(fs.FilesIn("/nowhere/"), (std::vector<std::string>{}));
}

TEST(CMemoryFileSystem, ListingFollowsCreationOrGivenOrder) {
    CMemoryFileSystem fs;
    ASSERT_TRUE(fs.AddFolder("out/"));
    ASSERT_TRUE(fs.AddFile("out/b.html", "b"));
    ASSERT_TRUE(fs.AddFolder("out/sub/"));
    // A file made through Open takes its place in the order just as one made by AddFile does.
    ASSERT_TRUE(WriteFile(fs, "out/a.html", "a"));
    EXPECT_EQ(Listing(fs, "out/"),
              (std::vector<std::string>{"./", "../", "b.html", "sub/", "a.html"}));

    ASSERT_TRUE(fs.Delete("out/b.html"));
    ASSERT_TRUE(fs.AddFile("out/b.html", "again"));     // made again: goes to the end
    ASSERT_TRUE(fs.AddFile("out/a.html", "replaced"));  // replaced: keeps its place
    EXPECT_EQ(Listing(fs, "out/"),
              (std::vector<std::string>{"./", "../", "sub/", "a.html", "b.html"}));

    // Names are given without the '/' even for a folder. A name that is not there is passed over,
    // and an entry that is not named, here a.html, follows after the named ones.
    ASSERT_TRUE(fs.SetListingOrder("out/", {"b.html", "missing", "sub"}));
    EXPECT_EQ(Listing(fs, "out/"),
              (std::vector<std::string>{"./", "../", "b.html", "sub/", "a.html"}));
    EXPECT_FALSE(fs.SetListingOrder("nowhere/", {}));
    // The given order holds for FilesIn as well: by creation a.html would come first.
    EXPECT_EQ(fs.FilesIn("out/"), (std::vector<std::string>{"b.html", "a.html"}));
}

TEST(CMemoryFileSystem, ReadOnlyFilesCanOnlyBeRead) {
    CMemoryFileSystem fs;
    ASSERT_TRUE(fs.AddFolder("out/"));
    ASSERT_TRUE(fs.AddFile("out/mes.html", "keep", true));
    EXPECT_EQ(fs.Open("out/mes.html", OpenMode::kWriteOpenAlways), nullptr);
    EXPECT_EQ(fs.Open("out/mes.html", OpenMode::kWriteCreateAlways), nullptr);
    EXPECT_FALSE(fs.Delete("out/mes.html"));
    EXPECT_NE(fs.Open("out/mes.html", OpenMode::kReadExisting), nullptr);
    // Opening with kWriteCreateAlways would have emptied the file, so the kept bytes show that the
    // refusal came before any truncation.
    EXPECT_EQ(fs.FileBytes("out/mes.html"), "keep");

    ASSERT_TRUE(fs.SetReadOnly("out/mes.html", false));
    EXPECT_TRUE(fs.Delete("out/mes.html"));
    // The file was deleted on the line before, so there is nothing left to mark.
    EXPECT_FALSE(fs.SetReadOnly("out/mes.html", true));
}

TEST(CMemoryFileSystem, FlavoursDifferOnlyWhereTheSystemsDo) {
    struct Case {
        CMemoryFileSystem::Flavour flavour;
        bool openFileGoes;  // deleted, replaced or renamed while open
    };
    for (const Case& c : {Case{CMemoryFileSystem::Flavour::kPosix, true},
                          Case{CMemoryFileSystem::Flavour::kWindows, false}}) {
        SCOPED_TRACE(c.openFileGoes ? "posix" : "windows");
        // The operations are 0 for deleting the open file, 1 for renaming another file over it and
        // 2 for renaming it away. Each gets a new file system, because one that succeeds changes
        // the names the next would start from.
        for (int operation = 0; operation < 3; ++operation) {
            SCOPED_TRACE(operation);
            CMemoryFileSystem fs(c.flavour);
            ASSERT_TRUE(fs.AddFile("f", "abc"));
            ASSERT_TRUE(fs.AddFile("g", "g"));
            auto open = fs.Open("f", OpenMode::kReadExisting);
            ASSERT_NE(open, nullptr);
            const bool done = operation == 0   ? fs.Delete("f")
                              : operation == 1 ? fs.Rename("g", "f")
                                               : fs.Rename("f", "h");
            EXPECT_EQ(done, c.openFileGoes);
            char buffer[4];
            std::size_t got = 0;
            EXPECT_TRUE(open->Read(buffer, sizeof buffer, got));  // the open file reads on
            EXPECT_EQ(std::string(buffer, got), "abc");
            EXPECT_TRUE(open->Close());
            // Where the operation succeeds, "f" is gone after 0 and 2 and holds "g" after 1, so
            // the left side is false each time. Where it is refused, "f" still holds "abc".
            // HasFile is asked first so that FileBytes is read only for a file that exists.
            EXPECT_EQ(fs.HasFile("f") && fs.FileBytes("f") == "abc", !c.openFileGoes);
        }
        // Closed, the file goes in either flavour; a read-only one in neither.
        CMemoryFileSystem fs(c.flavour);
        ASSERT_TRUE(fs.AddFile("f", "abc"));
        ASSERT_TRUE(fs.AddFile("ro", "ro", true));
        // Here the read-only file is the target of the rename, not its source, and that alone is
        // enough for a refusal.
        EXPECT_FALSE(fs.Rename("f", "ro"));
        EXPECT_FALSE(fs.Delete("ro"));
        EXPECT_TRUE(fs.Delete("f"));
    }
    EXPECT_EQ(CMemoryFileSystem().GetFlavour(), CMemoryFileSystem::kNativeFlavour);
}

TEST(CMemoryFileSystem, TemporaryFilesAndRenames) {
    CMemoryFileSystem fs;
    ASSERT_TRUE(fs.AddFolder("out/"));
    ASSERT_TRUE(fs.AddFile("out/.quorvan-1.tmp", "someone else's"));
    std::string first;
    auto file = fs.CreateTemporaryBeside("out/a.lnk", first);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(first, "out/.quorvan-2.tmp");  // a name in use is passed over
    // Making a temporary file counts as an open, while AddFile does not. The fault armed below as
    // open 2 therefore hits the next CreateTemporaryBeside.
    EXPECT_EQ(fs.OpenCount(), 1);
    ASSERT_TRUE(file->Write(std::string_view("new")));
    ASSERT_TRUE(file->Close());

    FileIdentity before;
    ASSERT_TRUE(fs.IdentityOf(first, before));
    fs.FailNthRename(1);
    EXPECT_FALSE(fs.Rename(first, "out/a.lnk"));  // a faulty rename changes nothing
    EXPECT_EQ(fs.FileBytes(first), "new");
    EXPECT_TRUE(fs.Rename(first, "out/a.lnk"));
    // The failed rename is counted along with the one that worked.
    EXPECT_EQ(fs.RenameCount(), 2);
    FileIdentity after;
    ASSERT_TRUE(fs.IdentityOf("out/a.lnk", after));
    EXPECT_EQ(after, before);  // the same file under its new name
    EXPECT_EQ(fs.FilesIn("out/"), (std::vector<std::string>{".quorvan-1.tmp", "a.lnk"}));

    fs.FailNthOpen(2);
    std::string failed = "stale";
    EXPECT_EQ(fs.CreateTemporaryBeside("out/b.lnk", failed), nullptr);  // open faults apply
    // The name is cleared on failure, so a caller cannot go on to rename or delete a file it never
    // got.
    EXPECT_EQ(failed, "");
    EXPECT_EQ(fs.CreateTemporaryBeside("none/b.lnk", failed), nullptr);
    // Neither failure left a temporary file behind.
    EXPECT_EQ(fs.FilesIn("out/"), (std::vector<std::string>{".quorvan-1.tmp", "a.lnk"}));
}

TEST(CMemoryFileSystem, FilesStayUsableWhileInspectedAndAfterTheFileSystem) {
    // Declared outside the block so that the handle outlives the file system that opened it.
    std::unique_ptr<File> file;
    {
        CMemoryFileSystem fs;
        file = fs.Open("f", OpenMode::kWriteOpenAlways);
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(file->Write(std::string_view("abc")));
        EXPECT_EQ(fs.FileBytes("f"), "abc");  // visible while open
        ASSERT_TRUE(fs.AddFile("g", "g"));
        EXPECT_EQ(fs.OpenFileCount(), 1);
    }
    // The file system is destroyed by now, so the handle must itself keep alive whatever it writes
    // to.
    EXPECT_TRUE(file->Write(std::string_view("d")));
    EXPECT_TRUE(file->Close());
}

TEST(CMemoryFileSystem, HandlesShareTheFileAsOnPosix) {
    CMemoryFileSystem fs;
    auto first = fs.Open("f", OpenMode::kWriteOpenAlways);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->Write(std::string_view("abcdef")));
    auto second = fs.Open("f", OpenMode::kWriteCreateAlways);  // truncates under `first`
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->Write(std::string_view("X")));
    ASSERT_TRUE(first->Write(std::string_view("gh")));  // at 6: the gap reads as zero bytes
    // The second open cuts the file to nothing and "X" makes it 1 byte long, but `first` still
    // stands at 6 and writes "gh" there: 1 + 5 zero bytes + 2 = 8. The length is passed because a
    // string built without it would end at the first zero byte.
    EXPECT_EQ(fs.FileBytes("f"), std::string("X\0\0\0\0\0gh", 8));
}

TEST(CMemoryFileSystem, OpenFaultsCountEveryOpen) {
    CMemoryFileSystem fs;
    ASSERT_TRUE(fs.AddFile("log.txt", "x"));
    fs.FailNthOpen(3);
    fs.FailFirstOpenOf("b");
    fs.FailNthOpenInMode(OpenMode::kWriteOpenAlways, 2);
    std::vector<CMemoryFileSystem::OpenAttempt> seen;
    // Returning false lets the open go on, so this predicate only records the attempts that reach
    // it.
    fs.FailOpenWhen([&](const CMemoryFileSystem::OpenAttempt& attempt) {
        seen.push_back(attempt);
        return false;
    });

    struct Case {
        const char* path;
        OpenMode mode;
        bool opens;
    };
    const Case kCases[] = {
        {"missing", OpenMode::kReadExisting, false},  // 1: fails by itself, still counted
        {"a", OpenMode::kWriteOpenAlways, true},      // 2
        {"log.txt", OpenMode::kReadExisting, false},  // 3: the third open
        {"b", OpenMode::kWriteCreateAlways, false},   // 4: the first open of "b"
        {"b", OpenMode::kWriteCreateAlways, true},    // 5: its second
        {"c", OpenMode::kWriteOpenAlways, false},     // 6: the second open for appending
        {"c", OpenMode::kWriteOpenAlways, true},      // 7
    };
    for (const Case& c : kCases) {
        // The number of the open about to be made, matching the numbers in the table.
        SCOPED_TRACE(fs.OpenCount() + 1);
        auto file = fs.Open(c.path, c.mode);
        EXPECT_EQ(file != nullptr, c.opens);
    }
    EXPECT_EQ(fs.OpenCount(), 7);
    // Each handle died at the end of its pass through the loop, which closed it.
    EXPECT_EQ(fs.OpenFileCount(), 0);
    // Opens 1, 2, 5 and 7 got this far; 3, 4 and 6 were stopped by the three faults armed before
    // the predicate.
    ASSERT_EQ(seen.size(), 4u);  // predicates after a failing one are not asked
    EXPECT_EQ(seen[3].path, "c");
    EXPECT_EQ(seen[3].index, 7);
    // Opens 2, 6 and 7 used this mode. The failed open 6 counts here, and also as the first open
    // of "c" below.
    EXPECT_EQ(seen[3].indexInMode, 3);
    EXPECT_EQ(seen[3].indexOfPath, 2);
}

TEST(CMemoryFileSystem, WriteFaultsWriteNothingOrAPrefix) {
    CMemoryFileSystem fs;
    fs.FailNthWrite(2);
    // The second argument is the number of bytes written before the failure; without it, as for
    // write 2, nothing is written.
    fs.FailNthWrite(4, 3);
    fs.FailWriteWhen([](const CMemoryFileSystem::FileOperation& op) { return op.size == 99; });
    auto file = fs.Open("f", OpenMode::kWriteCreateAlways);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->Write(std::string_view("one,")));
    EXPECT_FALSE(file->Write(std::string_view("two,")));
    EXPECT_TRUE(file->Write(std::string_view("three,")));
    EXPECT_FALSE(file->Write(std::string_view("four,")));
    EXPECT_FALSE(file->Write(std::string(99, 'z')));
    EXPECT_EQ(fs.WriteCount(), 5);
    EXPECT_TRUE(file->Close());
    // Write 1 gives "one,", write 3 "three,", and write 4 leaves the first three bytes of "four,".
    // Writes 2 and 5 add nothing.
    EXPECT_EQ(fs.FileBytes("f"), "one,three,fou");
}

TEST(CMemoryFileSystem, CloseAndDeleteFaults) {
    CMemoryFileSystem fs;
    fs.FailNthClose(1);
    fs.FailNthDelete(1);
    // Armed before the folder exists: the fault is tied to the prefix, and AddFolder still
    // succeeds.
    fs.FailListFolder("locked/");
    ASSERT_TRUE(fs.AddFolder("locked/"));
    auto file = fs.Open("f", OpenMode::kWriteCreateAlways);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Write(std::string_view("data")));
    EXPECT_FALSE(file->Close());  // reported, yet closed with its data
    EXPECT_EQ(fs.OpenFileCount(), 0);
    // Closing again is harmless, and the fault was meant for the first close only.
    EXPECT_TRUE(file->Close());
    EXPECT_EQ(fs.FileBytes("f"), "data");

    EXPECT_FALSE(fs.Delete("f"));
    EXPECT_TRUE(fs.HasFile("f"));
    EXPECT_TRUE(fs.Delete("f"));
    EXPECT_EQ(fs.DeleteCount(), 2);

    std::vector<FolderEntry> entries;
    EXPECT_FALSE(fs.ListFolder("locked/", entries));
}

// A run uses the file system from two threads: each reads the reason of its own last failure.
TEST(CMemoryFileSystem, EachThreadReadsTheReasonOfItsOwnFailure) {
    CMemoryFileSystem fs;
    ASSERT_TRUE(fs.AddFolder("/out/"));
    ASSERT_TRUE(fs.AddFile("/out/ro.html", "keep", /*readOnly=*/true));
    fs.FailFirstOpenOf("/out/faulty.html");
    EXPECT_EQ(fs.Open("/out/missing/x.html", OpenMode::kWriteCreateAlways), nullptr);
    std::string other;
    std::thread([&] {
        EXPECT_EQ(fs.LastError(), "");  // nothing failed on this thread yet
        EXPECT_EQ(fs.Open("/out/faulty.html", OpenMode::kWriteCreateAlways), nullptr);
        // Read inside the thread, because the reason belongs to the thread that asks. The join
        // below makes it sound to read `other` afterwards.
        other = fs.LastError();
    }).join();
    EXPECT_EQ(other, "injected fault");
    // The worker failed later than this thread did, yet this thread's reason was not overwritten.
    EXPECT_EQ(fs.LastError(), "No such file or directory");
}

TEST(CMemoryFileSystem, OpenFileCountSeesFilesLeftOpen) {
    CMemoryFileSystem fs;
    auto a = fs.Open("a", OpenMode::kWriteCreateAlways);
    auto b = fs.Open("b", OpenMode::kWriteCreateAlways);
    EXPECT_EQ(fs.OpenFileCount(), 2);
    EXPECT_TRUE(a->Close());
    b.reset();  // closed by its destructor: open count falls, close count does not rise
    EXPECT_EQ(fs.OpenFileCount(), 0);
    EXPECT_EQ(fs.CloseCount(), 1);
    // The highest number open at once stays at 2 after both files are closed.
    EXPECT_EQ(fs.MaxOpenFileCount(), 2);
}

}  // namespace
}  // namespace quorvan
