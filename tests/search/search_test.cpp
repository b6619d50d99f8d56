// The folding of search text and the search files' writer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/fake/memory_file_system.h"
#include "platform/posix/iconv_text_codec.h"
#include "search/folding.h"
#include "search/search_files.h"
#include "tests/support/files.h"

namespace quorvan {
namespace {

// The cases the page's script is held to as well (tests/browser/search_test.mjs).
TEST(SearchFoldingTest, EveryCaseOfTheSharedTableFoldsAsItSays) {
    std::istringstream cases(
        test::ReadFile(std::string(QUORVAN_SOURCE_DIR) + "/tests/search/folding_cases.tsv"));
    std::string line;
    int count = 0;
    while (std::getline(cases, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        EXPECT_EQ(FoldForSearch(line.substr(0, tab)), line.substr(tab + 1)) << line;
        ++count;
    }
    EXPECT_GE(count, 10);
}

TEST(SearchWriterTest, WritesTheMarkTheShardsTheListAndThePage) {
    CMemoryFileSystem fs;
    ASSERT_TRUE(fs.AddFolder("/out/"));
    const auto codec = CIconvTextCodec::Create();
    ASSERT_TRUE(codec);
    CSearchWriter writer(fs, *codec, "/out/", '/');
    ASSERT_EQ(writer.Begin(), PassStatus::kOk);
    EXPECT_TRUE(IsOwnSearchFolder(fs, "/out/search/"));
    // 150 postings: two shards. Quotes, backslashes and control characters reach the page as
    // they were.
    const std::string body = codec->ToCp932("本文 \"引用\" \\ \x01 end\n");
    for (int i = 1; i <= 150; ++i) {
        const std::string title = codec->ToCp932(i == 2 ? "RE:00001 返事" : "題名");
        PostingHeader header;
        header.number = i;
        header.replyTo = i == 2 ? 1 : -1;
        header.dateTime = "03/01/05 12:00";
        header.senderId = "ABC01234";
        header.title = title;
        // A NUL in a damaged log's body is kept, and the texts around it stay in their places.
        const std::string nul("a\0b", 3);
        ASSERT_EQ(writer.Add(header, i == 149 ? std::string_view(nul) : std::string_view(body),
                             i <= 100 ? "m0301.html" : "m0302.html"),
                  PassStatus::kOk);
    }
    ASSERT_EQ(writer.Finish("F／R", "t0302.html", "m0302.html"), PassStatus::kOk);
    const std::string meta = fs.FileBytes("/out/search/meta.js").value_or("");
    EXPECT_EQ(meta.rfind("Q.meta({\"title\":\"F／R\",\"shard\":100,\"files\":[\"m0301.html\","
                         "\"m0302.html\"],\"postings\":[\n[1,0,1,\"03/01/05 12:00\",\"ABC01234\","
                         "\"題名\"],\n[2,0,1,",
                         0),
              0u)
        << meta.substr(0, 200);
    EXPECT_NE(meta.find("[150,1,150,"), std::string::npos);
    const std::string first = fs.FileBytes("/out/search/t/0000.js").value_or("");
    EXPECT_EQ(first.rfind("Q.text(0,[\n\"本文 \\\"引用\\\" \\\\ \\u0001 end\\n\",\n", 0), 0u)
        << first.substr(0, 80);
    const std::string second = fs.FileBytes("/out/search/t/0001.js").value_or("");
    EXPECT_NE(second.find(",\n\"a\\u0000b\",\n\"本文 "), std::string::npos) << second;
    EXPECT_NE(meta.find("[149,1,149,\"03/01/05 12:00\",\"ABC01234\",\"題名\"]"), std::string::npos);
    EXPECT_FALSE(fs.HasFile("/out/search/t/0002.js"));
    const std::string page = fs.FileBytes("/out/search.html").value_or("");
    EXPECT_NE(page.find("<frame name=\"TREE\" src=\"t0302.html\">"), std::string::npos);
    EXPECT_NE(page.find("<frame name=\"MES\" src=\"m0302.html\">"), std::string::npos);
    EXPECT_TRUE(fs.HasFile("/out/search/find.html"));
    EXPECT_TRUE(fs.HasFile("/out/search/find.js"));
}

TEST(SearchWriterTest, AFileThatCannotBeWrittenIsNamed) {
    CMemoryFileSystem fs;
    ASSERT_TRUE(fs.AddFolder("/out/"));
    const auto codec = CIconvTextCodec::Create();
    fs.FailFirstOpenOf("/out/search/meta.js");
    CSearchWriter writer(fs, *codec, "/out/", '/');
    ASSERT_EQ(writer.Begin(), PassStatus::kOk);
    EXPECT_EQ(writer.Finish("t", "tree.html", "mes.html"), PassStatus::kOpenFailed);
    EXPECT_EQ(writer.FailedPath(), "/out/search/meta.js");
}

}  // namespace
}  // namespace quorvan
