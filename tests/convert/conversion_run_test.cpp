#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "convert/conversion_run.h"
#include "platform/fake/fake_run_ui.h"
#include "platform/fake/memory_file_system.h"
#include "platform/posix/iconv_text_codec.h"
#include "platform/posix/posix_file_system.h"
#include "tests/support/file_system_env.h"
#include "tests/support/forwarding_file_system.h"
#include "tests/support/log_lines.h"

namespace quorvan {
namespace {

const TextCodec& Codec() {
    static const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    return *codec;
}

// Test texts are written in UTF-8; logs and archives hold CP932.
std::string Sjis(const std::string& utf8) {
    return Codec().ToCp932(utf8);
}

// A header line: number, date and time, sender padded to 19 columns, title (UTF-8).
std::string Header(int number, const char* dateTime, const char* sender, const char* title) {
    return test::HeaderLine(number, dateTime, sender, Sjis(title));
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

    CMemoryFileSystem fs;
    CFakeRunUi ui;
    const TextCodec& codec = Codec();
    ConvertParams params;
};

constexpr const char* kOutputOpenFailed = "出力用のファイルのオープンに失敗しました。";
constexpr const char* kOutputFolderBusy = "出力先フォルダには別の変換が書き込んでいます。";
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
    params.TreeMode = TreeMode::kPerMonth;
    params.MessageMode = MessageMode::kPerThread;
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

TEST_F(ConversionRunTest, AnyAnswerButYesLeavesTheFolderUntouched) {
    // A box closed without a button press, or a front end that offers other buttons, must
    // never be taken for a Yes.
    for (const MessageAnswer answer : {MessageAnswer::kCancel, MessageAnswer::kOk}) {
        SCOPED_TRACE(static_cast<int>(answer));
        CMemoryFileSystem fresh;
        ASSERT_TRUE(fresh.AddFolder("/in/"));
        ASSERT_TRUE(fresh.AddFolder("/out/"));
        ASSERT_TRUE(fresh.AddFile("/in/log.txt", Header(1, "03/01/05 12:00", "A", "t") + "\n"));
        ASSERT_TRUE(fresh.AddFile("/out/mine.txt", "keep me"));
        CFakeRunUi freshUi;
        freshUi.answers = {answer};
        EXPECT_EQ(RunConversion(params, fresh, freshUi, codec), RunOutcome::kDeclined);
        EXPECT_EQ(freshUi.messages.size(), 1u);
        EXPECT_EQ(fresh.FilesIn("/out/"), std::vector<std::string>{"mine.txt"});
        EXPECT_EQ(fresh.FileBytes("/out/mine.txt"), "keep me");
        EXPECT_EQ(fresh.WriteCount(), 0);
        EXPECT_EQ(fresh.OpenFileCount(), 0);
    }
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

TEST_F(ConversionRunTest, TheLogIsNeverDeletedWithTheOutputFolder) {
    struct Case {
        const char* name;
        bool withOtherFile;
        std::size_t messages;  // with the question, or only the completion message
    };
    const Case cases[] = {
        {"beside another file", true, 2},
        {"alone: nothing to delete, nothing asked", false, 1},
    };
    const std::string log = Header(1, "03/01/05 12:00", "A", "t") + "\nbody\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryFileSystem fresh;  // the platform's flavour: POSIX deletes open files
        ASSERT_TRUE(fresh.AddFolder("/out/"));
        ASSERT_TRUE(fresh.AddFile("/out/room.log", log));
        if (c.withOtherFile) {
            ASSERT_TRUE(fresh.AddFile("/out/old.html", "old"));
        }
        CFakeRunUi freshUi;
        params.LogPath = "/out/room.log";
        EXPECT_EQ(RunConversion(params, fresh, freshUi, codec), RunOutcome::kWritten);
        EXPECT_EQ(fresh.FileBytes("/out/room.log"), log);
        EXPECT_FALSE(fresh.HasFile("/out/old.html"));
        EXPECT_TRUE(fresh.HasFile("/out/index.html"));
        EXPECT_EQ(freshUi.messages.size(), c.messages);
    }
}

// A file system on which the open log cannot tell its identity (as a network share may not).
class CUnidentifiedLogFileSystem final : public test::CForwardingFileSystem {
  public:
    CUnidentifiedLogFileSystem(FileSystem& inner, std::string logPath)
        : CForwardingFileSystem(inner), m_logPath(std::move(logPath)) {}
    std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override {
        std::unique_ptr<File> file = CForwardingFileSystem::Open(path, mode);
        if (file && path == m_logPath) {
            return std::make_unique<CUnidentified>(std::move(file));
        }
        return file;
    }

  private:
    class CUnidentified final : public test::CForwardingFile {
      public:
        using CForwardingFile::CForwardingFile;
        bool Identity(FileIdentity&) override { return false; }
    };
    std::string m_logPath;
};

TEST_F(ConversionRunTest, ALogWhoseIdentityCannotBeTakenSparesEveryFileOfTheFolder) {
    // The log may lie in the folder under another name: with no identity to tell it by, no file
    // of the folder is taken for anything but a possible input, and none is deleted.
    const std::string log = Header(1, "03/01/05 12:00", "A", "t") + "\nbody\n";
    ASSERT_TRUE(fs.AddFile("/out/room.log", log));
    ASSERT_TRUE(fs.AddFile("/out/old.html", "old"));
    params.LogPath = "/out/room.log";
    CUnidentifiedLogFileSystem unidentified(fs, params.LogPath);
    EXPECT_EQ(RunConversion(params, unidentified, ui, codec), RunOutcome::kWritten);
    EXPECT_EQ(fs.DeleteCount(), 0);
    EXPECT_EQ(fs.FileBytes("/out/room.log"), log);
    EXPECT_EQ(fs.FileBytes("/out/old.html"), "old");
    EXPECT_TRUE(fs.HasFile("/out/index.html"));
    ASSERT_EQ(ui.messages.size(), 1u);  // the completion message: nothing to ask about

    // Nor is a file under an output name written into or replaced, which could be the log
    // itself: the run is refused before anything is asked, as for the log under that name.
    for (const char* name : {"mes.html", "tree.html", "index.html"}) {
        SCOPED_TRACE(name);
        CMemoryFileSystem fresh;
        ASSERT_TRUE(fresh.AddFolder("/out/"));
        ASSERT_TRUE(fresh.AddFile(std::string("/out/") + name, log));
        ConvertParams named = params;
        named.LogPath = std::string("/out/") + name;
        CUnidentifiedLogFileSystem unknown(fresh, named.LogPath);
        CFakeRunUi namedUi;
        EXPECT_EQ(RunConversion(named, unknown, namedUi, codec), RunOutcome::kFailed);
        EXPECT_EQ(fresh.FilesIn("/out/"), std::vector<std::string>{name});
        EXPECT_EQ(fresh.FileBytes(named.LogPath), log);
        ASSERT_EQ(namedUi.messages.size(), 1u);
        EXPECT_EQ(namedUi.messages[0].text,
                  "出力先フォルダにある入力用のファイルを出力で上書きすることになります。");
        EXPECT_EQ(namedUi.messages[0].detail,
                  named.LogPath + ": the log cannot be told apart from it");
    }
}

TEST_F(ConversionRunTest, ASecondRunIntoTheSameFolderIsRefused) {
    WriteSmallLog();
    ASSERT_TRUE(fs.AddFile("/out/mine.txt", "keep me"));
    std::unique_ptr<FolderLock> otherRun;
    ASSERT_EQ(fs.LockFolder("/out/", otherRun), FolderLockStatus::kLocked);
    EXPECT_EQ(Run(), RunOutcome::kFailed);
    ExpectOnlyMessage(kOutputFolderBusy);  // before the question: nothing asked or deleted
    EXPECT_EQ(fs.FilesIn("/out/"), std::vector<std::string>{"mine.txt"});
    EXPECT_EQ(fs.WriteCount(), 0);
    EXPECT_EQ(ui.waitCursorShown, 0);

    // Once the other run is over the folder is free, and a run leaves it free, ended well or not.
    otherRun.reset();
    ui.messages.clear();
    ASSERT_EQ(Run(), RunOutcome::kWritten);
    ASSERT_TRUE(fs.AddFile("/in/log.txt", "no posting"));
    EXPECT_EQ(Run(), RunOutcome::kFailed);
    EXPECT_EQ(fs.LockFolder("/out/", otherRun), FolderLockStatus::kLocked);
}

TEST_F(ConversionRunTest, RefusalsBeforeAnythingIsAskedOrDeleted) {
    const std::string log = Header(1, "03/01/05 12:00", "A", "t") + "\n";
    struct Case {
        const char* name;
        std::string logPath;
        std::string outputFolder;
        const char* message;
        std::string detail;
        // Lays out more of the file system; gives back the path of another input, if any.
        std::function<std::string(CMemoryFileSystem&)> prepare = {};
    };
    const Case cases[] = {
        {"missing log", "/in/none.txt", "/out", "入力用のファイルがオープンできません。",
         "/in/none.txt: No such file or directory"},
        {"empty output folder", "/in/log.txt", "", "出力先フォルダが指定されていません。", ""},
        {"folder too long", "/in/log.txt", "/" + std::string(kPathCapacity - 12, 'a'),
         "出力先フォルダのパスが長すぎます。", ""},
        {"the root or the home folder", "/in/log.txt", "/out",
         "システムのフォルダ（ルートまたはホームフォルダ）には出力できません。", "/out/",
         [](CMemoryFileSystem& fresh) {
             fresh.SetSystemFolder("/out/");
             return std::string();
         }},
        {"the log under an output name", "/out/tree.html", "/out",
         "出力先フォルダにある入力用のファイルを出力で上書きすることになります。",
         "/out/tree.html: the log",
         [&](CMemoryFileSystem& fresh) {
             EXPECT_TRUE(fresh.AddFile("/out/tree.html", log));
             return std::string();
         }},
        {"another input under an output name", "/in/log.txt", "/out",
         "出力先フォルダにある入力用のファイルを出力で上書きすることになります。",
         "/out/mes.html: the shortcut",
         [](CMemoryFileSystem& fresh) {
             EXPECT_TRUE(fresh.AddFile("/out/mes.html", "a shortcut"));
             return std::string("/out/mes.html");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryFileSystem fresh;
        ASSERT_TRUE(fresh.AddFolder("/in/"));
        ASSERT_TRUE(fresh.AddFolder("/out/"));
        ASSERT_TRUE(fresh.AddFile("/in/log.txt", log));
        ASSERT_TRUE(fresh.AddFile("/out/mine.txt", "keep me"));
        std::vector<RunInput> inputs;
        if (c.prepare) {
            const std::string other = c.prepare(fresh);
            if (!other.empty()) {
                AddInput(fresh, other, "the shortcut", inputs);
            }
        }
        const std::vector<std::string> before = fresh.AllFiles();
        CFakeRunUi freshUi;
        params.LogPath = c.logPath;
        params.OutputFolder = c.outputFolder;
        EXPECT_EQ(RunConversion(params, fresh, freshUi, codec, {}, nullptr, inputs),
                  RunOutcome::kFailed);
        ASSERT_EQ(freshUi.messages.size(), 1u);
        EXPECT_EQ(freshUi.messages[0].text, c.message);
        EXPECT_EQ(freshUi.messages[0].detail, c.detail);
        EXPECT_EQ(freshUi.messages[0].buttons, MessageButtons::kOk);
        EXPECT_EQ(fresh.AllFiles(), before);
        EXPECT_EQ(fresh.FileBytes("/out/mine.txt"), "keep me");
        EXPECT_EQ(fresh.WriteCount(), 0);
        EXPECT_EQ(fresh.OpenFileCount(), 0);
        EXPECT_EQ(freshUi.waitCursorShown, 0);
    }
}

// Every input the run was given stays, wherever it lies in the folder.
TEST_F(ConversionRunTest, TheEmptyingSparesEveryInput) {
    WriteSmallLog();
    ASSERT_TRUE(fs.AddFile("/out/room.lnk", "a shortcut"));
    ASSERT_TRUE(fs.AddFile("/out/old.html", "old"));
    std::vector<RunInput> inputs;
    AddInput(fs, "/out/room.lnk", "the shortcut", inputs);
    ASSERT_EQ(RunConversion(params, fs, ui, codec, {}, nullptr, inputs), RunOutcome::kWritten);
    EXPECT_EQ(fs.FileBytes("/out/room.lnk"), "a shortcut");
    EXPECT_FALSE(fs.HasFile("/out/old.html"));
}

// A wrong file given as the log must not cost the folder's archive: the run says so before it
// asks anything, and deletes nothing.
TEST_F(ConversionRunTest, LogWithoutPostingsIsReportedBeforeTheQuestionAndDeletesNothing) {
    WriteLog({"just text", "00012 03-04-05 06:07 not a header"});
    ASSERT_TRUE(fs.AddFile("/out/old.html", "old"));
    ui.answers = {MessageAnswer::kYes};
    EXPECT_EQ(Run(), RunOutcome::kFailed);
    ExpectOnlyMessage("テキスト形式ログファイルの中に発言が１つもありませんでした。");
    EXPECT_EQ(fs.FileBytes("/out/old.html"), "old");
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
    params.MessageMode = MessageMode::kPerMonth;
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
    params.TreeMode = TreeMode::kPerMonth;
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
        CMemoryFileSystem fresh;
        ASSERT_TRUE(fresh.AddFolder("/in/"));
        ASSERT_TRUE(fresh.AddFolder("/out/"));
        ASSERT_TRUE(fresh.AddFile("/in/log.txt", Header(1, "03/01/05 12:00", "A", "t") + "\nb\n"));
        const std::string path = c.path;
        if (c.failClose) {
            fresh.FailCloseWhen(
                [path](const CMemoryFileSystem::FileOperation& op) { return op.path == path; });
        } else {
            fresh.FailWriteWhen(
                [path](const CMemoryFileSystem::FileOperation& op) { return op.path == path; });
        }
        CFakeRunUi freshUi;
        EXPECT_EQ(RunConversion(params, fresh, freshUi, codec), RunOutcome::kFailed);
        ASSERT_EQ(freshUi.messages.size(), 1u);
        EXPECT_EQ(freshUi.messages[0].text, kOutputWriteFailed);
        EXPECT_EQ(fresh.FilesIn("/out/"), c.left);
        EXPECT_EQ(fresh.OpenFileCount(), 0);
        EXPECT_EQ(freshUi.waitDepth, 0);
        EXPECT_TRUE(freshUi.opened.empty());
    }
}

TEST_F(ConversionRunTest, FailedWriteOfGatheredBlocksEndsTheWalkThere) {
    // Message files gather blocks and write them when enough have gathered in one file, when the
    // file is closed to make room for another, or when all files together hold too much; a
    // failure then ends the walk at once, naming the file.
    std::string threads;
    for (int i = 1; i <= 200; ++i) {
        // Threads 1, 2 and 3 in turn, so that with two files open each change closes one.
        const std::string title = i <= 3 ? "t" : "RE:0000" + std::to_string((i - 1) % 3 + 1) + " t";
        threads +=
            Header(i, "03/01/05 12:00", "A", title.c_str()) + "\n" + std::string(600, 'b') + "\n";
    }
    // Forty months of 40 KiB each: no month's file gathers enough alone.
    std::string months;
    for (int i = 1; i <= 1200; ++i) {
        char date[16];
        std::snprintf(date, sizeof date, "%02d/%02d/05 12:00", 3 + (i - 1) / 360,
                      (i - 1) / 30 % 12 + 1);
        months += Header(i, date, "A", "t") + "\n" + std::string(1000, 'b') + "\n";
    }
    struct Case {
        const char* name;
        const std::string& log;
        int messageMode;
        std::size_t openFiles;
        const char* path;               // the file whose write fails
        std::size_t writeSize;          // the least size of the failing write
        std::vector<std::string> left;  // when given: the files the run leaves
    };
    const Case cases[] = {
        {"enough gathered", threads, 0, 128, "/out/mes.html", 64 * 1024, {"mes.html"}},
        {"closed for room", threads, 3, 2, "/out/x00001.html", 0, {"x00001.html", "x00002.html"}},
        {"too much held", months, 2, 128, "/out/m0301.html", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryFileSystem fresh;
        ASSERT_TRUE(fresh.AddFolder("/in/"));
        ASSERT_TRUE(fresh.AddFolder("/out/"));
        ASSERT_TRUE(fresh.AddFile("/in/log.txt", c.log));
        const std::string path = c.path;
        const std::size_t size = c.writeSize;
        fresh.FailWriteWhen([path, size](const CMemoryFileSystem::FileOperation& op) {
            return op.path == path && op.size >= size;
        });
        ConvertParams caseParams = params;
        caseParams.MessageMode = static_cast<MessageMode>(c.messageMode);
        RunLimits limits;
        limits.openMessageFiles = c.openFiles;
        CFakeRunUi freshUi;
        EXPECT_EQ(RunConversion(caseParams, fresh, freshUi, codec, limits), RunOutcome::kFailed);
        ASSERT_EQ(freshUi.messages.size(), 1u);
        EXPECT_EQ(freshUi.messages[0].text, kOutputWriteFailed);
        EXPECT_EQ(freshUi.messages[0].detail, path + ": injected fault");
        // The walk stopped at the failure: no file of a later posting, no footer, no tree page.
        const std::vector<std::string> left = fresh.FilesIn("/out/");
        if (!c.left.empty()) {
            EXPECT_EQ(left, c.left);
        }
        EXPECT_LT(left.size(), 40u);
        for (const std::string& name : left) {
            EXPECT_EQ(name[0], c.path[5]) << name;
            EXPECT_FALSE(fresh.FileBytes("/out/" + name)->ends_with("</HTML>\n")) << name;
        }
        EXPECT_EQ(fresh.OpenFileCount(), 0);
        EXPECT_EQ(freshUi.waitDepth, 0);
    }
}

TEST_F(ConversionRunTest, ReaderOrTableOutOfMemoryEndsTheRunWithAMessage) {
    struct Case {
        const char* name;
        RunLimits limits;
        const char* message;
    };
    RunLimits reader;
    reader.wholeFileLimit = 0;     // stream, from the inline buffer
    reader.readerMemoryLimit = 0;  // no line may outgrow it
    RunLimits table;
    table.tableMemoryLimit = 1;  // not even the first block of entries
    const Case cases[] = {
        {"reader", reader, "メモリが不足したため、変換を中止しました。"},
        {"table", table, "メモリが不足したため、変換を中止しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryFileSystem fresh;
        ASSERT_TRUE(fresh.AddFolder("/in/"));
        ASSERT_TRUE(fresh.AddFolder("/out/"));
        // The second posting's body has a line longer than the inline buffer.
        ASSERT_TRUE(fresh.AddFile("/in/log.txt", Header(1, "03/01/05 12:00", "A", "t") + "\nb\n" +
                                                     Header(2, "03/01/05 12:00", "A", "u") + "\n" +
                                                     std::string(10000, 'x') + "\n"));
        CFakeRunUi freshUi;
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
    // and block, but not the long ones here, nor the blocks of forty postings in one file, nor
    // the rows of forty postings.
    std::string manyPostings;
    for (int i = 1; i <= 40; ++i) {
        manyPostings += Header(i, "03/01/05 12:00", "A", "t") + "\nb\n";
    }
    std::vector<std::string> threadFiles;
    for (int i = 1; i <= 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "x%05d.html", i);
        threadFiles.push_back(name);
    }
    struct Case {
        const char* name;
        std::string log;
        MessageMode messageMode;
        std::vector<std::string> left;  // the files the run leaves in the output folder
    };
    const Case cases[] = {
        {"header line",
         Header(1, "03/01/05 12:00", "A", std::string(5000, 'x').c_str()) + "\nb\n",
         MessageMode::kOneFile,
         {}},
        // The posting is never handed to the message files: none is opened.
        {"body",
         Header(1, "03/01/05 12:00", "A", "t") + "\n" + std::string(5000, 'x') + "\n",
         MessageMode::kOneFile,
         {}},
        // The posting's file was opened for it; its block is never written.
        {"block head",
         Header(1, "03/01/05 12:00", "A", std::string(700, '<').c_str()) + "\nb\n",
         MessageMode::kOneFile,
         {"mes.html"}},
        {"block body",
         Header(1, "03/01/05 12:00", "A", "t") + "\n" + std::string(1000, '<') + "\n",
         MessageMode::kOneFile,
         {"mes.html"}},
        // The blocks gathered for one file: the postings before are written, no later one.
        {"gathered blocks", manyPostings, MessageMode::kOneFile, {"mes.html"}},
        // A file per thread holds one short block each: every posting is written with its foot,
        // and the tree page, whose rows do not fit, is never created.
        {"tree rows", manyPostings, MessageMode::kPerThread, threadFiles},
    };
    const std::string pageFoot = "</BODY>\n</HTML>\n";
    RunLimits limits;
    limits.bufferMemoryLimit = 4096;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertParams caseParams = params;
        caseParams.MessageMode = c.messageMode;
        CMemoryFileSystem fresh;
        ASSERT_TRUE(fresh.AddFolder("/in/"));
        ASSERT_TRUE(fresh.AddFolder("/out/"));
        ASSERT_TRUE(fresh.AddFile("/in/log.txt", c.log));
        CFakeRunUi freshUi;
        EXPECT_EQ(RunConversion(caseParams, fresh, freshUi, codec, limits), RunOutcome::kFailed);
        ASSERT_EQ(freshUi.messages.size(), 1u);
        EXPECT_EQ(freshUi.messages[0].text, "メモリが不足したため、変換を中止しました。");
        EXPECT_EQ(fresh.FilesIn("/out/"), c.left);
        EXPECT_EQ(fresh.OpenFileCount(), 0);
        EXPECT_EQ(freshUi.waitDepth, 0);
        const std::string name = c.name;
        if (name == "block head" || name == "block body") {
            EXPECT_EQ(fresh.FileBytes("/out/mes.html"), "");
        } else if (name == "gathered blocks") {
            const std::string messages = *fresh.FileBytes("/out/mes.html");
            EXPECT_NE(messages.find("<A NAME=\"1\">"), std::string::npos);
            EXPECT_EQ(messages.find("<A NAME=\"40\">"), std::string::npos);
            EXPECT_FALSE(messages.ends_with(pageFoot));
        } else if (name == "tree rows") {
            for (std::size_t i = 0; i < threadFiles.size(); ++i) {
                const std::string messages = *fresh.FileBytes("/out/" + threadFiles[i]);
                EXPECT_NE(messages.find("<A NAME=\"" + std::to_string(i + 1) + "\">"),
                          std::string::npos);
                EXPECT_TRUE(messages.ends_with(pageFoot)) << threadFiles[i];
            }
        }
        // The same log converts when nothing is limited.
        CMemoryFileSystem unlimited;
        ASSERT_TRUE(unlimited.AddFolder("/in/"));
        ASSERT_TRUE(unlimited.AddFolder("/out/"));
        ASSERT_TRUE(unlimited.AddFile("/in/log.txt", c.log));
        CFakeRunUi unlimitedUi;
        EXPECT_EQ(RunConversion(caseParams, unlimited, unlimitedUi, codec), RunOutcome::kWritten);
    }
}

TEST_F(ConversionRunTest, FailedReadOfTheLogIsReportedNotTakenForItsEnd) {
    // Streaming from the start: the log's second read for the reader (the fourth read: the
    // first two are the scan for the log's encoding, 64 KiB each) fails midway through the
    // second posting's body.
    std::string log = Header(1, "03/01/05 12:00", "A", "whole") + "\nfirst body\n" +
                      Header(2, "03/01/05 13:00", "B", "cut") + "\n";
    for (int i = 0; i < 4000; ++i) {
        log += "body line of some length\n";
    }
    ASSERT_GT(log.size(), 65536u);
    ASSERT_LT(log.size(), 2 * 65536u);
    ASSERT_TRUE(fs.AddFile("/in/log.txt", log));
    fs.FailReadWhen([](const CMemoryFileSystem::FileOperation& op) { return op.index == 4; });
    RunLimits limits;
    limits.wholeFileLimit = 0;
    EXPECT_EQ(RunConversion(params, fs, ui, codec, limits), RunOutcome::kFailed);
    ExpectOnlyMessage("入力用のファイルの読み込みに失敗しました。");
    EXPECT_FALSE(fs.HasFile("/out/index.html"));
    // The whole posting's block is written; the posting whose body the failure cut is not.
    const std::string messages = fs.FileBytes("/out/mes.html").value_or("");
    EXPECT_NE(messages.find("<A NAME=\"1\">"), std::string::npos);
    EXPECT_NE(messages.find("first body<br>\n"), std::string::npos);
    EXPECT_EQ(messages.find("<A NAME=\"2\">"), std::string::npos);
    EXPECT_EQ(messages.find("body line of some length"), std::string::npos);
    EXPECT_EQ(fs.OpenFileCount(), 0);
}

TEST_F(ConversionRunTest, StopAskedForEndsTheRunBetweenStepsWithEveryFileWholeAndClosed) {
    const std::string blockTail = "\n</TD><TR></TABLE>\n";  // the end of a posting's block
    const std::string pageFoot = "</BODY>\n</HTML>\n";
    using Predicate = std::function<bool(const CMemoryFileSystem&)>;
    const auto has = [](const char* path) -> Predicate {
        return [path](const CMemoryFileSystem& files) { return files.HasFile(path); };
    };
    const auto holds = [](const char* path, std::string text) -> Predicate {
        return [path, text](const CMemoryFileSystem& files) {
            const auto bytes = files.FileBytes(path);
            return bytes && bytes->find(text) != std::string::npos;
        };
    };
    // When the user asks to stop.
    const Predicate atOnce = [](const CMemoryFileSystem&) { return true; };
    const Predicate firstDeleted = [](const CMemoryFileSystem& files) {
        return !files.HasFile("/out/a.txt");
    };
    // The walk asks before each posting; the postings reach their files behind it. Once the
    // folder is emptied, the second question is the walk's before posting 2.
    const Predicate secondPosting = [asked = 0](const CMemoryFileSystem& files) mutable {
        return !files.HasFile("/out/a.txt") && !files.HasFile("/out/b.txt") && ++asked == 2;
    };
    const Predicate lastBlock = holds("/out/mes.html", "<A NAME=\"3\">");
    const Predicate mesFooted = holds("/out/mes.html", pageFoot);
    const Predicate oneFoot = holds("/out/m0301.html", pageFoot);
    const Predicate treeDone = has("/out/tree.html");
    struct Case {
        const char* name;
        int messageMode;
        RunOutcome outcome;
        std::vector<std::string> left;  // the files in the output folder after the run
        int postings;                   // the blocks written to the first message file
        int footed;                     // the message files that got their page foot
        const Predicate& stopWhen;
    };
    const Case cases[] = {
        // Before anything was deleted or written, the run says nothing changed.
        {"at once", 0, RunOutcome::kDeclined, {"a.txt", "b.txt"}, 0, 0, atOnce},
        {"mid-emptying", 0, RunOutcome::kInterrupted, {"b.txt"}, 0, 0, firstDeleted},
        {"mid-walk", 2, RunOutcome::kInterrupted, {"m0301.html"}, 1, 0, secondPosting},
        {"before the footers", 0, RunOutcome::kInterrupted, {"mes.html"}, 3, 0, lastBlock},
        {"mid-footers", 2, RunOutcome::kInterrupted, {"m0301.html", "m0302.html"}, 2, 1, oneFoot},
        {"before the tree", 0, RunOutcome::kInterrupted, {"mes.html"}, 3, 1, mesFooted},
        {"before index", 0, RunOutcome::kInterrupted, {"mes.html", "tree.html"}, 3, 1, treeDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryFileSystem files;
        ASSERT_TRUE(files.AddFolder("/in/"));
        ASSERT_TRUE(files.AddFolder("/out/"));
        ASSERT_TRUE(files.AddFile("/out/a.txt", "a"));
        ASSERT_TRUE(files.AddFile("/out/b.txt", "b"));
        std::string log;
        for (const std::string& line :
             {Header(1, "03/01/05 12:00", "ABC01234", "Hello"), std::string("first body"),
              Header(2, "03/01/06 09:30", "XYZ09876", "RE:00001 Hello"), std::string("reply"),
              Header(3, "03/02/01 00:00", "ABC01234", "Next month"), std::string("third")}) {
            log += line + "\r\n";
        }
        ASSERT_TRUE(files.AddFile("/in/log.txt", log));
        CFakeRunUi stopUi;
        stopUi.stopWhen = [&files, &c] { return c.stopWhen(files); };
        params.MessageMode = static_cast<MessageMode>(c.messageMode);
        EXPECT_EQ(RunConversion(params, files, stopUi, codec), c.outcome);

        EXPECT_TRUE(stopUi.stopped);
        EXPECT_EQ(files.FilesIn("/out/"), c.left);
        EXPECT_EQ(files.OpenFileCount(), 0);
        EXPECT_EQ(stopUi.waitDepth, 0);
        EXPECT_TRUE(stopUi.opened.empty());
        // No message but the deletion question, asked unless the stop came first.
        for (const MessageRequest& message : stopUi.messages) {
            EXPECT_EQ(message.buttons, MessageButtons::kYesNo);
        }
        if (c.postings > 0) {
            const std::string first = *files.FileBytes("/out/" + c.left[0]);
            std::size_t blocks = 0;
            for (std::size_t at = first.find(blockTail); at != std::string::npos;
                 at = first.find(blockTail, at + 1)) {
                ++blocks;
            }
            EXPECT_EQ(blocks, static_cast<std::size_t>(c.postings));
        }
        // Every message file ends with a whole block, or with the page foot.
        int footed = 0;
        for (const std::string& name : c.left) {
            const std::string bytes = *files.FileBytes("/out/" + name);
            if (name[0] == 'm') {
                const bool withFoot = bytes.ends_with(pageFoot);
                EXPECT_TRUE(withFoot || bytes.ends_with(blockTail)) << name;
                footed += withFoot ? 1 : 0;
            }
        }
        EXPECT_EQ(footed, c.footed);
    }
}

TEST_F(ConversionRunTest, FailureMessagesNameTheFileAndTheSystemsReason) {
    using Setup = std::function<void(CMemoryFileSystem&, ConvertParams&, RunLimits&)>;
    struct Case {
        const char* name;
        Setup setup;
        const char* text;    // the message box's text, the same as without a detail
        const char* detail;  // what a front end may add to it
    };
    const auto pathIs = [](const char* path) {
        return [path](const CMemoryFileSystem::FileOperation& op) { return op.path == path; };
    };
    const Case cases[] = {
        {"log missing",
         [](CMemoryFileSystem&, ConvertParams& p, RunLimits&) { p.LogPath = "/in/none.txt"; },
         "入力用のファイルがオープンできません。", "/in/none.txt: No such file or directory"},
        {"log is a folder",
         [](CMemoryFileSystem&, ConvertParams& p, RunLimits&) { p.LogPath = "/in"; },
         "入力用のファイルがオープンできません。", "/in: Is a directory"},
        {"log read fails",
         [](CMemoryFileSystem& f, ConvertParams&, RunLimits& l) {
             l.wholeFileLimit = 0;
             f.FailReadWhen(
                 [](const CMemoryFileSystem::FileOperation& op) { return op.index == 1; });
         },
         "入力用のファイルの読み込みに失敗しました。", "/in/log.txt: injected fault"},
        {"no posting",
         [](CMemoryFileSystem& f, ConvertParams&, RunLimits&) {
             ASSERT_TRUE(f.AddFile("/in/log.txt", "no header here\r\n"));
         },
         "テキスト形式ログファイルの中に発言が１つもありませんでした。", "/in/log.txt"},
        {"output folder missing",
         [](CMemoryFileSystem&, ConvertParams& p, RunLimits&) { p.OutputFolder = "/nowhere"; },
         kOutputOpenFailed, "/nowhere/mes.html: No such file or directory"},
        {"message file read-only",
         [](CMemoryFileSystem& f, ConvertParams&, RunLimits&) {
             ASSERT_TRUE(f.AddFile("/out/mes.html", "", /*readOnly=*/true));
         },
         kOutputOpenFailed, "/out/mes.html: Permission denied"},
        {"message file name taken by a folder",
         [](CMemoryFileSystem& f, ConvertParams&, RunLimits&) {
             ASSERT_TRUE(f.AddFolder("/out/mes.html/"));
         },
         kOutputOpenFailed, "/out/mes.html: Is a directory"},
        {"block write",
         [&](CMemoryFileSystem& f, ConvertParams&, RunLimits&) {
             f.FailWriteWhen(pathIs("/out/mes.html"));
         },
         kOutputWriteFailed, "/out/mes.html: injected fault"},
        {"close of the month's file when the next month begins",
         [&](CMemoryFileSystem& f, ConvertParams& p, RunLimits&) {
             p.MessageMode = MessageMode::kPerMonth;
             f.FailCloseWhen(pathIs("/out/m0301.html"));
         },
         kOutputWriteFailed, "/out/m0301.html: injected fault"},
        {"footer write",
         [](CMemoryFileSystem& f, ConvertParams& p, RunLimits&) {
             p.MessageMode = MessageMode::kPerMonth;
             // m0302.html takes the third block, then its foot.
             f.FailWriteWhen(
                 [writes = std::make_shared<int>(0)](const CMemoryFileSystem::FileOperation& op) {
                     return op.path == "/out/m0302.html" && ++*writes == 2;
                 });
         },
         kOutputWriteFailed, "/out/m0302.html: injected fault"},
        {"tree page open",
         [](CMemoryFileSystem& f, ConvertParams& p, RunLimits&) {
             p.TreeMode = TreeMode::kPerMonth;
             f.FailFirstOpenOf("/out/t0302.html");
         },
         kOutputOpenFailed, "/out/t0302.html: injected fault"},
        {"tree page write",
         [&](CMemoryFileSystem& f, ConvertParams& p, RunLimits&) {
             p.TreeMode = TreeMode::kPerYear;
             f.FailWriteWhen(pathIs("/out/t03.html"));
         },
         kOutputWriteFailed, "/out/t03.html: injected fault"},
        {"frame page open",
         [](CMemoryFileSystem& f, ConvertParams&, RunLimits&) {
             f.FailFirstOpenOf("/out/index.html");
         },
         kOutputOpenFailed, "/out/index.html: injected fault"},
        {"frame page close",
         [&](CMemoryFileSystem& f, ConvertParams&, RunLimits&) {
             f.FailCloseWhen(pathIs("/out/index.html"));
         },
         kOutputWriteFailed, "/out/index.html: injected fault"},
        // Failures that concern no single file carry no detail.
        {"out of memory",
         [](CMemoryFileSystem&, ConvertParams&, RunLimits& l) { l.tableMemoryLimit = 1; },
         "メモリが不足したため、変換を中止しました。", ""},
        {"no output folder",
         [](CMemoryFileSystem&, ConvertParams& p, RunLimits&) { p.OutputFolder = ""; },
         "出力先フォルダが指定されていません。", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryFileSystem files;
        ASSERT_TRUE(files.AddFolder("/in/"));
        ASSERT_TRUE(files.AddFolder("/out/"));
        ASSERT_TRUE(files.AddFile(
            "/in/log.txt", Header(1, "03/01/05 12:00", "A", "t") + "\r\nbody\r\n" +
                               Header(2, "03/01/06 12:00", "A", "RE:00001 t") + "\r\nbody\r\n" +
                               Header(3, "03/02/01 12:00", "A", "u") + "\r\nbody\r\n"));
        ConvertParams caseParams = params;
        RunLimits limits;
        c.setup(files, caseParams, limits);
        CFakeRunUi caseUi;
        EXPECT_EQ(RunConversion(caseParams, files, caseUi, codec, limits), RunOutcome::kFailed);
        ASSERT_FALSE(caseUi.messages.empty());
        const MessageRequest& failure = caseUi.messages.back();
        EXPECT_EQ(failure.text, c.text);
        EXPECT_EQ(failure.detail, c.detail);
        EXPECT_EQ(failure.buttons, MessageButtons::kOk);
    }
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

// The same guarantees where the faults are the real file system's.
class RealFolderRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Prefix().empty());
        out = folder.Prefix() + "out/";
        ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
        params.ForumName = "A";
        params.RoomName = "B";
        params.OutputFolder = out;
    }
    void Put(const std::string& path, const std::string& bytes) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
    }
    bool Exists(const std::string& path) const {
        struct stat info {};
        return lstat(path.c_str(), &info) == 0;
    }

    test::CTempFolder folder;
    std::string out;
    CPosixFileSystem fs;
    CFakeRunUi ui;
    const TextCodec& codec = Codec();
    ConvertParams params;
};

TEST_F(RealFolderRunTest, TheLogUnderAnyNameAndReadOnlyFilesSurviveTheEmptying) {
    const std::string log = Header(1, "03/01/05 12:00", "A", "t") + "\nbody\n";
    for (const char* logName : {"room.log", "link.log"}) {
        SCOPED_TRACE(logName);
        Put(out + "room.log", log);
        ASSERT_EQ(link((out + "room.log").c_str(), (out + "hard.log").c_str()), 0);
        ASSERT_EQ(symlink("room.log", (out + "link.log").c_str()), 0);
        Put(out + "old.html", "old");
        Put(out + "ro.html", "read-only");
        ASSERT_EQ(chmod((out + "ro.html").c_str(), 0444), 0);
        params.LogPath = out + logName;
        ui = CFakeRunUi();
        ui.answers = {MessageAnswer::kYes, MessageAnswer::kCancel};

        ASSERT_EQ(RunConversion(params, fs, ui, codec), RunOutcome::kWritten);
        EXPECT_EQ(test::ReadPathBytes(out + "room.log"), log);
        EXPECT_EQ(test::ReadPathBytes(out + "hard.log"), log);
        struct stat info {};
        ASSERT_EQ(lstat((out + "link.log").c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
        EXPECT_EQ(test::ReadPathBytes(out + "ro.html"), "read-only");
        EXPECT_FALSE(Exists(out + "old.html"));
        EXPECT_TRUE(Exists(out + "index.html"));

        for (const char* name : {"room.log", "hard.log", "link.log", "ro.html"}) {
            ASSERT_EQ(unlink((out + name).c_str()), 0);
        }
    }
}

TEST_F(RealFolderRunTest, ARunIntoAFolderAnotherRunHoldsIsRefused) {
    Put(folder.Prefix() + "room.log", Header(1, "03/01/05 12:00", "A", "t") + "\nbody\n");
    params.LogPath = folder.Prefix() + "room.log";
    Put(out + "mine.txt", "keep me");
    // Another run: its own open of the folder, locked as every run locks it.
    const int other = open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(RunConversion(params, fs, ui, codec), RunOutcome::kFailed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kOutputFolderBusy);
    EXPECT_EQ(test::ReadPathBytes(out + "mine.txt"), "keep me");
    EXPECT_FALSE(Exists(out + "mes.html"));

    close(other);
    ui = CFakeRunUi();
    EXPECT_EQ(RunConversion(params, fs, ui, codec), RunOutcome::kWritten);
}

// Logs re-saved as UTF-8 or UTF-16.

// `cp932` as the UTF-16LE of a log with its byte-order mark.
std::string Utf16Le(const std::string& cp932) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : Codec().ToUtf16(Codec().ToNative(cp932))) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

TEST_F(ConversionRunTest, AUtf8LogIsConvertedAndItsUnshowableCharactersCounted) {
    // An emoji in a title and one in a body: 〓 (0x81 0xAC) in the archive, two in the report.
    const std::string log = Codec().ToNative(Header(1, "03/01/05 12:00", "A", "")) +
                            "発言\xF0\x9F\x98\x80\r\nbody \xF0\x9F\x98\x80 end\r\n";
    ASSERT_TRUE(fs.AddFile("/in/log.txt", log));
    RunReport report;
    ASSERT_EQ(RunConversion(params, fs, ui, codec, {}, &report), RunOutcome::kWritten);
    EXPECT_EQ(report.logEncoding, LogEncoding::kUtf8);
    EXPECT_EQ(report.replacedCharacters, 2u);
    const std::string messages = fs.FileBytes("/out/mes.html").value_or("");
    EXPECT_NE(messages.find(Sjis("発言") + "\x81\xAC"), std::string::npos);
    EXPECT_NE(messages.find("body \x81\xAC end<br>\n"), std::string::npos);
}

TEST_F(ConversionRunTest, ALogThatLooksLikeUtf8ForItsFirstKilobytesIsReadAsShiftJis) {
    // 縺ｱ (E3 81 B1 in Shift-JIS) is also the UTF-8 of ぱ: 90 KB of it, past the scan's first
    // read, then a Shift-JIS 発言 that UTF-8 cannot hold.
    std::string line;
    for (int i = 0; i < 20; ++i) {
        line += "\xE3\x81\xB1";
    }
    std::vector<std::string> lines = {Header(1, "03/01/05 12:00", "A", "T")};
    for (int i = 0; i < 1500; ++i) {
        lines.push_back(line);
    }
    lines.push_back(Sjis("発言"));
    WriteLog(lines);
    RunReport report;
    ASSERT_EQ(RunConversion(params, fs, ui, codec, {}, &report), RunOutcome::kWritten);
    EXPECT_EQ(report.logEncoding, LogEncoding::kShiftJis);
    const std::string messages = fs.FileBytes("/out/mes.html").value_or("");
    EXPECT_NE(messages.find(line + "<br>\n" + Sjis("発言") + "<br>\n"), std::string::npos);
    EXPECT_EQ(messages.find("\x81\xAC"), std::string::npos);
}

TEST_F(ConversionRunTest, TheEncodingIsReadBeforeTheQuestionAndAFailedReadThenChangesNothing) {
    ASSERT_TRUE(fs.AddFile("/out/old.html", "old"));
    std::string log;
    for (int i = 0; i < 3000; ++i) {
        log += Header(i, "03/01/05 12:00", "A", "ASCII so far") + "\r\nbody\r\n";
    }
    ASSERT_TRUE(fs.AddFile("/in/log.txt", log));
    // The scan's second read: the log is not known to be Shift-JIS yet.
    fs.FailReadWhen([](const CMemoryFileSystem::FileOperation& op) { return op.index == 2; });
    RunReport report;
    EXPECT_EQ(RunConversion(params, fs, ui, codec, {}, &report), RunOutcome::kFailed);
    ExpectOnlyMessage("入力用のファイルの読み込みに失敗しました。");
    EXPECT_EQ(fs.FileBytes("/out/old.html"), "old");
}

TEST_F(ConversionRunTest, AFailedReadWhileConvertingAUtf16LogIsReportedNotTakenForItsEnd) {
    std::string log = Header(1, "03/01/05 12:00", "A", "whole") + "\r\nfirst body\r\n" +
                      Header(2, "03/01/05 13:00", "B", "cut") + "\r\n";
    for (int i = 0; i < 2000; ++i) {
        log += Sjis("本文の行") + "\r\n";
    }
    ASSERT_TRUE(fs.AddFile("/in/log.txt", Utf16Le(log)));
    // The scan reads once (the byte-order mark decides). The reader's first 8192 bytes take two
    // reads of the UTF-16 log, holding the first posting; the next read fails.
    fs.FailReadWhen([](const CMemoryFileSystem::FileOperation& op) { return op.index == 4; });
    RunReport report;
    EXPECT_EQ(RunConversion(params, fs, ui, codec, {}, &report), RunOutcome::kFailed);
    EXPECT_EQ(report.logEncoding, LogEncoding::kUtf16Le);
    ExpectOnlyMessage("入力用のファイルの読み込みに失敗しました。");
    EXPECT_FALSE(fs.HasFile("/out/index.html"));
    const std::string messages = fs.FileBytes("/out/mes.html").value_or("");
    EXPECT_NE(messages.find("first body<br>\n"), std::string::npos);
    EXPECT_EQ(messages.find("<A NAME=\"2\">"), std::string::npos);
}

}  // namespace
}  // namespace quorvan
