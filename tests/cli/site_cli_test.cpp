// quorvan-convert --site as a user meets it: a real process, real folders, and the golden site.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/iconv_text_codec.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace quorvan {
namespace {

namespace fs = std::filesystem;

// QUORVAN_SOURCE_DIR must be defined by the build. The golden files are read in place from the
// source tree, while the tests write only below their own temporary folder.
const fs::path kGoldenSite = fs::path(QUORVAN_SOURCE_DIR) / "tests" / "golden-site";

// The status starts at -1, so a Result that was never filled in cannot pass for exit status 0.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

using test::Around;
using test::ReadFile;

// Every file below `folder`, as paths relative to it, sorted.
std::vector<std::string> FilesBelow(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Folders are left out, so an empty folder in either tree does not show in a comparison of
        // two such lists.
        if (!entry.is_directory()) {
            names.push_back(fs::relative(entry.path(), folder).string());
        }
    }
    // The iterator gives entries in no specified order; without the sort, two equal trees could
    // compare as different.
    std::sort(names.begin(), names.end());
    return names;
}

// Counts overlapping matches, as each search restarts one character after the last hit: "aa" in
// "aaa" is found at 0 and at 1, giving 2.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Each test gets a fixture of its own, and with it a fresh temporary folder. Within one test, all
// runs share `root`, `site` and the single list file, so what one run leaves behind is what the
// next one finds.
class SiteCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/quorvan-site-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // Only the path is set and no folder is made, so tests can take the existence of `site` as
        // proof that the program created something.
        site = root / "site";
    }
    void TearDown() override { fs::remove_all(root); }

    // Runs quorvan-convert in `root` with no terminal on standard input, under the test's locale
    // or the one given.
    Result Run(const std::vector<std::string>& args, const std::string& locale = {}) {
        // An empty locale adds no environment entry. A given one is passed as LC_ALL, which
        // outranks LANG and the other LC_ variables.
        const test::ProgramResult result =
            test::RunProgram(QUORVAN_CONVERT_PATH, root, args,
                             locale.empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{"LC_ALL=" + locale});
        return {result.status, result.out, result.err};
    }

    // Writes a list file into `root` and gives back its path.
    std::string List(const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the list is complete on
        // disk before a run reads it. Each call overwrites the list of the call before.
        std::ofstream(root / "list.tsv", std::ios::binary) << text;
        return (root / "list.tsv").string();
    }

    fs::path root;
    fs::path site;
};

TEST_F(SiteCliTest, TheSiteMatchesTheGoldenTreeByteForByte) {
    const Result result =
        Run({"--site", site.string(), "--yes", (kGoldenSite / "list.tsv").string(), "2", "2"});
    // Fatal, because comparing the trees after a failed run would bury the program's own error
    // text under mismatches.
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, (site / "index.html").string() + "\n");

    const fs::path expectedRoot = kGoldenSite / "expected";
    const std::vector<std::string> expected = FilesBelow(expectedRoot);
    // The loop below walks only the expected names, so a surplus file in the site is caught here
    // alone.
    EXPECT_EQ(FilesBelow(site), expected);
    for (const std::string& name : expected) {
        const std::string want = ReadFile(expectedRoot / name);
        const std::string got = ReadFile(site / name);
        if (got == want) {
            continue;
        }
        // Both ends are given, so the search stops at the end of the shorter text. If 7 bytes were
        // written and they match the first 7 of 10 expected, the offset is 7.
        const auto mismatch = std::mismatch(want.begin(), want.end(), got.begin(), got.end());
        const auto offset = static_cast<std::size_t>(mismatch.first - want.begin());
        // Not fatal, so one run of the test reports every file that differs.
        ADD_FAILURE() << name << " differs at offset " << offset << " (expected " << want.size()
                      << " bytes, written " << got.size() << ")\n"
                      << "  expected: " << Around(want, offset) << "\n"
                      << "  written:  " << Around(got, offset);
    }
}

TEST_F(SiteCliTest, OneQuestionForTheWholeSiteAndNoMeansNothingChanges) {
    const std::string list = (kGoldenSite / "list.tsv").string();
    ASSERT_EQ(Run({"--site", site.string(), "--yes", list, "2", "2"}).status, 0);
    // This file is no part of the archive: it outlives the declined run below and goes with the
    // room folder once deletion is allowed.
    std::ofstream(site / "FHOBBY" / "12" / "mine.txt") << "keep me";
    const std::string forumPage = ReadFile(site / "FHOBBY" / "index.html");

    // Without --yes the program has to ask, and with no terminal on standard input it cannot. That
    // counts as a no, with status 3.
    const Result declined = Run({"--site", site.string(), list, "2", "2"});
    EXPECT_EQ(declined.status, 3) << declined.err;
    // One line names the three room folders.
    EXPECT_EQ(Count(declined.err, "no terminal to ask whether to delete the "), 1u) << declined.err;
    EXPECT_NE(declined.err.find(" files in 3 folders ("), std::string::npos) << declined.err;
    for (const char* room : {"FHOBBY/12/", "FHOBBY/7/", "FPC/質問&1/"}) {
        EXPECT_NE(declined.err.find((site / room).string()), std::string::npos) << room;
    }
    EXPECT_EQ(ReadFile(site / "FHOBBY" / "12" / "mine.txt"), "keep me");
    EXPECT_EQ(ReadFile(site / "FHOBBY" / "index.html"), forumPage);
    EXPECT_TRUE(declined.out.empty());

    const Result allowed = Run({"--site", site.string(), "--yes", list, "2", "2"});
    EXPECT_EQ(allowed.status, 0) << allowed.err;
    EXPECT_FALSE(fs::exists(site / "FHOBBY" / "12" / "mine.txt"));
}

TEST_F(SiteCliTest, AFaultInTheListIsAUsageErrorThatChangesNothing) {
    struct Case {
        const char* list;
        const char* message;  // a part of what is said about it
    };
    const Case cases[] = {
        {"F\t..\t1\tR\tx.log\n", "line 1: the GO name is \".\" or \"..\""},
        {"F\tG\t../../etc\tR\tx.log\n", "line 1: the room number holds a path separator"},
        {"F\t_image\t1\tR\tx.log\n", "line 1: the GO name \"_image\" is taken"},
        {"F\tG\t\tR\tx.log\n", "line 1: the room number is empty"},
        {"F\tG\t1\x01\tR\tx.log\n", "line 1: the room number holds a control character"},
        {"# rooms\nF\tG\t1\tR\tx.log\nF\tG\t1\tR2\ty.log\n", "line 3: the folder G/1 is line 2's"},
        {"F\tG\t1\tR\n", "line 1: has 4 fields"},
        {"F\tG\t1\tR\tx.log\t3\t0\n", "line 1: TREE-DIGIT must be 0, 1 or 2"},
        {"F\tG\t1\tR\tx.log\n\xff\n", "line 2: not UTF-8 text"},
        {"# nothing\n\n", "the list names no room"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const Result result = Run({"--site", site.string(), "--yes", List(c.list)});
        EXPECT_EQ(result.status, 2);
        // Status 2 is shared by many faults, a missing log among them, so only the message shows
        // that the intended one was found.
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(site));
    }
    EXPECT_EQ(Run({"--site", site.string(), List("F\tG\t1\tR\tx.log\n"), "0", "4"}).status, 2);
    EXPECT_EQ(Run({"--site", site.string(), "--icons", List("F\tG\t1\tR\tx.log\n")}).status, 2);
    EXPECT_EQ(Run({"--site", site.string(), (root / "missing.tsv").string()}).status, 2);
    EXPECT_FALSE(fs::exists(site));
}

TEST_F(SiteCliTest, AListInsideARoomFolderIsNeverDeleted) {
    const fs::path log = kGoldenSite / ".." / "golden" / "per-year" / "input.log";
    fs::create_directories(site / "G" / "1");
    const fs::path list = site / "G" / "1" / "rooms.tsv";
    // The log named here is a real one with postings, which leaves the place of the list as the
    // only fault.
    const std::string text = "F\tG\t1\tR\t" + log.string() + "\n";
    std::ofstream(list, std::ios::binary) << text;
    // --yes is given on purpose: consent to deletion does not extend to the list being read.
    const Result result = Run({"--site", site.string(), "--yes", list.string()});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("line 1 (G/1): its folder holds " + list.string()), std::string::npos)
        << result.err;
    EXPECT_EQ(ReadFile(list), text);
    EXPECT_FALSE(fs::exists(site / "G" / "1" / "index.html"));
}

// The list is checked whole, its logs opened and read through, before any folder is made or
// anything asked: a wrong folder of logs costs nothing and says every missing one.
TEST_F(SiteCliTest, AListWithAMissingOrEmptyLogIsRefusedWholeBeforeAnythingIsMade) {
    const std::string log = (kGoldenSite / ".." / "golden" / "per-year" / "input.log").string();
    // This log opens and reads well but has no header line, so it fails for another reason than
    // the missing one.
    std::ofstream(root / "empty.log", std::ios::binary) << "no posting here\n";
    // The faulty rows 1 and 3 stand around a good row 2. Both must be reported, so the check may
    // not stop at the first fault.
    const Result result =
        Run({"--site", site.string(), "--yes",
             List("F\tG\t1\tR1\tmissing.log\nF\tG\t2\tR2\t" + log + "\nF\tG\t3\tR3\tempty.log\n")},
            "ja_JP.UTF-8");  // the site's and the conversion's messages in one language
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("quorvan-convert: 1 行目（G/1）: ログを開けません (" +
                              (root / "missing.log").string() + ": No such file or directory)"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("quorvan-convert: 3 行目（G/3）: テキスト形式ログファイルの中に発言が"
                              "１つもありませんでした。 (" +
                              (root / "empty.log").string() + ")"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(fs::exists(site));
    EXPECT_EQ(result.out, "");
}

TEST_F(SiteCliTest, AnIconThatIsThereIsKeptAndADifferentOneIsNoted) {
    fs::create_directories(site / "_image");
    // An exact copy of the shipped icon, against the altered leafmes4.gif below: only the altered
    // one may draw a note, hence the count of 1.
    fs::copy_file(fs::path(QUORVAN_SOURCE_DIR) / "examples" / "_image" / "rootmes1.gif",
                  site / "_image" / "rootmes1.gif");
    std::ofstream(site / "_image" / "leafmes4.gif") << "mine";
    const std::string log = (kGoldenSite / ".." / "golden" / "per-year" / "input.log").string();
    const Result result =
        Run({"--site", site.string(), "--yes", List("F\tG\t1\tR\t" + log + "\n")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(site / "_image" / "leafmes4.gif"), "mine");
    EXPECT_EQ(Count(result.err, "icon kept"), 1u) << result.err;
    EXPECT_NE(result.err.find("leafmes4.gif"), std::string::npos);
    // Two of the six were put there by the test, so the run added the four that were missing.
    EXPECT_EQ(FilesBelow(site / "_image").size(), 6u);
}

TEST_F(SiteCliTest, ARoomLogReSavedAsUtf8GivesTheArchiveOfItsOriginalAndSaysSo) {
    const fs::path golden = kGoldenSite / ".." / "golden" / "per-year";
    const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    // Create can give back a null pointer, and the codec is dereferenced just below.
    ASSERT_TRUE(codec);
    const fs::path resaved = root / "utf8.log";
    // ToNative turns the log's CP932 bytes into UTF-8, giving the same postings in another
    // encoding.
    std::ofstream(resaved, std::ios::binary) << codec->ToNative(ReadFile(golden / "input.log"));
    const Result result =
        Run({"--site", site.string(), "--yes", List("F\tG\t1\tR\tutf8.log\n"), "1", "1"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("quorvan-convert: note: " + resaved.string() +
                              " was read as UTF-8 and converted to Shift-JIS\n"),
              std::string::npos)
        << result.err;
    // The expected pages were made for the Shift-JIS log, so they match only if the conversion
    // back restores the text byte for byte.
    for (const char* name : {"m03.html", "m02.html"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadFile(site / "G" / "1" / name), ReadFile(golden / "expected" / name));
    }
}

}  // namespace
}  // namespace quorvan
