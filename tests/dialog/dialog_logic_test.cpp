/*
 * Checks what the dialog program does with its command line, menu commands, folder chooser, help
 * file and saved shortcuts. The early tests feed tables of cases to free functions and compare the
 * strings or positions that come back. The later ones use real temporary folders, because file
 * lookup order and the process's current directory matter there. The last test drives the dialog
 * model twice: a shortcut saved while one directory is current is loaded while another is. It
 * relies on two helpers, a fake desktop that reports the process's real directory and a scope
 * object that changes that directory and puts it back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "dialog/dialog_templates.h"
#include "dialog/log_app.h"
#include "dialog/log_dialog.h"
#include "params/shortcut_file.h"
#include "platform/fake/fake_dialog_controls.h"
#include "platform/fake/fake_run_ui.h"
#include "platform/fake/memory_file_system.h"
#include "platform/posix/iconv_text_codec.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_shell_services.h"
#include "tests/dialog/dialog_test_support.h"
#include "tests/support/temp_folder.h"

namespace quorvan {
namespace {

// The program name in argv[0] is dropped and each remaining argument is wrapped in double quotes,
// joined by single spaces. An empty argument must still yield "" in quotes, since the fields are
// told apart only by position.
TEST(CommandLineTest, EveryArgumentIsOneQuotedPosition) {
    struct Case {
        std::vector<const char*> argv;
        const char* expected;
    };
    const Case cases[] = {
        {{"Quorvan"}, ""},  // no arguments: the empty string, the dialog's initial state
        {{"Quorvan", "forum", "GO"}, "\"forum\" \"GO\""},
        {{"Quorvan", "two words", ""},
         "\"two words\" \"\""},  // spaces kept; empty stays a position
        {{"Quorvan", "/web/12/", "1", "3"}, "\"/web/12/\" \"1\" \"3\""},
        {{"Quorvan", "趣味の部屋"}, "\"趣味の部屋\""},  // native bytes as given
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ParamStringFromArguments(static_cast<int>(c.argv.size()), c.argv.data()),
                  c.expected);
    }
}

TEST(CommandLineTest, AnArgumentWithADoubleQuoteRefusesTheWholeCommandLine) {
    struct Case {
        std::vector<const char*> argv;
        // Zero-based and counted after the program name, so a quote in argv[6] is reported as 5.
        // An empty optional means the command line was accepted.
        std::optional<std::size_t> quoted;
        const char* paramString;
    };
    const Case cases[] = {
        {{"Quorvan", "forum", "GO"}, std::nullopt, "\"forum\" \"GO\""},
        // Applied, the log would become 7 and the output folder Room.
        {{"Quorvan", "Our \"Best\" Forum", "Q", "7", "Room", "LOG", "../outA", "1", "2"}, 0, ""},
        {{"Quorvan", "F", "G", "1", "R", "/log", "/out\"/", "1", "2"}, 5, ""},
        {{"Quorvan", "F", "G", "1", "R", "/log", "/out/", "1", "\"2\""}, 7, ""},
        // After the eighth, an argument is ignored: its quote shifts nothing.
        {{"Quorvan", "1", "2", "3", "4", "5", "6", "7", "8", "\""},
         std::nullopt,
         "\"1\" \"2\" \"3\" \"4\" \"5\" \"6\" \"7\" \"8\" \"\"\""},
    };
    for (const Case& c : cases) {
        // The trace reads argv[1], so each row added here needs at least one argument after the
        // program name.
        SCOPED_TRACE(c.argv[1]);
        const StartupCommandLine commandLine =
            ReadCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
        // The two results go together: a reported position comes with an empty parameter string,
        // so none of the other arguments reaches the dialog either.
        EXPECT_EQ(commandLine.quotedPosition, c.quoted);
        EXPECT_EQ(commandLine.paramString, c.paramString);
    }
    const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    ASSERT_NE(codec, nullptr);
    // The message names the field by its position: 0 is the forum name and 7, the last of the
    // eight, the log format of the message part.
    EXPECT_EQ(QuotedArgumentMessage(0, *codec),
              "コマンドラインの引数（フォーラム名）にダブルクォーテーション(\")が含まれているため、"
              "パラメータを読み込みませんでした。");
    EXPECT_EQ(
        QuotedArgumentMessage(7, *codec),
        "コマンドラインの引数（発言部分のログの形式）にダブルクォーテーション(\")が含まれている"
        "ため、パラメータを読み込みませんでした。");
}

// The bad bytes cover three shapes: text in another encoding, a lone 0xFF, which never occurs in
// UTF-8, and a three-byte character cut off after its second byte.
TEST(CommandLineTest, AnArgumentThatIsNotUtf8RefusesTheWholeCommandLine) {
    struct Case {
        std::vector<const char*> argv;
        std::optional<std::size_t> notUtf8;
    };
    const Case cases[] = {
        {{"Quorvan", "趣味", "GO"}, std::nullopt},
        {{"Quorvan", "\x8e\xef\x96\xa1", "GO"}, 0},  // 趣味 from a Shift-JIS terminal
        {{"Quorvan", "F", "G", "1", "R", "/log", "/out\xff/", "1", "2"}, 5},
        {{"Quorvan", "F", "G", "1", "R\xe8\xb6", "/log\"", "/out/"}, 3},  // before the quote
        // After the eighth, an argument is ignored.
        {{"Quorvan", "1", "2", "3", "4", "5", "6", "7", "8", "\xff"}, std::nullopt},
    };
    const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    ASSERT_NE(codec, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv[1]);
        const StartupCommandLine commandLine =
            ReadCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(commandLine.notUtf8Position, c.notUtf8);
        // An encoding refusal stands alone. In the row with bad bytes at position 3 and a double
        // quote at position 4, just the first is reported and quotedPosition stays empty.
        if (c.notUtf8) {
            EXPECT_EQ(commandLine.paramString, "");
            EXPECT_FALSE(commandLine.quotedPosition);
        }
    }
    EXPECT_EQ(NotUtf8ArgumentMessage(3, *codec),
              "コマンドラインの引数（会議室名）がUTF-8のテキストではないため、パラメータを読み込み"
              "ませんでした。");
}

// A file manager opens a parameter shortcut with the program (the desktop entry's %f): its one
// argument then fills the dialog as the shortcut menu's load does.
TEST(CommandLineTest, OneArgumentNamingAShortcutFileAppliesItsArguments) {
    const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    ASSERT_NE(codec, nullptr);
    CMemoryFileSystem files(CMemoryFileSystem::Flavour::kPosix);
    ASSERT_TRUE(files.AddFolder("/home/user/"));
    const std::string arguments =
        "\"趣味の部屋\" \"FABCDE\" \"12\" \"雑談\" \"/log/room12.txt\" \"/web/12/\" \"1\" \"3\"";
    // The shortcut is produced by the program's own writer, so the first case below is a round
    // trip: the argument string read back must equal the one saved, Japanese text included.
    ASSERT_EQ(WriteShortcutFile(files, "/home/user/HTML形式ログ作成 - FABCDE_12.lnk",
                                {"/usr/bin/Quorvan", arguments, "x"}, *codec),
              ShortcutFileStatus::kOk);
    // The upper-case extension matters. This file must be taken as a shortcut and give an empty
    // string; if the extension were compared by case, the result would be the quoted path, as for
    // the missing file below.
    ASSERT_TRUE(files.AddFile("/home/user/broken.LNK", "not a shortcut"));
    // A folder with a shortcut's name must be treated as an ordinary argument, so its path comes
    // back quoted instead of being read as a file.
    ASSERT_TRUE(files.AddFolder("/home/user/folder.lnk/"));
    struct Case {
        std::vector<const char*> argv;
        std::string paramString;
    };
    const Case kCases[] = {
        {{"Quorvan", "/home/user/HTML形式ログ作成 - FABCDE_12.lnk"}, arguments},
        {{"Quorvan", "/home/user/broken.LNK"}, ""},  // not readable: the initial state
        {{"Quorvan", "/home/user/missing.lnk"}, "\"/home/user/missing.lnk\""},
        {{"Quorvan", "/home/user/folder.lnk"}, "\"/home/user/folder.lnk\""},
        // Two arguments are a parameter string, whatever they name.
        {{"Quorvan", "/home/user/HTML形式ログ作成 - FABCDE_12.lnk", "GO"},
         "\"/home/user/HTML形式ログ作成 - FABCDE_12.lnk\" \"GO\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argv[1]);
        const StartupCommandLine commandLine =
            ReadStartupCommandLine(static_cast<int>(c.argv.size()), c.argv.data(), files, *codec);
        EXPECT_EQ(commandLine.paramString, c.paramString);
    }
}

// Both slash and backslash separate folders here, and just the last extension of the file name is
// cut. A name that starts with its only dot is kept whole, otherwise the result would be empty.
TEST(CommandLineTest, ApplicationNameIsTheProgramFileWithoutExtension) {
    EXPECT_EQ(ApplicationName("/usr/bin/Quorvan"), "Quorvan");
    EXPECT_EQ(ApplicationName("/opt/q.v2/Quorvan"),
              "Quorvan");  // a dot in a folder is no extension
    EXPECT_EQ(ApplicationName("C:\\Tools\\Quorvan.exe"), "Quorvan");
    EXPECT_EQ(ApplicationName("Quorvan"), "Quorvan");
    EXPECT_EQ(ApplicationName("/usr/bin/.hidden"), ".hidden");
}

TEST(AboutCommandTest, LowFourBitsAreIgnored) {
    // The range takes in the block of sixteen that must match and values on both sides of it. For
    // example 27 is 0x1B, which becomes 0x10 (16) once its low four bits are cleared, while 32
    // stays 0x20 and must not match.
    for (int command = 0; command < 64; ++command) {
        SCOPED_TRACE(command);
        EXPECT_EQ(IsAboutCommand(command), command >= 16 && command <= 31);
    }
    EXPECT_FALSE(IsAboutCommand(0xF060));  // close
}

TEST(BrowseForFolderTest, OpensAtTheCurrentDirectoryAndEndsInASeparator) {
    struct Case {
        std::optional<std::string> chosen;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"/srv/web/12", "/srv/web/12/"},
        {"/srv/web/12/", "/srv/web/12/"},
        {"/", "/"},  // the root already ends in its separator
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.value_or("(cancelled)"));
        // A new fake for each case keeps the recorded calls separate, so exactly one folder
        // request can be expected below.
        testing::CFakeDesktopShell shell;
        shell.currentDirectory = "/home/user/logs";
        shell.chosenFolder = c.chosen;
        EXPECT_EQ(BrowseForFolder(shell, "title"), c.expected);
        ASSERT_EQ(shell.folderStarts.size(), 1u);
        EXPECT_EQ(shell.folderStarts[0], "/home/user/logs");
        EXPECT_EQ(shell.folderTitles[0], "title");
    }
}

TEST(HelpFileTest, CurrentDirectoryFirstThenBesideTheProgramThenInstalled) {
    test::CTempFolder temp;
    const auto current = temp.Path() / "work";
    const auto bin = temp.Path() / "prefix" / "bin";
    const auto share = temp.Path() / "prefix" / "share" / "quorvan";
    for (const auto& folder : {current, bin, share}) {
        std::filesystem::create_directories(folder);
    }
    testing::CFakeDesktopShell shell;
    shell.currentDirectory = current.string();
    shell.programPath = (bin / "Quorvan").string();
    CPosixFileSystem files;

    EXPECT_EQ(FindHelpFile(shell, files), std::nullopt);
    OpenHelp(shell, files);
    EXPECT_TRUE(shell.opened.empty());  // a missing help file is not reported

    // Help files are added from the lowest priority to the highest and the earlier ones stay in
    // place. Each lookup therefore shows that the new location wins over those already there, not
    // merely that it is found.
    std::ofstream(share / "Quorvan.txt") << "installed";
    // The comparison is on text: the expected path keeps its ".." step, so a lookup that
    // normalised the path would fail here although it named the same file.
    EXPECT_EQ(FindHelpFile(shell, files), (bin / "../share/quorvan/Quorvan.txt").string());
    std::ofstream(bin / "Quorvan.txt") << "beside";
    EXPECT_EQ(FindHelpFile(shell, files), (bin / "Quorvan.txt").string());
    std::ofstream(current / "Quorvan.txt") << "here";
    OpenHelp(shell, files);
    // One entry is enough to check both calls, since the earlier OpenHelp found no file and added
    // nothing.
    EXPECT_EQ(shell.opened, std::vector<std::string>{(current / "Quorvan.txt").string()});

    // A folder named like the help file is not a help file.
    std::filesystem::remove(current / "Quorvan.txt");
    // The regular file has to be removed first, because a folder cannot be created under a name
    // that is taken. The lookup must then fall back to the copy beside the program.
    std::filesystem::create_directory(current / "Quorvan.txt");
    EXPECT_EQ(FindHelpFile(shell, files), (bin / "Quorvan.txt").string());
}

// The desktop's current directory and absolute paths are the process's own.
class CProcessDirectoryShell : public testing::CFakeDesktopShell {
  public:
    // Asks the system on each call instead of returning the fake's fixed field, so a model using
    // this shell follows a change of directory made by CCurrentDirectory.
    std::optional<std::string> CurrentDirectory() override { return m_system.CurrentDirectory(); }
    std::optional<std::string> AbsolutePath(const std::string& path) override {
        return m_system.AbsolutePath(path);
    }

  private:
    CPosixShellServices m_system;
};

// Makes `folder` the process's current directory for as long as it lives.
class CCurrentDirectory {
  public:
    // The old directory is read in the initialiser list, before the body changes it. The current
    // directory belongs to the whole process, so overlapping objects must end in the reverse order
    // of their creation, as nested scopes do.
    explicit CCurrentDirectory(const std::filesystem::path& folder)
        : m_before(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CCurrentDirectory() { std::filesystem::current_path(m_before); }
    // A copy would restore the directory a second time, possibly after other code had moved on.
    CCurrentDirectory(const CCurrentDirectory&) = delete;
    CCurrentDirectory& operator=(const CCurrentDirectory&) = delete;

  private:
    std::filesystem::path m_before;
};

// Every file of `folder` by name, with its bytes.
std::map<std::string, std::string> FolderFiles(const std::filesystem::path& folder) {
    // The map sorts by name, so two snapshots compare equal whatever order the directory is listed
    // in. Subfolders are not entered.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The empty braces are the end-of-stream iterator, so the whole file is read; binary mode
        // keeps its line endings unchanged.
        files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return files;
}

// Saved from the dialog in A/ with a relative log and output folder, a shortcut loaded in a
// dialog started in B/ converts A/room.log into A/out/ and leaves B/out/ as it was.
TEST(ShortcutFromTheDialogTest, RelativePathsAreSavedAsTheFilesTheyNamedWhenSaved) {
    const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    ASSERT_NE(codec, nullptr);
    test::CTempFolder temp;
    const auto a = temp.Path() / "A";
    const auto b = temp.Path() / "B";
    char header[64];
    // The header is fixed in width: 5 digits, a space, 14 characters of date and time, a space,
    // and the name padded to 19, which makes 40. The title "Hello" then starts right after column
    // 40.
    std::snprintf(header, sizeof header, "%05d %s %-19s", 1, "03/01/05 12:00", "ABC01234");
    // Both folders get the same log and the same old output file. A path wrongly resolved in B
    // would therefore convert without complaint, and the change in B/out would give it away.
    for (const auto& folder : {a, b}) {
        std::filesystem::create_directories(folder / "out");
        std::ofstream(folder / "out" / "keep.html", std::ios::binary) << "\x82\xa0 mine";
        std::ofstream(folder / "room.log", std::ios::binary)
            << std::string(header) + "Hello\r\nbody\r\n";
    }
    CPosixFileSystem files;
    CProcessDirectoryShell shell;
    const std::string name = "HTML形式ログ作成 - GO_12.lnk";
    {
        // Declared before the model so that everything the model does in this block, including
        // resolving "room.log" and "out", happens with A as the current directory.
        CCurrentDirectory inA(a);
        CFakeDialogControls controls;
        CFakeRunUi ui;
        CLogDialogModel model({controls, shell, files, ui, *codec});
        model.OnInitDialog("\"F\" \"GO\" \"12\" \"R\" \"room.log\" \"out\" \"0\" \"0\"");
        shell.menuAnswer = 1;  // create
        model.OnShortcutMenu(ScreenPoint{0, 0});
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, a.string() + "に、" + name + " を作成しました。\n" +
                                           "入力用のテキスト形式ログファイルは、絶対パス「" +
                                           (a / "room.log").string() + "」として保存しました。\n" +
                                           "HTML形式ログの出力先フォルダは、絶対パス「" +
                                           (a / "out").string() + "」として保存しました。");
        EXPECT_EQ(controls.texts[kIdOutputFolder], "out");  // the field keeps what was typed
    }
    // Taken before the second dialog runs, as the reference for the comparison at the end.
    const auto before = FolderFiles(b / "out");
    {
        CCurrentDirectory inB(b);
        CFakeDialogControls controls;
        CFakeRunUi ui;
        CLogDialogModel model({controls, shell, files, ui, *codec});
        // Starts with empty fields, so the values used by the run can come only from the loaded
        // shortcut.
        model.OnInitDialog("");
        shell.menuAnswer = 2;  // load
        // This path is relative to B, the directory now current, and leads to the shortcut saved
        // in A. Just the shortcut's own location is relative; the paths stored in it are absolute.
        shell.chosenFile = "../A/" + name;
        model.OnShortcutMenu(ScreenPoint{0, 0});
        EXPECT_EQ(controls.texts[kIdOutputFolder], (a / "out").string());
        // Empty it; do not open; no icons.
        ui.answers = {MessageAnswer::kYes, MessageAnswer::kCancel, MessageAnswer::kNo};
        model.OnOK();
    }
    // The new index shows that the archive went to A/out, and the missing old file shows that the
    // folder was emptied first, as the first answer allowed.
    EXPECT_TRUE(std::filesystem::exists(a / "out" / "index.html"));
    EXPECT_FALSE(std::filesystem::exists(a / "out" / "keep.html"));
    EXPECT_EQ(FolderFiles(b / "out"), before);
}

}  // namespace
}  // namespace quorvan
