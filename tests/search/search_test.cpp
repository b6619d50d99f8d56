// The folding of search text and the search files' writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/fake/memory_file_system.h"
#include "platform/posix/iconv_text_codec.h"
#include "search/folding.h"
#include "search/search_files.h"
#include "search/search_index.h"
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
    // 850 postings: two text files. Quotes, backslashes and control characters reach the page
    // as they were.
    static_assert(kSearchShardSize == 800);
    const std::string body = codec->ToCp932("本文 \"引用\" \\ \x01 end\n");
    for (int i = 1; i <= 850; ++i) {
        const std::string title = codec->ToCp932(i == 2 ? "RE:00001 返事" : "題名");
        PostingHeader header;
        header.number = i;
        header.replyTo = i == 2 ? 1 : -1;
        header.dateTime = "03/01/05 12:00";
        header.senderId = "ABC01234";
        header.title = title;
        // A NUL in a damaged log's body is kept, and the texts around it stay in their places.
        const std::string nul("a\0b", 3);
        ASSERT_EQ(writer.Add(header, i == 849 ? std::string_view(nul) : std::string_view(body),
                             i <= 100 ? "m0301.html" : "m0302.html"),
                  PassStatus::kOk);
    }
    ASSERT_EQ(writer.Finish("F／R", "t0302.html", "m0302.html"), PassStatus::kOk);
    const std::string meta = fs.FileBytes("/out/search/meta.js").value_or("");
    // The rows as the batches come (two here), then what only the end knows.
    EXPECT_EQ(meta.rfind("Q.rows([\n[1,0,1,\"03/01/05 12:00\",\"ABC01234\",\"題名\"],\n[2,0,1,", 0),
              0u)
        << meta.substr(0, 200);
    const std::string end =
        "]);\nQ.meta({\"title\":\"F／R\",\"shard\":800,\"index\":256,\"count\":850,\"files\":"
        "[\"m0301.html\",\"m0302.html\"]});\n";
    EXPECT_EQ(meta.substr(meta.size() - std::min(meta.size(), end.size())), end);
    EXPECT_EQ(meta.find("]);\nQ.rows([\n[801,1,801,"), meta.rfind("Q.rows(") - 4);
    EXPECT_NE(meta.find("[850,1,850,"), std::string::npos);
    const std::string first = fs.FileBytes("/out/search/t/0000.js").value_or("");
    EXPECT_EQ(first.rfind("Q.text(0,[\n\"本文 \\\"引用\\\" \\\\ \\u0001 end\\n\",\n", 0), 0u)
        << first.substr(0, 80);
    const std::string second = fs.FileBytes("/out/search/t/0001.js").value_or("");
    EXPECT_NE(second.find(",\n\"a\\u0000b\",\n\"本文 "), std::string::npos) << second;
    EXPECT_NE(meta.find("[849,1,849,\"03/01/05 12:00\",\"ABC01234\",\"題名\"]"), std::string::npos);
    EXPECT_FALSE(fs.HasFile("/out/search/t/0002.js"));
    EXPECT_TRUE(fs.HasFile("/out/search/i/000.js"));
    EXPECT_TRUE(fs.HasFile("/out/search/i/255.js"));
    const std::string page = fs.FileBytes("/out/search.html").value_or("");
    EXPECT_NE(page.find("<frame name=\"TREE\" src=\"t0302.html\">"), std::string::npos);
    EXPECT_NE(page.find("<frame name=\"MES\" src=\"m0302.html\">"), std::string::npos);
    EXPECT_TRUE(fs.HasFile("/out/search/find.html"));
    EXPECT_TRUE(fs.HasFile("/out/search/find.js"));
}

// The keys of the index of one posting's title and body, each key with its postings: the
// shards the writer wrote, read back.
std::map<std::string, std::string> IndexOf(CMemoryFileSystem& fs) {
    std::map<std::string, std::string> keys;
    for (int shard = 0; shard < 256; ++shard) {
        char name[32];
        std::snprintf(name, sizeof name, "/out/search/i/%03d.js", shard);
        const std::string script = fs.FileBytes(name).value_or("");
        EXPECT_EQ(script.rfind("Q.index(" + std::to_string(shard) + ",{", 0), 0u) << name;
        // "key":"postings" a line; the keys here need no escape.
        std::istringstream lines(script);
        std::string line;
        while (std::getline(lines, line)) {
            const std::size_t colon = line.find("\":\"");
            if (line.size() > 1 && line[0] == '"' && colon != std::string::npos) {
                const std::string key = line.substr(1, colon - 1);
                std::string postings = line.substr(colon + 3);
                postings = postings.substr(0, postings.find('"'));
                keys[key] = postings;
                unsigned char first = static_cast<unsigned char>(key[0]);
                char32_t code = first;
                if (first >= 0xE0) {
                    code = (first & 0x0Fu) << 12 | (key[1] & 0x3Fu) << 6 | (key[2] & 0x3Fu);
                }
                EXPECT_EQ(code % 256, static_cast<char32_t>(shard)) << key;
            }
        }
    }
    return keys;
}

TEST(SearchIndexTest, KeysArePairsAndRunEndsOfTheFoldedText) {
    const auto codec = CIconvTextCodec::Create();
    ASSERT_TRUE(codec);
    struct Case {
        const char* title;
        const char* body;
        std::vector<std::string> keys;
    };
    const Case kCases[] = {
        {"ab cd", "", {"ab", "b ", "cd", "d "}},  // white space ends a run
        {"ＡＢ", "x\n", {"ab", "b ", "x "}},      // fullwidth ASCII, lower case
        {"の", "の\nの", {"の "}},                // a key counts once a posting
        {"ｶﾞｷ", "", {"ガキ", "キ "}},             // a mark joins the kana before it
        {"ｱﾞ", "", {"ア゛", "゛ "}},              // ... only one that takes it
        {"ｶﾞﾞ", "", {"ガ゛", "゛ "}},             // ... and only once
        {"テスト　です", "", {"テス", "スト", "ト ", "です", "す "}},  // ideographic space
        {"\"\\", "", {}},  // checked below: escaped keys
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        CMemoryFileSystem fs;
        ASSERT_TRUE(fs.AddFolder("/out/"));
        CSearchWriter writer(fs, *codec, "/out/", '/');
        ASSERT_EQ(writer.Begin(), PassStatus::kOk);
        PostingHeader header;
        header.number = 1;
        header.dateTime = "03/01/05 12:00";
        header.senderId = "ABC01234";
        const std::string title = codec->ToCp932(c.title);
        header.title = title;
        ASSERT_EQ(writer.Add(header, codec->ToCp932(c.body), "mes.html"), PassStatus::kOk);
        ASSERT_EQ(writer.Finish("t", "tree.html", "mes.html"), PassStatus::kOk);
        if (c.keys.empty()) {
            const std::string shard = fs.FileBytes("/out/search/i/034.js").value_or("");
            EXPECT_NE(shard.find("\"\\\"\\\\\":\"B\""), std::string::npos) << shard;
            continue;
        }
        // The page shows the title as it was: the folding is the index's alone.
        EXPECT_NE(fs.FileBytes("/out/search/meta.js")
                      .value_or("")
                      .find(",\"" + std::string(c.title) + "\"]"),
                  std::string::npos);
        std::vector<std::string> keys;
        for (const auto& [key, postings] : IndexOf(fs)) {
            keys.push_back(key);
            EXPECT_EQ(postings, "B") << key;  // the one posting, ordinal 0
        }
        std::vector<std::string> expected = c.keys;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(keys, expected);
    }
}

TEST(SearchIndexTest, PostingsAreGapsInBase64Digits) {
    const auto codec = CIconvTextCodec::Create();
    CMemoryFileSystem fs;
    ASSERT_TRUE(fs.AddFolder("/out/"));
    CSearchWriter writer(fs, *codec, "/out/", '/');
    ASSERT_EQ(writer.Begin(), PassStatus::kOk);
    // "zz" in ordinals 0, 39 and 40: gaps 1, 39 (two digits: 7 with the sixth bit, then 1)
    // and 1; "yy" in every posting.
    for (int i = 0; i < 41; ++i) {
        PostingHeader header;
        header.number = i + 1;
        header.dateTime = "03/01/05 12:00";
        header.senderId = "ABC01234";
        header.title = "yy";
        ASSERT_EQ(writer.Add(header, i == 0 || i >= 39 ? "zz" : "", "mes.html"), PassStatus::kOk);
    }
    ASSERT_EQ(writer.Finish("t", "tree.html", "mes.html"), PassStatus::kOk);
    const std::map<std::string, std::string> keys = IndexOf(fs);
    EXPECT_EQ(keys.at("zz"), "BnBB");
    EXPECT_EQ(keys.at("yy"), std::string(41, 'B'));
}

// Every pair of 300 kanji, twice: 90,300 keys, of characters with dense numbers and without,
// through every growth of the hash of keys. Each key holds both postings.
TEST(SearchIndexTest, NinetyThousandKeysEachHoldTheirPostings) {
    const auto codec = CIconvTextCodec::Create();
    CMemoryFileSystem fs;
    ASSERT_TRUE(fs.AddFolder("/out/"));
    CSearchWriter writer(fs, *codec, "/out/", '/', false);
    ASSERT_EQ(writer.Begin(), PassStatus::kOk);
    std::vector<std::string> kanji;
    for (unsigned lead = 0x89; kanji.size() < 300; ++lead) {
        for (unsigned trail = 0x40; trail <= 0x7E && kanji.size() < 300; ++trail) {
            kanji.push_back({static_cast<char>(lead), static_cast<char>(trail)});
        }
    }
    std::string body;
    for (const std::string& first : kanji) {
        for (const std::string& second : kanji) {
            body += first + second + ' ';
        }
    }
    for (int i = 1; i <= 2; ++i) {
        PostingHeader header;
        header.number = i;
        header.dateTime = "03/01/05 12:00";
        header.senderId = "A";
        header.title = "";
        ASSERT_EQ(writer.Add(header, body, "mes.html"), PassStatus::kOk);
    }
    ASSERT_EQ(writer.Finish("t", "tree.html", "mes.html"), PassStatus::kOk);
    const std::map<std::string, std::string> keys = IndexOf(fs);
    // The pairs and each kanji's run end.
    EXPECT_EQ(keys.size(), 300u * 300u + 300u);
    std::size_t wrong = 0;
    for (const auto& [key, postings] : keys) {
        wrong += postings == "BB" ? 0u : 1u;
    }
    EXPECT_EQ(wrong, 0u);
}

// Postings cross from one batch of the workers to the next; the workers' threads, or none, make
// the same files; a posting begun and not ended (the log ended inside it) leaves nothing.
TEST(SearchWriterTest, BatchesAndThreadsChangeNoByte) {
    const auto codec = CIconvTextCodec::Create();
    ASSERT_TRUE(codec);
    const std::size_t count = 2 * CSearchWriter::kBatchPostings + 50;
    std::map<std::string, std::string> files[2];
    for (const bool threads : {true, false}) {
        SCOPED_TRACE(threads);
        CMemoryFileSystem fs;
        ASSERT_TRUE(fs.AddFolder("/out/"));
        CSearchWriter writer(fs, *codec, "/out/", '/', threads);
        ASSERT_EQ(writer.Begin(), PassStatus::kOk);
        for (std::size_t i = 0; i < count; ++i) {
            PostingHeader header;
            header.number = static_cast<std::int32_t>(i % 99999 + 1);
            header.dateTime = "03/01/05 12:00";
            header.senderId = "ABC01234";
            const std::string title = codec->ToCp932("題名" + std::to_string(i));
            header.title = title;
            if (i == 5) {
                writer.BeginPosting(header, "mes.html");
                writer.AddBodyLine("dropped");
            }
            const bool boundary =
                i + 1 == CSearchWriter::kBatchPostings || i == CSearchWriter::kBatchPostings;
            writer.BeginPosting(header, "mes.html");
            writer.AddBodyLine(codec->ToCp932(boundary ? "zz 本文" : "本文"));
            writer.AddBodyLine(std::to_string(i));
            ASSERT_EQ(writer.EndPosting(), PassStatus::kOk);
        }
        ASSERT_EQ(writer.Finish("t", "tree.html", "mes.html"), PassStatus::kOk);
        for (const std::string& path : fs.AllFiles()) {
            files[threads ? 0 : 1][path] = fs.FileBytes(path).value_or("");
        }
        // Ordinals 799 and 800: gaps 800 (0 with the sixth bit, then 25) and 1.
        EXPECT_EQ(IndexOf(fs).at("zz"), "gZB");
        EXPECT_TRUE(fs.HasFile("/out/search/t/0002.js"));
        EXPECT_FALSE(fs.HasFile("/out/search/t/0003.js"));
        EXPECT_EQ(fs.FileBytes("/out/search/t/0000.js").value_or("").find("dropped"),
                  std::string::npos);
    }
    EXPECT_EQ(files[0], files[1]);
}

TEST(SearchIndexTest, MemoryRunningOutMarksTheIndexInsteadOfEndingTheProgram) {
    {
        // No room for the posting's keys.
        CSearchIndex index;
        index.SetMemoryLimit(0);
        index.BeginPosting(0);
        EXPECT_FALSE(index.MakeRoom(2));
        EXPECT_TRUE(index.OutOfMemory());
    }
    // Room for the keys, none for their lists.
    CSearchIndex index;
    index.SetMemoryLimit(4096);
    index.BeginPosting(0);
    ASSERT_TRUE(index.MakeRoom(2));
    CSearchIndex::Character text[] = {{u'a', 0, false, false}, {u'b', 0, false, false}};
    std::size_t next = 0;
    index.AddText([&]() -> CSearchIndex::Character* { return next < 2 ? &text[next++] : nullptr; });
    EXPECT_FALSE(index.OutOfMemory());
    index.EndPosting();
    EXPECT_TRUE(index.OutOfMemory());
}

// A file that fails, whichever worker writes it (a text file, an index file, meta.js's rows) or
// the run itself (meta.js's end), is named with its reason; meta.js, which names the other files,
// is not left behind after a failure.
TEST(SearchWriterTest, AFileThatCannotBeWrittenIsNamed) {
    const auto codec = CIconvTextCodec::Create();
    ASSERT_TRUE(codec);
    const auto metaWrite = [](const CMemoryFileSystem::FileOperation& op) {
        return op.path == "/out/search/meta.js";
    };
    const struct Case {
        const char* name;
        std::function<void(CMemoryFileSystem&)> inject;
        PassStatus status;
        const char* path;
        bool beginFails;
    } cases[] = {
        {"text file", [](CMemoryFileSystem& fs) { fs.FailFirstOpenOf("/out/search/t/0000.js"); },
         PassStatus::kOpenFailed, "/out/search/t/0000.js", false},
        {"index file", [](CMemoryFileSystem& fs) { fs.FailFirstOpenOf("/out/search/i/000.js"); },
         PassStatus::kOpenFailed, "/out/search/i/000.js", false},
        {"meta.js opened", [](CMemoryFileSystem& fs) { fs.FailFirstOpenOf("/out/search/meta.js"); },
         PassStatus::kOpenFailed, "/out/search/meta.js", true},
        {"meta.js written", [&](CMemoryFileSystem& fs) { fs.FailWriteWhen(metaWrite); },
         PassStatus::kWriteFailed, "/out/search/meta.js", false},
        {"meta.js closed", [&](CMemoryFileSystem& fs) { fs.FailCloseWhen(metaWrite); },
         PassStatus::kWriteFailed, "/out/search/meta.js", false},
    };
    for (const Case& c : cases) {
        for (const bool threads : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (threads ? " with threads" : " without"));
            CMemoryFileSystem fs;
            ASSERT_TRUE(fs.AddFolder("/out/"));
            c.inject(fs);
            {
                CSearchWriter writer(fs, *codec, "/out/", '/', threads);
                if (c.beginFails) {
                    EXPECT_EQ(writer.Begin(), c.status);
                } else {
                    ASSERT_EQ(writer.Begin(), PassStatus::kOk);
                    PostingHeader header;
                    header.number = 1;
                    header.dateTime = "03/01/05 12:00";
                    header.senderId = "ABC01234";
                    header.title = "t";
                    (void)writer.Add(header, "body\n", "mes.html");
                    EXPECT_EQ(writer.Finish("t", "tree.html", "mes.html"), c.status);
                }
                EXPECT_EQ(writer.Failure().path, c.path);
                EXPECT_EQ(writer.Failure().reason, "injected fault");
            }
            EXPECT_FALSE(fs.HasFile("/out/search/meta.js"));
        }
    }
}

}  // namespace
}  // namespace quorvan
