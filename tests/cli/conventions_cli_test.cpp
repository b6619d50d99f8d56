// quorvan-convert as Unix users expect a command to speak: one-line usage errors, the system's
// reason in every failure, quiet success, a question that says what it deletes, and a dry run
// that lists exactly what the run then changes. The real program, in a folder of its own.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace quorvan {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;

// The program is started with the test's folder as its working folder, so relative arguments such
// as "out" resolve there. The log lives in the source tree instead, and is named through the
// QUORVAN_SOURCE_DIR macro that the build must define.
const fs::path kSampleLog = fs::path(QUORVAN_SOURCE_DIR) / "examples" / "sample.log";
const std::string kTryHelp = "Try 'quorvan-convert --help' for more information.\n";
const std::string kTryHelpJa = "詳しくは 'quorvan-convert --help' を実行してください。\n";
// The program speaks one language per run, chosen by the locale: the tests' own is English.
const std::vector<std::string> kJapanese = {"LC_ALL=ja_JP.UTF-8"};

// The rows rely on this to make absent parent folders too: they write out/a.html or bin/xdg-open
// with no create_directories before it.
constexpr auto Put = test::PutFile;

// One row of the tables below: how to lay out the folder, which arguments to pass, and everything
// the program must answer. Both output streams are compared whole, so an extra or reworded line
// fails the row. The name becomes part of the test's name, so GoogleTest needs it unique within
// its table and made only of ASCII letters, digits and underscores.
struct Case {
    const char* name;
    // Lays out the folder; gives back the arguments.
    std::function<std::vector<std::string>(const fs::path& root)> setUp;
    // The rows expect 0 for success, 1 for a conversion or shortcut that fails, 2 for wrong usage
    // or a refused site list, and 3 when a deletion needs consent and there is no terminal to ask
    // on.
    int status;
    std::string out;  // the whole of standard output
    std::string err;  // the whole of standard error; "ROOT" stands for the folder
    // Entries have the form NAME=value and may hold "ROOT" as well. A row that gives none runs in
    // the tests' own language, English.
    std::vector<std::string> environment = {};
};

// GoogleTest builds a new fixture for each row, so each row gets its own temporary folder and
// leaves nothing behind for the next one to trip over.
class ConventionsCliTest : public ::testing::TestWithParam<Case> {
  protected:
    // The body hands root to the row's setUp and to RunProgram, so it must be set before either is
    // called.
    void SetUp() override { root = temp.Path(); }
    test::CTempFolder temp;
    fs::path root;
};

// Replaces each occurrence of `from`, which must not be empty: an empty one matches at every
// position and the loop would never end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        // The search goes on after the inserted text, so a `to` that contains `from` is not
        // expanded again. With "ROOT/x" and "/tmp/ROOT1" the match at 0 is replaced and the next
        // search starts at 10, past the new ROOT.
        text.replace(at, from.size(), to);
    }
    return text;
}

// Runs one row: lay out the folder, start the program in it, then compare status, standard output
// and standard error. The three checks are EXPECTs, so one failing run reports all of its
// differences at once.
TEST_P(ConventionsCliTest, ExitStatusAndEveryLineAreAsExpected) {
    const Case& c = GetParam();
    // The folder's path is known only now, which is why a row carries a function and not a ready
    // list of arguments. It must run before the program, since it also writes the files that the
    // program will find.
    const std::vector<std::string> args = c.setUp(root);
    std::vector<std::string> environment;
    for (const std::string& entry : c.environment) {
        // This lets a row point PATH into its own folder, as in PATH=ROOT/bin.
        environment.push_back(Replace(entry, "ROOT", root.string()));
    }
    const test::ProgramResult result =
        test::RunProgram(QUORVAN_CONVERT_PATH, root, args, environment);
    // Standard error is added to the message because a wrong status alone would not tell why the
    // program stopped.
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out, Replace(c.out, "ROOT", root.string()));
    EXPECT_EQ(result.err, Replace(c.err, "ROOT", root.string()));
}

// Builds a plain one-room conversion with the options in front of the six positions.
// Convert({"--yes"}) gives --yes F G 1 R, the sample log's path and out; whatever a row appends
// after that lands in the seventh position, TREE-DIGIT.
std::vector<std::string> Convert(std::vector<std::string> options,
                                 const std::string& folder = "out") {
    for (const char* position : {"F", "G", "1", "R"}) {
        options.push_back(position);
    }
    options.push_back(kSampleLog.string());
    options.push_back(folder);
    return options;
}

// Makes the output folder and hands the arguments through unchanged, so that a row can do both in
// one return statement.
std::vector<std::string> WithOut(const fs::path& root, std::vector<std::string> args) {
    fs::create_directories(root / "out");
    return args;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConventionsCliTest,
    ::testing::Values(
        Case{"NoArgumentsGiveTheSynopsis",
             [](const fs::path&) { return std::vector<std::string>{}; }, 2, "",
             "Usage: quorvan-convert [OPTION]... [--] FORUM GO ROOM-NUMBER ROOM-NAME LOG "
             "OUTPUT-FOLDER\n"
             "                       [TREE-DIGIT [MESSAGE-DIGIT]]\n"
             "  or:  quorvan-convert [OPTION]... --shortcut FILE\n"
             "  or:  quorvan-convert --save-shortcut [--] FORUM GO ROOM-NUMBER ROOM-NAME LOG\n"
             "                       OUTPUT-FOLDER [TREE-DIGIT [MESSAGE-DIGIT]]\n"
             "  or:  quorvan-convert [OPTION]... --site SITE-FOLDER [--] LIST [TREE-DIGIT\n"
             "                       MESSAGE-DIGIT]\n" +
                 kTryHelp},
        Case{"TooFewPositions",
             [](const fs::path&) {
                 return std::vector<std::string>{"F", "G", "1"};
             },
             2, "",
             "quorvan-convert: missing LOG and OUTPUT-FOLDER: a conversion needs at least six "
             "positions\n" +
                 kTryHelp},
        Case{"UnknownOption", [](const fs::path&) { return std::vector<std::string>{"--bogus"}; },
             2, "", "quorvan-convert: unknown option '--bogus'\n" + kTryHelp},
        Case{"DigitOutOfRange",
             [](const fs::path& root) {
                 // The output folder exists and the six positions are complete, so the digit is
                 // the only thing left to complain about.
                 auto args = WithOut(root, Convert({}));
                 args.push_back("7");
                 return args;
             },
             2, "", "quorvan-convert: TREE-DIGIT must be 0, 1 or 2\n" + kTryHelp},
        Case{"ArgumentNotUtf8",
             [](const fs::path&) {
                 // In UTF-8 the byte 0x82 can only continue a character, never begin one, so the
                 // third argument is malformed. The message counts arguments from one. The log and
                 // folder named here do not exist, and the expected single error shows that the
                 // encoding is reported ahead of them.
                 return std::vector<std::string>{"F", "G", "\x82\xa0", "R", "l", "o"};
             },
             2, "", "quorvan-convert: argument 3 is not UTF-8 text\n" + kTryHelp},
        Case{"SuccessIsQuiet",
             [](const fs::path& root) { return WithOut(root, Convert({"--yes"})); }, 0,
             "out/index.html\n", ""},
        Case{"TheQuestionSaysWhatItWouldDelete",
             [](const fs::path& root) {
                 // Four files are one more than the question names: a, b and c are spelled out and
                 // the remainder, 4 - 3, becomes "1 more". With fewer files the shortened form
                 // would go untested.
                 for (const char* name : {"a.html", "b.html", "c.html", "d.html"}) {
                     Put(root / "out" / name, "old");
                 }
                 // Leaving out --yes is the point of the row: the old files need consent, and
                 // without a terminal the run must stop with status 3.
                 return Convert({});
             },
             3, "",
             "quorvan-convert: no terminal to ask whether to delete the 4 files in out/ (a.html, "
             "b.html, c.html and 1 more); nothing was deleted (--yes allows it, --dry-run lists "
             "it)\n"},
        Case{"AMissingShortcut",
             [](const fs::path&) {
                 return std::vector<std::string>{"--shortcut", "missing.lnk"};
             },
             1, "",
             "quorvan-convert: cannot read the parameter shortcut (missing.lnk: No such file or "
             "directory)\n"},
        Case{"AFolderGivenAsTheShortcut",
             [](const fs::path& root) {
                 // On Linux a folder can be opened for reading and only the read itself fails, so
                 // the reason "Is a directory" has to survive from that later step into the
                 // message.
                 fs::create_directories(root / "folder.lnk");
                 return std::vector<std::string>{"--shortcut", "folder.lnk"};
             },
             1, "",
             "quorvan-convert: cannot read the parameter shortcut (folder.lnk: Is a directory)\n"},
        Case{"AHugeFileGivenAsTheShortcut",
             [](const fs::path& root) {
                 // 3u << 20 is 3145728 bytes, three times the 1048576 that the message gives as
                 // the limit. The row shows that a large file is refused, not where the exact
                 // boundary lies.
                 Put(root / "huge.lnk", std::string(3u << 20, 'x'));
                 return std::vector<std::string>{"--shortcut", "huge.lnk"};
             },
             1, "",
             "quorvan-convert: cannot read the parameter shortcut (huge.lnk: too large to be a "
             "parameter shortcut (more than 1048576 bytes))\n"},
        Case{"AShortcutWhoseNameIsTakenByAFolder",
             [](const fs::path& root) {
                 // The folder takes the very name the program gives its shortcut, whose ending G_1
                 // comes from the GO and ROOM-NUMBER arguments below. If that naming changes, this
                 // line must change with it, or nothing stands in the way of the save.
                 fs::create_directories(root / "HTML形式ログ作成 - G_1.lnk");
                 // The output folder is the test folder itself, given as an absolute path. The
                 // shortcut goes there, and the message therefore shows the full path, written as
                 // ROOT in the expected text.
                 return std::vector<std::string>{"--save-shortcut",   "F",          "G", "1", "R",
                                                 kSampleLog.string(), root.string()};
             },
             1, "",
             "quorvan-convert: In ROOT, HTML形式ログ作成 - G_1.lnk could not be created. "
             "(ROOT/HTML形式ログ作成 - G_1.lnk: Is a directory)\n"},
        Case{"NoOpenerToStart",
             [](const fs::path& root) {
                 // The row's PATH names a folder that does not exist, so xdg-open cannot be found
                 // even on a machine that has it installed. The status stays 0 because the archive
                 // itself was written.
                 return WithOut(root, Convert({"--yes", "--open"}));
             },
             0,
             "out/index.html\n",
             "quorvan-convert: could not start the desktop's opener (xdg-open) for "
             "out/index.html\n",
             {"PATH=ROOT/no-such-folder"}},
        Case{"AnOpenerThatFails",
             [](const fs::path& root) {
                 // PATH holds only this folder, so this script is the xdg-open that gets started,
                 // never the desktop's own. It still runs with such a PATH because its interpreter
                 // is named absolutely and exit is built into the shell. Its status 3 is the
                 // number the message must quote.
                 Put(root / "bin" / "xdg-open", "#!/bin/sh\nexit 3\n");
                 // The script must be executable by its owner, or starting it would fail and the
                 // row would meet the other message, that the opener could not be started.
                 fs::permissions(root / "bin" / "xdg-open", fs::perms::owner_all);
                 return WithOut(root, Convert({"--yes", "--open"}));
             },
             0,
             "out/index.html\n",
             "quorvan-convert: the desktop's opener could not open out/index.html (xdg-open ended "
             "with status 3); the archive is written\n",
             {"PATH=ROOT/bin"}},
        Case{"ASiteThatGoesWellIsQuiet",
             [](const fs::path& root) {
                 // Two rooms of one forum, five TAB-separated fields a line. Standard output must
                 // still be a single line, the site's index and not one line for each room.
                 Put(root / "rooms.tsv", "F\tG\t1\tR\t" + kSampleLog.string() + "\n" +
                                             "F\tG\t2\tR2\t" + kSampleLog.string() + "\n");
                 return std::vector<std::string>{"--site", "web", "--yes", "rooms.tsv"};
             },
             0, "web/index.html\n", ""}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// The same rows under a Japanese locale: every line in Japanese, the conversion's and the
// dialog's own texts exactly as the dialogs show them; and a run's failure in each language.
INSTANTIATE_TEST_SUITE_P(
    Languages, ConventionsCliTest,
    ::testing::Values(
        Case{"NoArgumentsGiveTheSynopsisJa",
             [](const fs::path&) { return std::vector<std::string>{}; }, 2, "",
             "使い方: quorvan-convert [OPTION]... [--] FORUM GO ROOM-NUMBER ROOM-NAME LOG "
             "OUTPUT-FOLDER\n"
             "                       [TREE-DIGIT [MESSAGE-DIGIT]]\n"
             "  または: quorvan-convert [OPTION]... --shortcut FILE\n"
             "  または: quorvan-convert --save-shortcut [--] FORUM GO ROOM-NUMBER ROOM-NAME LOG\n"
             "                       OUTPUT-FOLDER [TREE-DIGIT [MESSAGE-DIGIT]]\n"
             "  または: quorvan-convert [OPTION]... --site SITE-FOLDER [--] LIST [TREE-DIGIT\n"
             "                       MESSAGE-DIGIT]\n" +
                 kTryHelpJa,
             kJapanese},
        Case{"TooFewPositionsJa",
             [](const fs::path&) {
                 return std::vector<std::string>{"F", "G", "1"};
             },
             2, "",
             "quorvan-convert: LOG と OUTPUT-FOLDER がありません: 変換には 6 つ以上の位置引数が"
             "必要です\n" +
                 kTryHelpJa,
             kJapanese},
        Case{"UnknownOptionJa", [](const fs::path&) { return std::vector<std::string>{"--bogus"}; },
             2, "", "quorvan-convert: 不明なオプション '--bogus'\n" + kTryHelpJa, kJapanese},
        Case{"DigitOutOfRangeJa",
             [](const fs::path& root) {
                 auto args = WithOut(root, Convert({}));
                 args.push_back("7");
                 return args;
             },
             2, "", "quorvan-convert: TREE-DIGIT は 0、1、2 のいずれかです\n" + kTryHelpJa,
             kJapanese},
        Case{"ArgumentNotUtf8Ja",
             [](const fs::path&) {
                 return std::vector<std::string>{"F", "G", "\x82\xa0", "R", "l", "o"};
             },
             2, "", "quorvan-convert: 引数 3 が UTF-8 のテキストではありません\n" + kTryHelpJa,
             kJapanese},
        Case{"SuccessIsQuietJa",
             [](const fs::path& root) { return WithOut(root, Convert({"--yes"})); }, 0,
             "out/index.html\n", "", kJapanese},
        Case{"TheQuestionSaysWhatItWouldDeleteJa",
             [](const fs::path& root) {
                 // The same four files as in the English row, since the Japanese sentence has its
                 // own way of joining the names and of counting the one left over.
                 for (const char* name : {"a.html", "b.html", "c.html", "d.html"}) {
                     Put(root / "out" / name, "old");
                 }
                 return Convert({});
             },
             3, "",
             "quorvan-convert: out/ の 4 個のファイル（a.html, b.html, c.html ほか 1 個）を削除"
             "してよいかを尋ねる端末がありません。何も削除しませんでした（--yes で許可、"
             "--dry-run で一覧）\n",
             kJapanese},
        Case{"AMissingShortcutJa",
             [](const fs::path&) {
                 // Only the sentence around it is translated: the system's reason inside the
                 // brackets is expected in English under this locale too.
                 return std::vector<std::string>{"--shortcut", "missing.lnk"};
             },
             1, "",
             "quorvan-convert: パラメータ用ショートカットを読み込めません（missing.lnk: No such "
             "file or directory）\n",
             kJapanese},
        Case{"AShortcutWhoseNameIsTakenByAFolderJa",
             [](const fs::path& root) {
                 // The expected message holds ROOT twice, once in the sentence and once in the
                 // reason, and the test body replaces both.
                 fs::create_directories(root / "HTML形式ログ作成 - G_1.lnk");
                 return std::vector<std::string>{"--save-shortcut",   "F",          "G", "1", "R",
                                                 kSampleLog.string(), root.string()};
             },
             1, "",
             "quorvan-convert: ROOTに、HTML形式ログ作成 - G_1.lnk を作成できませんでした。 "
             "(ROOT/HTML形式ログ作成 - G_1.lnk: Is a directory)\n",
             kJapanese},
        Case{"NoOpenerToStartJa",
             [](const fs::path& root) {
                 // This row needs a changed PATH besides the locale, so it spells out both entries
                 // where its neighbours pass kJapanese.
                 return WithOut(root, Convert({"--yes", "--open"}));
             },
             0,
             "out/index.html\n",
             "quorvan-convert: out/index.html を開くデスクトップのプログラム（xdg-open）を起動"
             "できませんでした\n",
             {"PATH=ROOT/no-such-folder", "LC_ALL=ja_JP.UTF-8"}},
        Case{"ASiteThatGoesWellIsQuietJa",
             [](const fs::path& root) {
                 Put(root / "rooms.tsv", "F\tG\t1\tR\t" + kSampleLog.string() + "\n");
                 return std::vector<std::string>{"--site", "web", "--yes", "rooms.tsv"};
             },
             0, "web/index.html\n", "", kJapanese},
        // A site's list, its refusals and its notes in the run's language too: every fault of
        // the list on its line, the checks across lines after a line's own.
        Case{"ASiteListWithFaultsJa",
             [](const fs::path& root) {
                 const std::string log = kSampleLog.string();
                 Put(root / "rooms.tsv", "F\tG\t1\tR\t" + log + "\nF\tg\t2\tR\t" + log +
                                             "\nF\tG\t3\tR\n# a comment\nF\t_image\t1\tR\t" + log +
                                             "\nF2\tG\t1\tR\t" + log + "\t7\t1\n");
                 return std::vector<std::string>{"--site", "web", "--yes", "rooms.tsv"};
             },
             2, "",
             "quorvan-convert: rooms.tsv: 2 行目: フォーラムGO名 g は 1 行目の G と大文字小文字"
             "だけが違います。同じにしてください\n"
             "quorvan-convert: rooms.tsv: 3 行目: 欄が 4 個あります。会議室には TAB で区切った 5 "
             "つの欄（FORUM、GO、ROOM-NUMBER、ROOM-NAME、LOG）か、TREE-DIGIT と MESSAGE-DIGIT "
             "を加えた 7 つの欄が必要です\n"
             "quorvan-convert: rooms.tsv: 5 行目: フォーラムGO名「_image」はサイト自身のアイコン"
             "のフォルダが使っています\n"
             "quorvan-convert: rooms.tsv: 6 行目: TREE-DIGIT は 0、1、2 のいずれかです\n"
             "quorvan-convert: rooms.tsv: 6 行目: フォルダ G/1 はすでに 1 行目のものです\n"
             "quorvan-convert: rooms.tsv: 6 行目: フォーラムGO名 G のフォーラムが、ここでは"
             "「F2」、1 行目では「F」です\n"
             "quorvan-convert: 何も変換しませんでした。一覧の形式は --help を見てください\n",
             kJapanese},
        Case{"ASiteListThatNamesNoRoomJa",
             [](const fs::path& root) {
                 // A comment and a blank line are both passed over, so no room remains. The fault
                 // belongs to the list as a whole, and its message carries no line number.
                 Put(root / "rooms.tsv", "# nothing yet\n\n");
                 return std::vector<std::string>{"--site", "web", "--yes", "rooms.tsv"};
             },
             2, "",
             "quorvan-convert: rooms.tsv: 一覧に会議室が 1 つもありません\n"
             "quorvan-convert: 何も変換しませんでした。一覧の形式は --help を見てください\n",
             kJapanese},
        // Refused before anything is asked or made: each room named by its line and folder.
        Case{"ASiteRefusedJa",
             [](const fs::path& root) {
                 fs::create_directories(root / "web" / "G");
                 // The target is relative to the folder holding the link, web/G, so web/G/2 leads
                 // back to web. Emptying that room's folder would empty the whole site, which is
                 // what the refusal must prevent even under --yes.
                 fs::create_directory_symlink("..", root / "web" / "G" / "2");
                 // Both rooms are at fault, the first for its log and the second for its folder,
                 // so the row also shows that the check goes on after the first refusal.
                 Put(root / "rooms.tsv",
                     "F\tG\t1\tR\tmissing.log\nF\tG\t2\tR\t" + kSampleLog.string() + "\n");
                 return std::vector<std::string>{"--site", "web", "--yes", "rooms.tsv"};
             },
             2, "",
             "quorvan-convert: 1 行目（G/1）: ログを開けません (missing.log: No such file or "
             "directory)\n"
             "quorvan-convert: 2 行目（G/2）: フォルダ web/G/2 は（リンクを通じて）サイトのフォルダ"
             "です。空にすると会議室のものではないファイルを削除してしまいます\n"
             "quorvan-convert: 何も変換しませんでした\n",
             kJapanese},
        // A dry run lists what the site would delete and write, and says its notes.
        Case{"ASiteDryRunJa",
             [](const fs::path& root) {
                 Put(root / "rooms.tsv", "F\tG\t2\tR2\t" + kSampleLog.string() + "\n");
                 // A real run comes first, so that room 2 has an archive by the time the list
                 // below stops naming it. This run is given no locale entry, and only its status
                 // matters.
                 const test::ProgramResult first = test::RunProgram(
                     QUORVAN_CONVERT_PATH, root, {"--site", "web", "--yes", "rooms.tsv"});
                 // An ASSERT cannot stand here: on failure it returns without a value, and this
                 // lambda must return the arguments.
                 EXPECT_EQ(first.status, 0) << first.err;
                 // Room 1 has never been converted, so this is the only file in its folder and
                 // gives the one "delete" line expected below.
                 Put(root / "web" / "G" / "1" / "old.html", "old");
                 // Replaces the list: room 1 is now the only room, and room 2 is left on disk
                 // without a line. That is what brings out the note on standard error, apart from
                 // the listing on standard output.
                 Put(root / "rooms.tsv", "F\tG\t1\tR1\t" + kSampleLog.string() + "\n");
                 return std::vector<std::string>{"--site", "web", "--dry-run", "rooms.tsv"};
             },
             0,
             "delete web/G/1/old.html\n"
             "write web/G/1/mes.html\n"
             "write web/G/1/tree.html\n"
             "write web/G/1/index.html\n"
             "write web/G/index.html\n"
             "write web/index.html\n",
             "quorvan-convert: web/G/2 はもう一覧にありません。アーカイブは残し、フォーラムのページ"
             "にも載せたままにします\n",
             kJapanese},
        // One language per run: the run's own failure in the run's language.
        Case{
            "AMissingLogJa",
            [](const fs::path& root) {
                fs::create_directories(root / "out");
                // The output folder was just made, so the log is the only obstacle. A log that
                // cannot be opened gives status 1 for a single room, while the refused site above
                // expects 2 for the same fault.
                return std::vector<std::string>{"--yes", "F", "G", "1", "R", "missing.log", "out"};
            },
            1, "",
            "quorvan-convert: 入力用のファイルがオープンできません。 (missing.log: No such file or "
            "directory)\n",
            kJapanese},
        Case{"AMissingLogEn",
             [](const fs::path& root) {
                 fs::create_directories(root / "out");
                 return std::vector<std::string>{"--yes", "F", "G", "1", "R", "missing.log", "out"};
             },
             1, "",
             "quorvan-convert: The input file cannot be opened. (missing.log: No such file or "
             "directory)\n"},
        // C and POSIX are English too, as is a locale of any other language.
        Case{"UnknownOptionUnderC",
             [](const fs::path&) { return std::vector<std::string>{"--bogus"}; },
             2,
             "",
             "quorvan-convert: unknown option '--bogus'\n" + kTryHelp,
             {"LC_ALL=C"}},
        Case{"AMissingLogUnderFrench",
             [](const fs::path& root) {
                 // POSIX treats an empty LC_ALL as unset, so this row's environment lets LANG come
                 // into play. French has no texts of its own and must fall back to English.
                 fs::create_directories(root / "out");
                 return std::vector<std::string>{"--yes", "F", "G", "1", "R", "missing.log", "out"};
             },
             1,
             "",
             "quorvan-convert: The input file cannot be opened. (missing.log: No such file or "
             "directory)\n",
             {"LC_ALL=", "LANG=fr_FR.UTF-8"}},
        // LANGUAGE, as gettext reads it, picks the language under a locale that is not C.
        Case{"LanguageChosenByLanguage",
             [](const fs::path&) { return std::vector<std::string>{"--bogus"}; },
             2,
             "",
             "quorvan-convert: 不明なオプション '--bogus'\n" + kTryHelpJa,
             {"LC_ALL=en_US.UTF-8", "LANGUAGE=ja:en"}}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// Every file below `folder` with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    // The iterator below throws for a folder that does not exist, so an absent folder is reported
    // as one without files.
    if (!fs::exists(folder)) {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Folders themselves are not recorded, so one that is made or removed while empty goes
        // unnoticed when two snapshots are compared. The keys are full paths that begin with
        // `folder`.
        if (entry.is_regular_file()) {
            files[entry.path().string()] = ReadFile(entry.path());
        }
    }
    return files;
}

// The paths of the lines of `out` that begin with `verb` and a space, sorted.
std::set<std::string> Listed(const std::string& out, const std::string& verb) {
    std::set<std::string> paths;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // rfind with position 0 can match only at the start, which makes it a prefix test. For
        // "delete web/G/1/old.html" and the verb "delete", the path starts at 6 + 1 = 7. The space
        // in the prefix keeps a longer word with the same beginning from matching.
        if (line.rfind(verb + " ", 0) == 0) {
            paths.insert(line.substr(verb.size() + 1));
        }
    }
    return paths;
}

// The archive is never translated: under every locale the run writes the same bytes, with --search
// and --icons too.
TEST(LanguageTest, TheArchiveIsTheSameUnderEveryLocale) {
    test::CTempFolder temp;
    const fs::path root = temp.Path();
    std::map<std::string, std::string> first;
    for (const char* locale : {"ja_JP.UTF-8", "en_US.UTF-8", "C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        // Each locale gets a folder of its own with the same layout inside and the same relative
        // output path, so the locale is the only thing that differs between the runs.
        const fs::path site = root / locale;
        fs::create_directories(site / "archive" / "room");
        const test::ProgramResult result =
            test::RunProgram(QUORVAN_CONVERT_PATH, site,
                             {"--yes", "--icons", "--search", "趣味のフォーラム", "FHOBBY", "12",
                              "雑談会議室", kSampleLog.string(), "archive/room", "2", "3"},
                             {std::string("LC_ALL=") + locale});
        ASSERT_EQ(result.status, 0) << result.err;
        std::map<std::string, std::string> files;
        for (const auto& [path, bytes] : Snapshot(site)) {
            // Leaves the files named stdout and stderr out of the comparison. The test looks at
            // the whole path, so anything whose name begins with either word is dropped, at
            // whatever depth.
            if (path.find("/stdout") == std::string::npos &&
                path.find("/stderr") == std::string::npos) {
                // Paths are taken relative to the locale's folder; with the folder in the key, no
                // two runs could ever be equal.
                files[fs::relative(path, site).string()] = bytes;
            }
        }
        // The first locale's files become the reference for the other three.
        if (first.empty()) {
            first = files;
            // Guards against a hollow pass: if the runs wrote next to nothing, the comparisons
            // after this would still succeed.
            EXPECT_GT(first.size(), 10u);
        } else {
            EXPECT_EQ(files, first);
        }
    }
}

// A dry run changes nothing, and lists exactly what the real run then deletes and writes.
TEST(DryRunTest, ListsExactlyWhatTheRunThenDeletesAndWrites) {
    test::CTempFolder temp;
    const fs::path root = temp.Path();
    struct Form {
        const char* name;
        std::vector<std::string> args;
        fs::path written;  // where the run writes
    };
    // The seeds cover the different fates of a file: old.html is only deleted, mes.html gives way
    // to a new file of the same name, and kept.txt lies in a subfolder that the run must leave
    // alone. The site gets a stale room file and an index page to be replaced.
    Put(root / "out" / "old.html", "old");
    Put(root / "out" / "mes.html", "an old message file");
    Put(root / "out" / "notes" / "kept.txt", "a subfolder's file");
    Put(root / "rooms.tsv", "F\tG\t1\tR\t" + kSampleLog.string() + "\n");
    Put(root / "web" / "G" / "1" / "stale.html", "stale");
    Put(root / "web" / "index.html", "<html>the user's page</html>");
    // The order matters. Both forms share one folder, and the check on web/_image in the loop
    // needs the site's real run to come last.
    const Form forms[] = {
        {"a room", {"F", "G", "1", "R", kSampleLog.string(), "out", "2", "3"}, root / "out"},
        {"a site", {"--site", "web", "rooms.tsv"}, root / "web"},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        const auto before = Snapshot(form.written);
        std::vector<std::string> dryArgs = form.args;
        // Options go in front of the positions, so the same arguments serve both runs and differ
        // only in their first word.
        dryArgs.insert(dryArgs.begin(), "--dry-run");
        const test::ProgramResult dry = test::RunProgram(QUORVAN_CONVERT_PATH, root, dryArgs);
        ASSERT_EQ(dry.status, 0) << dry.err;
        // Must be compared before the real run, which changes this same folder.
        EXPECT_EQ(Snapshot(form.written), before);
        // A snapshot holds only files, so this also catches an icon folder that the dry run made
        // and left empty.
        EXPECT_FALSE(fs::exists(root / "web" / "_image"));

        std::vector<std::string> realArgs = form.args;
        realArgs.insert(realArgs.begin(), "--yes");
        const test::ProgramResult real = test::RunProgram(QUORVAN_CONVERT_PATH, root, realArgs);
        ASSERT_EQ(real.status, 0) << real.err;
        const auto after = Snapshot(form.written);
        std::set<std::string> deleted;
        std::set<std::string> changed;
        for (const auto& [path, bytes] : before) {
            if (after.count(path) == 0) {
                // Made relative to the working folder, because that is how the listing prints
                // them, as in out/old.html. The listed and the observed paths can then be compared
                // as plain strings.
                deleted.insert(fs::relative(path, root).string());
            }
        }
        for (const auto& [path, bytes] : after) {
            const auto old = before.find(path);
            // Counts a file as changed if it is new or its bytes differ. mes.html existed before
            // and exists after, so it falls here and not among the deleted.
            if (old == before.end() || old->second != bytes) {
                changed.insert(fs::relative(path, root).string());
            }
        }
        // A file deleted and written anew is listed as both; one listed as written may hold the
        // bytes it held before only if it was deleted first.
        std::set<std::string> listedDeleted = Listed(dry.out, "delete");
        std::set<std::string> listedWritten = Listed(dry.out, "write");
        for (const std::string& path : listedDeleted) {
            // Only a path listed for deletion alone must be gone afterwards. One that is listed
            // for writing too, such as mes.html, is back by the time of the second snapshot.
            if (listedWritten.count(path) == 0) {
                EXPECT_EQ(deleted.count(path), 1u) << path;
            }
        }
        // The other direction: no file may vanish without having been announced.
        for (const std::string& path : deleted) {
            EXPECT_EQ(listedDeleted.count(path), 1u) << path;
        }
        for (const std::string& path : changed) {
            EXPECT_EQ(listedWritten.count(path), 1u) << path;
        }
        for (const std::string& path : listedWritten) {
            // Asks only that the file exists, not that it changed, since rewriting the same bytes
            // leaves no difference to see. Joining root and the listed path restores the full path
            // that the snapshot uses as its key.
            EXPECT_TRUE(after.count((root / path).string()) != 0) << path;
        }
        // Emptying the output folder must stop at its own files and not reach into subfolders.
        EXPECT_TRUE(fs::exists(root / "out" / "notes" / "kept.txt"));
    }
}

}  // namespace
}  // namespace quorvan
