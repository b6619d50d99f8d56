// The main dialog's handlers as both dialog programs call them, over fake controls, a fake
// desktop and an in-memory file system: a POSIX desktop (the defaults) and one with the Windows
// conventions, where the two programs differ.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "dialog/archive_icons_offer.h"
#include "dialog/log_dialog.h"
#include "html/archive_icons.h"
#include "params/shortcut_file.h"
#include "params/shortcut_store.h"
#include "platform/fake/fake_dialog_controls.h"
#include "platform/fake/fake_run_ui.h"
#include "platform/fake/memory_file_system.h"
#include "platform/posix/iconv_text_codec.h"
#include "tests/dialog/dialog_test_support.h"

namespace quorvan {
namespace {

// The desktop as the Windows dialog has it: "*.*" matches every file, a chosen folder gets a
// backslash unless it is a drive root, and the help file is found by the shell itself.
class CWindowsLikeShell : public testing::CFakeDesktopShell {
  public:
    std::string_view AllFilesPattern() const override { return "*.*"; }
    std::string FolderForField(std::string folder) const override {
        if (folder.size() > 3) {
            folder += '\\';
        }
        return folder;
    }
    void OpenHelpFile(FileSystem& /*files*/) override { ++helpOpened; }

    int helpOpened = 0;
};

// A shortcut store that keeps what it is given, as the Windows dialog's shell link object does.
class CRecordingStore : public ShortcutStore {
  public:
    ShortcutFileStatus Save(const std::string& path,
                            const ShortcutProperties& properties) override {
        saved.emplace_back(path, properties);
        return ShortcutFileStatus::kOk;
    }
    ShortcutFileStatus LoadArguments(const std::string& /*path*/, std::string& arguments) override {
        arguments = loadArguments;
        return ShortcutFileStatus::kOk;
    }

    std::vector<std::pair<std::string, ShortcutProperties>> saved;
    std::string loadArguments;
};

// A run whose first small allocation fails where the run cannot report it itself.
class CFailingAllocationUi : public CFakeRunUi {
  public:
    void BeginWaitCursor() override {
        CFakeRunUi::BeginWaitCursor();
        throw std::bad_alloc();
    }
};

class DialogModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(m_codec, nullptr);
        ASSERT_TRUE(files.AddFolder("/home/user/"));
        ASSERT_TRUE(files.AddFolder("/in/"));
        ASSERT_TRUE(files.AddFolder("/out/"));
    }

    CLogDialogModel Model(DesktopShell& shell, RunUi& runUi, ShortcutStore* store = nullptr) {
        return CLogDialogModel(controls, shell, files, runUi, *m_codec, store);
    }

    // One posting, so that a run writes a whole archive.
    void WriteLog() {
        char header[64];
        std::snprintf(header, sizeof header, "%05d %s %-19s", 1, "03/01/05 12:00", "ABC01234");
        ASSERT_TRUE(files.AddFile("/in/log.txt", std::string(header) + "Hello\r\nbody\r\n"));
    }

    std::unique_ptr<CIconvTextCodec> m_codec = CIconvTextCodec::Create();
    CFakeDialogControls controls;
    CMemoryFileSystem files{CMemoryFileSystem::Flavour::kPosix};
    CFakeRunUi ui;
    testing::CFakeDesktopShell posixShell;
    CWindowsLikeShell windowsShell;
};

TEST_F(DialogModelTest, OpeningAppliesTheCommandLineEvenWhenItIsEmpty) {
    CLogDialogModel model = Model(posixShell, ui);
    model.OnInitDialog("\"Forum\" \"GO\" \"12\" \"Room\" \"/in/log.txt\" \"/out/\" \"2\" \"3\"");
    EXPECT_EQ(controls.texts[kIdForumName], "Forum");
    EXPECT_EQ(controls.texts[kIdOutputFolder], "/out/");
    EXPECT_TRUE(controls.checks[kIdTreeMonth]);
    EXPECT_TRUE(controls.checks[kIdMessageThread]);

    model.OnInitDialog("");
    for (const int id :
         {kIdForumName, kIdForumGoName, kIdRoomNumber, kIdRoomName, kIdLogPath, kIdOutputFolder}) {
        EXPECT_EQ(controls.texts[id], "") << id;
    }
    for (const int id : {kIdTreeOne, kIdMessageOne}) {
        EXPECT_TRUE(controls.checks[id]) << id;
    }
    for (const int id :
         {kIdTreeYear, kIdTreeMonth, kIdMessageYear, kIdMessageMonth, kIdMessageThread}) {
        EXPECT_FALSE(controls.checks[id]) << id;
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DialogModelTest, InputChooserMatchesEveryFileAsTheDesktopSpellsIt) {
    struct Case {
        testing::CFakeDesktopShell* shell;
        const char* pattern;
    };
    for (const Case& c : {Case{&posixShell, "*"}, Case{&windowsShell, "*.*"}}) {
        SCOPED_TRACE(c.pattern);
        controls.texts[kIdLogPath] = "/old/log.txt";
        CLogDialogModel model = Model(*c.shell, ui);
        c.shell->chosenFile = std::nullopt;
        model.OnBrowseInput();
        EXPECT_EQ(controls.texts[kIdLogPath], "/old/log.txt");  // cancelled: unchanged

        c.shell->chosenFile = "/in/log.txt";
        model.OnBrowseInput();
        EXPECT_EQ(controls.texts[kIdLogPath], "/in/log.txt");
        ASSERT_EQ(c.shell->fileRequests.size(), 2u);
        const OpenFileRequest& request = c.shell->fileRequests[1];
        EXPECT_EQ(request.filterPattern, c.pattern);
        EXPECT_EQ(request.filterDescription, "すべてのファイル (*.*)");
        EXPECT_EQ(request.title, "入力用テキスト形式ログファイルの指定");
        EXPECT_EQ(request.flags, 0x8100Cu);
        EXPECT_EQ(request.initialDirectory, ".");
    }
}

TEST_F(DialogModelTest, OutputChooserEndsTheFolderInTheDesktopsSeparator) {
    struct Case {
        testing::CFakeDesktopShell* shell;
        const char* chosen;
        const char* field;
    };
    const Case cases[] = {
        {&posixShell, "/srv/web/12", "/srv/web/12/"},
        {&posixShell, "/", "/"},
        {&windowsShell, "C:\\web\\12", "C:\\web\\12\\"},
        {&windowsShell, "C:\\", "C:\\"},                    // a drive root keeps its one backslash
        {&windowsShell, "C:\\\x95\x5c", "C:\\\x95\x5c\\"},  // ends in 表, whose trail byte is '\'
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        c.shell->chosenFolder = c.chosen;
        c.shell->folderTitles.clear();
        Model(*c.shell, ui).OnBrowseOutput();
        EXPECT_EQ(controls.texts[kIdOutputFolder], c.field);
        ASSERT_EQ(c.shell->folderTitles.size(), 1u);
        EXPECT_EQ(c.shell->folderTitles[0], "出力先フォルダの指定");
    }
    controls.texts[kIdOutputFolder] = "/srv/old/";
    posixShell.chosenFolder = std::nullopt;
    Model(posixShell, ui).OnBrowseOutput();
    EXPECT_EQ(controls.texts[kIdOutputFolder], "/srv/old/");  // cancelled: unchanged
}

TEST_F(DialogModelTest, HelpIsFoundByTheModelOrByTheDesktopThatKnowsBetter) {
    ASSERT_TRUE(files.AddFile("/home/user/Quorvan.txt", "help"));
    Model(posixShell, ui).OnHelpButton();
    EXPECT_EQ(posixShell.opened, std::vector<std::string>{"/home/user/Quorvan.txt"});

    Model(windowsShell, ui).OnHelpButton();
    EXPECT_EQ(windowsShell.helpOpened, 1);
    EXPECT_TRUE(windowsShell.opened.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DialogModelTest, OkRunsOneConversionFromTheControlsAndKeepsThem) {
    WriteLog();
    CLogDialogModel model = Model(posixShell, ui);
    model.OnInitDialog("\"Forum\" \"GO\" \"12\" \"Room\" \"/in/log.txt\" \"/out/\" \"0\" \"0\"");
    // The completion question: do not open; the icons: not wanted.
    ui.answers = {MessageAnswer::kCancel, MessageAnswer::kNo};
    model.OnOK();
    EXPECT_TRUE(files.HasFile("/out/index.html"));
    EXPECT_TRUE(files.HasFile("/out/mes.html"));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].caption, "アイコンの書き込み");
    EXPECT_FALSE(files.HasFile("/_image/rootmes1.gif"));
    EXPECT_EQ(ui.waitDepth, 0);
    EXPECT_EQ(controls.texts[kIdLogPath], "/in/log.txt");

    // A missing log: the run says so and writes nothing; the dialog keeps its values.
    controls.texts[kIdLogPath] = "/in/missing.txt";
    model.OnOK();
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[2].buttons, MessageButtons::kOk);
    EXPECT_EQ(controls.texts[kIdLogPath], "/in/missing.txt");
    EXPECT_EQ(ui.waitDepth, 0);
}

// The search files are asked for by the parameter string's ninth position, which has no control:
// 1 writes them beside the archive, anything else or nothing leaves them off.
TEST_F(DialogModelTest, TheNinthPositionAsksForTheSearchFiles) {
    WriteLog();
    const struct {
        const char* ninth;
        bool search;
    } kCases[] = {
        {"", false}, {" \"0\"", false}, {" \"yes\"", false}, {" \"1\"", true}, {" 1", true}};
    int folder = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.ninth);
        const std::string out = "/out" + std::to_string(++folder) + "/";
        ASSERT_TRUE(files.AddFolder(out));
        CLogDialogModel model = Model(posixShell, ui);
        model.OnInitDialog("\"Forum\" \"GO\" \"12\" \"Room\" \"/in/log.txt\" \"" + out +
                           "\" \"0\" \"0\"" + c.ninth);
        // The completion question: do not open; the icons: not wanted.
        ui.answers = {MessageAnswer::kCancel, MessageAnswer::kNo};
        model.OnOK();
        EXPECT_TRUE(files.HasFile(out + "index.html"));
        EXPECT_EQ(files.HasFile(out + "search.html"), c.search);
        EXPECT_EQ(files.HasFile(out + "search/meta.js"), c.search);
        EXPECT_EQ(controls.texts[kIdOutputFolder], out);  // the ninth is no field's
    }
}

// The dialog's run keeps the ownership rule as the command line's does: the log under an output
// name of the chosen modes, or a folder of the system, is refused before anything is asked.
TEST_F(DialogModelTest, OkRefusesToWriteOverTheLogOrToEmptyAFolderOfTheSystem) {
    WriteLog();
    const std::string log = *files.FileBytes("/in/log.txt");
    ASSERT_TRUE(files.AddFile("/out/t0301.html", log));
    ASSERT_TRUE(files.AddFile("/out/old.html", "old"));
    CLogDialogModel model = Model(posixShell, ui);
    model.OnInitDialog(
        "\"Forum\" \"GO\" \"12\" \"Room\" \"/out/t0301.html\" \"/out/\" \"2\" \"0\"");
    model.OnOK();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "出力先フォルダにある入力用のファイルを出力で上書きすることになります。");
    EXPECT_EQ(files.FileBytes("/out/t0301.html"), log);
    EXPECT_EQ(files.FileBytes("/out/old.html"), "old");

    files.SetSystemFolder("/home/user/");
    ASSERT_TRUE(files.AddFile("/home/user/notes.txt", "mine"));
    controls.texts[kIdLogPath] = "/in/log.txt";
    controls.texts[kIdOutputFolder] = "/home/user/";
    model.OnOK();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text,
              "システムのフォルダ（ルートまたはホームフォルダ）には出力できません。");
    EXPECT_EQ(files.FileBytes("/home/user/notes.txt"), "mine");
    EXPECT_EQ(ui.waitDepth, 0);
}

TEST(ArchiveIconFolder, IsTwoFoldersAboveTheOutputFolderAsABrowserGoesThere) {
    struct Case {
        const char* output;
        PathStyle style;
        const char* folder;
    };
    const Case kCases[] = {
        {"/srv/web/hobby/12/", PathStyle::kPosix, "/srv/web/_image"},
        {"/srv/web/hobby/12", PathStyle::kPosix, "/srv/web/_image"},
        {"/srv/./web/x/../hobby/12//", PathStyle::kPosix, "/srv/web/_image"},  // steps on the text
        {"/a/", PathStyle::kPosix, "/_image"},  // above the root, ".." stays at the root
        {"/", PathStyle::kPosix, "/_image"},
        {"C:\\web\\hobby\\12\\", PathStyle::kWindowsUtf8, "C:\\web\\_image"},
        {"C:/web/hobby/12", PathStyle::kWindowsUtf8, "C:\\web\\_image"},
        {"C:\\12", PathStyle::kWindowsUtf8, "C:\\_image"},
        {"\\\\server\\share\\web\\12\\", PathStyle::kWindowsUtf8, "\\\\server\\share\\_image"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(ArchiveIconFolder(c.output, c.style), c.folder);
    }
}

// After a written archive the dialog offers the six icons its pages show from ../../_image/:
// only those missing, only on yes, never over anything that is there.
TEST_F(DialogModelTest, OkOffersTheMissingIconsAndWritesOnlyThoseOnYes) {
    WriteLog();
    ASSERT_TRUE(files.AddFolder("/srv/web/_image/"));
    ASSERT_TRUE(files.AddFolder("/srv/web/hobby/12/"));
    ASSERT_TRUE(files.AddFile("/srv/web/_image/rootmes1.gif", "mine"));
    CLogDialogModel model = Model(posixShell, ui);
    model.OnInitDialog(
        "\"Forum\" \"GO\" \"12\" \"Room\" \"/in/log.txt\" \"/srv/web/hobby/12\" \"0\" \"0\"");
    ui.answers = {MessageAnswer::kCancel, MessageAnswer::kNo};  // do not open; no icons
    model.OnOK();
    ASSERT_EQ(ui.messages.size(), 2u);
    const MessageRequest& question = ui.messages[1];
    EXPECT_EQ(question.caption, "アイコンの書き込み");
    EXPECT_EQ(question.text,
              "このアーカイブのツリーが表示するアイコンが、次のフォルダにありません。\n"
              "/srv/web/_image\n\nアイコン（GIFファイル6つ）をこのフォルダに書き込みますか？");
    EXPECT_EQ(question.buttons, MessageButtons::kYesNo);
    EXPECT_EQ(files.FilesIn("/srv/web/_image/"), std::vector<std::string>{"rootmes1.gif"});

    // Again: empty the folder, do not open, write the icons.
    ui.messages.clear();
    ui.answers = {MessageAnswer::kYes, MessageAnswer::kCancel, MessageAnswer::kYes};
    model.OnOK();
    ASSERT_EQ(ui.messages.size(), 4u);
    EXPECT_EQ(ui.messages[3].text, "アイコンを書き込みました：\n/srv/web/_image");
    EXPECT_EQ(files.FileBytes("/srv/web/_image/rootmes1.gif"), "mine");  // kept
    for (const ArchiveIcon& icon : ArchiveIcons()) {
        if (icon.fileName != "rootmes1.gif") {
            EXPECT_EQ(files.FileBytes("/srv/web/_image/" + std::string(icon.fileName)),
                      std::string(icon.bytes))
                << icon.fileName;
        }
    }
    EXPECT_EQ(files.FilesIn("/srv/web/_image/").size(), 6u);

    // Every icon there: nothing is asked.
    ui.messages.clear();
    ui.answers = {MessageAnswer::kYes, MessageAnswer::kCancel};
    model.OnOK();
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(DialogModelTest, IconsThatCannotBeWrittenAreNamedWithTheirReasonAndLeaveNothing) {
    WriteLog();
    ASSERT_TRUE(files.AddFolder("/srv/web/hobby/12/"));
    CLogDialogModel model = Model(posixShell, ui);
    model.OnInitDialog(
        "\"Forum\" \"GO\" \"12\" \"Room\" \"/in/log.txt\" \"/srv/web/hobby/12/\" \"0\" \"0\"");
    // The folder is made (only it); one icon's write fails.
    files.FailWriteWhen([](const CMemoryFileSystem::FileOperation& op) {
        return op.path == "/srv/web/_image/leafmes2.gif";
    });
    ui.answers = {MessageAnswer::kCancel, MessageAnswer::kYes};
    model.OnOK();
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[2].text,
              "アイコンを書き込みました：\n/srv/web/_image\n\n次のアイコンは書き込めませんでした："
              "\n/srv/web/_image/leafmes2.gif: injected fault");
    EXPECT_FALSE(files.HasFile("/srv/web/_image/leafmes2.gif"));
    EXPECT_EQ(files.FilesIn("/srv/web/_image/").size(), 5u);

    // A folder that cannot be made: said with its path and reason; nothing written.
    ASSERT_TRUE(files.AddFolder("/srv/other/a/b/"));
    files.FailCreateFolder("/srv/other/_image");
    controls.texts[kIdOutputFolder] = "/srv/other/a/b/";
    ui.messages.clear();
    ui.answers = {MessageAnswer::kCancel, MessageAnswer::kYes};
    model.OnOK();
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[2].text, "アイコンを書き込めませんでした。");
    EXPECT_EQ(ui.messages[2].detail.rfind("/srv/other/_image", 0), 0u) << ui.messages[2].detail;
    EXPECT_FALSE(files.HasFolder("/srv/other/_image/"));
}

TEST_F(DialogModelTest, AnAllocationTheRunCannotReportEndsTheWaitCursorAndIsReported) {
    WriteLog();
    CFailingAllocationUi failing;
    CLogDialogModel model = Model(posixShell, failing);
    model.OnInitDialog("\"Forum\" \"GO\" \"12\" \"Room\" \"/in/log.txt\" \"/out/\" \"0\" \"0\"");
    model.OnOK();
    EXPECT_EQ(failing.waitCursorShown, 1);
    EXPECT_EQ(failing.waitDepth, 0);
    ASSERT_FALSE(failing.messages.empty());
    EXPECT_EQ(failing.messages.back().text, "メモリが不足したため、変換を中止しました。");
}

TEST_F(DialogModelTest, ShortcutMenuSavesThroughTheDialogsStoreOrAsAFile) {
    const std::string arguments =
        "\"Forum\" \"GO\" \"12\" \"Room\" \"/in/log.txt\" \"/out/\" \"1\" \"3\"";
    const std::string name = "HTML形式ログ作成 - GO_12.lnk";
    posixShell.menuAnswer = 1;  // create a shortcut with the current parameters

    // The Linux dialog: a shortcut file written through the file system.
    CLogDialogModel fileModel = Model(posixShell, ui);
    fileModel.OnInitDialog(arguments);
    fileModel.OnShortcutMenu(ScreenPoint{40, 300});
    ASSERT_EQ(posixShell.menuPoints.size(), 1u);
    EXPECT_EQ(posixShell.menuPoints[0].x, 40);
    EXPECT_EQ(posixShell.menuPoints[0].y, 300);
    ASSERT_EQ(posixShell.menus[0].size(), 3u);
    EXPECT_EQ(posixShell.menus[0][0].command, 1);
    EXPECT_EQ(posixShell.menus[0][2].command, 2);
    EXPECT_TRUE(files.HasFile("/home/user/" + name));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "/home/userに、" + name + " を作成しました。");

    // The Windows dialog: the store it was given, and no file of the file system.
    ASSERT_TRUE(files.AddFolder("/elsewhere/"));
    posixShell.currentDirectory = "/elsewhere";
    CRecordingStore store;
    CLogDialogModel storeModel = Model(posixShell, ui, &store);
    storeModel.OnShortcutMenu(ScreenPoint{0, 0});
    ASSERT_EQ(store.saved.size(), 1u);
    EXPECT_EQ(store.saved[0].first, "/elsewhere/" + name);
    EXPECT_EQ(store.saved[0].second.arguments, arguments);
    EXPECT_EQ(store.saved[0].second.targetPath, "/usr/bin/Quorvan");
    EXPECT_FALSE(files.HasFile("/elsewhere/" + name));

    // Loading reads the arguments from the same store.
    posixShell.menuAnswer = 2;
    posixShell.chosenFile = "/elsewhere/any.lnk";
    store.loadArguments = "\"Loaded\"";
    storeModel.OnShortcutMenu(ScreenPoint{0, 0});
    EXPECT_EQ(controls.texts[kIdForumName], "Loaded");
    EXPECT_EQ(controls.texts[kIdLogPath], "");

    // A dismissed menu does nothing.
    posixShell.menuAnswer = 0;
    const std::size_t messages = ui.messages.size();
    storeModel.OnShortcutMenu(ScreenPoint{0, 0});
    EXPECT_EQ(ui.messages.size(), messages);
    EXPECT_EQ(store.saved.size(), 1u);
}

// The dialog's search choice (the ninth position it was opened with) is saved with a shortcut,
// and a loaded shortcut sets it for the next run.
TEST_F(DialogModelTest, AShortcutKeepsTheDialogsSearchChoice) {
    WriteLog();
    ASSERT_TRUE(files.AddFolder("/out/"));
    ASSERT_TRUE(files.AddFolder("/elsewhere/"));
    posixShell.currentDirectory = "/elsewhere";
    const std::string eight =
        "\"Forum\" \"GO\" \"12\" \"Room\" \"/in/log.txt\" \"/out/\" \"0\" \"0\"";
    CRecordingStore store;
    CLogDialogModel model = Model(posixShell, ui, &store);
    model.OnInitDialog(eight + " \"1\"");
    posixShell.menuAnswer = 1;
    model.OnShortcutMenu(ScreenPoint{0, 0});
    ASSERT_EQ(store.saved.size(), 1u);
    EXPECT_EQ(store.saved[0].second.arguments, eight + " \"1\"");

    // A shortcut without the ninth position turns the search files off for the next run.
    posixShell.menuAnswer = 2;
    posixShell.chosenFile = "/elsewhere/any.lnk";
    store.loadArguments = eight;
    model.OnShortcutMenu(ScreenPoint{0, 0});
    ui.answers = {MessageAnswer::kCancel, MessageAnswer::kNo};
    model.OnOK();
    EXPECT_TRUE(files.HasFile("/out/index.html"));
    EXPECT_FALSE(files.HasFile("/out/search.html"));
}

TEST_F(DialogModelTest, AboutMenuHasTheAboutItemAlone) {
    posixShell.menuAnswer = 16;
    CLogDialogModel model = Model(posixShell, ui);
    EXPECT_EQ(model.ShowAboutMenu(ScreenPoint{5, 6}), 16);
    ASSERT_EQ(posixShell.menus.size(), 1u);
    ASSERT_EQ(posixShell.menus[0].size(), 1u);
    EXPECT_EQ(posixShell.menus[0][0].command, 16);
    EXPECT_EQ(posixShell.menus[0][0].text, "ﾊﾞｰｼﾞｮﾝ情報(Quorvan) (&A)...");
    EXPECT_EQ(posixShell.menuPoints[0].x, 5);
    EXPECT_EQ(posixShell.menuPoints[0].y, 6);

    model.ShowNotice("notice");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "notice");
    EXPECT_EQ(ui.messages[0].caption, "");  // the application's name
}

}  // namespace
}  // namespace quorvan
