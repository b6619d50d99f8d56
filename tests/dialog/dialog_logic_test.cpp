#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "dialog/dialog_templates.h"
#include "dialog/log_app.h"
#include "dialog/log_dialog.h"
#include "platform/posix/iconv_text_codec.h"
#include "platform/posix/posix_file_system.h"
#include "tests/dialog/dialog_test_support.h"
#include "tests/support/temp_folder.h"

namespace quorvan {
namespace {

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
        SCOPED_TRACE(c.argv[1]);
        const StartupCommandLine commandLine =
            ReadCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(commandLine.quotedPosition, c.quoted);
        EXPECT_EQ(commandLine.paramString, c.paramString);
    }
    const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(QuotedArgumentMessage(0, *codec),
              "コマンドラインの引数（フォーラム名）にダブルクォーテーション(\")が含まれているため、"
              "パラメータを読み込みませんでした。");
    EXPECT_EQ(
        QuotedArgumentMessage(7, *codec),
        "コマンドラインの引数（発言部分のログの形式）にダブルクォーテーション(\")が含まれている"
        "ため、パラメータを読み込みませんでした。");
}

TEST(CommandLineTest, ApplicationNameIsTheProgramFileWithoutExtension) {
    EXPECT_EQ(ApplicationName("/usr/bin/Quorvan"), "Quorvan");
    EXPECT_EQ(ApplicationName("/opt/q.v2/Quorvan"),
              "Quorvan");  // a dot in a folder is no extension
    EXPECT_EQ(ApplicationName("C:\\Tools\\Quorvan.exe"), "Quorvan");
    EXPECT_EQ(ApplicationName("Quorvan"), "Quorvan");
    EXPECT_EQ(ApplicationName("/usr/bin/.hidden"), ".hidden");
}

TEST(AboutCommandTest, LowFourBitsAreIgnored) {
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

    std::ofstream(share / "Quorvan.txt") << "installed";
    EXPECT_EQ(FindHelpFile(shell, files), (bin / "../share/quorvan/Quorvan.txt").string());
    std::ofstream(bin / "Quorvan.txt") << "beside";
    EXPECT_EQ(FindHelpFile(shell, files), (bin / "Quorvan.txt").string());
    std::ofstream(current / "Quorvan.txt") << "here";
    OpenHelp(shell, files);
    EXPECT_EQ(shell.opened, std::vector<std::string>{(current / "Quorvan.txt").string()});

    // A folder named like the help file is not a help file.
    std::filesystem::remove(current / "Quorvan.txt");
    std::filesystem::create_directory(current / "Quorvan.txt");
    EXPECT_EQ(FindHelpFile(shell, files), (bin / "Quorvan.txt").string());
}

}  // namespace
}  // namespace quorvan
