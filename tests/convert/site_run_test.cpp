// A site's list, its run over the memory file system, and the texts of its list pages.
#include "convert/site_run.h"
#include "html/site_templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "html/site_pages.h"
#include "platform/fake/fake_run_ui.h"
#include "platform/fake/memory_file_system.h"
#include "platform/posix/iconv_text_codec.h"
#include "platform/posix/posix_file_system.h"
#include "tests/support/sync_recorder.h"
#include "tests/support/temp_folder.h"

namespace quorvan {
namespace {

class SiteRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        codec = CIconvTextCodec::Create();
        ASSERT_TRUE(codec);
    }
    // The rooms of `list`, read for the site /site/ with the digits 0 0; fails the test on a
    // fault.
    std::vector<SiteRoom> Rooms(const std::string& list) {
        std::vector<SiteRoom> rooms;
        std::vector<std::string> problems;
        EXPECT_TRUE(ReadSiteList(list, "/lists/", "/site/", 0, 0, *codec, rooms, problems));
        for (const std::string& problem : problems) {
            ADD_FAILURE() << problem;
        }
        return rooms;
    }
    std::vector<std::string> Problems(const std::string& list) {
        std::vector<SiteRoom> rooms;
        std::vector<std::string> problems;
        EXPECT_FALSE(ReadSiteList(list, "/lists/", "/site/", 0, 0, *codec, rooms, problems));
        EXPECT_TRUE(rooms.empty());
        return problems;
    }
    // A memory file system with the logs /logs/a.log and /logs/b.log.
    void AddLogs() {
        ASSERT_TRUE(files.AddFolder("/logs/"));
        ASSERT_TRUE(files.AddFile("/logs/a.log",
                                  "00001 03/01/10 10:00 AAA00001 One\nbody\n"
                                  "00002 03/02/11 10:00 AAA00002 Two\n"));
        ASSERT_TRUE(files.AddFile("/logs/b.log", "00001 02/12/31 23:59 BBB00001 Only\n"));
    }

    std::unique_ptr<CIconvTextCodec> codec;
    CMemoryFileSystem files;
    CFakeRunUi ui;
};

TEST_F(SiteRunTest, ListLinesBecomeRunsInTheirFolders) {
    const std::vector<SiteRoom> rooms = Rooms(
        "\xEF\xBB\xBF# forum\tGO\r\n"
        "Forum\tGO\t12\tRoom\tlogs/a.log\r\n"
        "\n"
        "Forum\tGO\t7\tRoom 7\t/abs/b.log\t2\t3\n");
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0].line, 2);
    EXPECT_EQ(rooms[0].params.LogPath, "/lists/logs/a.log");  // from the list's folder
    EXPECT_EQ(rooms[0].params.OutputFolder, "/site/GO/12");
    EXPECT_EQ(rooms[0].params.RoomName, "Room");  // the CR of a CR LF is not part of a field
    EXPECT_EQ(rooms[0].params.TreeMode, TreeMode::kOnePage);
    EXPECT_EQ(rooms[1].line, 4);
    EXPECT_EQ(rooms[1].params.LogPath, "/abs/b.log");
    EXPECT_EQ(rooms[1].params.TreeMode, TreeMode::kPerMonth);
    EXPECT_EQ(rooms[1].params.MessageMode, MessageMode::kPerThread);
}

TEST_F(SiteRunTest, NamesAreRefusedBeyondTheCapacitiesOfARunNotCut) {
    const std::string emoji = "\xF0\x9F\x98\x80";  // 😀, "&#128512;" in the archive: 9 bytes
    struct Case {
        std::string forum;
        std::string go;
        bool accepted;
    };
    const Case cases[] = {
        {std::string(127, 'f'), "G", true},
        {std::string(128, 'f'), "G", false},
        {std::string(118, 'f') + emoji, "G", true},
        {std::string(119, 'f') + emoji, "G", false},
        {"F", std::string(79, 'g'), true},
        {"F", std::string(80, 'g'), false},
        {"F", std::string(39, 'g') + "\xE3\x81\x82", true},  // あ: 2 bytes in Shift-JIS
        {"F", std::string(78, 'g') + "\xE3\x81\x82", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forum.size());
        SCOPED_TRACE(c.go.size());
        const std::string list = c.forum + "\t" + c.go + "\t1\tR\tx.log\n";
        std::vector<SiteRoom> rooms;
        std::vector<std::string> problems;
        EXPECT_EQ(ReadSiteList(list, "", "/site/", 0, 0, *codec, rooms, problems), c.accepted);
        if (!c.accepted) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_NE(problems[0].find("line 1: the "), std::string::npos) << problems[0];
            EXPECT_NE(problems[0].find("bytes in Shift-JIS"), std::string::npos) << problems[0];
        }
    }
}

TEST_F(SiteRunTest, FoldersThatCouldReachOutsideTheSiteOrCollideAreRefused) {
    const std::pair<std::string, const char*> cases[] = {
        {"F\t.\t1\tR\tx\n", "line 1: the GO name is \".\""},
        {"F\tG\t..\tR\tx\n", "line 1: the room number is \".\" or \"..\""},
        {"F\ta\\b\t1\tR\tx\n", "line 1: the GO name holds a path separator"},
        {"F\tG\t/etc\tR\tx\n", "line 1: the room number holds a path separator"},
        {"F\tG\t1\x7f\tR\tx\n", "line 1: the room number holds a control character"},
        {"F\t G\t1\tR\tx\n", "line 1: the GO name begins or ends with a space"},
        {"F\tG\t1 \tR\tx\n", "line 1: the room number begins or ends with a space"},
        {"F\tG\t12a\tR\tx\nF\tG\t12A\tR\tx\n", "line 2: the folder G/12A is line 1's already"},
        {"F\t_Image\t1\tR\tx\n", "the site's own icon folder"},
        {"F\tindex.html\t1\tR\tx\n", "the site's own index page"},
        {"F\tG\tIndex.HTML\tR\tx\n", "taken by the forum's page"},
        {"F\tG\t1\tR\tx\nF\tg\t1\tR\tx\n", "line 2: the folder g/1 is line 1's already"},
        {"F\tG\t1\tR\tx\nE\tG\t2\tR\tx\n",
         "line 2: the forum of GO name G is \"E\" here but \"F\""},
        {"F\tG\t1\tR\t\n", "line 1: LOG is empty"},
        {std::string("F\tG\t1\tR\tx\0y\n", 12), "line 1: holds a NUL byte"},
    };
    for (const auto& [list, message] : cases) {
        SCOPED_TRACE(list);
        const std::vector<std::string> problems = Problems(list);
        ASSERT_FALSE(problems.empty());
        EXPECT_NE(problems[0].find(message), std::string::npos) << problems[0];
    }
    // Every fault of every line is told at once, in line order.
    const std::vector<std::string> problems = Problems("F\t..\t1\tR\tx\t9\t0\nF\tG\t1\tR\n");
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].substr(0, 7), "line 1:");
    EXPECT_EQ(problems[1].substr(0, 7), "line 1:");
    EXPECT_EQ(problems[2].substr(0, 7), "line 2:");
}

TEST_F(SiteRunTest, AFailedFolderOrPageIsReportedAndTheRestIsWritten) {
    AddLogs();
    const std::vector<SiteRoom> rooms = Rooms(
        "Forum\tGO\t1\tRoom 1\t/logs/a.log\nForum\tGO\t2\tRoom 2\t/logs/b.log\n"
        "Other\tOT\t1\tRoom\t/logs/b.log\n");
    ASSERT_TRUE(files.AddFolder("/site/OT/"));
    const std::string oldPage = std::string(html::kListPageHead) + "the old forum page";
    ASSERT_TRUE(files.AddFile("/site/OT/index.html", oldPage));
    files.FailCreateFolder("/site/GO/2");
    files.FailRenameWhen([](const CMemoryFileSystem::FileOperation& op) {
        return op.path == "/site/OT/index.html";
    });
    std::vector<SiteRoomResult> results;
    EXPECT_EQ(RunSite(rooms, "/site/", files, ui, *codec, results), SiteOutcome::kSomeFailed);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].outcome, RunOutcome::kWritten);
    EXPECT_EQ(results[0].report.postings, 2u);
    EXPECT_EQ(results[0].report.firstDateTime, "03/01/10 10:00");
    EXPECT_EQ(results[0].report.lastDateTime, "03/02/11 10:00");
    EXPECT_EQ(results[1].outcome, RunOutcome::kFailed);
    EXPECT_EQ(results[2].outcome, RunOutcome::kWritten);

    std::vector<std::string> texts;
    for (const MessageRequest& message : ui.messages) {
        texts.push_back(message.text + " | " + message.detail);
    }
    ASSERT_EQ(texts.size(), 3u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[0], "line 2 (GO/2): cannot create the folder | /site/GO/2: injected fault");
    EXPECT_EQ(texts[1],
              "line 2 (GO/2): not converted this time, and there is no archive of it to list | ");
    EXPECT_EQ(texts[2], "cannot write the page | /site/OT/index.html: injected fault");
    // The forum page that failed stays as it was, no temporary file is left, and the site
    // index lists only the forum whose page was written.
    EXPECT_EQ(files.FileBytes("/site/OT/index.html"), oldPage);
    EXPECT_EQ(files.FilesIn("/site/OT/"), std::vector<std::string>{"index.html"});
    const std::string index = files.FileBytes("/site/index.html").value_or("");
    EXPECT_NE(index.find("<A HREF=\"GO/index.html\">Forum</A>"), std::string::npos);
    EXPECT_EQ(index.find("OT/index.html"), std::string::npos);
    const std::string forum = files.FileBytes("/site/GO/index.html").value_or("");
    EXPECT_NE(forum.find("<A HREF=\"1/index.html\">Room 1</A></TD><TD NOWRAP ALIGN=RIGHT>2</TD>"
                         "<TD NOWRAP>03/01/10 \x81\x60 03/02/11</TD>"),
              std::string::npos)
        << forum;
    EXPECT_EQ(forum.find("2/index.html"), std::string::npos);
}

TEST_F(SiteRunTest, AFolderHoldingAFileTheSiteReadsIsRefusedBeforeAnythingIsAsked) {
    AddLogs();
    // Room 1's own log in its folder is spared by its run; room 2's log and the list there
    // would be deleted by room 1's emptying.
    ASSERT_TRUE(files.AddFolder("/site/GO/1/"));
    ASSERT_TRUE(files.AddFile("/site/GO/1/own.log", *files.FileBytes("/logs/a.log")));
    ASSERT_TRUE(files.AddFile("/site/GO/1/two.log", *files.FileBytes("/logs/b.log")));
    ASSERT_TRUE(files.AddFile("/site/GO/1/list.tsv", "the list"));
    const std::vector<std::string> before = files.AllFiles();
    std::vector<SiteRoomResult> results;
    EXPECT_EQ(RunSite(Rooms("Forum\tGO\t1\tRoom 1\t/site/GO/1/own.log\n"
                            "Forum\tGO\t2\tRoom 2\t/site/GO/1/two.log\n"),
                      "/site/", files, ui, *codec, results, {"/site/GO/1/list.tsv"}),
              SiteOutcome::kRefused);
    EXPECT_EQ(files.AllFiles(), before);
    ASSERT_EQ(ui.messages.size(), 2u);  // no question was asked
    EXPECT_EQ(ui.messages[0].text,
              "line 1 (GO/1): its folder holds /site/GO/1/two.log (the log of line 2), which "
              "emptying the folder would delete; move it out of the folder");
    EXPECT_NE(ui.messages[1].text.find("holds /site/GO/1/list.tsv (/site/GO/1/list.tsv)"),
              std::string::npos);

    // Its own log alone is no reason to refuse: the run spares it.
    ui.messages.clear();
    EXPECT_EQ(RunSite(Rooms("Forum\tGO\t1\tRoom 1\t/site/GO/1/own.log\n"
                            "Forum\tGO\t2\tRoom 2\t/logs/b.log\n"),
                      "/site/", files, ui, *codec, results),
              SiteOutcome::kWritten);
    EXPECT_TRUE(files.HasFile("/site/GO/1/own.log"));
    EXPECT_FALSE(files.HasFile("/site/GO/1/two.log"));
}

TEST_F(SiteRunTest, AFileThatCameAfterTheQuestionIsNotDeletedUnasked) {
    AddLogs();
    ASSERT_TRUE(files.AddFolder("/site/GO/1/"));  // empty: the site asks nothing
    ui.stopWhen = [this] {
        static_cast<void>(files.AddFile("/site/GO/1/late.txt", "mine"));
        return false;
    };
    std::vector<SiteRoomResult> results;
    EXPECT_EQ(RunSite(Rooms("Forum\tGO\t1\tRoom 1\t/logs/a.log\n"
                            "Forum\tGO\t2\tRoom 2\t/logs/b.log\n"),
                      "/site/", files, ui, *codec, results),
              SiteOutcome::kSomeFailed);
    EXPECT_EQ(files.FileBytes("/site/GO/1/late.txt"), "mine");
    EXPECT_EQ(results[0].outcome, RunOutcome::kDeclined);
    EXPECT_EQ(results[1].outcome, RunOutcome::kWritten);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0].text,
              "line 1 (GO/1): files came into /site/GO/1/ after the question; they are not "
              "deleted and the room is not converted");
    // Its folder holds no archive from before: the forum page leaves it out, never listing it
    // with 0 postings and no dates.
    EXPECT_EQ(ui.messages.back().text,
              "line 1 (GO/1): not converted this time, and there is no archive of it to list");
    const std::string forum = files.FileBytes("/site/GO/index.html").value_or("");
    EXPECT_EQ(forum.find("1/index.html"), std::string::npos) << forum;
    EXPECT_NE(forum.find("<A HREF=\"2/index.html\">Room 2</A></TD><TD NOWRAP ALIGN=RIGHT>1</TD>"),
              std::string::npos)
        << forum;
}

// A site keeps its rooms: a room not converted this time, or no longer in the list, keeps its
// row of the forum page as long as its archive is there, and the site says so.
TEST_F(SiteRunTest, ARoomNotConvertedThisTimeOrNoLongerListedKeepsItsRow) {
    AddLogs();
    const std::string both =
        "Forum\tGO\t1\tRoom 1\t/logs/a.log\nForum\tGO\t2\tRoom 2\t/logs/b.log\n";
    std::vector<SiteRoomResult> results;
    ASSERT_EQ(RunSite(Rooms(both), "/site/", files, ui, *codec, results), SiteOutcome::kWritten);
    const std::string forumPage = files.FileBytes("/site/GO/index.html").value_or("");
    const std::string siteIndex = files.FileBytes("/site/index.html").value_or("");
    ASSERT_NE(forumPage.find("2/index.html"), std::string::npos);

    // Room 2's folder is held by another run: its archive stays, and so does its row.
    {
        std::unique_ptr<FolderLock> held;
        ASSERT_EQ(files.LockFolder("/site/GO/2/", held), FolderLockStatus::kLocked);
        ui.messages.clear();
        EXPECT_EQ(RunSite(Rooms(both), "/site/", files, ui, *codec, results),
                  SiteOutcome::kSomeFailed);
        EXPECT_EQ(results[1].outcome, RunOutcome::kFailed);
    }
    EXPECT_EQ(files.FileBytes("/site/GO/index.html"), forumPage);
    EXPECT_EQ(files.FileBytes("/site/index.html"), siteIndex);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text,
              "line 2 (GO/2): not converted this time; its archive from before stays listed");

    // A shorter list: the room it no longer names stays listed, with its postings counted.
    ui.messages.clear();
    EXPECT_EQ(
        RunSite(Rooms("Forum\tGO\t1\tRoom 1\t/logs/a.log\n"), "/site/", files, ui, *codec, results),
        SiteOutcome::kWritten);
    EXPECT_EQ(files.FileBytes("/site/GO/index.html"), forumPage);
    EXPECT_EQ(files.FileBytes("/site/index.html"), siteIndex);
    ASSERT_EQ(ui.messages.size(), 2u);  // the question, then the note
    EXPECT_EQ(ui.messages[1].text,
              "/site/GO/2 is no longer in the list; its archive stays and stays listed");

    // A room whose archive is gone drops off its forum's page.
    ASSERT_TRUE(files.Delete("/site/GO/2/index.html"));
    EXPECT_EQ(
        RunSite(Rooms("Forum\tGO\t1\tRoom 1\t/logs/a.log\n"), "/site/", files, ui, *codec, results),
        SiteOutcome::kWritten);
    EXPECT_EQ(files.FileBytes("/site/GO/index.html").value_or("").find("2/index.html"),
              std::string::npos);
}

TEST_F(SiteRunTest, ANewListPageReachesTheDiskBeforeItTakesTheName) {
    // Renamed before its bytes are on the disk, a power failure could leave an empty page where
    // the site's old one was. On the real file system, once new and once replacing the pages.
    const test::CTempFolder temp;
    ASSERT_FALSE(temp.Prefix().empty());
    const std::string site = temp.Prefix() + "site/";
    const std::string log = temp.Prefix() + "a.log";
    std::FILE* file = std::fopen(log.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("00001 03/01/10 10:00 AAA00001 One\n", file);
    std::fclose(file);
    std::vector<SiteRoom> rooms;
    std::vector<std::string> problems;
    ASSERT_TRUE(ReadSiteList("Forum\tGO\t1\tRoom\t" + log + "\n", temp.Prefix(), site, 0, 0, *codec,
                             rooms, problems));
    CPosixFileSystem disk;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const test::CSyncRecorder recorder;
        std::vector<SiteRoomResult> results;
        ASSERT_EQ(RunSite(rooms, site, disk, ui, *codec, results), SiteOutcome::kWritten);
        EXPECT_TRUE(recorder.FlushedBeforeRenamedTo(site + "GO/index.html"));
        EXPECT_TRUE(recorder.FlushedBeforeRenamedTo(site + "index.html"));
    }
}

TEST_F(SiteRunTest, OneSiteRunAtATimeAndTheLockIsTakenBeforeAnythingIsAsked) {
    AddLogs();
    ASSERT_TRUE(files.AddFolder("/site/GO/1/"));
    ASSERT_TRUE(files.AddFile("/site/GO/1/old.html", "old"));
    std::unique_ptr<FolderLock> held;
    ASSERT_EQ(files.LockFolder("/site/", held), FolderLockStatus::kLocked);
    const std::vector<std::string> before = files.AllFiles();
    std::vector<SiteRoomResult> results;
    EXPECT_EQ(
        RunSite(Rooms("Forum\tGO\t1\tRoom 1\t/logs/a.log\n"), "/site/", files, ui, *codec, results),
        SiteOutcome::kRefused);
    EXPECT_EQ(files.AllFiles(), before);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "another site run is writing into /site/; try again once it ended");
}

// A room's run may ask only the questions the site knows how to answer for it; a new one is
// shown and refused, never answered Yes for every room.
TEST_F(SiteRunTest, ARoomsQuestionTheSiteDoesNotKnowIsRefusedNotAnswered) {
    const std::unique_ptr<RunUi> room = MakeRoomUi(ui, "line 3 (GO/1)", true);
    MessageRequest question;
    question.text = "overwrite the files of another folder?";
    question.buttons = MessageButtons::kYesNo;
    EXPECT_EQ(room->ShowMessage(question), MessageAnswer::kNo);
    question.buttons = MessageButtons::kOkCancel;
    EXPECT_EQ(room->ShowMessage(question), MessageAnswer::kCancel);
    ASSERT_EQ(ui.messages.size(), 2u);
    for (const MessageRequest& shown : ui.messages) {
        EXPECT_EQ(shown.buttons, MessageButtons::kOk);  // the site's user is not asked either
        EXPECT_EQ(shown.text.substr(0, 15), "line 3 (GO/1): ");
    }
    // The questions it knows: the emptying its site allowed, and no opening of each room.
    EmptyingQuestion emptying;
    emptying.folders.push_back({"/site/GO/1/", {"old.html"}});
    EXPECT_TRUE(room->ConfirmEmptying(emptying));
    EXPECT_FALSE(MakeRoomUi(ui, "line 3 (GO/1)", false)->ConfirmEmptying(emptying));
    EXPECT_EQ(ui.messages.back().text,
              "line 3 (GO/1): files came into /site/GO/1/ after the question; they are not "
              "deleted and the room is not converted");
    EXPECT_FALSE(room->OfferToOpen({"/site/GO/1/index.html", {}}));
}

TEST_F(SiteRunTest, AStopBetweenRoomsLeavesTheListPagesUnwritten) {
    AddLogs();
    const std::vector<SiteRoom> rooms =
        Rooms("Forum\tGO\t1\tRoom 1\t/logs/a.log\nForum\tGO\t2\tRoom 2\t/logs/b.log\n");
    ui.stopWhen = [this] { return files.HasFile("/site/GO/1/index.html"); };
    std::vector<SiteRoomResult> results;
    EXPECT_EQ(RunSite(rooms, "/site/", files, ui, *codec, results), SiteOutcome::kInterrupted);
    EXPECT_FALSE(files.HasFolder("/site/GO/2/"));
    EXPECT_FALSE(files.HasFile("/site/GO/index.html"));
    EXPECT_FALSE(files.HasFile("/site/index.html"));
}

TEST_F(SiteRunTest, ListPagesEscapeNamesOnceAndLinkFoldersByTheirUtf8Bytes) {
    const struct {
        const char* native;
        const char* text;
        const char* link;
    } cases[] = {
        {"Room 7", "Room 7", "Room%207"},
        {"A&B <C>\"", "A&#38;B &#60;C&#62;&#34;", "A%26B%20%3CC%3E%22"},
        // 雑談: CP932 in the page, UTF-8 in the link.
        {"\xE9\x9B\x91\xE8\xAB\x87", "\x8e\x47\x92\x6b", "%E9%9B%91%E8%AB%87"},
        // A character CP932 lacks becomes a reference that is not converted again.
        {"x\xF0\x9F\x98\x80&", "x&#128512;&#38;", "x%F0%9F%98%80%26"},
        {"a%2F..", "a%2F..", "a%252F.."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.native);
        EXPECT_EQ(ListPageText(*codec, c.native), c.text);
        EXPECT_EQ(LinkPathSegment(*codec, c.native), c.link);
    }
}

}  // namespace
}  // namespace quorvan
