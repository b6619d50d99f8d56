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
#include <tuple>
#include <vector>

#include "convert/conversion_run.h"
#include "platform/fake/fake_run_ui.h"
#include "platform/fake/memory_file_system.h"
#include "platform/posix/iconv_text_codec.h"
#include "tests/support/files.h"

namespace quorvan {
namespace {

namespace fs = std::filesystem;

// Built from the source folder the build passes in, so the cases are found whatever the working
// directory is.
const fs::path kGoldenRoot = fs::path(QUORVAN_SOURCE_DIR) / "tests" / "golden";

using test::Around;
using test::ReadFile;

// Each subfolder is a case, so a new folder adds its tests without a change here; plain files are
// passed over. Directory iteration has no fixed order, hence the sort.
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

// Converts `log` with the parameters of the case in `folder` and compares the archive with the
// case's expected folder.
void ConvertAndCompare(const fs::path& folder, const std::string& log, RunReport& report) {
    std::istringstream paramLines(ReadFile(folder / "params.txt"));
    std::string forum, room, tree, message;
    // An ASSERT returns from this function only, which must therefore be void. The caller still
    // runs its own checks, on the report as far as it was filled, which is why the report is an
    // out parameter.
    ASSERT_TRUE(std::getline(paramLines, forum) && std::getline(paramLines, room) &&
                std::getline(paramLines, tree) && std::getline(paramLines, message))
        << "params.txt needs four lines";

    CMemoryFileSystem files;
    ASSERT_TRUE(files.AddFolder("/in/"));
    ASSERT_TRUE(files.AddFolder("/out/"));
    ASSERT_TRUE(files.AddFile("/in/input.log", log));
    ConvertParams params;
    params.ForumName = forum;
    params.RoomName = room;
    params.LogPath = "/in/input.log";
    // Given without the closing separator, while the results are looked up under /out/: the run
    // has to join folder and name itself.
    params.OutputFolder = "/out";
    // The digits are cast straight to the enums, so reordering the enumerators would change what
    // every existing params.txt means. A line that does not begin with a number makes std::stoi
    // throw.
    params.TreeMode = static_cast<TreeMode>(std::stoi(tree));
    params.MessageMode = static_cast<MessageMode>(std::stoi(message));
    CFakeRunUi ui;
    ui.answers = {MessageAnswer::kCancel};
    const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    ASSERT_TRUE(codec);
    // Must succeed before anything is compared; otherwise one failed run would be reported again
    // as a difference in every file.
    ASSERT_EQ(RunConversion(params, files, ui, *codec, {}, &report), RunOutcome::kWritten);

    std::vector<std::string> expectedNames;
    for (const auto& entry : fs::directory_iterator(folder / "expected")) {
        expectedNames.push_back(entry.path().filename().string());
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    std::vector<std::string> writtenNames = files.FilesIn("/out/");
    std::sort(writtenNames.begin(), writtenNames.end());
    // Only this comparison catches a file the run should not have written, since the loop below
    // goes through the expected names alone.
    EXPECT_EQ(writtenNames, expectedNames);

    for (const std::string& name : expectedNames) {
        const std::string expected = ReadFile(folder / "expected" / name);
        // A file that was not written is treated as empty, so it shows up as a difference at
        // offset 0 unless the expected file is empty too.
        const std::string written = files.FileBytes("/out/" + name).value_or("");
        if (written == expected) {
            continue;
        }
        // The form with both ends stops at the end of the shorter text. If 8 written bytes equal
        // the first 8 of 10 expected ones, the offset is 8.
        const auto mismatch =
            std::mismatch(expected.begin(), expected.end(), written.begin(), written.end());
        const auto offset = static_cast<std::size_t>(mismatch.first - expected.begin());
        ADD_FAILURE() << name << " differs at offset " << offset << " (expected " << expected.size()
                      << " bytes, written " << written.size() << ")\n"
                      << "  expected: " << Around(expected, offset) << "\n"
                      << "  written:  " << Around(written, offset);
    }
}

class GoldenTest : public ::testing::TestWithParam<std::string> {};

// Besides the archive, this pins the detection: a golden log must be recognised as Shift-JIS.
TEST_P(GoldenTest, ArchiveMatchesByteForByte) {
    const fs::path folder = kGoldenRoot / GetParam();
    RunReport report;
    ConvertAndCompare(folder, ReadFile(folder / "input.log"), report);
    EXPECT_EQ(report.logEncoding, LogEncoding::kShiftJis);
}

// GoogleTest does not accept a hyphen in a parameter name. Two folders that differ only in '-' and
// '_' would end up with the same name, and duplicates are rejected.
std::string TestName(std::string name) {
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             return TestName(param.param);
                         });

// Every golden log re-saved as UTF-8 (with and without a byte-order mark) or UTF-16 (with and
// without one) gives the golden archive of its Shift-JIS original.
class ResavedGoldenTest : public ::testing::TestWithParam<std::tuple<std::string, LogEncoding>> {};

TEST_P(ResavedGoldenTest, ArchiveMatchesTheShiftJisOriginalsByteForByte) {
    const auto& [name, encoding] = GetParam();
    const fs::path folder = kGoldenRoot / name;
    const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    ASSERT_TRUE(codec);
    // The original is decoded once to UTF-8, and every other encoding is made from that text, so
    // all variants hold the same characters.
    const std::string utf8 = codec->ToNative(ReadFile(folder / "input.log"));
    std::string log;
    if (encoding == LogEncoding::kUtf8 || encoding == LogEncoding::kUtf8Bom) {
        log = (encoding == LogEncoding::kUtf8Bom ? "\xEF\xBB\xBF" : "") + utf8;
    } else {
        const bool little =
            encoding == LogEncoding::kUtf16Le || encoding == LogEncoding::kUtf16LeNoBom;
        // The variants without a mark skip this and differ from their marked partners by these two
        // bytes alone.
        if (ByteOrderMarkLength(encoding) > 0) {
            log = little ? "\xFF\xFE" : "\xFE\xFF";
        }
        // The bytes are taken by mask and shift, so their order does not depend on the machine.
        // The unit 0x3042 becomes 42 30 in little-endian and 30 42 in big-endian order. A
        // character of two units keeps the order of its units; only the bytes within each are
        // arranged.
        for (const char16_t unit : codec->ToUtf16(utf8)) {
            const auto low = static_cast<char>(unit & 0xFF);
            const auto high = static_cast<char>(unit >> 8);
            log += little ? std::string{low, high} : std::string{high, low};
        }
    }
    RunReport report;
    ConvertAndCompare(folder, log, report);
    // A log of ASCII alone is the same bytes in UTF-8 and Shift-JIS, and is read as it is.
    const bool ascii = encoding == LogEncoding::kUtf8 &&
                       std::all_of(log.begin(), log.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    EXPECT_EQ(report.logEncoding, ascii ? LogEncoding::kShiftJis : encoding);
    // All the text came out of a Shift-JIS log, so the way back must find a form for every
    // character and no broken sequence.
    EXPECT_EQ(report.replacedCharacters, 0u);
    EXPECT_EQ(report.malformedSequences, 0u);
    EXPECT_EQ(report.firstMalformed, std::nullopt);
}

std::string ResavedName(
    const ::testing::TestParamInfo<std::tuple<std::string, LogEncoding>>& param) {
    // Indexed by the value of LogEncoding, so the names must follow the order of its enumerators,
    // and a new one needs an entry. ShiftJis holds the first place although this suite does not
    // use it.
    static const char* const kEncodings[] = {"ShiftJis", "Utf8",         "Utf8Bom",     "Utf16Le",
                                             "Utf16Be",  "Utf16LeNoBom", "Utf16BeNoBom"};
    return TestName(std::get<0>(param.param)) + "_" +
           kEncodings[static_cast<int>(std::get<1>(param.param))];
}

// Every case is paired with each of the six encodings, so ten folders would give sixty tests.
// Shift-JIS is left out because GoldenTest already covers it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResavedGoldenTest,
    ::testing::Combine(::testing::ValuesIn(Cases()),
                       ::testing::Values(LogEncoding::kUtf8, LogEncoding::kUtf8Bom,
                                         LogEncoding::kUtf16Le, LogEncoding::kUtf16Be,
                                         LogEncoding::kUtf16LeNoBom, LogEncoding::kUtf16BeNoBom)),
    ResavedName);

}  // namespace
}  // namespace quorvan
