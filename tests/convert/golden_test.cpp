// Converts every case of tests/golden/ and compares the archive with the case's expected folder,
// file by file and byte for byte. A case folder holds:
//   input.log   the log (CP932)
//   params.txt  four lines (UTF-8): forum name, room name, tree digit, message digit
//   expected/   every file the run must leave in the output folder, and no other
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "convert/conversion_run.h"
#include "platform/fake/fake_run_ui.h"
#include "platform/fake/memory_file_system.h"
#include "platform/posix/iconv_text_codec.h"
#include "tests/support/files.h"

namespace quorvan {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenRoot = fs::path(QUORVAN_SOURCE_DIR) / "tests" / "golden";

using test::ReadFile;

// The bytes around `offset`, printable ASCII as it is and every other byte as \xNN.
std::string Around(const std::string& bytes, std::size_t offset) {
    const std::size_t from = offset > 40 ? offset - 40 : 0;
    const std::size_t to = std::min(bytes.size(), offset + 40);
    std::string shown;
    for (std::size_t i = from; i < to; ++i) {
        if (i == offset) {
            shown += "[HERE]";
        }
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            shown += static_cast<char>(byte);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}

std::vector<std::string> Cases() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kGoldenRoot)) {
        if (entry.is_directory()) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class GoldenTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, ArchiveMatchesByteForByte) {
    const fs::path folder = kGoldenRoot / GetParam();
    std::istringstream paramLines(ReadFile(folder / "params.txt"));
    std::string forum, room, tree, message;
    ASSERT_TRUE(std::getline(paramLines, forum) && std::getline(paramLines, room) &&
                std::getline(paramLines, tree) && std::getline(paramLines, message))
        << "params.txt needs four lines";

    CMemoryFileSystem files;
    ASSERT_TRUE(files.AddFolder("/in/"));
    ASSERT_TRUE(files.AddFolder("/out/"));
    ASSERT_TRUE(files.AddFile("/in/input.log", ReadFile(folder / "input.log")));
    ConvertParams params;
    params.ForumName = forum;
    params.RoomName = room;
    params.LogPath = "/in/input.log";
    params.OutputFolder = "/out";
    params.TreeMode = static_cast<TreeMode>(std::stoi(tree));
    params.MessageMode = static_cast<MessageMode>(std::stoi(message));
    CFakeRunUi ui;
    ui.answers = {MessageAnswer::kCancel};
    const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    ASSERT_TRUE(codec);
    ASSERT_EQ(RunConversion(params, files, ui, *codec), RunOutcome::kWritten);

    std::vector<std::string> expectedNames;
    for (const auto& entry : fs::directory_iterator(folder / "expected")) {
        expectedNames.push_back(entry.path().filename().string());
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    std::vector<std::string> writtenNames = files.FilesIn("/out/");
    std::sort(writtenNames.begin(), writtenNames.end());
    EXPECT_EQ(writtenNames, expectedNames);

    for (const std::string& name : expectedNames) {
        const std::string expected = ReadFile(folder / "expected" / name);
        const std::string written = files.FileBytes("/out/" + name).value_or("");
        if (written == expected) {
            continue;
        }
        const auto mismatch =
            std::mismatch(expected.begin(), expected.end(), written.begin(), written.end());
        const auto offset = static_cast<std::size_t>(mismatch.first - expected.begin());
        ADD_FAILURE() << name << " differs at offset " << offset << " (expected " << expected.size()
                      << " bytes, written " << written.size() << ")\n"
                      << "  expected: " << Around(expected, offset) << "\n"
                      << "  written:  " << Around(written, offset);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             std::string name = param.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace quorvan
