// quorvan-convert --search as a user meets it: the golden archives with their search files, a
// re-run that replaces them whole, and a folder of that name that is not the program's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace quorvan {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;

const fs::path kGolden = fs::path(QUORVAN_SOURCE_DIR) / "tests" / "golden";

std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// With --search every file of every golden archive is byte for byte the golden one, and the
// search files stand beside them.
TEST(SearchCliTest, TheGoldenArchivesAreUnchangedBesideTheirSearchFiles) {
    for (const auto& entry : fs::directory_iterator(kGolden)) {
        SCOPED_TRACE(entry.path().filename().string());
        test::CTempFolder temp;
        const fs::path out = temp.Path() / "out";
        fs::create_directories(out);
        const std::vector<std::string> params = Lines(entry.path() / "params.txt");
        ASSERT_EQ(params.size(), 4u);
        const test::ProgramResult result =
            test::RunProgram(QUORVAN_CONVERT_PATH, temp.Path(),
                             {"--yes", "--search", "--", params[0], "G", "1", params[1],
                              (entry.path() / "input.log").string(), "out", params[2], params[3]});
        ASSERT_EQ(result.status, 0) << result.err;
        std::size_t golden = 0;
        for (const auto& expected : fs::directory_iterator(entry.path() / "expected")) {
            ++golden;
            EXPECT_EQ(ReadFile(out / expected.path().filename()), ReadFile(expected.path()))
                << expected.path().filename();
        }
        std::size_t written = 0;
        for (const auto& file : fs::directory_iterator(out)) {
            written += file.is_regular_file() ? 1u : 0u;
        }
        EXPECT_EQ(written, golden + 1);  // and search.html
        for (const char* name :
             {"search.html", "search/.quorvan-search", "search/find.html", "search/find.js",
              "search/meta.js", "search/t/0000.js", "search/i/000.js", "search/i/255.js"}) {
            EXPECT_TRUE(fs::exists(out / name)) << name;
        }
    }
}

TEST(SearchCliTest, ARerunReplacesItsSearchFolderWholeAndAForeignOneIsRefused) {
    test::CTempFolder temp;
    const fs::path out = temp.Path() / "out";
    fs::create_directories(out);
    const std::vector<std::string> args = {
        "--yes",
        "--search",
        "F",
        "G",
        "1",
        "R",
        (fs::path(QUORVAN_SOURCE_DIR) / "examples" / "sample.log").string(),
        "out"};
    ASSERT_EQ(test::RunProgram(QUORVAN_CONVERT_PATH, temp.Path(), args).status, 0);
    std::ofstream(out / "search" / "t" / "0009.js") << "left by an earlier run";
    std::ofstream(out / "search" / "i" / "256.js") << "left by an earlier run";
    std::ofstream(out / "search" / "notes.txt") << "left by an earlier run";
    fs::create_directories(out / "search" / "mine");
    std::ofstream(out / "search" / "mine" / "keep.txt") << "a subfolder's file";
    const test::ProgramResult again = test::RunProgram(QUORVAN_CONVERT_PATH, temp.Path(), args);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_FALSE(fs::exists(out / "search" / "t" / "0009.js"));
    EXPECT_FALSE(fs::exists(out / "search" / "i" / "256.js"));
    EXPECT_FALSE(fs::exists(out / "search" / "notes.txt"));
    EXPECT_TRUE(fs::exists(out / "search" / "meta.js"));
    EXPECT_EQ(ReadFile(out / "search" / "mine" / "keep.txt"), "a subfolder's file");

    // A search folder without the program's mark is the user's: nothing is asked or changed.
    fs::remove(out / "search" / ".quorvan-search");
    const std::string meta = ReadFile(out / "search" / "meta.js");
    // The refusal in the run's own words, as a Japanese locale shows them.
    const test::ProgramResult refused =
        test::RunProgram(QUORVAN_CONVERT_PATH, temp.Path(), args, {"LC_ALL=ja_JP.UTF-8"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "quorvan-convert: 出力先フォルダにある search フォルダは、このプログラムが書いたもの"
              "ではありません。 (out/search)\n");
    EXPECT_EQ(ReadFile(out / "search" / "meta.js"), meta);
    EXPECT_TRUE(fs::exists(out / "index.html"));
}

}  // namespace
}  // namespace quorvan
