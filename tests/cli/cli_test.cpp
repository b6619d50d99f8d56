// quorvan-convert as a user meets it: a real process over real folders.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// AddressSanitizer reserves terabytes of address space, so a limit on it stops a sanitized
// program before it starts.
#if defined(__SANITIZE_ADDRESS__)
#define QUORVAN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVAN_ADDRESS_SANITIZER 1
#endif
#endif

namespace quorvan {
namespace {

namespace fs = std::filesystem;

#ifdef QUORVAN_ADDRESS_SANITIZER
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quorvan-cli-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        out = root / "out";
        fs::create_directories(out);
        log = fs::path(QUORVAN_SOURCE_DIR) / "examples" / "sample.log";
    }
    void TearDown() override { fs::remove_all(root); }

    // Runs quorvan-convert in `root` with no terminal on standard input, its address space
    // limited to `addressSpace` bytes if given. A program ended by a signal has status -1.
    Result Run(const std::vector<std::string>& args, rlim_t addressSpace = RLIM_INFINITY) {
        const fs::path outFile = root / "stdout";
        const fs::path errFile = root / "stderr";
        const pid_t child = fork();
        if (child == 0) {
            if (chdir(root.c_str()) != 0) {
                _exit(127);
            }
            const int in = open("/dev/null", O_RDONLY);
            const int o = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(in, 0);
            dup2(o, 1);
            dup2(e, 2);
            const rlimit limit{addressSpace, addressSpace};
            if (addressSpace != RLIM_INFINITY && setrlimit(RLIMIT_AS, &limit) != 0) {
                _exit(127);
            }
            std::vector<char*> argv;
            std::string program = QUORVAN_CONVERT_PATH;
            argv.push_back(program.data());
            std::vector<std::string> copies = args;
            for (std::string& arg : copies) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        Result result;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = ReadFile(outFile);
        result.err = ReadFile(errFile);
        return result;
    }

    std::vector<std::string> SampleArgs(const std::string& tree, const std::string& message) {
        return {"趣味のフォーラム", "FHOBBY",     "12", "雑談会議室",
                log.string(),       out.string(), tree, message};
    }

    fs::path root;
    fs::path out;
    fs::path log;
};

TEST_F(CliTest, ConvertsTheSampleLogAndPrintsTheFramePage) {
    std::ofstream(out / "stale.html") << "old";
    fs::create_directories(out / "keep");
    std::vector<std::string> args = {"--yes"};
    for (const std::string& arg : SampleArgs("2", "3")) {
        args.push_back(arg);
    }
    const Result result = Run(args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, (out / "index.html").string() + "\n");
    EXPECT_FALSE(fs::exists(out / "stale.html"));
    EXPECT_TRUE(fs::is_directory(out / "keep"));
    // The names typed as UTF-8 reach the archive as CP932: 趣味 is 8E EF 96 A1.
    const std::string index = ReadFile(out / "index.html");
    EXPECT_NE(index.find("<TITLE>\x8e\xef\x96\xa1"), std::string::npos);
    EXPECT_NE(index.find("SRC=\"t0303.html\""), std::string::npos);
    // Every posting of the sample was found: fourteen anchors over the thread files.
    int anchors = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (name[0] == 'x') {
            const std::string file = ReadFile(entry.path());
            for (std::size_t at = file.find("<A NAME=\""); at != std::string::npos;
                 at = file.find("<A NAME=\"", at + 1)) {
                anchors += file.compare(at, 12, "<A NAME=\"TOP") == 0 ? 0 : 1;
            }
        }
    }
    EXPECT_EQ(anchors, 14);
}

TEST_F(CliTest, WithoutATerminalTheDeletionIsDeclined) {
    std::ofstream(out / "mine.txt") << "keep me";
    const Result result = Run(SampleArgs("0", "0"));
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(ReadFile(out / "mine.txt"), "keep me");
    EXPECT_FALSE(fs::exists(out / "index.html"));
    EXPECT_NE(result.err.find("quorvan-convert: " + out.string() + "/*.*を削除してもいいですか？"),
              std::string::npos)
        << result.err;
}

TEST_F(CliTest, ExitStatusTellsFailureAndUsage) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"--yes", "F", "G", "1", "R", "/nonexistent/log", out.string(), "0", "0"}, 1},
        {{"--yes", "F", "G", "1", "R", log.string(), out.string(), "3", "0"}, 2},
        {{"--yes", "F", "G", "1", "R", log.string(), out.string(), "0", "4"}, 2},
        {{"--frobnicate"}, 2},
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 2},
        {{"--shortcut"}, 2},
        {{"--help"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Result result = Run(c.args);
        EXPECT_EQ(result.status, c.status) << result.err;
    }
    const Result failed = Run(cases[0].args);
    EXPECT_EQ(failed.err, "quorvan-convert: 入力用のファイルがオープンできません。\n");
}

TEST_F(CliTest, RunningOutOfMemoryEndsTheRunWithItsMessageNotAnAbort) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer's reservations leave no room for an address-space limit";
    }
    // One posting whose body is one line of 30 MB of '<': its HTML needs 150 MB, more than the
    // whole process may have.
    const fs::path huge = root / "huge.log";
    {
        std::ofstream file(huge, std::ios::binary);
        file << "00001 03/01/05 12:00 ABC01234           Title\r\n";
        file << std::string(30'000'000, '<') << "\r\n";
    }
    const Result result =
        Run({"--yes", "F", "G", "1", "R", huge.string(), out.string(), "0", "0"}, 150u << 20);
    EXPECT_EQ(result.status, 1) << "-1: ended by a signal\n" << result.err;
    EXPECT_EQ(result.err, "quorvan-convert: メモリが不足したため、変換を中止しました。\n");
    EXPECT_EQ(result.out, "");
    // The posting's file was opened for it; nothing of the block was written.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(out)) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"mes.html"});
    EXPECT_EQ(fs::file_size(out / "mes.html"), 0u);
}

TEST_F(CliTest, SavedShortcutIsReadBackByAnIndependentReaderAndByTheConverter) {
    std::vector<std::string> args = {"--save-shortcut"};
    for (const std::string& arg : SampleArgs("1", "2")) {
        args.push_back(arg);
    }
    const Result saved = Run(args);
    ASSERT_EQ(saved.status, 0) << saved.err;
    const std::string name = "HTML形式ログ作成 - FHOBBY_12.lnk";
    ASSERT_TRUE(fs::exists(root / name));
    EXPECT_NE(saved.err.find(root.string() + "に、" + name + " を作成しました。"),
              std::string::npos)
        << saved.err;
    const std::string arguments = "\"趣味のフォーラム\" \"FHOBBY\" \"12\" \"雑談会議室\" \"" +
                                  log.string() + "\" \"" + out.string() + "\" \"1\" \"2\"";

    if (std::system("command -v lnkinfo >/dev/null 2>&1") == 0) {
        const std::string command =
            "lnkinfo '" + (root / name).string() + "' > '" + (root / "lnkinfo.txt").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string report = ReadFile(root / "lnkinfo.txt");
        EXPECT_NE(report.find("Description\t\t\t: HTML形式ログ作成 - FHOBBY_12"), std::string::npos)
            << report;
        EXPECT_NE(report.find("Command line arguments\t\t: " + arguments), std::string::npos)
            << report;
        EXPECT_NE(report.find(QUORVAN_CONVERT_PATH), std::string::npos) << report;
    }

    const Result converted = Run({"--yes", "--shortcut", (root / name).string()});
    ASSERT_EQ(converted.status, 0) << converted.err;
    const std::string index = ReadFile(out / "index.html");
    EXPECT_NE(index.find("SRC=\"t03.html\""), std::string::npos);  // tree mode 1, message mode 2
    EXPECT_NE(index.find("SRC=\"m0303.html\""), std::string::npos);
    // 趣味のフォーラム／雑談会議室 in CP932: the names came back whole.
    EXPECT_NE(index.find("<TITLE>\x8e\xef\x96\xa1\x82\xcc\x83t\x83H\x81[\x83\x89\x83\x80\x81^"
                         "\x8e\x47\x92\x6b\x89\xef\x8b\x63\x8e\xba</TITLE>"),
              std::string::npos);
}

}  // namespace
}  // namespace quorvan
