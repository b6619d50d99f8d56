/*
 * Runs the POSIX file system on real files in a temporary folder, where FIFOs, links, mode bits,
 * the umask, a size limit and a second process can be brought into play. The tests set the scene
 * through m_env or direct system calls, act through m_fs, and use lstat, stat or m_env.Bytes where
 * the result must be seen from outside the interface. Several change state of the whole process,
 * such as the umask, HOME or the file size limit, and put it back themselves, so they should not
 * share a process with tests running at the same time.
 */
#include "platform/posix/posix_file_system.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/file_system_env.h"

namespace quorvan::test {
namespace {

// The calls under test go through m_fs, an object of its own, while m_env supplies the folder and
// prepares and inspects the files in it.
class PosixFileSystemTest : public ::testing::Test {
  protected:
    // With an empty root, At would name files in the current folder. A fatal failure here keeps
    // the test body from running.
    void SetUp() override { ASSERT_FALSE(m_env.Root().empty()); }
    std::string At(const std::string& name) const { return m_env.Root() + name; }
    std::vector<FolderEntry> List(const std::string& prefix) {
        std::vector<FolderEntry> entries;
        EXPECT_TRUE(m_fs.ListFolder(prefix, entries));
        return entries;
    }
    // The result points into `entries`, so the list must outlive it. Callers keep the list in a
    // variable and do not pass the return value of List directly.
    static const FolderEntry* Find(const std::vector<FolderEntry>& entries,
                                   const std::string& name) {
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const FolderEntry& e) { return e.name == name; });
        return found == entries.end() ? nullptr : &*found;
    }

    CPosixEnv m_env;
    CPosixFileSystem m_fs;
};

TEST_F(PosixFileSystemTest, AFifoIsRefusedWithoutWaitingForAPeer) {
    // Nobody opens the other end. An ordinary blocking open for reading or for writing alone would
    // wait here without end, so a mistake shows up as a hanging test.
    ASSERT_EQ(mkfifo(At("pipe").c_str(), 0600), 0);
    for (OpenMode mode :
         {OpenMode::kReadExisting, OpenMode::kWriteOpenAlways, OpenMode::kWriteCreateAlways}) {
        SCOPED_TRACE(static_cast<int>(mode));
        EXPECT_EQ(m_fs.Open(At("pipe"), mode), nullptr);
    }
    const std::vector<FolderEntry> entries = List(m_env.Root());
    const FolderEntry* entry = Find(entries, "pipe");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isDirectory);
}

TEST_F(PosixFileSystemTest,
       ALinkToAFolderIsAFolderAndOtherLinksAreFilesWhoseDeletionSparesTheirTarget) {
    m_env.MakeFolder("target");
    m_env.Put("target/keep.html", "keep");
    m_env.Put("real.html", "real");
    ASSERT_EQ(symlink(At("target").c_str(), At("to-folder").c_str()), 0);
    ASSERT_EQ(symlink(At("real.html").c_str(), At("to-file").c_str()), 0);
    ASSERT_EQ(symlink(At("gone").c_str(), At("dangling").c_str()), 0);

    const std::vector<FolderEntry> entries = List(m_env.Root());
    // To the user a link to a folder is one: whoever passes over folders passes over it.
    for (const auto& [name, isDirectory] :
         {std::pair{"to-folder", true}, {"to-file", false}, {"dangling", false}}) {
        SCOPED_TRACE(name);
        const FolderEntry* entry = Find(entries, name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->isDirectory, isDirectory);
    }
    ASSERT_NE(Find(entries, "target"), nullptr);
    EXPECT_TRUE(Find(entries, "target")->isDirectory);

    auto file = m_fs.Open(At("to-file"), OpenMode::kReadExisting);  // opening follows a link
    ASSERT_NE(file, nullptr);
    char buffer[8];
    std::size_t got = 0;
    EXPECT_TRUE(file->Read(buffer, sizeof buffer, got));
    EXPECT_EQ(std::string(buffer, got), "real");

    for (const char* name : {"to-folder", "to-file", "dangling"}) {
        EXPECT_TRUE(m_fs.Delete(At(name))) << name;
        struct stat info {};
        // lstat looks at the link itself. stat would follow it and fail for "dangling" even if the
        // link were still there.
        EXPECT_NE(lstat(At(name).c_str(), &info), 0) << name;
    }
    // Deleting the link to the folder must not reach into the folder.
    EXPECT_EQ(m_env.Bytes("target/keep.html"), "keep");
    EXPECT_EQ(m_env.Bytes("real.html"), "real");
}

TEST_F(PosixFileSystemTest, NewFilesTakeTheUmask) {
    const mode_t previous = umask(027);
    auto file = m_fs.Open(At("new.html"), OpenMode::kWriteCreateAlways);
    // Put back before anything is asserted, so that a failure cannot leave the changed umask to
    // later tests.
    umask(previous);
    ASSERT_NE(file, nullptr);
    struct stat info {};
    ASSERT_EQ(stat(At("new.html").c_str(), &info), 0);
    // 0666 without the bits of 027 is 0640: the group loses writing and others lose everything.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// Whoever runs it, the superuser included (CI runs as root): permissions would let root write.
TEST_F(PosixFileSystemTest, UnwritableFilesAreNotOpenedForWriting) {
    m_env.Put("ro.html", "keep");
    ASSERT_EQ(chmod(At("ro.html").c_str(), 0444), 0);
    EXPECT_EQ(m_fs.Open(At("ro.html"), OpenMode::kWriteOpenAlways), nullptr);
    EXPECT_EQ(m_fs.Open(At("ro.html"), OpenMode::kWriteCreateAlways), nullptr);
    // kWriteCreateAlways must be refused before it empties the file.
    EXPECT_EQ(m_env.Bytes("ro.html"), "keep");
}

// Writing a name never writes through a link: the link (dangling or not) or the extra hard link
// is replaced by a new file of its own, and what it pointed to keeps its bytes.
TEST_F(PosixFileSystemTest, WritingANameReplacesALinkUnderItInsteadOfWritingThroughIt) {
    for (const OpenMode mode : {OpenMode::kWriteCreateAlways, OpenMode::kWriteOpenAlways}) {
        SCOPED_TRACE(static_cast<int>(mode));
        m_env.Put("elsewhere.html", "theirs");
        ASSERT_EQ(symlink(At("elsewhere.html").c_str(), At("sym.html").c_str()), 0);
        ASSERT_EQ(symlink(At("missing.html").c_str(), At("dangling.html").c_str()), 0);
        // Gives elsewhere.html a second name, so its link count is 2 until "hard.html" is
        // replaced.
        ASSERT_EQ(link(At("elsewhere.html").c_str(), At("hard.html").c_str()), 0);
        for (const char* name : {"sym.html", "dangling.html", "hard.html"}) {
            auto file = m_fs.Open(At(name), mode);
            ASSERT_NE(file, nullptr) << name;
            EXPECT_TRUE(file->Write(std::string("ours")));
            EXPECT_TRUE(file->Close());
            struct stat info {};
            ASSERT_EQ(lstat(At(name).c_str(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
            // A count of 1 shows that "hard.html" no longer shares its file with elsewhere.html.
            EXPECT_EQ(info.st_nlink, 1u) << name;
            // Even with kWriteOpenAlways, which otherwise keeps what a file holds, the new file
            // starts empty: the result is "ours" and not "theirsours".
            EXPECT_EQ(m_env.Bytes(name), "ours") << name;
        }
        EXPECT_EQ(m_env.Bytes("elsewhere.html"), "theirs");
        struct stat missing {};
        // Writing to the dangling link did not create the file it points to.
        EXPECT_NE(lstat(At("missing.html").c_str(), &missing), 0);
        // The second mode sets up the same names again, and symlink and link fail if a name is
        // taken. missing.html was never made, so it is not in the list.
        for (const char* name : {"sym.html", "dangling.html", "hard.html", "elsewhere.html"}) {
            ASSERT_EQ(unlink(At(name).c_str()), 0);
        }
    }
}

TEST_F(PosixFileSystemTest, CreatingANewFileNeverGoesThroughALink) {
    m_env.Put("elsewhere.html", "theirs");
    ASSERT_EQ(symlink(At("elsewhere.html").c_str(), At("sym.html").c_str()), 0);
    ASSERT_EQ(symlink(At("missing.html").c_str(), At("dangling.html").c_str()), 0);
    for (const char* name : {"sym.html", "dangling.html"}) {
        // The name itself is taken by the link, even where its target does not exist.
        EXPECT_EQ(m_fs.Open(At(name), OpenMode::kWriteCreateNew), nullptr) << name;
        struct stat info {};
        ASSERT_EQ(lstat(At(name).c_str(), &info), 0);
        // Unlike the modes that replace a link, this one leaves it in place.
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << name;
    }
    EXPECT_EQ(m_env.Bytes("elsewhere.html"), "theirs");
    struct stat missing {};
    EXPECT_NE(lstat(At("missing.html").c_str(), &missing), 0);
}

TEST_F(PosixFileSystemTest, OnlyTheRootAndTheHomeFolderAreSystemFolders) {
    m_env.MakeFolder("home");
    m_env.MakeFolder("home/out");
    ASSERT_EQ(symlink(At("home").c_str(), At("to-home").c_str()), 0);
    const char* previous = getenv("HOME");
    // Copied because setenv may make the pointer returned by getenv invalid. Further down,
    // `previous` only tells whether HOME was set at all.
    const std::string saved = previous != nullptr ? previous : "";
    ASSERT_EQ(setenv("HOME", At("home").c_str(), 1), 0);
    EXPECT_TRUE(m_fs.IsSystemFolder("/"));
    EXPECT_TRUE(m_fs.IsSystemFolder("/tmp/../"));
    EXPECT_TRUE(m_fs.IsSystemFolder(At("home/")));
    // This path and the next differ from HOME as text but lead to the same folder, so comparing
    // strings would miss them.
    EXPECT_TRUE(m_fs.IsSystemFolder(At("to-home/")));
    EXPECT_TRUE(m_fs.IsSystemFolder(At("home/out/../")));
    EXPECT_FALSE(m_fs.IsSystemFolder(At("home/out/")));
    EXPECT_FALSE(m_fs.IsSystemFolder(At("nowhere/")));
    if (previous != nullptr) {
        setenv("HOME", saved.c_str(), 1);
    } else {
        // HOME was not set before; setting it to an empty string would not be the same.
        unsetenv("HOME");
    }
}

TEST_F(PosixFileSystemTest, AWriteCutShortByTheSystemFails) {
    // The file size limit makes the system accept only part of the write, then refuse the rest:
    // the loop must carry on after the partial write and report the refusal.
    auto file = m_fs.Open(At("limited"), OpenMode::kWriteCreateAlways);
    ASSERT_NE(file, nullptr);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, the system call fails and
    // returns an error instead.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Only the soft limit is lowered, so the process may raise it again without special rights.
    limited.rlim_cur = 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // Of the 25 bytes the system takes 10, up to the limit, and refuses to write the other 15.
    const bool wrote = file->Write(std::string(25, 'x'));
    // The limit holds for the whole process, so it is lifted before any expectation can write a
    // report to a file.
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(wrote);
    EXPECT_TRUE(file->Close());
    // A failed Write takes nothing back: the 10 accepted bytes stay in the file.
    EXPECT_EQ(m_env.Bytes("limited"), std::string(10, 'x'));
}

// Deleting a file on POSIX needs write permission on its folder, not on the file, so the refusal
// has to come from Delete itself. What counts is mode & 0222: 0555 gives 0 and the file stays,
// 0464 gives 0020 and it goes.
TEST_F(PosixFileSystemTest, ReadOnlyMeansNoWriteBitForAnyone) {
    struct Case {
        const char* name;
        mode_t mode;
        bool deleted;
    };
    const Case kCases[] = {
        {"r--r--r--", 0444, false},
        {"---------", 0000, false},
        {"r-xr-xr-x", 0555, false},
        {"-w-------", 0200, true},
        {"r--rw-r--", 0464, true},  // someone may write it: not
                                    // read-only
        {"r--r--rw-", 0446, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_env.Put(c.name, "x");
        ASSERT_EQ(chmod(At(c.name).c_str(), c.mode), 0);
        EXPECT_EQ(m_fs.Delete(At(c.name)), c.deleted);
        struct stat info {};
        EXPECT_EQ(lstat(At(c.name).c_str(), &info) == 0, !c.deleted);
    }
    // A link is deleted as a link, whatever it points to; its read-only target stays.
    ASSERT_EQ(symlink(At("r--r--r--").c_str(), At("link").c_str()), 0);
    EXPECT_TRUE(m_fs.Delete(At("link")));
    EXPECT_EQ(m_env.Bytes("r--r--r--"), "x");
}

TEST_F(PosixFileSystemTest, EveryNameOfAFileIsTheSameFile) {
    m_env.Put("log", "abc");
    // The same bytes in another file: identity must not be judged by content.
    m_env.Put("copy", "abc");
    ASSERT_EQ(link(At("log").c_str(), At("hard").c_str()), 0);
    ASSERT_EQ(symlink(At("log").c_str(), At("soft").c_str()), 0);
    ASSERT_EQ(symlink("soft", At("soft2").c_str()), 0);  // a relative link to a link
    ASSERT_EQ(symlink(At("gone").c_str(), At("dangling").c_str()), 0);
    auto file = m_fs.Open(At("soft"), OpenMode::kReadExisting);
    ASSERT_NE(file, nullptr);
    for (const char* name : {"log", "hard", "soft", "soft2"}) {
        EXPECT_TRUE(m_fs.IsSameFile(At(name), *file)) << name;
    }
    // The empty name makes At return the root folder, which exists but is not the open file.
    for (const char* name : {"copy", "dangling", "gone", ""}) {
        EXPECT_FALSE(m_fs.IsSameFile(At(name), *file)) << name;
    }
}

TEST_F(PosixFileSystemTest, AFolderLockEndsWithTheProcessThatHeldIt) {
    // The child stands for a run that crashes while it holds the folder.
    int ready[2];
    // The pipe tells the parent when the child has tried to take the lock, so no sleep is needed.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        CPosixFileSystem fs;
        std::unique_ptr<FolderLock> lock;
        const char state =
            fs.LockFolder(m_env.Root(), lock) == FolderLockStatus::kLocked ? 'L' : 'x';
        static_cast<void>(write(ready[1], &state, 1));
        // The child must not return from here: it would carry on as a second copy of the test
        // program, with the same folder to clean up.
        for (;;) {
            pause();
        }
    }
    // With this end closed, the read below returns 0 if the child dies early; otherwise the parent
    // would itself hold the pipe open and wait for good.
    close(ready[1]);
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    close(ready[0]);
    ASSERT_EQ(state, 'L');
    std::unique_ptr<FolderLock> lock;
    EXPECT_EQ(m_fs.LockFolder(m_env.Root(), lock), FolderLockStatus::kBusy);

    // SIGKILL cannot be caught, so no destructor in the child gets to release the lock.
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone; kill only sends the signal, and the lock could still
    // be held for a moment.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(m_fs.LockFolder(m_env.Root(), lock), FolderLockStatus::kLocked);
    EXPECT_EQ(List(m_env.Root()).size(), 2u);  // nothing left behind: "." and ".." only
}

TEST_F(PosixFileSystemTest, ALinkInTheWayIsReplacedNotWrittenThrough) {
    m_env.Put("precious", "precious");
    ASSERT_EQ(symlink(At("precious").c_str(), At("a.lnk").c_str()), 0);
    std::string temporary;
    const mode_t previous = umask(027);
    auto file = m_fs.CreateTemporaryBeside(At("a.lnk"), temporary);
    umask(previous);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Write(std::string_view("new")));
    ASSERT_TRUE(file->Close());
    // Rename puts the new file in the place of the link and does not follow it, which is why
    // "precious" survives.
    ASSERT_TRUE(m_fs.Rename(temporary, At("a.lnk")));
    EXPECT_EQ(m_env.Bytes("precious"), "precious");
    struct stat info {};
    ASSERT_EQ(lstat(At("a.lnk").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0640u);  // made as Open makes files, not private to its maker
    EXPECT_EQ(m_env.Bytes("a.lnk"), "new");
}

// The empty prefix goes with bare file names, which are relative to the current folder, so listing
// it must work and not fail as a missing path.
TEST_F(PosixFileSystemTest, EmptyPrefixListsTheCurrentFolder) {
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(m_fs.ListFolder("", entries));
    EXPECT_NE(Find(entries, "."), nullptr);
}

}  // namespace
}  // namespace quorvan::test
