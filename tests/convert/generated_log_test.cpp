// A generated log of a few thousand postings converted in all twelve combinations of tree and
// message mode. Each archive's fingerprint was taken from the straightforward build of the run
// (linear scans in the thread table, every message file reopened for every posting, written
// piece by piece); any change to the run's speed must leave every byte as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/log_generator.h"
#include "convert/conversion_run.h"
#include "platform/fake/fake_run_ui.h"
#include "platform/fake/memory_file_system.h"
#include "platform/posix/iconv_text_codec.h"
#include "platform/posix/posix_block_memory.h"
#include "threads/fallible_array.h"

namespace quorvan {
namespace {

// FNV-1a over every file of the folder in name order: its name, its size and its bytes.
std::uint64_t Fingerprint(const CMemoryFileSystem& files, const std::string& folder) {
    std::vector<std::string> names = files.FilesIn(folder);
    std::sort(names.begin(), names.end());
    std::uint64_t hash = 14695981039346656037ULL;
    auto add = [&hash](std::string_view bytes) {
        for (const char byte : bytes) {
            hash ^= static_cast<unsigned char>(byte);
            hash *= 1099511628211ULL;
        }
    };
    for (const std::string& name : names) {
        const std::string bytes = *files.FileBytes(folder + name);
        add(name);
        add(std::string_view("\0", 1));
        add(std::to_string(bytes.size()));
        add(bytes);
    }
    return hash;
}

// The run of `log` in tree mode `tree` and message mode `message` into the empty folder /out/
// of `files`, the completion question answered with Cancel.
RunOutcome ConvertLog(CMemoryFileSystem& files, const std::string& log, int tree, int message,
                      const TextCodec& codec, const RunLimits& limits = {}) {
    if (!files.AddFolder("/in/") || !files.AddFolder("/out/") ||
        !files.AddFile("/in/log.txt", log)) {
        ADD_FAILURE() << "the folders and the log could not be made";
        return RunOutcome::kFailed;
    }
    ConvertParams params;
    params.ForumName = "趣味のフォーラム";
    params.RoomName = "雑談";
    params.LogPath = "/in/log.txt";
    params.OutputFolder = "/out";
    params.TreeMode = static_cast<TreeMode>(tree);
    params.MessageMode = static_cast<MessageMode>(message);
    CFakeRunUi ui;
    ui.answers = {MessageAnswer::kCancel};
    return RunConversion(params, files, ui, codec, limits);
}

TEST(GeneratedLog, EveryModeGivesTheArchiveOfTheStraightforwardRun) {
    // Fingerprints by tree mode (rows) and message mode (columns).
    constexpr std::uint64_t kExpected[3][4] = {
        {0x48911148FFA0C62EULL, 0xD08A999C8377C948ULL, 0x69C88607D6C933E7ULL,
         0xE799261566F2EE4CULL},
        {0xF8B0C1C54983CC0EULL, 0x73E755BD4B3CBE48ULL, 0xD8190194F84E78BAULL,
         0xB89F97695A1838DBULL},
        {0xF33B08B85E93FC6AULL, 0xF9C81A39D58F36D9ULL, 0xDC73B84DE8D26712ULL,
         0xE999232FB7DC4E47ULL},
    };
    const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    ASSERT_TRUE(codec);
    const std::string log = bench::GenerateLog(3000, 1, *codec);
    // As the programs run: the thread table's entries (3,000 of them) grow in a reservation.
    CPosixBlockMemory blockMemory;
    UseBlockMemory(&blockMemory);
    struct Uninstall {
        ~Uninstall() { UseBlockMemory(nullptr); }
    } uninstall;
    for (int tree = 0; tree < 3; ++tree) {
        for (int message = 0; message < 4; ++message) {
            SCOPED_TRACE(::testing::Message() << "tree " << tree << ", message " << message);
            CMemoryFileSystem files;
            ASSERT_EQ(ConvertLog(files, log, tree, message, *codec), RunOutcome::kWritten);
            char shown[32];
            std::snprintf(shown, sizeof shown, "0x%016llX",
                          static_cast<unsigned long long>(Fingerprint(files, "/out/")));
            EXPECT_EQ(Fingerprint(files, "/out/"), kExpected[tree][message]) << shown;
        }
    }
}

TEST(GeneratedLog, MessageFilesClosedToMakeRoomAndOpenedAgainGiveTheSameArchive) {
    // Tree mode 0; message modes 1 to 3, whose postings move between files. With one or two
    // files open at a time nearly every change of file closes one and opens one again later.
    // With one, the message files are written on the walk's thread.
    constexpr std::uint64_t kExpected[4] = {0, 0xD08A999C8377C948ULL, 0x69C88607D6C933E7ULL,
                                            0xE799261566F2EE4CULL};
    const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    ASSERT_TRUE(codec);
    const std::string log = bench::GenerateLog(3000, 1, *codec);
    for (const std::size_t openFiles : {1U, 2U}) {
        for (int message = 1; message < 4; ++message) {
            SCOPED_TRACE(::testing::Message() << openFiles << " open, message " << message);
            RunLimits limits;
            limits.openMessageFiles = openFiles;
            limits.messageThread = openFiles == 2;
            CMemoryFileSystem files;
            ASSERT_EQ(ConvertLog(files, log, 0, message, *codec, limits), RunOutcome::kWritten);
            EXPECT_EQ(Fingerprint(files, "/out/"), kExpected[message]);
            // The log and the message files (the footer pass of thousands has two open at a
            // time); nothing left open.
            EXPECT_LE(files.MaxOpenFileCount(),
                      static_cast<int>(std::max<std::size_t>(openFiles, 2)) + 1);
            EXPECT_EQ(files.OpenFileCount(), 0);
        }
    }
}

}  // namespace
}  // namespace quorvan
