// quorvan-convert as a user meets it: a real process over real folders.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/log_generator.h"
#include "platform/posix/iconv_text_codec.h"
#include "quorvan_version.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"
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

// The locale whose language is the conversion's own: its messages as the dialogs show them.
constexpr const char* kJapaneseLocale = "ja_JP.UTF-8";

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

using test::ReadFile;

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(temp.Path().empty());
        root = temp.Path();
        out = root / "out";
        fs::create_directories(out);
        log = fs::path(QUORVAN_SOURCE_DIR) / "examples" / "sample.log";
    }

    // Runs quorvan-convert in `root` (or `workDir` when set) with no terminal on standard input,
    // its address space limited to `addressSpace` bytes if given. A program ended by a signal has
    // status -1.
    Result Run(const std::vector<std::string>& args, rlim_t addressSpace = RLIM_INFINITY) {
        return Finish(Start(args, {}, addressSpace));
    }

    // Starts quorvan-convert in `root` with no terminal on standard input; standard output goes
    // to `outFile` (a file of its own when empty), standard error to a file.
    pid_t Start(const std::vector<std::string>& args, std::string outFile = {},
                rlim_t addressSpace = RLIM_INFINITY) {
        if (outFile.empty()) {
            outFile = (root / "stdout").string();
            fs::remove(outFile);
        }
        const fs::path errFile = root / "stderr";
        const pid_t child = fork();
        if (child == 0) {
            if (chdir((workDir.empty() ? root : workDir).c_str()) != 0) {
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
            if (!locale.empty()) {
                setenv("LC_ALL", locale.c_str(), 1);
            }
            // As nohup leaves SIGHUP, or a shell a background job's SIGINT: ignored across exec.
            if (ignoredSignal != 0 && signal(ignoredSignal, SIG_IGN) == SIG_ERR) {
                _exit(127);
            }
            Exec(args);
        }
        return child;
    }

    // Waits for the program started by Start and collects what it printed.
    Result Finish(pid_t child) {
        int status = 0;
        waitpid(child, &status, 0);
        Result result;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = ReadFile(root / "stdout");
        result.err = ReadFile(root / "stderr");
        return result;
    }

    // In a child process: becomes quorvan-convert with `args`.
    [[noreturn]] static void Exec(const std::vector<std::string>& args) {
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

    std::vector<std::string> SampleArgs(const std::string& tree, const std::string& message) {
        return {"趣味のフォーラム", "FHOBBY",     "12", "雑談会議室",
                log.string(),       out.string(), tree, message};
    }

    test::CTempFolder temp;  // removed with everything in it when the test ends
    fs::path root;
    fs::path out;
    fs::path log;
    fs::path workDir;       // where the program runs; empty: root
    int ignoredSignal = 0;  // a signal the program starts with ignored; 0: none
    std::string locale;     // LC_ALL for the program; empty: the test's own environment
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
    EXPECT_EQ(result.err, "quorvan-convert: no terminal to ask whether to delete the file in " +
                              out.string() +
                              "/ (mine.txt); nothing was deleted (--yes allows it, --dry-run lists "
                              "it)\n");
}

TEST_F(CliTest, TheLogInTheOutputFolderSurvivesTheEmptying) {
    fs::copy_file(log, out / "room.log");
    std::ofstream(out / "old.html") << "old";
    const Result result = Run({"--yes", "--", "F", "G", "1", "R", "out/room.log", "out", "0", "0"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(out / "room.log"), ReadFile(log));  // the user's only copy
    EXPECT_FALSE(fs::exists(out / "old.html"));
    EXPECT_TRUE(fs::exists(out / "index.html"));
}

TEST_F(CliTest, ASecondRunIntoABusyFolderIsRefused) {
    locale = kJapaneseLocale;  // the run's messages in their own words
    std::ofstream(out / "mine.txt") << "keep me";
    // This process stands for a run that is writing the folder: it holds the folder's lock.
    const int held = open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    std::vector<std::string> args = {"--yes"};
    for (const std::string& arg : SampleArgs("0", "0")) {
        args.push_back(arg);
    }
    const Result refused = Run(args);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "quorvan-convert: 出力先フォルダには別の変換が書き込んでいます。 (" +
                               out.string() + "/)\n");
    EXPECT_EQ(ReadFile(out / "mine.txt"), "keep me");
    EXPECT_FALSE(fs::exists(out / "index.html"));

    close(held);
    const Result after = Run(args);
    EXPECT_EQ(after.status, 0) << after.err;
}

TEST_F(CliTest, ExitStatusTellsFailureAndUsage) {
    locale = kJapaneseLocale;  // the run's messages in their own words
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
        {{"--icons", "--save-shortcut", "F", "G", "1", "R"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Result result = Run(c.args);
        EXPECT_EQ(result.status, c.status) << result.err;
    }
    const Result failed = Run(cases[0].args);
    EXPECT_EQ(
        failed.err,
        "quorvan-convert: 入力用のファイルがオープンできません。 (/nonexistent/log: No such file "
        "or directory)\n");
}

TEST_F(CliTest, FailuresNameTheFileAndTheSystemsReason) {
    locale = kJapaneseLocale;  // the run's messages in their own words
    // A folder in the place of the output file: even the superuser cannot open it.
    fs::create_directories(out / "mes.html");
    const Result result = Run({"--yes", "F", "G", "1", "R", log.string(), out.string(), "0", "0"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "quorvan-convert: 出力用のファイルのオープンに失敗しました。 (" +
                              (out / "mes.html").string() + ": Is a directory)\n");
    EXPECT_EQ(result.out, "");
}

TEST_F(CliTest, AFailedWriteToStandardOutputIsAFailure) {
    const std::vector<std::string> convert = {"--yes",      "F",          "G", "1", "R",
                                              log.string(), out.string(), "0", "0"};
    for (const std::vector<std::string>& args : {convert, std::vector<std::string>{"--help"}}) {
        SCOPED_TRACE(args[0]);
        const Result result = Finish(Start(args, "/dev/full"));
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(
            result.err.find(
                "quorvan-convert: cannot write to standard output (No space left on device)\n"),
            std::string::npos)
            << result.err;
    }
    EXPECT_TRUE(fs::exists(out / "index.html"));  // the archive itself was written
}

// Whether `child` has ended, without collecting its status.
bool HasEnded(pid_t child) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid != 0;
}

// Waits until `path` exists; false if `child` ended first.
bool WaitForFile(pid_t child, const fs::path& path) {
    while (!fs::exists(path)) {
        if (HasEnded(child)) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST_F(CliTest, AnInterruptStopsTheRunWithWholeFilesAndSaysTheArchiveIsIncomplete) {
    // The most postings a log holds: converting them takes far longer than the test needs to
    // see the first message file and send the signal.
    const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    ASSERT_TRUE(codec);
    const fs::path bigLog = root / "big.log";
    std::ofstream(bigLog, std::ios::binary) << bench::GenerateLog(bench::kMaxPostings, 1, *codec);
    const std::vector<std::string> args = {"--yes",         "F",          "G", "1", "R",
                                           bigLog.string(), out.string(), "0", "0"};
    const std::string blockEnd = "</TD><TR></TABLE>\n";
    const std::string pageEnd = "</BODY>\n</HTML>\n";

    const struct {
        int signal;
        int status;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        fs::remove_all(out);
        fs::create_directories(out);
        const pid_t child = Start(args);
        ASSERT_GT(child, 0);
        ASSERT_TRUE(WaitForFile(child, out / "mes.html")) << "the run ended before it wrote";
        ASSERT_EQ(kill(child, c.signal), 0);
        const Result result = Finish(child);

        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(result.err, "quorvan-convert: interrupted: the archive in " + out.string() +
                                  "/ is incomplete\n");
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(fs::exists(out / "index.html"));
        // Every posting written is whole: the file ends with a block's end (or the page's foot,
        // had the walk been over).
        const std::string messages = ReadFile(out / "mes.html");
        ASSERT_GE(messages.size(), blockEnd.size());
        const std::string end = messages.substr(messages.size() - blockEnd.size());
        EXPECT_TRUE(end == blockEnd || messages.ends_with(pageEnd)) << end;
    }

    // A second signal ends the program at once, as the signal does by default. Both wait while
    // the program is stopped, so neither can come too late.
    fs::remove_all(out);
    fs::create_directories(out);
    const pid_t child = Start(args);
    ASSERT_TRUE(WaitForFile(child, out / "mes.html")) << "the run ended before it wrote";
    ASSERT_EQ(kill(child, SIGSTOP), 0);
    ASSERT_EQ(kill(child, SIGINT), 0);
    ASSERT_EQ(kill(child, SIGTERM), 0);
    ASSERT_EQ(kill(child, SIGCONT), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_TRUE(WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGTERM) << WTERMSIG(status);
}

TEST_F(CliTest, AStopSignalIgnoredAtStartStaysIgnored) {
    const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    ASSERT_TRUE(codec);
    const fs::path bigLog = root / "big.log";
    std::ofstream(bigLog, std::ios::binary) << bench::GenerateLog(bench::kMaxPostings, 1, *codec);
    const std::vector<std::string> args = {"--yes",         "F",          "G", "1", "R",
                                           bigLog.string(), out.string(), "0", "0"};
    // The ignored signal, then another, both sent while the program is stopped: the ignored one
    // is dropped as it is sent, and the other is the first the program catches. Were the first
    // caught too, the two would be a second signal, which ends the program at once.
    const struct {
        int ignored;
        int then;
        int status;
    } cases[] = {{SIGHUP, SIGINT, 130}, {SIGINT, SIGTERM, 143}, {SIGTERM, SIGHUP, 129}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ignored);
        fs::remove_all(out);
        fs::create_directories(out);
        ignoredSignal = c.ignored;
        const pid_t child = Start(args);
        ignoredSignal = 0;
        ASSERT_GT(child, 0);
        ASSERT_TRUE(WaitForFile(child, out / "mes.html")) << "the run ended before it wrote";
        ASSERT_EQ(kill(child, SIGSTOP), 0);
        ASSERT_EQ(kill(child, c.ignored), 0);
        ASSERT_EQ(kill(child, c.then), 0);
        ASSERT_EQ(kill(child, SIGCONT), 0);
        const Result result = Finish(child);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(result.err, "quorvan-convert: interrupted: the archive in " + out.string() +
                                  "/ is incomplete\n");
    }
}

TEST_F(CliTest, CtrlCAtTheQuestionOnATerminalDeletesNothing) {
    std::ofstream(out / "mine.txt") << "keep me";
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (chdir(root.c_str()) != 0) {
            _exit(127);
        }
        Exec(SampleArgs("0", "0"));
    }
    // What the terminal shows, read as it comes; false at its end (or after a long silence,
    // which would be a hang).
    std::string screen;
    const auto readMore = [&] {
        pollfd ready{terminal, POLLIN, 0};
        char buffer[512];
        if (poll(&ready, 1, 60000) <= 0) {
            return false;
        }
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0) {
            return false;  // the program has ended: the terminal hung up
        }
        screen.append(buffer, static_cast<std::size_t>(got));
        return true;
    };
    while (screen.find("[y/N] ") == std::string::npos && readMore()) {
    }
    ASSERT_NE(
        screen.find("quorvan-convert: delete the file in " + out.string() + "/ (mine.txt)? [y/N] "),
        std::string::npos)
        << screen;
    ASSERT_EQ(write(terminal, "\x03", 1), 1);  // Ctrl-C, as typed
    while (readMore()) {
    }
    close(terminal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << screen;
    EXPECT_EQ(WEXITSTATUS(status), 130) << screen;
    EXPECT_NE(
        screen.find("quorvan-convert: interrupted: nothing in " + out.string() + "/ was changed"),
        std::string::npos)
        << screen;
    EXPECT_EQ(ReadFile(out / "mine.txt"), "keep me");
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
}

TEST_F(CliTest, VersionIsTheProjectVersionAndNothingElse) {
    const Result result = Run({"--version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, std::string("quorvan-convert ") + QUORVAN_VERSION + "\n");
    EXPECT_EQ(result.err, "");
}

// --icons puts the tree icons where the pages look for them: OUTPUT/../../_image/.
class CliIconsTest : public CliTest {
  protected:
    void SetUp() override {
        CliTest::SetUp();
        site = root / "site";
        archive = site / "archive" / "room12";
        images = site / "_image";
        fs::create_directories(archive);
    }

    // With --verbose each icon is told, written or kept; without it only what went wrong.
    Result Convert(const std::string& outputFolder) {
        return Run({"--yes", "--verbose", "--icons", "F", "G", "12", "R", log.string(),
                    outputFolder, "0", "0"});
    }

    static fs::path Drawn(const std::string& name) {
        return fs::path(QUORVAN_SOURCE_DIR) / "examples" / "_image" / name;
    }

    const std::vector<std::string> names = {"rootmes1.gif", "rootmes2.gif", "rootmes4.gif",
                                            "leafmes1.gif", "leafmes2.gif", "leafmes4.gif"};
    fs::path site;
    fs::path archive;
    fs::path images;
};

TEST_F(CliIconsTest, WritesTheSixIconsIntoANewImageFolder) {
    // Given relative, with a trailing slash: the ".." steps count from the folder itself.
    const Result result = Convert("site/archive/room12/");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::exists(archive / "index.html"));
    EXPECT_EQ(result.out, "site/archive/room12/index.html\n");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadFile(images / name), ReadFile(Drawn(name)));
        EXPECT_NE(result.err.find("icon written: " + (images / name).string() + "\n"),
                  std::string::npos)
            << result.err;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(images), fs::directory_iterator()), 6);
}

TEST_F(CliIconsTest, NeverOverwritesAFileThatIsThere) {
    fs::create_directories(images);
    std::ofstream(images / "rootmes2.gif") << "my own icon";
    // A link of an icon's name that points nowhere is not followed either.
    fs::create_symlink(root / "elsewhere.gif", images / "leafmes4.gif");
    const Result result = Convert(archive.string());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(images / "rootmes2.gif"), "my own icon");
    EXPECT_FALSE(fs::exists(root / "elsewhere.gif"));
    EXPECT_NE(result.err.find("icon kept (a file of that name is already there): " +
                              (images / "rootmes2.gif").string()),
              std::string::npos)
        << result.err;
    EXPECT_EQ(ReadFile(images / "rootmes1.gif"), ReadFile(Drawn("rootmes1.gif")));

    // A second run finds them all and changes nothing.
    const Result again = Convert(archive.string());
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err.find("icon written"), std::string::npos) << again.err;
    EXPECT_EQ(ReadFile(images / "rootmes2.gif"), "my own icon");
}

TEST_F(CliIconsTest, AFailureIsReportedAndTheArchiveStays) {
    std::ofstream(images) << "a file where the folder should be";
    const Result result = Convert(archive.string());
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(fs::exists(archive / "index.html"));
    EXPECT_EQ(result.out, (archive / "index.html").string() + "\n");
    EXPECT_NE(result.err.find("icon not written: " + (images / "rootmes1.gif").string()),
              std::string::npos)
        << result.err;
    EXPECT_EQ(ReadFile(images), "a file where the folder should be");
}

TEST_F(CliIconsTest, NothingIsWrittenWhenTheConversionDoesNotHappen) {
    std::ofstream(archive / "mine.txt") << "keep me";
    // No --yes and no terminal: the deletion is declined.
    const Result declined =
        Run({"--icons", "F", "G", "12", "R", log.string(), archive.string(), "0", "0"});
    EXPECT_EQ(declined.status, 3);
    const Result failed = Convert((site / "missing").string());
    EXPECT_EQ(failed.status, 1);
    EXPECT_FALSE(fs::exists(images));
}

TEST_F(CliTest, RunningOutOfMemoryEndsTheRunWithItsMessageNotAnAbort) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer's reservations leave no room for an address-space limit";
    }
    // One posting whose body is one line of 40 MB of '<': a line is read whole, and the whole
    // process may have no more than 40 MB. (Its HTML, 200 MB, is written in parts as it is
    // composed, and would not run out.)
    const fs::path huge = root / "huge.log";
    {
        std::ofstream file(huge, std::ios::binary);
        file << "00001 03/01/05 12:00 ABC01234           Title\r\n";
        file << std::string(40'000'000, '<') << "\r\n";
    }
    locale = kJapaneseLocale;
    const Result result =
        Run({"--yes", "F", "G", "1", "R", huge.string(), out.string(), "0", "0"}, 40u << 20);
    EXPECT_EQ(result.status, 1) << "-1: ended by a signal\n" << result.err;
    EXPECT_EQ(result.err, "quorvan-convert: メモリが不足したため、変換を中止しました。\n");
    EXPECT_EQ(result.out, "");
    // The posting never reached its file, which was not even opened.
    EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(CliTest, SavedShortcutIsReadBackByAnIndependentReaderAndByTheConverter) {
    locale = kJapaneseLocale;  // the shortcut's messages in their own words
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

TEST_F(CliTest, NamesAreKeptUpToTheirCapacityInShiftJisAndACutIsReported) {
    std::string fifty, sixtyFour;
    for (int i = 0; i < 64; ++i) {
        (i < 50 ? fifty : sixtyFour) += "あ";
    }
    sixtyFour = fifty + sixtyFour;
    const std::string a = "\x82\xa0";  // あ in Shift-JIS
    std::string aSjis50, aSjis63;
    for (int i = 0; i < 63; ++i) {
        (i < 50 ? aSjis50 : aSjis63) += a;
    }
    aSjis63 = aSjis50 + aSjis63;

    // 50 characters are 100 bytes in Shift-JIS: all of them reach the title.
    Result result = Run({"--yes", fifty, "GO", "12", "R", log.string(), out.string(), "0", "0"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(ReadFile(out / "index.html").find("<TITLE>" + aSjis50 + "\x81^R</TITLE>"),
              std::string::npos);
    EXPECT_EQ(result.err.find("note"), std::string::npos) << result.err;

    // 64 are 128 bytes: 63 are kept, the run says so and goes on.
    result = Run({"--yes", "F", "GO", "12", sixtyFour, log.string(), out.string(), "0", "0"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(ReadFile(out / "index.html").find("<TITLE>F\x81^" + aSjis63 + "</TITLE>"),
              std::string::npos);
    const std::string note =
        "quorvan-convert: note: the room name is longer than 127 bytes in Shift-JIS; it is cut to "
        "\"" +
        sixtyFour.substr(0, 63 * 3) + "\"\n";
    EXPECT_EQ(result.err.substr(0, note.size()), note);
}

TEST_F(CliTest, AShortcutThatWouldNotComeBackAsGivenIsNotSaved) {
    locale = kJapaneseLocale;  // the shortcut's messages in their own words
    struct Case {
        std::vector<std::string> positions;
        const char* message;
    };
    const Case cases[] = {
        // Read back, the log would become 7 and the output folder Room.
        {{"Our \"Best\" Forum", "Q", "7", "Room", "LOG", "../outA", "1", "2"},
         "フォーラム名にダブルクォーテーション(\")が含まれているため、"},
        {{"F", "Q", "7", "Room", "LOG", "/web/\"x\"/", "1", "2"},
         "HTML形式ログの出力先フォルダにダブルクォーテーション(\")が含まれているため、"},
        {{"F", "Q", "7", "Room", "LOG", "/" + std::string(130, 'o'), "1", "2"},
         "HTML形式ログの出力先フォルダのパスが長すぎるため、"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = {"--save-shortcut"};
        args.insert(args.end(), c.positions.begin(), c.positions.end());
        const Result result = Run(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, std::string("quorvan-convert: ") + c.message +
                                  "ショートカットを作成できませんでした。\n");
        for (const auto& entry : fs::directory_iterator(root)) {
            EXPECT_NE(entry.path().extension(), ".lnk") << entry.path();
        }
    }
}

}  // namespace
}  // namespace quorvan

namespace quorvan {
namespace {

// Every file of `folder` by name, with its bytes.
std::vector<std::pair<std::string, std::string>> Archive(const fs::path& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files.emplace_back(entry.path().filename().string(), ReadFile(entry.path()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A shortcut names the same files wherever it is used later: saved in A/ with relative paths
// and used from B/, it converts into A/out/ and leaves B/out/ as it was, byte for byte.
TEST_F(CliTest, AShortcutSavedWithRelativePathsNamesTheSameFilesFromAnywhere) {
    locale = kJapaneseLocale;  // the shortcut's messages in their own words
    const fs::path a = root / "A";
    const fs::path b = root / "B";
    for (const fs::path& folder : {a / "out", b / "out"}) {
        fs::create_directories(folder);
        std::ofstream(folder / "keep.html", std::ios::binary) << "\x82\xa0 user's own file\n";
    }
    fs::copy_file(log, a / "room.log");
    fs::copy_file(log, b / "room.log");
    struct Case {
        const char* what;
        std::string logArg;
        std::string outArg;
        std::string notes;  // the notes after the confirmation
    };
    const Case cases[] = {
        {"relative", "room.log", "out",
         "quorvan-convert: 注意: LOG「room.log」は相対パスです。ショートカットには絶対パス「" +
             (a / "room.log").string() +
             "」として保存します\n"
             "quorvan-convert: 注意: OUTPUT-FOLDER「out」は相対パスです。ショートカットには絶対"
             "パス「" +
             (a / "out").string() + "」として保存します\n"},
        {"dot-relative", "./room.log", (a / "out").string(),
         "quorvan-convert: 注意: LOG「./room.log」は相対パスです。ショートカットには絶対パス「" +
             (a / "./room.log").string() + "」として保存します\n"},
        {"absolute", (a / "room.log").string(), (a / "out/").string(), ""},
    };
    const std::string name = "HTML形式ログ作成 - FHOBBY_12.lnk";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(a / "out" / "index.html");
        workDir = a;
        const Result saved = Run({"--save-shortcut", "趣味のフォーラム", "FHOBBY", "12",
                                  "雑談会議室", c.logArg, c.outArg, "0", "0"});
        ASSERT_EQ(saved.status, 0) << saved.err;
        EXPECT_EQ(saved.err, "quorvan-convert: " + a.string() + "に、" + name +
                                 " を作成しました。\n" + c.notes);

        workDir = b;
        const auto before = Archive(b / "out");
        const Result used = Run({"--yes", "--shortcut", (fs::path("..") / "A" / name).string()});
        ASSERT_EQ(used.status, 0) << used.err;
        EXPECT_TRUE(fs::exists(a / "out" / "index.html"));
        EXPECT_FALSE(fs::exists(a / "out" / "keep.html"));  // the folder the user named, emptied
        EXPECT_EQ(Archive(b / "out"), before);
    }
}

// A shortcut saved with --search keeps that choice: the run from it writes the search files
// unasked, and one saved without it does not.
TEST_F(CliTest, AShortcutSavedWithSearchRunsWithSearch) {
    workDir = root;
    const std::string name = "HTML形式ログ作成 - FHOBBY_12.lnk";
    for (const bool search : {true, false}) {
        SCOPED_TRACE(search ? "with --search" : "without");
        const fs::path folder = root / (search ? "out1" : "out0");
        fs::create_directories(folder);
        std::vector<std::string> save = {"--save-shortcut", "F", "FHOBBY", "12", "R", log.string(),
                                         folder.string(),   "0", "0"};
        if (search) {
            save.insert(save.begin(), "--search");
        }
        const Result saved = Run(save);
        ASSERT_EQ(saved.status, 0) << saved.err;
        const Result used = Run({"--yes", "--shortcut", (root / name).string()});
        ASSERT_EQ(used.status, 0) << used.err;
        EXPECT_TRUE(fs::exists(folder / "index.html"));
        EXPECT_EQ(fs::exists(folder / "search.html"), search);
        EXPECT_EQ(fs::exists(folder / "search" / "meta.js"), search);
    }
}

// The names a shortcut keeps are those a run keeps, cut by the same rule and said in the same
// words; a run from the shortcut gives the same archive title as a run from the command line.
TEST_F(CliTest, AShortcutKeepsTheNamesARunKeepsAndSaysWhatItCuts) {
    locale = kJapaneseLocale;  // the shortcut's messages in their own words
    const auto kanji = [](int count, const char* one) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += one;
        }
        return text;
    };
    struct Case {
        std::string forum;
        std::string go;
        std::string title;  // the archive's title, in CP932
        std::string notes;
        std::string fileGo;  // the GO name in the shortcut's file name
    };
    const Case cases[] = {
        // 50 kanji are 100 bytes in Shift-JIS: whole.
        {kanji(50, "あ"), "FHOBBY", kanji(50, "\x82\xa0") + "\x81^R", "", "FHOBBY"},
        // 64 are 128: 63 kept, not the 42 that fit 127 UTF-8 bytes.
        {kanji(64, "あ"), "FHOBBY", kanji(63, "\x82\xa0") + "\x81^R",
         "quorvan-convert: 注意: フォーラム名が Shift-JIS で 127 バイトより長いため、「" +
             kanji(63, "あ") + "」に切り詰めます\n",
         "FHOBBY"},
        // The GO name holds 79 bytes: 39 kanji, and the file is named with what is kept.
        {"F", kanji(40, "い"), "F\x81^R",
         "quorvan-convert: 注意: フォーラムGO名が Shift-JIS で 79 バイトより長いため、「" +
             kanji(39, "い") + "」に切り詰めます\n",
         kanji(39, "い")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notes);
        const Result saved = Run(
            {"--save-shortcut", c.forum, c.go, "12", "R", log.string(), out.string(), "0", "0"});
        ASSERT_EQ(saved.status, 0) << saved.err;
        const std::string name = "HTML形式ログ作成 - " + c.fileGo + "_12.lnk";
        EXPECT_EQ(saved.err, c.notes + "quorvan-convert: " + root.string() + "に、" + name +
                                 " を作成しました。\n");
        const Result used = Run({"--yes", "--shortcut", (root / name).string()});
        ASSERT_EQ(used.status, 0) << used.err;
        EXPECT_NE(ReadFile(out / "index.html").find("<TITLE>" + c.title + "</TITLE>"),
                  std::string::npos);
        fs::remove(root / name);
    }
}

// Arguments are UTF-8: one in another encoding is refused before anything is read or written,
// in every form of the command line, and the message says which argument it is.
TEST_F(CliTest, AnArgumentThatIsNotUtf8IsAUsageErrorNamingItsPosition) {
    const std::string sjis = "\x8e\xef\x96\xa1";  // 趣味 typed on a Shift-JIS terminal
    std::ofstream(out / "keep.html") << "kept";
    struct Case {
        std::vector<std::string> args;
        int position;
    };
    const Case cases[] = {
        {{sjis, "GO", "12", "R", log.string(), out.string(), "0", "0"}, 1},
        {{"--yes", "F", "GO", "12", sjis, log.string(), out.string(), "0", "0"}, 5},
        {{"--save-shortcut", "F", "GO", "12", "R", log.string(), "out" + sjis, "0", "0"}, 7},
        {{"--yes", "--shortcut", sjis + ".lnk"}, 3},
        {{"--site", (root / "site").string(), "--yes", sjis + ".tsv"}, 4},
        {{"--yes", "F", "GO", "12", "R", log.string(), out.string(), "0", "0", "\xff"}, 10},
        {{"--yes", "F", "GO", "12", "R", log.string(), out.string(), "0", "0\xc3"}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const Result result = Run(c.args);
        EXPECT_EQ(result.status, 2);
        const std::string line =
            "quorvan-convert: argument " + std::to_string(c.position) + " is not UTF-8 text\n";
        EXPECT_EQ(result.err.substr(0, line.size()), line);
        EXPECT_EQ(Archive(out),
                  (std::vector<std::pair<std::string, std::string>>{{"keep.html", "kept"}}));
        for (const auto& entry : fs::directory_iterator(root)) {
            EXPECT_NE(entry.path().extension(), ".lnk") << entry.path();
        }
        EXPECT_FALSE(fs::exists(root / "site"));
    }
}

TEST_F(CliTest, AResavedLogGivesTheOriginalsArchiveAndANoteSaysHowItWasRead) {
    const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    ASSERT_TRUE(codec);
    const std::string original = ReadFile(log);
    const fs::path shiftJisOut = root / "sjis";
    fs::create_directories(shiftJisOut);
    const Result plain =
        Run({"--yes", "F", "G", "1", "R", log.string(), shiftJisOut.string(), "2", "3"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // Nothing to say about a Shift-JIS log, and a run that went well says nothing else.
    EXPECT_EQ(plain.err, "");

    // The sample re-saved as UTF-16LE with its byte-order mark.
    std::string utf16 = "\xFF\xFE";
    for (const char16_t unit : codec->ToUtf16(codec->ToNative(original))) {
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    const fs::path resaved = root / "utf16.log";
    std::ofstream(resaved, std::ios::binary) << utf16;
    const Result result =
        Run({"--yes", "F", "G", "1", "R", resaved.string(), out.string(), "2", "3"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, std::string("quorvan-convert: note: ") + resaved.string() +
                              " was read as UTF-16LE and converted to Shift-JIS\n");
    EXPECT_EQ(Archive(out), Archive(shiftJisOut));

    // Re-saved as UTF-8 and edited since: two characters Shift-JIS cannot hold.
    const fs::path edited = root / "utf8.log";
    std::ofstream(edited, std::ios::binary) << codec->ToNative(original) << "café 😀\r\n";
    const fs::path editedOut = root / "edited";
    fs::create_directories(editedOut);
    const Result counted =
        Run({"--yes", "F", "G", "1", "R", edited.string(), editedOut.string(), "0", "0"});
    ASSERT_EQ(counted.status, 0) << counted.err;
    EXPECT_EQ(counted.err,
              std::string("quorvan-convert: note: ") + edited.string() +
                  " was read as UTF-8 and converted to Shift-JIS\n"
                  "quorvan-convert: note: 2 characters have no Shift-JIS form and were written as "
                  "〓\n");
}

// The four parameters of a golden case (tests/golden/<case>/params.txt): forum name, room name,
// tree digit, message digit.
std::vector<std::string> GoldenParams(const fs::path& folder) {
    std::vector<std::string> lines;
    std::string text = ReadFile(folder / "params.txt");
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    lines.resize(4);
    return lines;
}

TEST_F(CliTest, AUtf8LogWithOneDamagedByteIsToldWhereItStopsBeingUtf8) {
    const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    ASSERT_TRUE(codec);
    int damagedCases = 0;
    for (const auto& entry :
         fs::directory_iterator(fs::path(QUORVAN_SOURCE_DIR) / "tests" / "golden")) {
        const fs::path golden = entry.path();
        SCOPED_TRACE(golden.filename().string());
        const std::vector<std::string> p = GoldenParams(golden);
        const auto convert = [&](const std::string& bytes, const std::string& name) {
            const fs::path logPath = root / (name + ".log");
            std::ofstream(logPath, std::ios::binary) << bytes;
            const fs::path folder = root / name;
            fs::remove_all(folder);
            fs::create_directories(folder);
            Result result =
                Run({"--yes", p[0], "", "", p[1], logPath.string(), folder.string(), p[2], p[3]});
            EXPECT_EQ(result.status, 0) << result.err;
            return std::make_pair(result.err, Archive(folder));
        };

        // The Shift-JIS original, most of it ASCII: nothing to say, the golden archive.
        const std::string original = ReadFile(golden / "input.log");
        const auto [plainErr, plainArchive] = convert(original, "plain");
        EXPECT_EQ(plainErr, "");
        EXPECT_EQ(plainArchive, Archive(golden / "expected"));

        // Re-saved as UTF-8, then the lead byte of its last multi-byte character damaged: read
        // as Shift-JIS, as a log with malformed UTF-8 always is, but told where.
        const std::string utf8 = codec->ToNative(original);
        const std::size_t lead = utf8.find_last_of("\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEF");
        if (lead == std::string::npos) {
            continue;  // ASCII alone
        }
        ++damagedCases;
        std::string damaged = utf8;
        damaged[lead] = '\xFF';
        std::uint64_t line = 1;
        for (std::size_t i = 0; i < lead; ++i) {
            line += utf8[i] == '\r' || (utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r'));
        }
        const std::string where = std::to_string(lead) + " (line " + std::to_string(line) + ")";
        const fs::path damagedLog = root / "damaged.log";
        EXPECT_EQ(convert(damaged, "damaged").first,
                  std::string("quorvan-convert: note: ") + damagedLog.string() +
                      " was read as Shift-JIS: it looks like UTF-8 but is not well-formed UTF-8 "
                      "from byte offset " +
                      where + " on\n");

        // With a byte-order mark it is read as UTF-8: the three bytes of the damaged character
        // become three 〓, and every other byte of the archive is the original's.
        const fs::path markedLog = root / "marked.log";
        const auto [markedErr, markedArchive] = convert("\xEF\xBB\xBF" + damaged, "marked");
        EXPECT_EQ(markedErr,
                  std::string("quorvan-convert: note: ") + markedLog.string() +
                      " was read as UTF-8 (with byte-order mark) and converted to Shift-JIS\n"
                      "quorvan-convert: note: " +
                      markedLog.string() + " is not well-formed UTF-8 from byte offset " +
                      std::to_string(lead + 3) + " (line " + std::to_string(line) +
                      ") on: 3 malformed sequences were written as 〓\n");
        const std::string geta = codec->ToCp932(utf8.substr(0, lead)) + "\x81\xAC\x81\xAC\x81\xAC" +
                                 codec->ToCp932(utf8.substr(lead + 3));
        EXPECT_EQ(markedArchive, convert(geta, "geta").second);
    }
    EXPECT_GE(damagedCases, 3);
}

TEST_F(CliTest, AUtf16LogWithoutAByteOrderMarkAndNearestFormsAreTold) {
    const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    ASSERT_TRUE(codec);
    const std::string original = ReadFile(log);
    const fs::path shiftJisOut = root / "sjis";
    fs::create_directories(shiftJisOut);
    const Result plain =
        Run({"--yes", "F", "G", "1", "R", log.string(), shiftJisOut.string(), "2", "3"});
    ASSERT_EQ(plain.status, 0) << plain.err;

    // The sample re-saved as UTF-16BE without a byte-order mark, its last line edited to hold
    // the JIS-Roman ¥ and ‾: the 0x5C and 0x7E of the original.
    const std::string edited = original + "\\~\r\n";
    std::string utf16;
    for (const char16_t unit :
         codec->ToUtf16(codec->ToNative(original) + "\xC2\xA5\xE2\x80\xBE\r\n")) {
        utf16 += static_cast<char>(unit >> 8);
        utf16 += static_cast<char>(unit & 0xFF);
    }
    const fs::path resaved = root / "utf16.log";
    std::ofstream(resaved, std::ios::binary) << utf16;
    const Result result =
        Run({"--yes", "F", "G", "1", "R", resaved.string(), out.string(), "2", "3"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, std::string("quorvan-convert: note: ") + resaved.string() +
                              " was read as UTF-16BE (no byte-order mark) and converted to "
                              "Shift-JIS\n"
                              "quorvan-convert: note: 2 characters were written as their "
                              "nearest Shift-JIS form (¥ as \\, ‾ as ~)\n");
    const fs::path editedLog = root / "edited.log";
    std::ofstream(editedLog, std::ios::binary) << edited;
    const fs::path editedOut = root / "edited";
    fs::create_directories(editedOut);
    const Result shiftJis =
        Run({"--yes", "F", "G", "1", "R", editedLog.string(), editedOut.string(), "2", "3"});
    ASSERT_EQ(shiftJis.status, 0) << shiftJis.err;
    EXPECT_EQ(Archive(out), Archive(editedOut));
}

}  // namespace
}  // namespace quorvan
