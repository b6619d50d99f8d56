#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "convert/conversion_run.h"
#include "platform/fake/fake_run_ui.h"
#include "platform/fake/memory_file_system.h"
#include "platform/posix/iconv_text_codec.h"

namespace quorvan {
namespace {

const TextCodec& Codec() {
    static const std::unique_ptr<IconvTextCodec> codec = IconvTextCodec::Create();
    return *codec;
}

// Test texts are written in UTF-8; logs and archives hold CP932.
std::string Sjis(const std::string& utf8) {
    return Codec().ToCp932(utf8);
}

// A header line: number, date and time, sender padded to 19 columns, title (UTF-8).
std::string Header(int number, const char* dateTime, const char* sender, const char* title) {
    char head[64];
    std::snprintf(head, sizeof head, "%05d %s %-19s", number, dateTime, sender);
    return head + Sjis(title);
}

class ConversionRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs.AddFolder("/in/"));
        ASSERT_TRUE(fs.AddFolder("/out/"));
        params.ForumName = "A";
        params.RoomName = "B";
        params.LogPath = "/in/log.txt";
        params.OutputFolder = "/out";
    }

    void WriteLog(const std::vector<std::string>& lines) {
        std::string bytes;
        for (const std::string& line : lines) {
            bytes += line + "\r\n";
        }
        ASSERT_TRUE(fs.AddFile("/in/log.txt", bytes));
    }

    // Three postings over two months: a root, its reply, a root of the next month.
    void WriteSmallLog() {
        WriteLog({"free text before the first posting",
                  Header(1, "03/01/05 12:00", "ABC01234", "Hello world"), "first body",
                  Header(2, "03/01/06 09:30", "XYZ09876", "RE:00001 Hello"), "> first body",
                  "reply", Header(3, "03/02/01 00:00", "ABC01234", "Next month"), "third"});
    }

    RunOutcome Run() { return RunConversion(params, fs, ui, codec); }

    // The run ended with exactly one message, and released everything.
    void ExpectOnlyMessage(const char* utf8Text) {
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, utf8Text);
        EXPECT_EQ(ui.messages[0].caption, "");
        EXPECT_EQ(ui.messages[0].buttons, MessageButtons::kOk);
        ExpectReleased();
    }
    // Every file closed, the cursor back as it was.
    void ExpectReleased() {
        EXPECT_EQ(fs.OpenFileCount(), 0);
        EXPECT_EQ(ui.waitDepth, 0);
    }

    MemoryFileSystem fs;
    FakeRunUi ui;
    const TextCodec& codec = Codec();
    ConvertParams params;
};

constexpr const char* kOutputOpenFailed = "出力用のファイルのオープンに失敗しました。";
constexpr const char* kOutputWriteFailed = "出力用のファイルへの書き込みに失敗しました。";

TEST_F(ConversionRunTest, WritesTheFramePageAndOffersToOpenIt) {
    WriteSmallLog();
    ASSERT_EQ(Run(), RunOutcome::kWritten);

    const std::string index =
        "<HTML>\n<HEAD>\n<META HTTP-EQUIV=\"Content-type\" CONTENT=\"text/html;charset=x-sjis\">\n"
        "<TITLE>A\x81^B</TITLE>\n</HEAD>\n<FRAMESET ROWS=\"40%,*\">\n"
        "<FRAME NAME=\"TREE\" SRC=\"tree.html\">\n<FRAME NAME=\"MES\" SRC=\"mes.html\">\n"
        "</FRAMESET>\n</HTML>\n";
    EXPECT_EQ(index.size(), 224u);
    EXPECT_EQ(fs.FileBytes("/out/index.html"), index);

    ASSERT_EQ(ui.messages.size(), 1u);
    const MessageRequest& done = ui.messages[0];
    EXPECT_EQ(done.text, "ファイル出力終了しました。OKを押すと結果を表示します。");
    EXPECT_EQ(done.caption, "ミルカトスログ作成ソフト");
    EXPECT_EQ(done.buttons, MessageButtons::kOkCancel);
    EXPECT_EQ(done.icon, MessageIcon::kInformation);
    EXPECT_EQ(done.defaultButton, 0);
    EXPECT_EQ(ui.opened, std::vector<std::string>{"/out/index.html"});
    EXPECT_EQ(ui.waitCursorShown, 1);
    ExpectReleased();
}

TEST_F(ConversionRunTest, CancelOnTheCompletionMessageOpensNothing) {
    WriteSmallLog();
    ui.answers = {MessageAnswer::kCancel};
    ASSERT_EQ(Run(), RunOutcome::kWritten);
    EXPECT_TRUE(ui.opened.empty());
    EXPECT_TRUE(fs.HasFile("/out/index.html"));
}

TEST_F(ConversionRunTest, FrameNamesTheLastPostingsFileAndTheLastTreePage) {
    WriteLog({Header(10, "03/01/05 12:00", "A", "root ten"), "x",
              Header(20, "03/03/05 12:00", "A", "root twenty"), "x",
              Header(21, "03/04/05 12:00", "A", "RE:00010 late reply"), "x"});
    params.TreeMode = 2;
    params.MessageMode = 3;
    ASSERT_EQ(Run(), RunOutcome::kWritten);
    const std::string index = *fs.FileBytes("/out/index.html");
    // The last posting answers thread 10, which is not the highest thread.
    EXPECT_NE(index.find("SRC=\"x00010.html\""), std::string::npos) << index;
    // The last page in table order is the month of the last root.
    EXPECT_NE(index.find("SRC=\"t0303.html\""), std::string::npos) << index;
}

TEST_F(ConversionRunTest, NamesTypedInTheDialogReachTheArchiveAsCp932) {
    WriteSmallLog();
    params.ForumName = "趣味の部屋";
    params.RoomName = "雑談😀";  // no CP932 form: a character reference, nothing lost
    ASSERT_EQ(Run(), RunOutcome::kWritten);
    const std::string index = *fs.FileBytes("/out/index.html");
    EXPECT_NE(index.find("<TITLE>" + Sjis("趣味の部屋／雑談") + "&#128512;</TITLE>"),
              std::string::npos);
}

TEST_F(ConversionRunTest, GoNameAndRoomNumberChangeNoOutputFile) {
    WriteSmallLog();
    ASSERT_EQ(Run(), RunOutcome::kWritten);
    std::vector<std::pair<std::string, std::string>> first;
    for (const std::string& path : fs.AllFiles()) {
        first.emplace_back(path, *fs.FileBytes(path));
    }
    params.ForumGoName = "FABCDE";
    params.RoomNumber = "12";
    ASSERT_EQ(Run(), RunOutcome::kWritten);
    std::vector<std::pair<std::string, std::string>> second;
    for (const std::string& path : fs.AllFiles()) {
        second.emplace_back(path, *fs.FileBytes(path));
    }
    EXPECT_EQ(first, second);
}

TEST_F(ConversionRunTest, EmptiesTheFolderAfterOneQuestionAndKeepsSubfolders) {
    WriteSmallLog();
    ASSERT_TRUE(fs.AddFile("/out/old.html", "old"));
    ASSERT_TRUE(fs.AddFolder("/out/keep/"));
    ASSERT_TRUE(fs.AddFile("/out/keep/inner.html", "inner"));
    ASSERT_TRUE(fs.AddFile("/out/tree.html", "stale"));
    ui.answers = {MessageAnswer::kYes, MessageAnswer::kCancel};
    ASSERT_EQ(Run(), RunOutcome::kWritten);

    ASSERT_EQ(ui.messages.size(), 2u);
    const MessageRequest& question = ui.messages[0];
    EXPECT_EQ(question.text, "/out/*.*を削除してもいいですか？");
    EXPECT_EQ(question.caption, "削除の確認");
    EXPECT_EQ(question.buttons, MessageButtons::kYesNo);
    EXPECT_EQ(question.icon, MessageIcon::kQuestion);
    EXPECT_EQ(question.defaultButton, 1);  // No

    EXPECT_FALSE(fs.HasFile("/out/old.html"));
    EXPECT_EQ(fs.FileBytes("/out/keep/inner.html"), "inner");
    EXPECT_NE(fs.FileBytes("/out/tree.html"), "stale");
}

TEST_F(ConversionRunTest, FolderWithoutFilesIsUsedWithoutAQuestion) {
    WriteSmallLog();
    ASSERT_TRUE(fs.AddFolder("/out/sub/"));
    ui.answers = {MessageAnswer::kCancel};
    ASSERT_EQ(Run(), RunOutcome::kWritten);
    ASSERT_EQ(ui.messages.size(), 1u);  // only the completion message
    EXPECT_TRUE(fs.HasFolder("/out/sub/"));
}

TEST_F(ConversionRunTest, AnsweringNoLeavesTheFolderUntouched) {
    WriteSmallLog();
    ASSERT_TRUE(fs.AddFile("/out/mine.txt", "keep me"));
    ui.answers = {MessageAnswer::kNo};
    EXPECT_EQ(Run(), RunOutcome::kDeclined);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(fs.FilesIn("/out/"), std::vector<std::string>{"mine.txt"});
    EXPECT_EQ(fs.FileBytes("/out/mine.txt"), "keep me");
    EXPECT_EQ(fs.WriteCount(), 0);
    EXPECT_EQ(ui.waitCursorShown, 0);
    ExpectReleased();
}

TEST_F(ConversionRunTest, FailedDeletionIsNotReportedAndTheFileStays) {
    WriteSmallLog();
    ASSERT_TRUE(fs.AddFile("/out/a.txt", "a"));
    ASSERT_TRUE(fs.AddFile("/out/b.txt", "b"));
    fs.FailNthDelete(1);
    ui.answers = {MessageAnswer::kYes, MessageAnswer::kCancel};
    ASSERT_EQ(Run(), RunOutcome::kWritten);
    EXPECT_TRUE(fs.HasFile("/out/a.txt"));
    EXPECT_FALSE(fs.HasFile("/out/b.txt"));
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(ConversionRunTest, RefusalsBeforeAnythingIsAskedOrDeleted) {
    struct Case {
        const char* name;
        std::string logPath;
        std::string outputFolder;
        const char* message;
    };
    const Case cases[] = {
        {"missing log", "/in/none.txt", "/out", "入力用のファイルがオープンできません。"},
        {"empty output folder", "/in/log.txt", "", "出力先フォルダが指定されていません。"},
        {"folder too long", "/in/log.txt", "/" + std::string(kPathCapacity - 12, 'a'),
         "出力先フォルダのパスが長すぎます。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFileSystem fresh;
        ASSERT_TRUE(fresh.AddFolder("/in/"));
        ASSERT_TRUE(fresh.AddFolder("/out/"));
        ASSERT_TRUE(fresh.AddFile("/in/log.txt", Header(1, "03/01/05 12:00", "A", "t") + "\n"));
        ASSERT_TRUE(fresh.AddFile("/out/mine.txt", "keep me"));
        FakeRunUi freshUi;
        params.LogPath = c.logPath;
        params.OutputFolder = c.outputFolder;
        EXPECT_EQ(RunConversion(params, fresh, freshUi, codec), RunOutcome::kFailed);
        ASSERT_EQ(freshUi.messages.size(), 1u);
        EXPECT_EQ(freshUi.messages[0].text, c.message);
        EXPECT_EQ(freshUi.messages[0].buttons, MessageButtons::kOk);
        EXPECT_EQ(fresh.FilesIn("/out/"), std::vector<std::string>{"mine.txt"});
        EXPECT_EQ(fresh.OpenFileCount(), 0);
        EXPECT_EQ(freshUi.waitCursorShown, 0);
    }
}

TEST_F(ConversionRunTest, LogWithoutPostingsEmptiesTheFolderAndWritesNothing) {
    WriteLog({"just text", "00012 03-04-05 06:07 not a header"});
    ASSERT_TRUE(fs.AddFile("/out/old.html", "old"));
    ui.answers = {MessageAnswer::kYes};
    EXPECT_EQ(Run(), RunOutcome::kFailed);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "テキスト形式ログファイルの中に発言が１つもありませんでした。");
    EXPECT_TRUE(fs.FilesIn("/out/").empty());
    ExpectReleased();
}

TEST_F(ConversionRunTest, MissingOutputFolderFailsAtTheFirstMessageFile) {
    WriteSmallLog();
    params.OutputFolder = "/nowhere";
    EXPECT_EQ(Run(), RunOutcome::kFailed);
    ExpectOnlyMessage(kOutputOpenFailed);
    EXPECT_FALSE(fs.HasFolder("/nowhere/"));
}

TEST_F(ConversionRunTest, MessageFileThatCannotBeOpenedEndsTheRun) {
    WriteSmallLog();
    params.MessageMode = 2;
    fs.FailFirstOpenOf("/out/m0302.html");  // the third posting's file
    EXPECT_EQ(Run(), RunOutcome::kFailed);
    ExpectOnlyMessage(kOutputOpenFailed);
    // The earlier postings' file is complete block by block, without its foot; nothing else.
    EXPECT_EQ(fs.FilesIn("/out/"), std::vector<std::string>{"m0301.html"});
    const std::string file = *fs.FileBytes("/out/m0301.html");
    EXPECT_EQ(file.substr(file.size() - 9), "</TABLE>\n");
}

TEST_F(ConversionRunTest, ReadOnlyFileSurvivesTheEmptyingAndBlocksItsName) {
    WriteSmallLog();
    ASSERT_TRUE(fs.AddFile("/out/mes.html", "read-only", /*readOnly=*/true));
    ui.answers = {MessageAnswer::kYes};
    EXPECT_EQ(Run(), RunOutcome::kFailed);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, kOutputOpenFailed);
    EXPECT_EQ(fs.FileBytes("/out/mes.html"), "read-only");
    ExpectReleased();
}

TEST_F(ConversionRunTest, TreePageThatCannotBeCreatedEndsTheRunWithoutFramePage) {
    WriteSmallLog();
    params.TreeMode = 2;
    fs.FailFirstOpenOf("/out/t0302.html");
    EXPECT_EQ(Run(), RunOutcome::kFailed);
    ExpectOnlyMessage(kOutputOpenFailed);
    EXPECT_EQ(fs.FilesIn("/out/"), (std::vector<std::string>{"mes.html", "t0301.html"}));
    const std::string messages = *fs.FileBytes("/out/mes.html");
    EXPECT_EQ(messages.substr(messages.size() - 16), "</BODY>\n</HTML>\n");
}

TEST_F(ConversionRunTest, FramePageThatCannotBeCreatedEndsTheRun) {
    WriteSmallLog();
    fs.FailFirstOpenOf("/out/index.html");
    EXPECT_EQ(Run(), RunOutcome::kFailed);
    ExpectOnlyMessage(kOutputOpenFailed);
    EXPECT_EQ(fs.FilesIn("/out/"), (std::vector<std::string>{"mes.html", "tree.html"}));
}

TEST_F(ConversionRunTest, FailedWriteOrCloseIsReportedNotTakenForSuccess) {
    struct Case {
        const char* path;
        bool failClose;
        std::vector<std::string> left;  // the files the run leaves in the output folder
    };
    const Case cases[] = {
        {"/out/mes.html", false, {"mes.html"}},
        {"/out/tree.html", false, {"mes.html", "tree.html"}},
        {"/out/index.html", false, {"mes.html", "tree.html", "index.html"}},
        {"/out/mes.html", true, {"mes.html"}},
        {"/out/index.html", true, {"mes.html", "tree.html", "index.html"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.failClose ? " close" : " write"));
        MemoryFileSystem fresh;
        ASSERT_TRUE(fresh.AddFolder("/in/"));
        ASSERT_TRUE(fresh.AddFolder("/out/"));
        ASSERT_TRUE(fresh.AddFile("/in/log.txt", Header(1, "03/01/05 12:00", "A", "t") + "\nb\n"));
        const std::string path = c.path;
        if (c.failClose) {
            fresh.FailCloseWhen(
                [path](const MemoryFileSystem::FileOperation& op) { return op.path == path; });
        } else {
            fresh.FailWriteWhen(
                [path](const MemoryFileSystem::FileOperation& op) { return op.path == path; });
        }
        FakeRunUi freshUi;
        EXPECT_EQ(RunConversion(params, fresh, freshUi, codec), RunOutcome::kFailed);
        ASSERT_EQ(freshUi.messages.size(), 1u);
        EXPECT_EQ(freshUi.messages[0].text, kOutputWriteFailed);
        EXPECT_EQ(fresh.FilesIn("/out/"), c.left);
        EXPECT_EQ(fresh.OpenFileCount(), 0);
        EXPECT_EQ(freshUi.waitDepth, 0);
        EXPECT_TRUE(freshUi.opened.empty());
    }
}

TEST_F(ConversionRunTest, ReaderOrTableOutOfMemoryEndsTheRunWithAMessage) {
    struct Case {
        const char* name;
        RunLimits limits;
        const char* message;
    };
    RunLimits reader;
    reader.wholeFileLimit = 0;   // stream, from the inline buffer
    reader.readerHeapLimit = 0;  // no line may outgrow it
    RunLimits table;
    table.tableMemoryLimit = 1;  // not even the first block of entries
    const Case cases[] = {
        {"reader", reader, "メモリが不足したため、変換を中止しました。"},
        {"table", table, "メモリが不足したため、変換を中止しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFileSystem fresh;
        ASSERT_TRUE(fresh.AddFolder("/in/"));
        ASSERT_TRUE(fresh.AddFolder("/out/"));
        // The second posting's body has a line longer than the inline buffer.
        ASSERT_TRUE(fresh.AddFile("/in/log.txt", Header(1, "03/01/05 12:00", "A", "t") + "\nb\n" +
                                                     Header(2, "03/01/05 12:00", "A", "u") + "\n" +
                                                     std::string(10000, 'x') + "\n"));
        FakeRunUi freshUi;
        EXPECT_EQ(RunConversion(params, fresh, freshUi, codec, c.limits), RunOutcome::kFailed);
        ASSERT_EQ(freshUi.messages.size(), 1u);
        EXPECT_EQ(freshUi.messages[0].text, c.message);
        EXPECT_EQ(fresh.OpenFileCount(), 0);
        EXPECT_EQ(freshUi.waitDepth, 0);
        // The reader's case: the first posting's file stays, without its foot; nothing else.
        EXPECT_EQ(fresh.FilesIn("/out/"), c.name == std::string("reader")
                                              ? std::vector<std::string>{"mes.html"}
                                              : std::vector<std::string>{});
    }
}

TEST_F(ConversionRunTest, EveryBufferThatGrowsWithTheLogEndsTheRunWhenMemoryRunsOut) {
    // Each log outgrows one buffer first: 4096 bytes hold a short posting's header line, body
    // and block, but not the long ones here, nor the rows of forty postings.
    std::string manyPostings;
    for (int i = 1; i <= 40; ++i) {
        manyPostings += Header(i, "03/01/05 12:00", "A", "t") + "\nb\n";
    }
    struct Case {
        const char* name;
        std::string log;
        std::vector<std::string> left;  // the files the run leaves in the output folder
    };
    const Case cases[] = {
        {"header line",
         Header(1, "03/01/05 12:00", "A", std::string(5000, 'x').c_str()) + "\nb\n",
         {}},
        // The posting's file was opened for it; its block is never written.
        {"body",
         Header(1, "03/01/05 12:00", "A", "t") + "\n" + std::string(5000, 'x') + "\n",
         {"mes.html"}},
        {"block head",
         Header(1, "03/01/05 12:00", "A", std::string(700, '<').c_str()) + "\nb\n",
         {"mes.html"}},
        {"block body",
         Header(1, "03/01/05 12:00", "A", "t") + "\n" + std::string(1000, '<') + "\n",
         {"mes.html"}},
        // Every posting was written with its foot; the tree page is never created.
        {"tree rows", manyPostings, {"mes.html"}},
    };
    RunLimits limits;
    limits.bufferLimit = 4096;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFileSystem fresh;
        ASSERT_TRUE(fresh.AddFolder("/in/"));
        ASSERT_TRUE(fresh.AddFolder("/out/"));
        ASSERT_TRUE(fresh.AddFile("/in/log.txt", c.log));
        FakeRunUi freshUi;
        EXPECT_EQ(RunConversion(params, fresh, freshUi, codec, limits), RunOutcome::kFailed);
        ASSERT_EQ(freshUi.messages.size(), 1u);
        EXPECT_EQ(freshUi.messages[0].text, "メモリが不足したため、変換を中止しました。");
        EXPECT_EQ(fresh.FilesIn("/out/"), c.left);
        EXPECT_EQ(fresh.OpenFileCount(), 0);
        EXPECT_EQ(freshUi.waitDepth, 0);
        if (!c.left.empty()) {
            const std::string messages = *fresh.FileBytes("/out/mes.html");
            EXPECT_EQ(messages.empty(), c.name != std::string("tree rows"));
        }
        // The same log converts when nothing is limited.
        MemoryFileSystem unlimited;
        ASSERT_TRUE(unlimited.AddFolder("/in/"));
        ASSERT_TRUE(unlimited.AddFolder("/out/"));
        ASSERT_TRUE(unlimited.AddFile("/in/log.txt", c.log));
        FakeRunUi unlimitedUi;
        EXPECT_EQ(RunConversion(params, unlimited, unlimitedUi, codec), RunOutcome::kWritten);
    }
}

TEST_F(ConversionRunTest, FailedReadOfTheLogIsReportedNotTakenForItsEnd) {
    // Streaming from the start: the second read of the log fails midway through it.
    std::string log = Header(1, "03/01/05 12:00", "A", "t") + "\n";
    for (int i = 0; i < 2000; ++i) {
        log += "body line of some length\n";
    }
    ASSERT_TRUE(fs.AddFile("/in/log.txt", log));
    fs.FailReadWhen([](const MemoryFileSystem::FileOperation& op) { return op.index == 2; });
    RunLimits limits;
    limits.wholeFileLimit = 0;
    EXPECT_EQ(RunConversion(params, fs, ui, codec, limits), RunOutcome::kFailed);
    ExpectOnlyMessage("入力用のファイルの読み込みに失敗しました。");
    EXPECT_FALSE(fs.HasFile("/out/index.html"));
}

TEST_F(ConversionRunTest, BodyRunsToTheNextHeaderNotBelowTheCurrentNumber) {
    WriteLog({Header(5, "03/01/05 12:00", "A", "five"), "body of five",
              Header(3, "02/01/01 00:00", "B", "quoted header"), "",
              Header(5, "03/01/06 12:00", "C", "five again"), "second five",
              Header(6, "03/01/07 12:00", "D", "six"), "", ""});
    ui.answers = {MessageAnswer::kCancel};
    ASSERT_EQ(Run(), RunOutcome::kWritten);
    const std::string messages = *fs.FileBytes("/out/mes.html");
    // Three blocks: 5, 5 again and 6; the header numbered 3 stays in the body of the first.
    std::size_t anchors = 0;
    for (std::size_t at = messages.find("<A NAME=\""); at != std::string::npos;
         at = messages.find("<A NAME=\"", at + 1)) {
        ++anchors;
    }
    EXPECT_EQ(anchors, 4u);  // the page's TOP anchor and three postings
    EXPECT_NE(messages.find("body of five<br>\n00003 02/01/01 00:00 B"), std::string::npos);
    EXPECT_EQ(messages.find("<A NAME=\"3\">"), std::string::npos);
    // Trailing empty lines belong to the last body.
    EXPECT_NE(messages.find("\t\t\t<TD VALIGN=TOP WIDTH=64>\x81@</TD><TD VALIGN=TOP><BR>\n"
                            "<br>\n<br>\n\t\t\t</TD>"),
              std::string::npos);
}

}  // namespace
}  // namespace quorvan
