// What a run owns, as a user meets it: quorvan-convert over real folders, with the user's files
// in every place a run could reach them. In every case the user's files are byte for byte what
// they were, and the exit status and the message say why. CI runs this as root, so the cases
// of read-only files hold for the superuser too.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace quorvan {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;

// Cases either read this log where it lies or copy it into their own folder first. Wherever the
// log itself is at stake, the copy is the one put at risk.
const fs::path kSampleLog = fs::path(QUORVAN_SOURCE_DIR) / "examples" / "sample.log";
// The messages below are looked for as parts of standard error, so a case may append detail to
// one, such as the path at fault, or leave it bare.
constexpr const char* kOutputNameIsInput =
    "出力先フォルダにある入力用のファイルを出力で上書きすることになります。";
constexpr const char* kOutputOpenFailed = "出力用のファイルのオープンに失敗しました。";
constexpr const char* kNoPosting = "テキスト形式ログファイルの中に発言が１つもありませんでした。";
constexpr const char* kSystemFolder =
    "システムのフォルダ（ルートまたはホームフォルダ）には出力できません。";

// The cases count on this to create missing parent folders and to replace a file that is already
// there, as the shortened room list does.
constexpr auto Put = test::PutFile;

// The cases fill this by position, so a new field belongs at the end with a default, as `check`
// has.
struct Case {
    const char* name;
    // Lays out the user's folder in `root`; gives back the arguments of the run.
    std::function<std::vector<std::string>(const fs::path& root)> setUp;
    // Among the cases, a single conversion that is refused or fails ends with 1, a refused site
    // run with 2, and a question left unanswered with 3.
    int status;
    std::string message;  // a part of standard error; empty: nothing asked of it
    // The files (relative to root) that must be byte for byte what they were.
    std::vector<std::string> owned;
    // What else must hold afterwards.
    std::function<void(const fs::path& root)> check = {};
};

// GoogleTest builds a new fixture for each case, so no case sees files that another one laid out.
class OwnershipCliTest : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override { root = temp.Path(); }
    test::CTempFolder temp;
    fs::path root;
};

TEST_P(OwnershipCliTest, TheUsersFilesAreLeftAsTheyWere) {
    const Case& c = GetParam();
    // The layout comes before the snapshot because it may run the program itself. What such an
    // earlier run wrote then counts as the state to be kept.
    const std::vector<std::string> args = c.setUp(root);
    std::map<std::string, std::string> before;
    for (const std::string& name : c.owned) {
        before[name] = ReadFile(root / name);
        // An empty snapshot would also match a file the run had emptied, so every owned file must
        // have content. The assertion stops the case before the program starts.
        ASSERT_FALSE(before[name].empty()) << name;
    }
    // Relative arguments such as "out" are meant from `root`. HOME points into the temporary
    // folder, so the home folder case never touches the real one, and the locale fits the Japanese
    // messages expected.
    const test::ProgramResult result =
        test::RunProgram(QUORVAN_CONVERT_PATH, root, args,
                         {"HOME=" + (root / "home").string(), "LC_ALL=ja_JP.UTF-8"});
    EXPECT_EQ(result.status, c.status) << result.err;
    // Searching for an empty string succeeds at position 0, so a case without a message passes
    // here whatever was printed.
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    for (const auto& [name, bytes] : before) {
        EXPECT_EQ(ReadFile(root / name), bytes) << name;
    }
    // An empty std::function throws when called, and many cases leave `check` out.
    if (c.check) {
        c.check(root);
    }
}

// The second and third values, G and 1, also name things the cases look for later: the shortcut is
// saved as "G_1", and a site keeps the same room under G/1.
std::vector<std::string> Convert(const std::string& logPath, const std::string& folder,
                                 const char* tree = "0", const char* message = "0") {
    return {"--yes", "F", "G", "1", "R", logPath, folder, tree, message};
}

// The log copied into the output folder under an output name of the run's modes.
Case LogUnderOutputName(const char* name, const char* tree, const char* message) {
    // The lambda runs long after this function has returned and captures bare pointers, so the
    // arguments must be string literals. For "mes.html" the message ends in "(out/mes.html: ログ)".
    return {name,
            [=](const fs::path& root) {
                fs::create_directories(root / "out");
                fs::copy_file(kSampleLog, root / "out" / name);
                return Convert("out/" + std::string(name), "out", tree, message);
            },
            1,
            std::string(kOutputNameIsInput) + " (out/" + name + ": ログ)",
            {"out/" + std::string(name)}};
}

// lstat looks at the link itself, so a symbolic link fails the test where stat would have followed
// it. A link count of 1 rules out a hard link shared with a user's file. A missing path gives
// false.
bool IsRegularOwnFile(const fs::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

// Each name in the first group is paired with the tree or message mode that makes it an output
// name: "t0212.html" needs tree 2, "x00003.html" message 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, OwnershipCliTest,
    ::testing::Values(
        LogUnderOutputName("mes.html", "0", "0"), LogUnderOutputName("index.html", "0", "0"),
        LogUnderOutputName("tree.html", "0", "0"), LogUnderOutputName("t0212.html", "2", "0"),
        LogUnderOutputName("m03.html", "0", "1"), LogUnderOutputName("x00003.html", "0", "3"),
        Case{"LogLinkedUnderAnOutputName",
             [](const fs::path& root) {
                 fs::copy_file(kSampleLog, root / "room.log");
                 fs::create_directories(root / "out");
                 fs::create_symlink("../room.log", root / "out" / "index.html");
                 // A hard link has no target to resolve, so comparing paths cannot show that
                 // out/mes.html is room.log. Only the identity of the file can.
                 fs::create_hard_link(root / "room.log", root / "out" / "mes.html");
                 return Convert("room.log", "out");
             },
             1,
             kOutputNameIsInput,
             {"room.log"}},
        Case{"ReadOnlyFileUnderAnOutputName",
             [](const fs::path& root) {
                 Put(root / "out" / "index.html", "mine");
                 // The superuser may write to a file of mode 0444, so the run cannot leave it to
                 // the system to refuse the opening.
                 chmod((root / "out" / "index.html").c_str(), 0444);
                 return Convert(kSampleLog.string(), "out");
             },
             1,
             kOutputOpenFailed,
             {"out/index.html"}},
        Case{"LogWithoutAPosting",
             [](const fs::path& root) {
                 // The run has --yes, so the old archive survives only if the log is found to have
                 // no posting before anything in the folder is removed.
                 Put(root / "wrong.txt", "not a log\n");
                 Put(root / "out" / "index.html", "the old archive");
                 Put(root / "out" / "mes.html", "the old messages");
                 return Convert("wrong.txt", "out");
             },
             1,
             kNoPosting,
             {"out/index.html", "out/mes.html"}},
        Case{"LinksUnderOutputNamesAreReplacedNotWrittenThrough",
             [](const fs::path& root) {
                 Put(root / "theirs.html", "theirs");
                 Put(root / "hard.html", "hard");
                 fs::create_directories(root / "out");
                 fs::create_symlink("../theirs.html", root / "out" / "mes.html");
                 // This link dangles: opening it for writing would create created-outside.html,
                 // which the check looks for.
                 fs::create_symlink("../created-outside.html", root / "out" / "tree.html");
                 // Truncating out/index.html in place would change hard.html too, as both names
                 // share one file.
                 fs::create_hard_link(root / "hard.html", root / "out" / "index.html");
                 // Made after the question's emptying would have removed them: the run
                 // itself replaces what it finds when it writes.
                 return Convert(kSampleLog.string(), "out");
             },
             0,
             "",
             {"theirs.html", "hard.html"},
             [](const fs::path& root) {
                 EXPECT_FALSE(fs::exists(root / "created-outside.html"));
                 for (const char* name : {"mes.html", "tree.html", "index.html"}) {
                     EXPECT_TRUE(IsRegularOwnFile(root / "out" / name)) << name;
                 }
             }},
        Case{"AShortcutInTheOutputFolderIsAnInput",
             [](const fs::path& root) {
                 fs::copy_file(kSampleLog, root / "room.log");
                 fs::create_directories(root / "out");
                 const test::ProgramResult saved = test::RunProgram(
                     QUORVAN_CONVERT_PATH, root,
                     {"--save-shortcut", "F", "G", "1", "R", "room.log", "out", "0", "0"});
                 // A fatal assertion needs a function returning void, so this one only records the
                 // failure and the layout goes on.
                 EXPECT_EQ(saved.status, 0) << saved.err;
                 // The shortcut moves into the very folder it names for output, where emptying
                 // that folder could delete it. The rename throws if the program saved it under
                 // another name.
                 fs::rename(root / "HTML形式ログ作成 - G_1.lnk", root / "out" / "room.lnk");
                 return std::vector<std::string>{"--yes", "--shortcut", "out/room.lnk"};
             },
             0,
             "",
             {"out/room.lnk", "room.log"},
             [](const fs::path& root) { EXPECT_TRUE(fs::exists(root / "out" / "index.html")); }},
        Case{"ALinkToAFolderInTheOutputFolderIsAFolder",
             [](const fs::path& root) {
                 Put(root / "keep" / "note.txt", "kept");
                 fs::create_directories(root / "out");
                 // The target is relative to the link, so out/linked leads to keep. Emptying that
                 // went through the link would delete note.txt, and the check also wants the link
                 // itself left in place.
                 fs::create_directory_symlink("../keep", root / "out" / "linked");
                 return Convert(kSampleLog.string(), "out");
             },
             0,
             "",
             {"keep/note.txt"},
             [](const fs::path& root) { EXPECT_TRUE(fs::is_symlink(root / "out" / "linked")); }},
        // Asked without --yes and without a terminal, so a missing check could not delete
        // anything there either.
        Case{"TheRootIsNeverEmptied",
             [](const fs::path&) {
                 // Convert is not used here because it always passes --yes.
                 return std::vector<std::string>{"F", "G", "1", "R", kSampleLog.string(),
                                                 "/", "0", "0"};
             },
             1,
             std::string(kSystemFolder) + " (/)",
             {}},
        Case{"TheHomeFolderIsNeverEmptied",
             [](const fs::path& root) {
                 Put(root / "home" / ".profile", "mine");
                 fs::create_directories(root / "home" / "sub");
                 // The path reaches the home folder by a detour, so comparing it with HOME as
                 // plain text would not match. The folder sub exists so that ".." can be resolved.
                 return Convert(kSampleLog.string(), "home/sub/..");
             },
             1,
             kSystemFolder,
             {"home/.profile"}},
        // A site: the user's own page where the site's index would go is named in the
        // question; without a terminal the answer is no.
        Case{"ASitePageNotOursIsAskedFor",
             [](const fs::path& root) {
                 Put(root / "web" / "index.html", "<html>my homepage</html>");
                 Put(root / "rooms.tsv", "F\tGO\t1\tR\t" + kSampleLog.string() + "\n");
                 // Without --yes the question stays open, and the check on web/GO shows that no
                 // room is written before it is answered.
                 return std::vector<std::string>{"--site", "web", "rooms.tsv"};
             },
             3,
             "web/index.html",
             {"web/index.html"},
             [](const fs::path& root) { EXPECT_FALSE(fs::exists(root / "web" / "GO")); }},
        Case{"ASiteListNamedLikeASitePageIsAnInput",
             [](const fs::path& root) {
                 // The list is well formed, so the refusal comes from where it lies, which is
                 // where the site's index would go. Even --yes does not override that.
                 Put(root / "web" / "index.html", "F\tGO\t1\tR\t" + kSampleLog.string() + "\n");
                 return std::vector<std::string>{"--site", "web", "--yes", "web/index.html"};
             },
             2,
             "web/index.html",
             {"web/index.html"}},
        // A shorter list: the room it no longer names keeps its archive and its row.
        Case{"ASiteKeepsARoomNoLongerInTheList",
             [](const fs::path& root) {
                 const std::string line = "F\tG\t1\tR1\t" + kSampleLog.string() + "\n";
                 Put(root / "rooms.tsv", line + "F\tG\t2\tR2\t" + kSampleLog.string() + "\n");
                 const test::ProgramResult first = test::RunProgram(
                     QUORVAN_CONVERT_PATH, root, {"--site", "web", "--yes", "rooms.tsv"});
                 EXPECT_EQ(first.status, 0) << first.err;
                 // The first run made the archives of rooms 1 and 2. The list now keeps only room
                 // 1, so the owned files are that first run's output for room 2.
                 Put(root / "rooms.tsv", line);
                 return std::vector<std::string>{"--site", "web", "--yes", "rooms.tsv"};
             },
             0,
             "web/G/2 はもう一覧にありません。アーカイブは残し、フォーラムのページにも載せたまま"
             "にします",
             {"web/G/2/index.html", "web/G/2/mes.html"},
             [](const fs::path& root) {
                 // The forum page must still link to the dropped room.
                 EXPECT_NE(ReadFile(root / "web" / "G" / "index.html").find("2/index.html"),
                           std::string::npos);
             }},
        Case{"ARoomFolderThatLinksAboveTheSiteIsRefused",
             [](const fs::path& root) {
                 Put(root / "web" / "index.html", "<html>my homepage</html>");
                 fs::create_directories(root / "web" / "G");
                 // From web/G, ".." is web itself, so an index.html written for room G/1 would
                 // land on the user's web/index.html.
                 fs::create_directory_symlink("..", root / "web" / "G" / "1");
                 Put(root / "rooms.tsv", "F\tG\t1\tR\t" + kSampleLog.string() + "\n");
                 return std::vector<std::string>{"--site", "web", "--yes", "rooms.tsv"};
             },
             2,
             "1 行目（G/1）: フォルダ web/G/1 は（リンクを通じて）サイトのフォルダです。",
             {"web/index.html"}}),
    [](const ::testing::TestParamInfo<Case>& param) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "mes.html"
        // becomes "mes_html". Names must stay distinct after the change. The cast matters because
        // isalnum is undefined for negative values.
        std::string name;
        for (const char c : std::string(param.param.name)) {
            name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        }
        return name;
    });

}  // namespace
}  // namespace quorvan
