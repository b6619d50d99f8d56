// The message pass, the tree rows and the tree pages over small tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "html/html_templates.h"
#include "html/message_pages.h"
#include "html/output_path.h"
#include "html/tree_pages.h"
#include "html/tree_rows.h"
#include "log/log_format.h"
#include "platform/fake/memory_file_system.h"
#include "tests/support/forwarding_file_system.h"
#include "tests/support/log_lines.h"
#include "threads/thread_table.h"

namespace quorvan {
namespace {

using test::HeaderLine;

// Registers a posting with its thread number, as the message pass does.
void Insert(CThreadTable& table, const std::string& line) {
    const PostingHeader header = ParseHeaderLine(line);
    const std::int32_t thread =
        header.replyTo == -1 ? header.number : table.ThreadNumberOf(header.replyTo);
    ASSERT_TRUE(table.Insert(header.number, header.replyTo, line, thread));
}

// Writes the whole blocks of every message file and closes them all.
PassStatus CloseAll(CMessageFiles& files, FileSystem& fs) {
    OutputPath path("/out/");
    return files.CloseAll(path, fs).status;
}

// The footer pass; the reason of a failure in `reason`, its file in `path`.
PassStatus Footers(OutputPath& path, FileSystem& fs, std::string& reason) {
    PassResult result = AppendMessageFooters(path, fs);
    EXPECT_EQ(result.path, result.Ok() ? std::string() : path.Path());
    reason = std::move(result.reason);
    return result.status;
}

// The tree pass; in `page` the name of the last page written, or of the page that failed.
PassStatus TreePages(const CThreadTable& table, TreeMode treeMode, MessageMode messageMode,
                     std::string_view forumName, std::string_view roomName, FileSystem& fs,
                     std::string& page, std::size_t memoryLimit = SIZE_MAX) {
    const PassResult result =
        WriteTreePages(table, treeMode, messageMode, forumName, roomName, "/out/", fs, memoryLimit);
    page = result.path.empty() ? std::string() : result.path.substr(5);
    if (!result.path.empty()) {
        EXPECT_EQ(result.path.substr(0, 5), "/out/");
    }
    return result.status;
}

// The seven postings of the thread example, in registration order.
void FillExampleTable(CThreadTable& table) {
    Insert(table, HeaderLine(10, "03/01/05 12:00", "ABC01234", "Hello world"));
    Insert(table, HeaderLine(11, "03/01/05 13:00", "DEF00001", "RE:00010 Hello"));
    Insert(table, HeaderLine(12, "03/01/05 14:00", "GHI00002", "RE:00010 Other topic"));
    Insert(table, HeaderLine(13, "03/01/06 08:00", "DEF00001", "RE:00011 Question"));
    Insert(table, HeaderLine(14, "03/01/06 09:30", "XYZ09876", "RE:00013 Answer"));
    Insert(table, HeaderLine(8, "03/01/04 10:00", "ABC01234", "Earlier root"));
    Insert(table, HeaderLine(15, "03/01/07 10:00", "ABC01234", "RE:00099 Orphan"));
}

// The tree rows as a string. The pass composes them in a buffer that reports memory running out;
// these tables are small.
void WriteTreeRows(std::string& out, const CThreadTable& table, int treeMode, int messageMode,
                   std::string_view period) {
    CByteBuffer rows;
    quorvan::WriteTreeRows(rows, table, static_cast<TreeMode>(treeMode),
                           static_cast<MessageMode>(messageMode), period);
    ASSERT_FALSE(rows.OutOfMemory());
    out += rows.View();
}

// The rows of `text`, each from "<TR><TD NOWRAP>\n" up to its "</TD></TR>\n".
std::vector<std::string> Rows(const std::string& text) {
    std::vector<std::string> rows;
    for (std::size_t at = text.find(html::kRowOpen); at != std::string::npos;
         at = text.find(html::kRowOpen, at + 1)) {
        const std::size_t end = text.find("</TD></TR>\n", at);
        rows.push_back(text.substr(at, end + 11 - at));
    }
    return rows;
}

TEST(MessageFileName, FollowsTheMessageMode) {
    struct Case {
        int mode;
        std::int32_t thread;
        const char* name;
    };
    const Case cases[] = {
        {0, 123, "mes.html"},      {1, 123, "m03.html"},  {2, 123, "m0305.html"},
        {3, 123, "x00123.html"},   {3, 0, "x00000.html"}, {3, 99999, "x99999.html"},
        {3, 50001, "x50001.html"},  // thread numbers are used whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageFileName(static_cast<MessageMode>(c.mode), "03/05/17 12:34", c.thread),
                  c.name);
    }
}

TEST(MessagePass, WritesTheExamplePostingBlock) {
    CMemoryFileSystem fs;
    ASSERT_TRUE(fs.AddFolder("/out/"));
    OutputPath path("/out/");
    CThreadTable table;
    const std::string line = HeaderLine(123, "03/05/17 12:34", "ABC01234", "A&B");
    CMessageFiles files;
    ASSERT_EQ(BeginPostingBlock(ParseHeaderLine(line), line, table, MessageMode::kOneFile, path, fs,
                                files),
              PassStatus::kOk);
    EXPECT_EQ(files.CurrentName(), "mes.html");
    ASSERT_EQ(EndPostingBlock(files, "Hello\n> quote\n"), PassStatus::kOk);
    EXPECT_EQ(table.Count(), 1);
    ASSERT_EQ(CloseAll(files, fs), PassStatus::kOk);

    const std::string expected =
        std::string(html::kMessagePageHead) +
        "<A NAME=\"123\">\n<TABLE WIDTH=100% BORDER=1 CELLPADDING=4 CELLSPACING=0>\n"
        "\t<TR><TD BGCOLOR=#0053A6 class=F WIDTH=99%>A&#38;B</TD><TD BGCOLOR=#0053A6 class=F "
        "WIDTH=1% NOWRAP ALIGN=right>No.00123</TD></TR>\n"
        "\t<TR><TD BGCOLOR=#DCDCDC COLSPAN=2>\n"
        "\t\t<B>ABC01234</B> \x82\xb3\x82\xf1\x81@03/05/17 12:34\n" +
        std::string(html::kBlockMiddle) +
        "Hello<br>\n<FONT COLOR=#008000>&#62; quote<br>\n</FONT>" + std::string(html::kBlockTail);
    EXPECT_EQ(fs.FileBytes("/out/mes.html"), expected);

    // The next posting joins the same file without a second head; the foot comes once.
    const std::string next = HeaderLine(124, "03/05/18 00:00", "X", "t");
    ASSERT_EQ(BeginPostingBlock(ParseHeaderLine(next), next, table, MessageMode::kOneFile, path, fs,
                                files),
              PassStatus::kOk);
    ASSERT_EQ(EndPostingBlock(files, ""), PassStatus::kOk);
    ASSERT_EQ(CloseAll(files, fs), PassStatus::kOk);
    ASSERT_EQ(AppendMessageFooters(path, fs).status, PassStatus::kOk);
    const std::string bytes = *fs.FileBytes("/out/mes.html");
    EXPECT_EQ(bytes.find(html::kMessagePageHead, 1), std::string::npos);
    // An empty body: the block middle is followed directly by the block tail.
    EXPECT_NE(bytes.find(std::string(html::kBlockMiddle) + std::string(html::kBlockTail)),
              std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - html::kMessagePageFoot.size()), html::kMessagePageFoot);
}

TEST(MessagePass, ChoosesTheFileByModeAndThread) {
    struct Posting {
        int number;
        const char* dateTime;
        const char* title;
    };
    const Posting postings[] = {
        {123, "02/12/31 10:00", "root"},
        {130, "03/01/01 10:00", "RE:00123 reply"},
        {140, "03/01/15 10:00", "RE:00130 reply to reply"},
        {150, "02/12/30 10:00", "RE:00099 reply to a missing posting"},
    };
    struct Case {
        int mode;
        std::vector<std::string> names;  // the file of each posting, in order
    };
    const Case cases[] = {
        {0, {"mes.html", "mes.html", "mes.html", "mes.html"}},
        {1, {"m02.html", "m03.html", "m03.html", "m02.html"}},
        {2, {"m0212.html", "m0301.html", "m0301.html", "m0212.html"}},
        {3, {"x00123.html", "x00123.html", "x00123.html", "x00099.html"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CMemoryFileSystem fs;
        ASSERT_TRUE(fs.AddFolder("/out/"));
        OutputPath path("/out/");
        CThreadTable table;
        CMessageFiles files;
        for (std::size_t i = 0; i < std::size(postings); ++i) {
            const std::string line =
                HeaderLine(postings[i].number, postings[i].dateTime, "S", postings[i].title);
            ASSERT_EQ(BeginPostingBlock(ParseHeaderLine(line), line, table,
                                        static_cast<MessageMode>(c.mode), path, fs, files),
                      PassStatus::kOk);
            EXPECT_EQ(files.CurrentName(), c.names[i]);
            ASSERT_EQ(EndPostingBlock(files, "b\n"), PassStatus::kOk);
        }
        ASSERT_EQ(CloseAll(files, fs), PassStatus::kOk);
        ASSERT_EQ(AppendMessageFooters(path, fs).status, PassStatus::kOk);
        // Every file got exactly one head and one foot; blocks stand in log order.
        for (const std::string& name : fs.FilesIn("/out/")) {
            const std::string bytes = *fs.FileBytes("/out/" + name);
            EXPECT_EQ(bytes.find(html::kMessagePageHead), 0u) << name;
            EXPECT_EQ(bytes.find(html::kMessagePageFoot), bytes.size() - 142) << name;
        }
    }
}

TEST(MessagePass, FilesStayOpenAndTheirBlocksAreWrittenTogether) {
    CMemoryFileSystem fs;
    ASSERT_TRUE(fs.AddFolder("/out/"));
    OutputPath path("/out/");
    CThreadTable table;
    CMessageFiles files;
    // Years 02, 02, 03, 02: the file changes twice, and m02.html is still open (no new head).
    const char* dates[] = {"02/12/01 00:00", "02/12/02 00:00", "03/01/01 00:00", "02/12/03 00:00"};
    int number = 1;
    for (const char* date : dates) {
        const std::string line = HeaderLine(number++, date, "S", "t");
        ASSERT_EQ(BeginPostingBlock(ParseHeaderLine(line), line, table, MessageMode::kPerYear, path,
                                    fs, files),
                  PassStatus::kOk);
        ASSERT_EQ(EndPostingBlock(files, "b\n"), PassStatus::kOk);
    }
    EXPECT_EQ(fs.OpenFileCount(), 2);
    EXPECT_EQ(fs.WriteCount(), 0);
    ASSERT_EQ(CloseAll(files, fs), PassStatus::kOk);
    EXPECT_EQ(fs.OpenFileCount(), 0);
    EXPECT_EQ(fs.OpenCount(), 2);
    EXPECT_EQ(fs.WriteCount(), 2);
    const std::string year02 = *fs.FileBytes("/out/m02.html");
    EXPECT_EQ(year02.find(html::kMessagePageHead), 0u);
    EXPECT_EQ(year02.find(html::kMessagePageHead, 1), std::string::npos);
    EXPECT_LT(year02.find("<A NAME=\"2\">"), year02.find("<A NAME=\"4\">"));
}

TEST(MessagePass, AFileLeftWithManyBlocksWritesThemWhenAnotherTakesOver) {
    // Year 02 gathers a posting of 20,000 bytes; when year 03 takes over, m02.html writes them.
    const std::string first = HeaderLine(1, "02/12/01 00:00", "S", "t");
    const std::string second = HeaderLine(2, "03/01/01 00:00", "S", "t");
    const std::string body = std::string(20000, 'b') + "\n";
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing);
        CMemoryFileSystem fs;
        ASSERT_TRUE(fs.AddFolder("/out/"));
        if (failing) {
            fs.FailNthWrite(1);
        }
        OutputPath path("/out/");
        CThreadTable table;
        CMessageFiles files;
        ASSERT_EQ(BeginPostingBlock(ParseHeaderLine(first), first, table, MessageMode::kPerYear,
                                    path, fs, files),
                  PassStatus::kOk);
        ASSERT_EQ(EndPostingBlock(files, body), PassStatus::kOk);
        EXPECT_EQ(fs.WriteCount(), 0);
        const PassStatus status = BeginPostingBlock(ParseHeaderLine(second), second, table,
                                                    MessageMode::kPerYear, path, fs, files);
        EXPECT_EQ(fs.WriteCount(), 1);
        if (failing) {
            EXPECT_EQ(status, PassStatus::kWriteFailed);
            EXPECT_EQ(path.Path(), "/out/m02.html");
            EXPECT_EQ(fs.OpenFileCount(), 0);
        } else {
            EXPECT_EQ(status, PassStatus::kOk);
            EXPECT_NE(fs.FileBytes("/out/m02.html")->find(body.substr(0, 20000) + "<br>\n"),
                      std::string::npos);
        }
        EXPECT_EQ(CloseAll(files, fs), PassStatus::kOk);
        EXPECT_EQ(fs.OpenFileCount(), 0);
    }
}

// The message files "/out/x00001.html" on, `count` of them, each holding "blocks", and a tree page.
void AddMessageFiles(CMemoryFileSystem& fs, std::size_t count) {
    ASSERT_TRUE(fs.AddFolder("/out/"));
    ASSERT_TRUE(fs.AddFile("/out/tree.html", "tree"));
    for (std::size_t n = 1; n <= count; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "x%05zu.html", n);
        ASSERT_TRUE(fs.AddFile(std::string("/out/") + name, "blocks"));
    }
}

// The message files of `fs` that got their foot; every file has it once or not at all.
int FootedFiles(const CMemoryFileSystem& fs) {
    const std::string footed = "blocks" + std::string(html::kMessagePageFoot);
    int feet = 0;
    for (const std::string& name : fs.FilesIn("/out/")) {
        const std::string bytes = *fs.FileBytes("/out/" + name);
        if (name[0] == 'x') {
            EXPECT_TRUE(bytes == "blocks" || bytes == footed) << name;
            feet += bytes == footed ? 1 : 0;
        }
    }
    return feet;
}

TEST(MessagePass, ManyMessageFilesAreFootedOnTwoThreads) {
    const auto fill = [](CMemoryFileSystem& fs) { AddMessageFiles(fs, kFootThreadFiles + 50); };
    const auto count = [](const CMemoryFileSystem& fs) { return FootedFiles(fs); };
    {
        CMemoryFileSystem fs;
        fill(fs);
        OutputPath path("/out/");
        ASSERT_EQ(AppendMessageFooters(path, fs).status, PassStatus::kOk);
        EXPECT_EQ(count(fs), static_cast<int>(kFootThreadFiles + 50));
        EXPECT_EQ(fs.FileBytes("/out/tree.html"), "tree");
        EXPECT_EQ(fs.OpenFileCount(), 0);
    }
    {
        // A failed write ends the pass on both threads, naming its file and its reason.
        CMemoryFileSystem fs;
        fill(fs);
        fs.FailWriteWhen([](const CMemoryFileSystem::FileOperation& op) {
            return op.path == "/out/x00100.html";
        });
        OutputPath path("/out/");
        std::string reason;
        EXPECT_EQ(Footers(path, fs, reason), PassStatus::kWriteFailed);
        EXPECT_EQ(path.Path(), "/out/x00100.html");
        EXPECT_EQ(reason, "injected fault");
        EXPECT_LT(count(fs), static_cast<int>(kFootThreadFiles + 50));
        EXPECT_EQ(fs.OpenFileCount(), 0);
    }
    {
        // A stop asked for on the calling thread ends both; every file is whole and closed.
        for (const int before : {0, 10}) {
            CMemoryFileSystem fs;
            fill(fs);
            OutputPath path("/out/");
            int asked = 0;
            EXPECT_EQ(AppendMessageFooters(path, fs, [&] { return ++asked > before; }).status,
                      PassStatus::kOk);
            if (before == 0) {
                EXPECT_EQ(count(fs), 0);
            } else {
                // The calling thread footed a file after each "no" but the first.
                EXPECT_GE(count(fs), before - 1);
            }
            EXPECT_EQ(fs.OpenFileCount(), 0);
        }
    }
}

// The footer pass's two threads held where a test needs them.
// kHelperHeld: the first open of any thread but the one that made this file system (the pass's
// helper) waits until Release, which the calling thread's first LastError (asked right after a
// failure) also gives. Whoever releases it may lose the processor to it at once, before acting
// on what it decided; so a further open of the helper waits a while (kGrace) first, time for the
// calling thread to end the helper's work if it ends it at all. A helper that ignores the end
// waits once and then takes every other file.
// kBothMeet: the first open of each thread waits until both threads have come to theirs.
class CHeldFootThreads final : public test::CForwardingFileSystem {
  public:
    enum class Hold { kHelperHeld, kBothMeet };
    static constexpr std::chrono::seconds kGrace{2};

    CHeldFootThreads(FileSystem& inner, Hold hold) : CForwardingFileSystem(inner), m_hold(hold) {}

    std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (std::this_thread::get_id() != m_caller && m_hold == Hold::kHelperHeld) {
                if (++m_helperOpens == 1) {
                    m_changed.wait(lock, [this] { return m_released; });
                } else {
                    m_changed.wait_until(lock, m_releasedAt + kGrace, [] { return false; });
                }
            }
            if (m_hold == Hold::kBothMeet && m_arrived < 2) {
                m_helperOpens += std::this_thread::get_id() != m_caller ? 1 : 0;
                ++m_arrived;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_arrived == 2; });
            }
        }
        return CForwardingFileSystem::Open(path, mode);
    }
    std::string LastError() const override {
        if (std::this_thread::get_id() == m_caller) {
            Release();
        }
        return CForwardingFileSystem::LastError();
    }
    void Release() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_released) {
            m_released = true;
            m_releasedAt = std::chrono::steady_clock::now();
        }
        m_changed.notify_all();
    }
    int HelperOpens() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_helperOpens;
    }

  private:
    const Hold m_hold;
    const std::thread::id m_caller = std::this_thread::get_id();
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable bool m_released = false;
    mutable std::chrono::steady_clock::time_point m_releasedAt;
    int m_helperOpens = 0;
    int m_arrived = 0;
};

TEST(MessagePass, AFailedFootEndsTheOtherThreadsWorkAtOnce) {
    // The helper waits in its first open while the calling thread foots four files and fails
    // on its fifth; let go once the failure is known, it finishes the file in hand and no more
    // (a helper that starts only after the failure takes none).
    CMemoryFileSystem memory;
    AddMessageFiles(memory, kFootThreadFiles + 50);
    const std::thread::id caller = std::this_thread::get_id();
    int callerWrites = 0;
    memory.FailWriteWhen([&](const CMemoryFileSystem::FileOperation&) {
        return std::this_thread::get_id() == caller && ++callerWrites == 5;
    });
    CHeldFootThreads fs(memory, CHeldFootThreads::Hold::kHelperHeld);
    OutputPath path("/out/");
    std::string reason;
    EXPECT_EQ(Footers(path, fs, reason), PassStatus::kWriteFailed);
    EXPECT_EQ(reason, "injected fault");
    EXPECT_EQ(memory.FileBytes(path.Path()), "blocks");  // the file that failed, named
    // The helper may start only after the failure, and then takes nothing.
    EXPECT_LE(fs.HelperOpens(), 1);
    EXPECT_EQ(FootedFiles(memory), 4 + fs.HelperOpens());
    EXPECT_EQ(memory.OpenFileCount(), 0);
}

TEST(MessagePass, OnlyTheCallingThreadIsAskedToStopAndItsAnswerEndsBothThreads) {
    // Asked on any other thread, the question would reach a window's loop from a thread that
    // must never touch one.
    {
        CMemoryFileSystem fs;
        AddMessageFiles(fs, kFootThreadFiles + 50);
        const std::thread::id caller = std::this_thread::get_id();
        int asked = 0;
        int askedElsewhere = 0;
        OutputPath path("/out/");
        EXPECT_EQ(AppendMessageFooters(
                      path, fs,
                      [&] {
                          // Counted without a lock: only one thread may ask.
                          (std::this_thread::get_id() == caller ? asked : askedElsewhere)++;
                          return false;
                      })
                      .status,
                  PassStatus::kOk);
        EXPECT_EQ(askedElsewhere, 0);
        EXPECT_GE(asked, 2);
        EXPECT_EQ(FootedFiles(fs), static_cast<int>(kFootThreadFiles + 50));
    }
    // A stop on the fourth question. On one thread, three files were footed before it. On two,
    // the first question comes before the helper starts and the calling thread foots two files;
    // the helper, held in its first open until the stop, finishes that file and ends (or,
    // started after the stop, takes none).
    for (const std::size_t files : {std::size_t{10}, kFootThreadFiles + 50}) {
        SCOPED_TRACE(files);
        CMemoryFileSystem memory;
        AddMessageFiles(memory, files);
        CHeldFootThreads fs(memory, CHeldFootThreads::Hold::kHelperHeld);
        int asked = 0;
        OutputPath path("/out/");
        EXPECT_EQ(AppendMessageFooters(path, fs,
                                       [&] {
                                           if (++asked < 4) {
                                               return false;
                                           }
                                           fs.Release();
                                           return true;
                                       })
                      .status,
                  PassStatus::kOk);
        EXPECT_EQ(asked, 4);
        if (files < kFootThreadFiles) {
            EXPECT_EQ(fs.HelperOpens(), 0);
            EXPECT_EQ(FootedFiles(memory), 3);
        } else {
            // The file in hand, and at most one more taken before the answer took effect.
            EXPECT_LE(fs.HelperOpens(), 2);
            EXPECT_EQ(FootedFiles(memory), 2 + fs.HelperOpens());
        }
        EXPECT_EQ(memory.OpenFileCount(), 0);
    }
}

TEST(MessagePass, FootThreadsFailingAtOnceRecordOneFailureBetweenThem) {
    // Both threads take a file before either fails, so both record their failure: one of the
    // two is reported, whole. (The ThreadSanitizer lane sees the two records race without the
    // lock.)
    CMemoryFileSystem memory;
    AddMessageFiles(memory, kFootThreadFiles + 50);
    memory.FailWriteWhen([](const CMemoryFileSystem::FileOperation&) { return true; });
    CHeldFootThreads fs(memory, CHeldFootThreads::Hold::kBothMeet);
    OutputPath path("/out/");
    std::string reason;
    EXPECT_EQ(Footers(path, fs, reason), PassStatus::kWriteFailed);
    EXPECT_TRUE(path.Path() == "/out/x00001.html" || path.Path() == "/out/x00002.html")
        << path.Path();
    EXPECT_EQ(reason, "injected fault");
    EXPECT_EQ(fs.HelperOpens(), 1);
    EXPECT_EQ(FootedFiles(memory), 0);
    EXPECT_EQ(memory.OpenFileCount(), 0);
}

TEST(MessagePass, ExistingContentGetsNoHeadAndOtherFilesNoFoot) {
    CMemoryFileSystem fs;
    ASSERT_TRUE(fs.AddFolder("/out/"));
    ASSERT_TRUE(fs.AddFolder("/out/mdir/"));
    ASSERT_TRUE(fs.AddFile("/out/mes.html", "earlier\n"));
    ASSERT_TRUE(fs.AddFile("/out/tree.html", "tree"));
    ASSERT_TRUE(fs.AddFile("/out/memo.txt", "memo", /*readOnly=*/true));
    OutputPath path("/out/");
    CThreadTable table;
    const std::string line = HeaderLine(1, "03/01/01 00:00", "S", "t");
    CMessageFiles files;
    ASSERT_EQ(BeginPostingBlock(ParseHeaderLine(line), line, table, MessageMode::kOneFile, path, fs,
                                files),
              PassStatus::kOk);
    ASSERT_EQ(EndPostingBlock(files, ""), PassStatus::kOk);
    ASSERT_EQ(CloseAll(files, fs), PassStatus::kOk);
    ASSERT_EQ(AppendMessageFooters(path, fs).status, PassStatus::kOk);
    const std::string bytes = *fs.FileBytes("/out/mes.html");
    EXPECT_EQ(bytes.find("earlier\n<A NAME=\"1\">"), 0u);
    EXPECT_EQ(fs.FileBytes("/out/tree.html"), "tree");
    EXPECT_EQ(fs.FileBytes("/out/memo.txt"), "memo");  // cannot be opened: passed over
}

TEST(TreeRows, ExampleRowsOfTheThreadTable) {
    CThreadTable table;
    FillExampleTable(table);
    std::string out;
    WriteTreeRows(out, table, 0, 0, "");
    const std::vector<std::string> rows = Rows(out);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[1],
              "<TR><TD NOWRAP>\n<IMG SRC=\"../../_image/rootmes2.gif\"> <A HREF=\"mes.html#10\" "
              "TARGET=\"MES\" onClick=\"F(1)\">00010 <B>Hello world / ABC01234</B></A> [ 03/01/05 "
              "12:00 ]\n</TD></TR>\n");
    EXPECT_EQ(rows[2],
              "<TR><TD NOWRAP>\n\x84\xa5<IMG SRC=\"../../_image/leafmes2.gif\"> <A "
              "HREF=\"mes.html#11\" TARGET=\"MES\" onClick=\"F(2)\">00011 \x83R\x83\x81\x83\x93"
              "\x83g / DEF00001</A> [ 03/01/05 13:00 ]\n</TD></TR>\n");
    EXPECT_EQ(rows[4],
              "<TR><TD NOWRAP>\n\x84\xa0<FONT COLOR=white>\x84\xa0</FONT>\x84\xa4<IMG "
              "SRC=\"../../_image/leafmes2.gif\"> <A HREF=\"mes.html#14\" TARGET=\"MES\" "
              "onClick=\"F(4)\">00014 Answer / XYZ09876</A> [ 03/01/06 09:30 ]\n</TD></TR>\n");
    EXPECT_EQ(out.substr(0, html::kRowTableOpen.size()), html::kRowTableOpen);
    EXPECT_EQ(out.substr(out.size() - html::kRowTablesEnd.size()), html::kRowTablesEnd);
}

TEST(TreeRows, NumbersAreShownAndLinkedWhole) {
    CThreadTable table;
    Insert(table, HeaderLine(0, "03/01/01 00:00", "S", "zero"));
    Insert(table, HeaderLine(50000, "03/01/01 00:00", "S", "fifty thousand"));
    Insert(table, HeaderLine(50001, "03/01/01 00:00", "S", "RE:50000 reply"));
    std::string out;
    WriteTreeRows(out, table, 0, 3, "");
    EXPECT_NE(out.find("HREF=\"x00000.html#0\" TARGET=\"MES\" onClick=\"F(0)\">00000 "),
              std::string::npos);
    EXPECT_NE(out.find("HREF=\"x50000.html#50000\" TARGET=\"MES\" onClick=\"F(1)\">50000 "),
              std::string::npos);
    EXPECT_NE(out.find("HREF=\"x50000.html#50001\" TARGET=\"MES\" onClick=\"F(2)\">50001 "),
              std::string::npos);
}

TEST(TreeRows, ThreadsOfThePeriodAreShownWholeWithTheirIcons) {
    CThreadTable table;
    Insert(table, HeaderLine(1, "03/01/10 00:00", "S", "January root"));
    Insert(table, HeaderLine(2, "03/02/10 00:00", "S", "RE:00001 February reply"));
    Insert(table, HeaderLine(3, "03/03/10 00:00", "S", "RE:00001 March reply"));
    Insert(table, HeaderLine(4, "03/01/20 00:00", "S", "January only"));
    std::string february;
    WriteTreeRows(february, table, 2, 0, "03/02/01 00:00");
    const std::vector<std::string> rows = Rows(february);
    ASSERT_EQ(rows.size(), 3u);  // thread 1 whole; thread 4 has nothing in February
    EXPECT_NE(rows[0].find("rootmes1.gif"), std::string::npos);
    EXPECT_NE(rows[1].find("leafmes2.gif"), std::string::npos);
    EXPECT_NE(rows[2].find("leafmes1.gif"), std::string::npos);

    std::string april;
    WriteTreeRows(april, table, 2, 0, "03/04/01 00:00");
    EXPECT_EQ(april, std::string(html::kRowTableOpen) + std::string(html::kRowTablesEnd));
}

TEST(TreeRows, ThePeriodIndexFindsTheRowsTheWalkFinds) {
    CThreadTable table;
    // Threads over several months and years, a root dated after its replies' months, a root
    // numbered out of order, a month only replies were posted in, and a thread of 150 rows.
    Insert(table, HeaderLine(10, "03/01/10 00:00", "S", "January root"));
    Insert(table, HeaderLine(11, "03/02/10 00:00", "S", "RE:00010 February"));
    Insert(table, HeaderLine(12, "04/01/10 00:00", "S", "RE:00011 a year later"));
    Insert(table, HeaderLine(13, "03/03/10 00:00", "S", "March root"));
    Insert(table, HeaderLine(14, "03/01/11 00:00", "S", "RE:00013 dated January"));
    Insert(table, HeaderLine(5, "03/02/12 00:00", "S", "earlier number"));
    Insert(table, HeaderLine(20, "03/05/01 00:00", "S", "RE:00005 May reply only"));
    Insert(table, HeaderLine(30, "03/03/15 00:00", "S", "long thread"));
    for (int number = 31; number < 180; ++number) {
        Insert(table, HeaderLine(number, "03/03/16 00:00", "S", "RE:00030 x"));
    }
    Insert(table, HeaderLine(180, "03/01/31 00:00", "S", "January again"));
    for (const int treeMode : {1, 2}) {
        CPeriodIndex index;
        ASSERT_TRUE(index.Build(table, static_cast<TreeMode>(treeMode), SIZE_MAX));
        for (const char* period : {"03/01/01 00:00", "03/02/01 00:00", "03/03/01 00:00",
                                   "03/04/01 00:00", "03/05/01 00:00", "04/01/01 00:00"}) {
            SCOPED_TRACE(::testing::Message() << "tree mode " << treeMode << ", " << period);
            std::string walked;
            WriteTreeRows(walked, table, treeMode, 3, period);
            CByteBuffer indexed;
            quorvan::WriteTreeRows(indexed, table, static_cast<TreeMode>(treeMode),
                                   MessageMode::kPerThread, period, &index);
            EXPECT_EQ(indexed.View(), walked);
        }
    }
    // The index is held to the limit it is given, as the rows are.
    CPeriodIndex small;
    EXPECT_FALSE(small.Build(table, TreeMode::kPerMonth, 100));
}

TEST(TreeRows, TablesSplitOnlyBeforeARootOnceTheyHoldAHundredRows) {
    struct Case {
        int rootsBefore;   // single-row threads before the long thread
        int threadLength;  // rows of the long thread
        bool rootAfter;    // one more single-row thread at the end
        std::vector<int> firstRowsAfterSplits;
    };
    const Case cases[] = {
        {99, 1, false, {}},      // 100 rows and no root after them: no split
        {99, 1, true, {100}},    // 100 rows before a root: split; the index runs on
        {98, 2, true, {100}},    // the long thread ends at 100 rows
        {60, 150, true, {210}},  // a thread is never cut; the root after it starts a table
        {100, 150, true, {100, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rootsBefore << "+" << c.threadLength);
        CThreadTable table;
        int number = 1;
        for (int i = 0; i < c.rootsBefore; ++i, ++number) {
            Insert(table, HeaderLine(number, "03/01/01 00:00", "S", "root"));
        }
        const int longRoot = number++;
        Insert(table, HeaderLine(longRoot, "03/01/01 00:00", "S", "long"));
        for (int i = 1; i < c.threadLength; ++i, ++number) {
            char title[32];
            std::snprintf(title, sizeof title, "RE:%05d x", longRoot);
            Insert(table, HeaderLine(number, "03/01/01 00:00", "S", title));
        }
        if (c.rootAfter) {
            Insert(table, HeaderLine(number, "03/01/01 00:00", "S", "after"));
        }
        std::string out;
        WriteTreeRows(out, table, 0, 0, "");
        std::vector<int> firstRows;
        const std::string split = std::string(html::kRowTableSplit) + std::string(html::kRowOpen);
        for (std::size_t at = out.find(split); at != std::string::npos;
             at = out.find(split, at + 1)) {
            const std::size_t index = out.find("onClick=\"F(", at) + 11;
            firstRows.push_back(std::stoi(out.substr(index)));
        }
        EXPECT_EQ(firstRows, c.firstRowsAfterSplits);
    }
}

TEST(TreeRows, RowsDeeperThanTheMaskEndInItsLastColumn) {
    CThreadTable table;
    Insert(table, HeaderLine(1, "03/01/01 00:00", "S", "root"));
    for (int n = 2; n <= 70; ++n) {
        char title[32];
        std::snprintf(title, sizeof title, "RE:%05d x", n - 1);
        Insert(table, HeaderLine(n, "03/01/01 00:00", "S", title));
    }
    std::string out;
    WriteTreeRows(out, table, 0, 0, "");
    const std::vector<std::string> rows = Rows(out);
    ASSERT_EQ(rows.size(), 70u);
    // Depth 69: 63 white lines, then the corner in column 63, the font closed before the icon.
    const std::string& deepest = rows.back();
    std::string white;
    for (int k = 0; k < 63; ++k) {
        white += "\x84\xa0";
    }
    EXPECT_EQ(
        deepest.substr(0, 100),
        ("<TR><TD NOWRAP>\n<FONT COLOR=white>" + white + "</FONT>\x84\xa4<IMG").substr(0, 100));
    EXPECT_NE(deepest.find("</FONT>\x84\xa4<IMG"), std::string::npos);
}

TEST(TreePages, NavigationOfMonthPages) {
    CThreadTable table;
    Insert(table, HeaderLine(1, "03/01/05 00:00", "S", "January"));
    Insert(table, HeaderLine(2, "03/02/05 00:00", "S", "February"));
    Insert(table, HeaderLine(3, "03/03/05 00:00", "S", "March"));
    CMemoryFileSystem fs;
    ASSERT_TRUE(fs.AddFolder("/out/"));
    std::string last;
    ASSERT_EQ(TreePages(table, TreeMode::kPerMonth, MessageMode::kOneFile, "F", "R", fs, last),
              PassStatus::kOk);
    EXPECT_EQ(last, "t0303.html");
    const std::string page = *fs.FileBytes("/out/t0302.html");
    const std::string head = std::string(html::kTreePageHead) + "F</A>\x81@\n\t\t\tR</NOBR>\n</TR>";
    EXPECT_EQ(page.substr(0, head.size()), head);
    EXPECT_EQ(page.substr(head.size(), page.find(html::kRowTableOpen) - head.size()),
              "<TR><TD BGCOLOR=#DCDCDC><A HREF=\"t0301.html\">03\x94N01\x8c\x8e</A>\x81\xa9"
              "<B>03\x94N02\x8c\x8e</B>\x81\xa8<A HREF=\"t0303.html\">03\x94N03\x8c\x8e</A>"
              "</TD></TR></TABLE>\n");
    EXPECT_NE(fs.FileBytes("/out/t0301.html")
                  ->find("<TR><TD BGCOLOR=#DCDCDC><B>03\x94N01\x8c\x8e"
                         "</B>\x81\xa8<A HREF=\"t0302.html\">"),
              std::string::npos);
}

// Roots dated January, February, January, March in number order: January begins a page twice.
// The folder holds what writing all four pages in order leaves: January's file is its second
// page, between February and March, with the rows of both January threads.
TEST(TreePages, APeriodThatBeginsTwoPagesKeepsItsLastPage) {
    CThreadTable table;
    Insert(table, HeaderLine(1, "03/01/05 00:00", "S", "January"));
    Insert(table, HeaderLine(2, "03/02/05 00:00", "S", "February"));
    Insert(table, HeaderLine(3, "03/01/20 00:00", "S", "January again"));
    Insert(table, HeaderLine(4, "03/03/05 00:00", "S", "March"));
    Insert(table, HeaderLine(5, "03/03/06 00:00", "S", "RE:00003 late reply"));
    CMemoryFileSystem fs;
    ASSERT_TRUE(fs.AddFolder("/out/"));
    std::string last;
    ASSERT_EQ(TreePages(table, TreeMode::kPerMonth, MessageMode::kOneFile, "", "", fs, last),
              PassStatus::kOk);
    EXPECT_EQ(last, "t0303.html");
    std::vector<std::string> files = fs.FilesIn("/out/");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"t0301.html", "t0302.html", "t0303.html"}));
    EXPECT_EQ(fs.OpenCount(), 3);  // each file once
    const std::string head = std::string(html::kTreePageHead) + "</A>\x81@\n\t\t\t</NOBR>\n</TR>";
    struct Page {
        const char* name;
        const char* navigation;
        std::size_t rows;
    };
    const Page kPages[] = {
        {"t0301.html",
         "<TR><TD BGCOLOR=#DCDCDC><A HREF=\"t0302.html\">03\x94N02\x8c\x8e</A>\x81\xa9"
         "<B>03\x94N01\x8c\x8e</B>\x81\xa8<A HREF=\"t0303.html\">03\x94N03\x8c\x8e</A>"
         "</TD></TR></TABLE>\n",
         3},  // threads 1 and 3, with its reply of March
        {"t0302.html",
         "<TR><TD BGCOLOR=#DCDCDC><A HREF=\"t0301.html\">03\x94N01\x8c\x8e</A>\x81\xa9"
         "<B>03\x94N02\x8c\x8e</B>\x81\xa8<A HREF=\"t0301.html\">03\x94N01\x8c\x8e</A>"
         "</TD></TR></TABLE>\n",
         1},
        {"t0303.html",
         "<TR><TD BGCOLOR=#DCDCDC><A HREF=\"t0301.html\">03\x94N01\x8c\x8e</A>\x81\xa9"
         "<B>03\x94N03\x8c\x8e</B></TD></TR></TABLE>\n",
         3},  // thread 3 for its reply, and thread 4
    };
    for (const Page& expected : kPages) {
        SCOPED_TRACE(expected.name);
        const std::string page = *fs.FileBytes(std::string("/out/") + expected.name);
        const std::string navigation(expected.navigation);
        EXPECT_EQ(page.substr(0, head.size()), head);
        EXPECT_EQ(page.substr(head.size(), navigation.size()), navigation);
        std::string rows;
        const std::string period = std::string("03/") + std::string(expected.name + 3, 2);
        WriteTreeRows(rows, table, 2, 0, period);
        EXPECT_EQ(page.substr(head.size() + navigation.size()), rows);
        EXPECT_EQ(Rows(rows).size(), expected.rows);
    }
}

TEST(TreePages, NamesAndNavigationByTreeMode) {
    struct Case {
        int mode;
        std::vector<std::string> pages;
        const char* navigation;  // of the first page
    };
    const Case cases[] = {
        {0, {"tree.html"}, "</TABLE>\n"},
        {1, {"t03.html"}, "<TR><TD BGCOLOR=#DCDCDC><B>03\x94N</B></TD></TR></TABLE>\n"},
        {2,
         {"t0301.html", "t0305.html"},
         "<TR><TD BGCOLOR=#DCDCDC><B>03\x94N01\x8c\x8e</B>\x81\xa8<A HREF=\"t0305.html\">"
         "03\x94N05\x8c\x8e</A></TD></TR></TABLE>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CThreadTable table;
        Insert(table, HeaderLine(1, "03/01/05 00:00", "S", "January"));
        Insert(table, HeaderLine(2, "03/05/05 00:00", "S", "May"));
        CMemoryFileSystem fs;
        ASSERT_TRUE(fs.AddFolder("/out/"));
        std::string last;
        ASSERT_EQ(TreePages(table, static_cast<TreeMode>(c.mode), MessageMode::kOneFile, "", "", fs,
                            last),
                  PassStatus::kOk);
        EXPECT_EQ(fs.FilesIn("/out/"), c.pages);
        EXPECT_EQ(last, c.pages.back());
        const std::string page = *fs.FileBytes("/out/" + c.pages[0]);
        const std::string head =
            std::string(html::kTreePageHead) + "</A>\x81@\n\t\t\t</NOBR>\n</TR>";
        EXPECT_EQ(page.substr(head.size(), std::string(c.navigation).size()), c.navigation);
        EXPECT_EQ(page.substr(page.size() - html::kRowTablesEnd.size()), html::kRowTablesEnd);
    }
}

TEST(TreePages, LargePagesAreWrittenInPiecesWithTheSameBytes) {
    // 3,000 postings over three months: a thread every ten postings, its replies chained, so the
    // page of tree mode 0 holds about 900 KB of rows.
    CThreadTable table;
    for (int n = 1; n <= 3000; ++n) {
        char date[16];
        std::snprintf(date, sizeof date, "03/%02d/05 00:00", 1 + (n - 1) / 1000);
        char title[32];
        std::snprintf(title, sizeof title, n % 10 == 1 ? "Topic <%d>" : "RE:%05d & so on",
                      n % 10 == 1 ? n : n - 1);
        Insert(table, HeaderLine(n, date, "SENDER", title));
    }
    for (const TreeMode mode : {TreeMode::kOnePage, TreeMode::kPerMonth}) {
        SCOPED_TRACE(static_cast<int>(mode));
        CMemoryFileSystem fs;
        ASSERT_TRUE(fs.AddFolder("/out/"));
        std::string last;
        ASSERT_EQ(TreePages(table, mode, MessageMode::kOneFile, "F", "R", fs, last),
                  PassStatus::kOk);
        const std::string page = *fs.FileBytes("/out/" + last);
        const std::int32_t start = mode == TreeMode::kOnePage ? 0 : 2000;
        std::string rows;
        WriteTreeRows(rows, table, static_cast<int>(mode), 0,
                      CThreadTable::DateTime(table.At(start)));
        ASSERT_GT(Rows(rows).size(), 2 * kTreePieceRows);
        ASSERT_GE(page.size(), rows.size());
        EXPECT_TRUE(page.compare(page.size() - rows.size(), rows.size(), rows) == 0);
        EXPECT_GT(fs.WriteCount(), 5);  // the rows in more than one piece
    }
    // A piece that cannot be written, and rows that do not fit: the page ends there, closed.
    {
        CMemoryFileSystem fs;
        ASSERT_TRUE(fs.AddFolder("/out/"));
        fs.FailNthWrite(5);
        std::string last;
        EXPECT_EQ(TreePages(table, TreeMode::kOnePage, MessageMode::kOneFile, "", "", fs, last),
                  PassStatus::kWriteFailed);
        EXPECT_EQ(fs.WriteCount(), 5);
        EXPECT_EQ(fs.OpenFileCount(), 0);
    }
    {
        CMemoryFileSystem fs;
        ASSERT_TRUE(fs.AddFolder("/out/"));
        std::string last;
        EXPECT_EQ(TreePages(table, TreeMode::kOnePage, MessageMode::kOneFile, "", "", fs, last,
                            32 * 1024),
                  PassStatus::kOutOfMemory);
        EXPECT_EQ(fs.OpenFileCount(), 0);
    }
}

TEST(TreePages, FailuresAreReported) {
    CThreadTable table;
    Insert(table, HeaderLine(1, "03/01/05 00:00", "S", "January"));
    Insert(table, HeaderLine(2, "03/02/05 00:00", "S", "February"));
    std::string last;
    {
        CMemoryFileSystem fs;
        ASSERT_TRUE(fs.AddFolder("/out/"));
        fs.FailFirstOpenOf("/out/t0302.html");
        EXPECT_EQ(TreePages(table, TreeMode::kPerMonth, MessageMode::kOneFile, "", "", fs, last),
                  PassStatus::kOpenFailed);
        EXPECT_EQ(fs.FilesIn("/out/"), std::vector<std::string>{"t0301.html"});
    }
    {
        CMemoryFileSystem fs;
        ASSERT_TRUE(fs.AddFolder("/out/"));
        fs.FailNthWrite(2);
        EXPECT_EQ(TreePages(table, TreeMode::kPerMonth, MessageMode::kOneFile, "", "", fs, last),
                  PassStatus::kWriteFailed);
        EXPECT_EQ(fs.OpenFileCount(), 0);
    }
}

}  // namespace
}  // namespace quorvan
