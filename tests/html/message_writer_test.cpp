// The message pass behind the walk, on a thread of its own and on the walk's.
#include "html/message_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/message_pages.h"
#include "log/log_format.h"
#include "platform/fake/memory_file_system.h"
#include "tests/support/log_lines.h"
#include "threads/thread_table.h"

namespace quorvan {
namespace {

using test::HeaderLine;

// Postings over two years, a thread every fifth, with bodies long enough to fill several
// batches: the writer's input, and the files the single-threaded pass writes from it.
struct Postings {
    std::vector<std::string> headers;
    std::vector<std::string> bodies;
};

Postings MakePostings(int count) {
    Postings postings;
    for (int n = 1; n <= count; ++n) {
        char title[32];
        std::snprintf(title, sizeof title, n % 5 == 1 ? "Topic %d" : "RE:%05d more", n - 1);
        postings.headers.push_back(
            HeaderLine(n, n <= count / 2 ? "02/12/01 00:00" : "03/01/01 00:00", "S", title));
        postings.bodies.push_back("line <" + std::to_string(n) + ">\n" +
                                  std::string(static_cast<std::size_t>(n % 7) * 300, 'b') + "\n");
    }
    return postings;
}

// Hands every posting to a writer, as the walk does, and finishes it.
PassResult WriteAll(const Postings& postings, MessageMode mode, CMessageWriter::Options options,
                    FileSystem& fs) {
    options.messageMode = mode;
    CThreadTable table;
    CMessageWriter writer(options, "/out/", fs);
    for (std::size_t i = 0; i < postings.headers.size(); ++i) {
        const std::string& line = postings.headers[i];
        std::int32_t thread = 0;
        EXPECT_EQ(RegisterPosting(ParseHeaderLine(line), line, table, mode, thread),
                  PassStatus::kOk);
        writer.BeginPosting(line, thread);
        std::string_view body = postings.bodies[i];
        while (!body.empty()) {
            const std::size_t lf = body.find('\n');
            writer.AddBodyLine(body.substr(0, lf));
            body.remove_prefix(lf + 1);
        }
        const PassStatus status = writer.EndPosting();
        if (status != PassStatus::kOk) {
            break;
        }
    }
    return writer.Finish();
}

// The writer, on a thread of its own and on the walk's, writes exactly what the pass writes
// posting by posting, each body converted whole.
void ExpectWrittenAsThePassWrites(const Postings& postings, std::size_t memoryLimit = SIZE_MAX) {
    for (const MessageMode mode :
         {MessageMode::kOneFile, MessageMode::kPerYear, MessageMode::kPerThread}) {
        SCOPED_TRACE(static_cast<int>(mode));
        CMemoryFileSystem expected;
        ASSERT_TRUE(expected.AddFolder("/out/"));
        {
            OutputPath path("/out/");
            CThreadTable table;
            CMessageFiles files;
            for (std::size_t i = 0; i < postings.headers.size(); ++i) {
                const std::string& line = postings.headers[i];
                ASSERT_EQ(BeginPostingBlock(ParseHeaderLine(line), line, table, mode, path,
                                            expected, files),
                          PassStatus::kOk);
                ASSERT_EQ(EndPostingBlock(files, postings.bodies[i]), PassStatus::kOk);
            }
            ASSERT_EQ(files.CloseAll(path, expected).status, PassStatus::kOk);
        }
        for (const bool ownThread : {true, false}) {
            SCOPED_TRACE(ownThread);
            CMemoryFileSystem fs;
            ASSERT_TRUE(fs.AddFolder("/out/"));
            CMessageWriter::Options options;
            options.ownThread = ownThread;
            options.openFiles = 4;  // files closed for room and opened again
            options.memoryLimit = memoryLimit;
            ASSERT_EQ(WriteAll(postings, mode, options, fs).status, PassStatus::kOk);
            EXPECT_EQ(fs.OpenFileCount(), 0);
            ASSERT_EQ(fs.FilesIn("/out/"), expected.FilesIn("/out/"));
            for (const std::string& name : fs.FilesIn("/out/")) {
                EXPECT_EQ(fs.FileBytes("/out/" + name), expected.FileBytes("/out/" + name)) << name;
            }
        }
    }
}

TEST(MessageWriter, WritesWhatThePassWritesPostingByPosting) {
    ExpectWrittenAsThePassWrites(MakePostings(600));  // about 500 KB of bodies: several batches
}

// A body of a megabyte, as a log whose numbers restart gives one posting: lines with links,
// quotes, escapes and double-byte characters, and one line longer than two parts.
std::string LongBody() {
    std::string body;
    for (int i = 0; body.size() < 1000000; ++i) {
        body += "> " + std::string(74, 'q') + "\n\x82\xa0\n";
        body += "\x96{\x95\xb6 http://host/" + std::to_string(i) + " <&> \"\n  x\n";
        if (i == 3000) {
            body += std::string(150000, 'w') + "\n";
        }
    }
    return body;
}

TEST(MessageWriter, APostingLongerThanAPartIsWrittenInPartsAsWhole) {
    Postings postings = MakePostings(40);
    postings.bodies[20] = LongBody();
    postings.bodies[33] = LongBody();
    ExpectWrittenAsThePassWrites(postings);
    // Neither the batches nor the file's blocks hold a long posting whole: a limit far below it
    // is never reached.
    ExpectWrittenAsThePassWrites(postings, 8 * CMessageWriter::kPartBytes);
}

TEST(MessageWriter, AFailureStopsTheWritingAndTheFirstIsReportedWithItsFileAndReason) {
    const Postings postings = MakePostings(600);
    for (const bool ownThread : {true, false}) {
        SCOPED_TRACE(ownThread);
        CMessageWriter::Options options;
        options.ownThread = ownThread;
        // A write fails: of the blocks of short postings, or of a long posting's part.
        Postings withLong = MakePostings(40);
        withLong.bodies[20] = LongBody();
        const struct {
            const Postings* postings;
            int failedWrite;
        } kWriteFaults[] = {{&postings, 2}, {&withLong, 4}};
        for (const auto& fault : kWriteFaults) {
            SCOPED_TRACE(fault.failedWrite);
            CMemoryFileSystem fs;
            ASSERT_TRUE(fs.AddFolder("/out/"));
            fs.FailNthWrite(fault.failedWrite);
            const PassResult result = WriteAll(*fault.postings, MessageMode::kOneFile, options, fs);
            EXPECT_EQ(result.status, PassStatus::kWriteFailed);
            EXPECT_EQ(result.path, "/out/mes.html");
            EXPECT_EQ(result.reason, "injected fault");
            EXPECT_EQ(fs.WriteCount(), fault.failedWrite);  // nothing written after the failure
            EXPECT_EQ(fs.OpenFileCount(), 0);
        }
        {
            CMemoryFileSystem fs;
            ASSERT_TRUE(fs.AddFolder("/out/"));
            fs.FailFirstOpenOf("/out/m03.html");
            const PassResult result = WriteAll(postings, MessageMode::kPerYear, options, fs);
            EXPECT_EQ(result.status, PassStatus::kOpenFailed);
            EXPECT_EQ(result.path, "/out/m03.html");
            EXPECT_EQ(fs.OpenFileCount(), 0);
            EXPECT_FALSE(fs.HasFile("/out/m03.html"));
        }
        {
            // A second failure after the first (the file still open fails to close when the
            // writer closes it) is not the one reported: the first is.
            CMemoryFileSystem fs;
            ASSERT_TRUE(fs.AddFolder("/out/"));
            fs.FailFirstOpenOf("/out/m03.html");
            fs.FailCloseWhen([](const CMemoryFileSystem::FileOperation& op) {
                return op.path == "/out/m02.html";
            });
            const PassResult result = WriteAll(postings, MessageMode::kPerYear, options, fs);
            EXPECT_EQ(result.status, PassStatus::kOpenFailed);
            EXPECT_EQ(result.path, "/out/m03.html");
            EXPECT_EQ(fs.CloseCount(), 1);  // m02.html's close was tried, and failed
            EXPECT_EQ(fs.OpenFileCount(), 0);
        }
    }
}

TEST(MessageWriter, APostingBegunAndNotEndedIsDroppedAndAnOverlongOneRunsOutOfMemory) {
    for (const bool ownThread : {true, false}) {
        SCOPED_TRACE(ownThread);
        CMemoryFileSystem fs;
        ASSERT_TRUE(fs.AddFolder("/out/"));
        CMessageWriter::Options options;
        options.ownThread = ownThread;
        options.memoryLimit = 4096;
        CMessageWriter writer(options, "/out/", fs);
        const std::string first = HeaderLine(1, "03/01/01 00:00", "S", "whole");
        writer.BeginPosting(first, 0);
        writer.AddBodyLine("kept");
        ASSERT_EQ(writer.EndPosting(), PassStatus::kOk);
        const std::string second = HeaderLine(2, "03/01/01 00:00", "S", "cut");
        writer.BeginPosting(second, 0);
        writer.AddBodyLine(std::string(2500, 'x'));
        EXPECT_FALSE(writer.PostingOutOfMemory());
        writer.AddBodyLine(std::string(2500, 'y'));
        EXPECT_TRUE(writer.PostingOutOfMemory());
        EXPECT_EQ(writer.EndPosting(), PassStatus::kOutOfMemory);
        EXPECT_EQ(writer.Finish().status, PassStatus::kOk);
        const std::string bytes = fs.FileBytes("/out/mes.html").value_or("");
        EXPECT_NE(bytes.find("kept<br>"), std::string::npos);
        EXPECT_EQ(bytes.find("NAME=\"2\""), std::string::npos);
        EXPECT_EQ(fs.OpenFileCount(), 0);
    }
}

}  // namespace
}  // namespace quorvan
