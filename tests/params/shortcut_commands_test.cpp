/*
 * Drives the shortcut commands from outside: one saves the dialog's values as a .lnk file in the
 * current directory, one loads such a file back into the dialog, and a popup menu picks between
 * them. The values travel as one argument string, built from the controls when saving and applied
 * to them when loading. The fixture joins fake controls, shell, file system and message UI in one
 * DialogServices, so a test changes a fake, runs a command and looks at the status, files,
 * messages and controls. A refused save must show one message and leave no file.
 */
#include "params/shortcut_commands.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "params/param_string.h"
#include "params/shortcut_file.h"
#include "platform/fake/fake_dialog_controls.h"
#include "platform/fake/fake_run_ui.h"
#include "platform/fake/fake_shell_services.h"
#include "platform/fake/memory_file_system.h"
#include "tests/support/test_codecs.h"

namespace quorvan {
namespace {

// The literal is split before the 'b' because a hex escape takes in all hex digits that follow:
// unsplit, \x83b would be one escape instead of the byte 0x83 and a 'b'. The pieces below that
// begin with 'A', 'B' or 'C' are split for the same reason.
constexpr std::string_view kCaptionCp932 =
    "\x83V\x83\x87\x81[\x83g\x83J\x83"
    "b\x83g\x8d\xec\x90\xac";  // ショートカット作成
// C:\Toolsに、HTML形式ログ作成 - FABCDE_12.lnk を作成しました。
constexpr std::string_view kConfirmationCp932 =
    "C:\\Tools\x82\xc9\x81"
    "AHTML\x8c`\x8e\xae\x83\x8d\x83O\x8d\xec\x90\xac - FABCDE_12.lnk "
    "\x82\xf0\x8d\xec\x90\xac\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81"
    "B";
constexpr std::string_view kNameCp932 =
    "HTML\x8c`\x8e\xae\x83\x8d\x83O\x8d\xec\x90\xac - FABCDE_12";  // HTML形式ログ作成 - FABCDE_12

// gtest builds a new fixture object for each test, so changes to the fakes do not carry over.
// Within one test they do, and loops over cases have to reset what they count.
class ShortcutCommands : public testing::Test {
  protected:
    ShortcutCommands() {
        // The worked example, typed into the dialog (native UTF-8).
        controls.texts = {{1007, codec.ToNative("\x8e\xef\x96\xa1\x82\xcc\x95\x94\x89\xae")},
                          {1010, "FABCDE"},
                          {1008, "12"},
                          {1009, codec.ToNative("\x8eG\x92k")},
                          {1005, "C:\\log\\room12.txt"},
                          {1003, "C:\\web\\hobby\\12\\"}};
        controls.checks = {{1013, true}, {1018, true}};
        shell.currentDirectory = "C:\\Tools";
        shell.programPath = "/opt/quorvan/Quorvan";
        // EXPECT is used because the ASSERT macros of gtest return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(files.AddFolder("C:\\Tools/"));
    }

    // The directory and the name are joined by '/' even after a drive path, so the expected path
    // mixes both separators.
    std::string ShortcutPath() const { return "C:\\Tools/" + codec.ToNative(kNameCp932) + ".lnk"; }

    test::CUtf8TestCodec codec;
    CFakeDialogControls controls;
    CFakeShellServices shell;
    CMemoryFileSystem files;
    CFakeRunUi ui;
    // Declared last because members are initialised in declaration order and this one refers to
    // those above. The commands therefore see what a test changes in the fakes later on.
    DialogServices context{controls, shell, files, ui, codec};
};

TEST_F(ShortcutCommands, CreateWritesTheWorkedExampleAndConfirms) {
    // The name takes 1010 and 1008 from the dialog, joined as FABCDE_12. The other four texts have
    // no part in it.
    EXPECT_EQ(codec.ToCp932(ParamShortcutName(controls, codec)), kNameCp932);
    ASSERT_EQ(CreateParamShortcut(context), CreateShortcutStatus::kCreated);

    // Comparing the full list also rules out a leftover file beside the shortcut.
    EXPECT_EQ(files.AllFiles(), std::vector<std::string>{ShortcutPath()});
    ShortcutProperties written;
    ASSERT_EQ(ReadShortcutFile(files, ShortcutPath(), codec, written), ShortcutFileStatus::kOk);
    // The arguments equal the built string unchanged because both paths of the example are
    // absolute already; a relative one would be rewritten on saving.
    EXPECT_EQ(written.arguments, BuildParamString(controls));
    EXPECT_EQ(written.description, codec.ToNative(kNameCp932));
    EXPECT_EQ(written.targetPath, "/opt/quorvan/Quorvan");

    ASSERT_EQ(ui.messages.size(), 1u);
    const MessageRequest& message = ui.messages[0];
    EXPECT_EQ(codec.ToCp932(message.text), kConfirmationCp932);
    EXPECT_EQ(kConfirmationCp932.size(), 61u);
    EXPECT_EQ(codec.ToCp932(message.caption), kCaptionCp932);
    EXPECT_EQ(message.buttons, MessageButtons::kOk);
    EXPECT_EQ(message.icon, MessageIcon::kInformation);
}

TEST_F(ShortcutCommands, CreateReplacesAnEarlierShortcutAndJoinsARootDirectory) {
    ASSERT_TRUE(files.AddFile(ShortcutPath(), "old"));
    ASSERT_EQ(CreateParamShortcut(context), CreateShortcutStatus::kCreated);
    EXPECT_NE(files.FileBytes(ShortcutPath()), "old");

    // The root already ends in '/', so the join must not add a second one.
    shell.currentDirectory = "/";
    ASSERT_TRUE(files.AddFolder("/"));
    ASSERT_EQ(CreateParamShortcut(context), CreateShortcutStatus::kCreated);
    EXPECT_TRUE(files.HasFile("/" + codec.ToNative(kNameCp932) + ".lnk"));
}

TEST_F(ShortcutCommands, CreateRefusesNamesThatLeaveTheDirectory) {
    struct Case {
        const char* what;
        std::string goName;
        std::string roomNumber;
        FileNameLimits limits;
    };
    // The NUL row passes a length of 4 to keep the byte and the 'x' behind it; from the pointer
    // alone the value would end at GO. In the last row the file name takes 34 bytes and passes,
    // but "C:\Tools/" in front makes 43, over the 40 allowed for a path.
    const Case cases[] = {
        {"a separator", "../../etc", "12", {255, 4095}},
        {"a separator in the room number", "GO", "1/2", {255, 4095}},
        {"a NUL", std::string("GO\0x", 4), "12", {255, 4095}},
        // Two full 127-byte fields make a 290-byte name.
        {"a name too long", std::string(200, 'g'), std::string(200, 'r'), {255, 4095}},
        {"a path too long", "GO", "12", {255, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controls.texts[1010] = c.goName;
        controls.texts[1008] = c.roomNumber;
        shell.limits = c.limits;
        // The UI is shared by all rows, so messages of earlier rows must go before the count
        // below.
        ui.messages.clear();
        EXPECT_EQ(CreateParamShortcut(context), CreateShortcutStatus::kUnsafeName);
        EXPECT_TRUE(files.AllFiles().empty());
        // No open at all: the name is judged before a file is touched.
        EXPECT_EQ(files.OpenCount(), 0);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(codec.ToCp932(ui.messages[0].caption), kCaptionCp932);
        EXPECT_NE(ui.messages[0].icon, MessageIcon::kInformation);
    }
}

TEST_F(ShortcutCommands, CreateRefusesValuesThatWouldNotComeBackAsTheyAre) {
    const std::string notCreated = "ショートカットを作成できませんでした。";
    struct Case {
        int id;
        std::string value;
        const char* message;  // empty: saved
    };
    // 128 bytes with the slash, one more than a value keeps, while the last row's 126 letters and
    // a slash make 127 and just fit. A cut path would name another file, so it is refused where a
    // cut name is accepted.
    const std::string longPath = "/" + std::string(127, 'p');
    const Case cases[] = {
        {1007, "Our \"Best\" Forum",
         "フォーラム名にダブルクォーテーション(\")が含まれているため、"},
        {1010, "G\"O", "フォーラムGO名にダブルクォーテーション(\")が含まれているため、"},
        {1008, "\"", "会議室番号にダブルクォーテーション(\")が含まれているため、"},
        {1009, "R\"", "会議室名にダブルクォーテーション(\")が含まれているため、"},
        {1005, "/log/\"a\".txt",
         "入力用のテキスト形式ログファイルにダブルクォーテーション(\")が含まれているため、"},
        {1003, "/web/\"12\"/",
         "HTML形式ログの出力先フォルダにダブルクォーテーション(\")が含まれているため、"},
        {1005, longPath, "入力用のテキスト形式ログファイルのパスが長すぎるため、"},
        {1003, longPath + "/", "HTML形式ログの出力先フォルダのパスが長すぎるため、"},
        // Beyond the 127 bytes a parameter string keeps, a quote is never written.
        {1009, std::string(127, 'r') + "\"", ""},
        // A name may be cut: it still names the same forum in the archive's title.
        {1007, std::string(200, 'f'), ""},
        {1003, "/" + std::string(126, 'p'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each row works on a copy and changes one value of a dialog that can be saved, so a
        // refusal can come only from that value.
        CFakeDialogControls dialog = controls;
        dialog.texts[c.id] = c.value;
        CMemoryFileSystem folder;
        ASSERT_TRUE(folder.AddFolder("C:\\Tools/"));
        CFakeRunUi answers;
        const CreateShortcutStatus status =
            CreateParamShortcut({dialog, shell, folder, answers, codec});
        ASSERT_EQ(answers.messages.size(), 1u);
        // A saved row also shows one message, its confirmation, which is why the count above holds
        // for both outcomes.
        if (std::string_view(c.message).empty()) {
            EXPECT_EQ(status, CreateShortcutStatus::kCreated);
            EXPECT_EQ(folder.AllFiles().size(), 1u);
            continue;
        }
        // The expected status is derived from the message: the texts about quotes contain a '"'
        // character themselves, and those about long paths do not.
        EXPECT_EQ(status, std::string_view(c.message).find('"') != std::string_view::npos
                              ? CreateShortcutStatus::kQuotedValue
                              : CreateShortcutStatus::kPathTooLong);
        EXPECT_TRUE(folder.AllFiles().empty());
        EXPECT_EQ(folder.OpenCount(), 0);
        EXPECT_EQ(answers.messages[0].text, c.message + notCreated);
        EXPECT_EQ(codec.ToCp932(answers.messages[0].caption), kCaptionCp932);
        EXPECT_NE(answers.messages[0].icon, MessageIcon::kInformation);
    }
}

// A shortcut may be used from any directory: what it holds must name the same files there.
TEST_F(ShortcutCommands, CreateSavesRelativePathsAsAbsoluteAndSaysSo) {
    const std::string created = "/home/aに、HTML形式ログ作成 - FABCDE_12.lnk を作成しました。";
    struct Case {
        const char* log;
        const char* out;
        const char* savedLog;
        const char* savedOut;
        const char* lines;  // the confirmation's lines after the first
    };
    // Paths that start with '/', a drive or two backslashes count as absolute; they are saved as
    // typed and add no line. Each path that was changed adds one line, the log before the output
    // folder.
    const Case cases[] = {
        {"room.log", "out/", "/home/a/room.log", "/home/a/out/",
         "\n入力用のテキスト形式ログファイルは、絶対パス「/home/a/room.log」として保存しました。"
         "\nHTML形式ログの出力先フォルダは、絶対パス「/home/a/out/」として保存しました。"},
        // "..", "." and links are left for the system, which resolves them as it did before.
        {"../logs/./r.log", "/srv/out/", "/home/a/../logs/./r.log", "/srv/out/",
         "\n入力用のテキスト形式ログファイルは、絶対パス「/home/a/../logs/./"
         "r.log」として保存しました。"},
        {"/srv/r.log", "", "/srv/r.log", "", ""},  // an empty path stays empty
        {"C:\\log\\r.log", "\\\\host\\web\\", "C:\\log\\r.log", "\\\\host\\web\\", ""},
    };
    shell.currentDirectory = "/home/a";
    ASSERT_TRUE(files.AddFolder("/home/a/"));
    const std::string path = "/home/a/" + codec.ToNative(kNameCp932) + ".lnk";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        controls.texts[1005] = c.log;
        controls.texts[1003] = c.out;
        ui.messages.clear();
        ASSERT_EQ(CreateParamShortcut(context), CreateShortcutStatus::kCreated);
        ShortcutProperties written;
        ASSERT_EQ(ReadShortcutFile(files, path, codec, written), ShortcutFileStatus::kOk);
        // Spelled out here because BuildParamString(controls) would give the paths as typed, not
        // as saved.
        EXPECT_EQ(written.arguments, "\"趣味の部屋\" \"FABCDE\" \"12\" \"雑談\" \"" +
                                         std::string(c.savedLog) + "\" \"" + c.savedOut +
                                         "\" \"1\" \"3\"");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, created + c.lines);
        EXPECT_EQ(controls.texts[1005], c.log);  // the dialog keeps what was typed
    }

    // A caller that reports the changes itself gets them, and the confirmation is the one line.
    controls.texts[1005] = "room.log";
    controls.texts[1003] = "";
    std::vector<ShortcutValueChange> changes;
    ui.messages.clear();
    // Only the copy gets the pointer, so the later save through context runs without it.
    DialogServices reporting = context;
    reporting.changes = &changes;
    ASSERT_EQ(CreateParamShortcut(reporting), CreateShortcutStatus::kCreated);
    ASSERT_EQ(changes.size(), 1u);
    // Positions count from zero in string order 1007, 1010, 1008, 1009, 1005, which makes the log
    // path 4. The empty folder path is not a change and gives no entry.
    EXPECT_EQ(changes[0].position, 4u);
    EXPECT_TRUE(changes[0].madeAbsolute);
    EXPECT_EQ(changes[0].saved, "/home/a/room.log");
    EXPECT_EQ(ui.messages.at(0).text, created);

    // Without a current directory a relative path cannot be made absolute: nothing is saved.
    ASSERT_TRUE(files.Delete(path));
    shell.currentDirectory.reset();
    EXPECT_EQ(CreateParamShortcut(context), CreateShortcutStatus::kNoCurrentDirectory);
    // The shortcut saved earlier was deleted first, or it would still be listed here.
    EXPECT_TRUE(files.AllFiles().empty());
}

// The names are read by the caller's rule, the one a run reads them by; a cut is said.
TEST_F(ShortcutCommands, CreateSavesTheNamesAsTheReaderGivesThemAndSaysWhatWasCut) {
    struct Case {
        ShortcutNameReader reader;
        CreateShortcutStatus status;
        const char* message;
    };
    // A reader returns the names in string order: forum, GO name, room number, room name. A line
    // appears for a name that differs from the control's text, so FABCDE read as FAB is reported
    // while 12 is not, and the file name uses the shortened FAB as well. In the second row 201
    // bytes are one more than the 200 a token keeps.
    const Case cases[] = {
        {[](const DialogControls&, const TextCodec&) {
             return std::array<std::string, 4>{"趣味", "FAB", "12", "雑談"};
         },
         CreateShortcutStatus::kCreated,
         "C:\\Toolsに、HTML形式ログ作成 - FAB_12.lnk を作成しました。"
         "\nフォーラム名は、「趣味」に切り詰めて保存しました。"
         "\nフォーラムGO名は、「FAB」に切り詰めて保存しました。"},
        // A name of more native bytes than a token keeps would come back cut again.
        {[](const DialogControls&, const TextCodec&) {
             return std::array<std::string, 4>{"F", "G", "1", std::string(201, 'r')};
         },
         CreateShortcutStatus::kNameTooLong,
         "会議室名が長すぎるため、ショートカットを作成できませんでした。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new folder and UI for each row, so the counts below start from zero.
        CMemoryFileSystem folder;
        ASSERT_TRUE(folder.AddFolder("C:\\Tools/"));
        CFakeRunUi answers;
        DialogServices reading{controls, shell, folder, answers, codec};
        reading.readNames = c.reader;
        EXPECT_EQ(CreateParamShortcut(reading), c.status);
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.messages[0].text, c.message);
        EXPECT_EQ(folder.AllFiles().size(), c.status == CreateShortcutStatus::kCreated ? 1u : 0u);
    }
}

TEST(IsPlainFileName, Cases) {
    struct Case {
        std::string name;
        bool plain;
    };
    // Only '/' separates here; a backslash is an ordinary byte, as POSIX file names allow. "." and
    // ".." name folders, but "..." is a plain name. The limit of 10 bytes is inclusive, and the
    // NUL row gives its length so that the byte stays in the string.
    const Case cases[] = {
        {"a.lnk", true},
        {"", false},
        {".", false},
        {"..", false},
        {"...", true},
        {"a/b", false},
        {"/", false},
        {"a\\b", true},
        {std::string("a\0b", 3), false},
        {std::string(10, 'x'), true},
        {std::string(11, 'x'), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPlainFileName(c.name, 10), c.plain) << testing::PrintToString(c.name);
    }
}

TEST_F(ShortcutCommands, CreateFailuresAreReportedNotConfirmed) {
    // Failing the first open lets the save get as far as writing, so the status comes from that
    // step.
    files.FailNthOpen(1);
    EXPECT_EQ(CreateParamShortcut(context), CreateShortcutStatus::kWriteFailed);
    shell.programPath.reset();
    EXPECT_EQ(CreateParamShortcut(context), CreateShortcutStatus::kNoProgramPath);
    // The program path is put back so that the missing directory is the only obstacle left. The
    // example's own paths are absolute, yet the directory is still needed as the place for the
    // shortcut.
    shell.programPath = "/p";
    shell.currentDirectory.reset();
    EXPECT_EQ(CreateParamShortcut(context), CreateShortcutStatus::kNoCurrentDirectory);
    EXPECT_TRUE(files.AllFiles().empty());
    ASSERT_EQ(ui.messages.size(), 3u);
    for (const MessageRequest& message : ui.messages) {
        EXPECT_NE(message.icon, MessageIcon::kInformation);
        EXPECT_EQ(message.text.find(codec.ToNative(" \x82\xf0\x8d\xec\x90\xac\x82\xb5")),
                  std::string::npos);  // never " を作成し(ました)"
    }
}

TEST_F(ShortcutCommands, LoadAppliesTheWholeArgumentString) {
    // Six 127-byte values make an argument string of 787 bytes.
    CFakeDialogControls source;
    for (const int id : {1007, 1010, 1008, 1009, 1005, 1003}) {
        source.texts[id] = std::string(127, static_cast<char>('a' + id % 7));
    }
    source.checks = {{1014, true}, {1017, true}};
    // Six values of 127 bytes make 762, their quotes 12, the two quoted digits 6 and the spaces
    // between eight tokens 7.
    ASSERT_EQ(BuildParamString(source).size(), 787u);
    ShortcutProperties properties{"/p", BuildParamString(source), "d"};
    ASSERT_EQ(WriteShortcutFile(files, "C:\\Tools/long.lnk", properties, codec),
              ShortcutFileStatus::kOk);

    shell.chosenFile = "C:\\Tools/long.lnk";
    LoadParamShortcut(context);
    // Comparing the whole map shows that no value was shortened on its way through the file.
    EXPECT_EQ(controls.texts, source.texts);
    for (int id = 1012; id <= 1018; ++id) {
        // The fixture started with 1013 and 1018 checked, so this also proves that loading clears
        // the earlier choices.
        EXPECT_EQ(controls.IsButtonChecked(id), id == 1014 || id == 1017) << id;
    }
    ASSERT_EQ(shell.choosersShown.size(), 1u);
    const OpenFileRequest& chooser = shell.choosersShown[0];
    EXPECT_EQ(codec.ToCp932(chooser.filterDescription),
              "\x83V\x83\x87\x81[\x83g\x83J\x83"
              "b\x83g\x83t\x83@\x83"
              "C\x83\x8b (*.lnk)");  // ショートカットファイル (*.lnk)
    EXPECT_EQ(chooser.filterPattern, "*.lnk");
    EXPECT_EQ(codec.ToCp932(chooser.title),
              "\x83p\x83\x89\x83\x81\x81[\x83^\x97p\x83V\x83\x87\x81[\x83g\x83J\x83"
              "b\x83g\x83t\x83@\x83"
              "C\x83\x8b\x82\xcc\x8ew\x92\xe8");  // パラメータ用ショートカットファイルの指定
    EXPECT_EQ(chooser.flags, 0x18100Cu);
    EXPECT_EQ(chooser.initialDirectory, ".");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ShortcutCommands, TheSearchChoiceIsSavedWithTheShortcutAndSetByLoadingOne) {
    bool search = true;
    // A pointer, because the choice goes both ways: saving reads it and loading writes it.
    context.search = &search;
    ASSERT_EQ(CreateParamShortcut(context), CreateShortcutStatus::kCreated);
    ShortcutProperties written;
    ASSERT_EQ(ReadShortcutFile(files, ShortcutPath(), codec, written), ShortcutFileStatus::kOk);
    // The choice is added as a ninth quoted value behind the eight that BuildParamString writes.
    EXPECT_EQ(written.arguments, BuildParamString(controls) + " \"1\"");
    EXPECT_TRUE(ParamStringAsksForSearch(written.arguments, codec));

    // Loaded, the shortcut sets the choice; one saved without it clears it.
    shell.chosenFile = ShortcutPath();
    // Turned off first, so that a true afterwards can only come from the loaded file.
    search = false;
    LoadParamShortcut(context);
    EXPECT_TRUE(search);
    ShortcutProperties plain{"/p", BuildParamString(controls), "d"};
    ASSERT_EQ(WriteShortcutFile(files, "C:\\Tools/plain.lnk", plain, codec),
              ShortcutFileStatus::kOk);
    shell.chosenFile = "C:\\Tools/plain.lnk";
    LoadParamShortcut(context);
    // The next save depends on the false left here: with it, no ninth value is written.
    EXPECT_FALSE(search);

    // Off, the shortcut holds the eight positions alone, as before.
    ASSERT_EQ(CreateParamShortcut(context), CreateShortcutStatus::kCreated);
    ASSERT_EQ(ReadShortcutFile(files, ShortcutPath(), codec, written), ShortcutFileStatus::kOk);
    EXPECT_EQ(written.arguments, BuildParamString(controls));
}

TEST_F(ShortcutCommands, LoadOfANonShortcutAppliesTheEmptyString) {
    ASSERT_TRUE(files.AddFile("C:\\Tools/notes.lnk", "just text"));
    // A file that is no shortcut and one that does not exist are treated alike: the arguments
    // count as empty, and applying them resets the dialog without asking.
    for (const char* path : {"C:\\Tools/notes.lnk", "C:\\Tools/missing.lnk"}) {
        // Set again for each path, since the first load has already emptied the texts and moved
        // the buttons.
        controls.texts[1007] = "kept?";
        controls.checks = {{1014, true}, {1018, true}};
        shell.chosenFile = path;
        LoadParamShortcut(context);
        for (const int id : {1007, 1010, 1008, 1009, 1005, 1003}) {
            EXPECT_EQ(controls.texts.at(id), "") << path << ' ' << id;
        }
        EXPECT_TRUE(controls.IsButtonChecked(1012) && controls.IsButtonChecked(1015)) << path;
        EXPECT_FALSE(controls.IsButtonChecked(1014) || controls.IsButtonChecked(1018)) << path;
    }
}

TEST_F(ShortcutCommands, LoadCancelledChangesNothing) {
    const CFakeDialogControls before = controls;
    // An unset chosenFile is how the fake shell answers for a cancelled chooser.
    shell.chosenFile.reset();
    LoadParamShortcut(context);
    EXPECT_EQ(controls.texts, before.texts);
    EXPECT_EQ(controls.checks, before.checks);
    // Cancelling ends the command before a file is opened. An unreadable file is different: that
    // one resets the controls.
    EXPECT_EQ(files.OpenCount(), 0);
}

TEST_F(ShortcutCommands, MenuRunsTheChosenCommand) {
    struct Case {
        int answer;
        bool created;
        bool chooserShown;
    };
    // The answer is an item's command, not its index: 2 loads, although that item is third in the
    // list. The values 0, -1 and 3 match no command and must leave everything as it was.
    for (const Case& c : {Case{0, false, false}, Case{-1, false, false}, Case{3, false, false},
                          Case{1, true, false}, Case{2, false, true}}) {
        SCOPED_TRACE(c.answer);
        // New fakes for each answer keep the counts below independent. The controls are shared
        // between the rows and have to come out unchanged.
        CFakeShellServices menuShell;
        menuShell.currentDirectory = "C:\\Tools";
        menuShell.menuAnswer = c.answer;
        CMemoryFileSystem menuFiles;
        ASSERT_TRUE(menuFiles.AddFolder("C:\\Tools/"));
        CFakeRunUi menuUi;
        const CFakeDialogControls before = controls;
        RunShortcutMenu({controls, menuShell, menuFiles, menuUi, codec}, ScreenPoint{40, 300});

        ASSERT_EQ(menuShell.menusShown.size(), 1u);
        const std::vector<PopupMenuItem>& items = menuShell.menusShown[0];
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0].command, 1);
        EXPECT_EQ(
            codec.ToCp932(items[0].text),
            "\x8c\xbb\x8d\xdd\x82\xcc\x83p\x83\x89\x83\x81\x81[\x83^\x82\xc5\x83V\x83\x87"
            "\x81[\x83g\x83J\x83"
            "b\x83g\x82\xf0\x8d\xec\x90\xac\x81I(&S)");  // 現在のパラメータでショートカットを作成！(&S)
        EXPECT_EQ(items[1].command, 0);  // the separator
        EXPECT_EQ(items[2].command, 2);
        EXPECT_EQ(codec.ToCp932(items[2].text),
                  "\x83V\x83\x87\x81[\x83g\x83J\x83"
                  "b\x83g\x82\xa9\x82\xe7\x83p\x83\x89\x83\x81\x81[\x83^\x82\xf0\x93\xc7\x82\xdd"
                  "\x8d\x9e\x82\xdd(&L)...");  // ショートカットからパラメータを読み込み(&L)...
        EXPECT_EQ(menuShell.menuPoints[0].x, 40);
        EXPECT_EQ(menuShell.menuPoints[0].y, 300);

        EXPECT_EQ(menuFiles.AllFiles().size(), c.created ? 1u : 0u);
        // A save shows its confirmation, while a cancelled load ends without a message.
        EXPECT_EQ(menuUi.messages.size(), c.created ? 1u : 0u);
        EXPECT_EQ(menuShell.choosersShown.size(), c.chooserShown ? 1u : 0u);
        EXPECT_EQ(controls.texts, before.texts);  // the chooser was cancelled
    }
}

}  // namespace
}  // namespace quorvan
