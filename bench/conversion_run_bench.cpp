// quorvan-bench-run: the whole conversion of generated logs in every tree and message mode,
// each beside its floor (writing the same files with the same bytes, one write each, into an
// emptied folder), and the peak resident memory of quorvan-convert doing the same run.
//
// Usage: quorvan-bench-run [--reps R] [--rss-reps K] [--rss-only] [--tree T] [--message M]
//                          [--dir D] N...
// Times are medians of R runs (default 5); memory the median of K runs of quorvan-convert under
// /usr/bin/time (default 1); --rss-only measures the memory alone. Every
// timed run starts from an emptied output folder; emptying it is not timed. A progress line per
// combination goes to standard error, the results as a Markdown table to standard output.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench/log_generator.h"
#include "convert/conversion_run.h"
#include "platform/posix/iconv_text_codec.h"
#include "platform/posix/posix_file_system.h"

namespace quorvan::bench {
namespace {

constexpr const char* kUsage =
    "Usage: quorvan-bench-run [--reps R] [--rss-reps K] [--rss-only] [--tree T] [--message M]\n"
    "                         [--dir D] N...\n";

// Answers every question Yes or OK and shows nothing; remembers a failure message.
class CQuietRunUi final : public RunUi {
  public:
    MessageAnswer ShowMessage(const MessageRequest& request) override {
        switch (request.buttons) {
            case MessageButtons::kYesNo:
                return MessageAnswer::kYes;
            case MessageButtons::kOk:
                lastMessage = request.text;  // only failures come with a lone OK button
                return MessageAnswer::kOk;
            case MessageButtons::kOkCancel:
                return MessageAnswer::kOk;
        }
        return MessageAnswer::kOk;
    }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void OpenWithShell(const std::string&) override {}

    std::string lastMessage;
};

struct OutputFile {
    std::string name;
    std::string bytes;
};

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "quorvan-bench-run: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        Die("cannot list " + folder);
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info {};
        if (name != "." && name != ".." && stat((folder + "/" + name).c_str(), &info) == 0 &&
            S_ISREG(info.st_mode)) {
            names.push_back(name);
        }
    }
    closedir(dir);
    return names;
}

void EmptyFolder(const std::string& folder) {
    for (const std::string& name : FileNames(folder)) {
        if (unlink((folder + "/" + name).c_str()) != 0) {
            Die("cannot delete " + name);
        }
    }
}

std::vector<OutputFile> Capture(const std::string& folder) {
    std::vector<OutputFile> files;
    for (const std::string& name : FileNames(folder)) {
        OutputFile file{name, {}};
        const int fd = open((folder + "/" + name).c_str(), O_RDONLY);
        if (fd < 0) {
            Die("cannot open " + name);
        }
        char buffer[65536];
        ssize_t got;
        while ((got = read(fd, buffer, sizeof buffer)) > 0) {
            file.bytes.append(buffer, static_cast<std::size_t>(got));
        }
        close(fd);
        files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(),
              [](const OutputFile& a, const OutputFile& b) { return a.name < b.name; });
    return files;
}

// The floor: each file created and written with one write, nothing else.
void WriteFloor(const std::string& folder, const std::vector<OutputFile>& files) {
    for (const OutputFile& file : files) {
        const int fd = open((folder + "/" + file.name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0 ||
            write(fd, file.bytes.data(), file.bytes.size()) !=
                static_cast<ssize_t>(file.bytes.size()) ||
            close(fd) != 0) {
            Die("cannot write " + file.name);
        }
    }
}

double Seconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Peak resident memory, in KiB, of one quorvan-convert run. GNU time starts it and reports it:
// a child forked from this process would count this process's memory as its own, since the
// kernel keeps the high-water mark of the memory image that exec replaces.
long ConvertPeakKib(const ConvertParams& params, const std::string& reportPath) {
    const std::string tree = std::to_string(static_cast<int>(params.TreeMode));
    const std::string message = std::to_string(static_cast<int>(params.MessageMode));
    const pid_t pid = fork();
    if (pid < 0) {
        Die("cannot fork");
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);  // the path of index.html
        dup2(null, STDERR_FILENO);  // the completion message; a failure shows in the status
        execl("/usr/bin/time", "time", "-f", "%M", "-o", reportPath.c_str(), QUORVAN_CONVERT_PATH,
              "--yes", "--", params.ForumName.c_str(), params.ForumGoName.c_str(),
              params.RoomNumber.c_str(), params.RoomName.c_str(), params.LogPath.c_str(),
              params.OutputFolder.c_str(), tree.c_str(), message.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        Die("cannot wait for quorvan-convert");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr,
                     "quorvan-bench-run: quorvan-convert under /usr/bin/time failed "
                     "(status %d)\n",
                     status);
        std::exit(1);
    }
    long kib = -1;
    std::FILE* report = std::fopen(reportPath.c_str(), "r");
    if (report == nullptr || std::fscanf(report, "%ld", &kib) != 1) {
        Die("cannot read " + reportPath);
    }
    std::fclose(report);
    std::remove(reportPath.c_str());
    return kib;
}

struct Result {
    std::size_t files = 0;
    double outputMib = 0;
    double runSeconds = 0;
    double floorSeconds = 0;
    double peakMib = 0;
};

struct Settings {
    int reps = 5;
    int rssReps = 1;
    int onlyTree = -1;
    int onlyMessage = -1;
    bool rssOnly = false;
    std::string dir;
    std::string reportPath;  // where GNU time leaves its figure
    std::vector<std::int32_t> postings;
};

Result Measure(const ConvertParams& params, const Settings& settings, const TextCodec& codec) {
    CPosixFileSystem fs;
    CQuietRunUi ui;
    const auto runOnce = [&] {
        EmptyFolder(params.OutputFolder);
        const auto start = std::chrono::steady_clock::now();
        const RunOutcome outcome = RunConversion(params, fs, ui, codec);
        const double seconds = Seconds(std::chrono::steady_clock::now() - start);
        if (outcome != RunOutcome::kWritten) {
            std::fprintf(stderr, "quorvan-bench-run: the run failed: %s\n", ui.lastMessage.c_str());
            std::exit(1);
        }
        return seconds;
    };

    Result result;
    std::vector<double> runs;
    std::vector<double> floors;
    if (!settings.rssOnly) {
        // The first run is untimed: it warms the caches and gives the files the floor writes.
        runOnce();
        const std::vector<OutputFile> files = Capture(params.OutputFolder);
        result.files = files.size();
        for (const OutputFile& file : files) {
            result.outputMib += static_cast<double>(file.bytes.size()) / (1 << 20);
        }
        for (int i = 0; i < settings.reps; ++i) {
            runs.push_back(runOnce());
            EmptyFolder(params.OutputFolder);
            const auto start = std::chrono::steady_clock::now();
            WriteFloor(params.OutputFolder, files);
            floors.push_back(Seconds(std::chrono::steady_clock::now() - start));
        }
    }
    std::vector<double> peaks;
    for (int i = 0; i < settings.rssReps; ++i) {
        EmptyFolder(params.OutputFolder);
        peaks.push_back(static_cast<double>(ConvertPeakKib(params, settings.reportPath)) / 1024);
    }
    EmptyFolder(params.OutputFolder);
    result.runSeconds = runs.empty() ? 0 : Median(runs);
    result.floorSeconds = floors.empty() ? 0 : Median(floors);
    result.peakMib = peaks.empty() ? 0 : Median(peaks);
    return result;
}

bool ParseArguments(int argc, char** argv, Settings& settings) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--reps" && hasValue) {
            settings.reps = std::atoi(argv[++i]);
        } else if (arg == "--rss-reps" && hasValue) {
            settings.rssReps = std::atoi(argv[++i]);
        } else if (arg == "--tree" && hasValue) {
            settings.onlyTree = std::atoi(argv[++i]);
        } else if (arg == "--message" && hasValue) {
            settings.onlyMessage = std::atoi(argv[++i]);
        } else if (arg == "--rss-only") {
            settings.rssOnly = true;
        } else if (arg == "--dir" && hasValue) {
            settings.dir = argv[++i];
        } else {
            const int postings = std::atoi(arg.c_str());
            if (postings < 1 || postings > kMaxPostings) {
                return false;
            }
            settings.postings.push_back(postings);
        }
    }
    return settings.reps >= 1 && settings.rssReps >= 0 && !settings.postings.empty();
}

}  // namespace
}  // namespace quorvan::bench

int main(int argc, char** argv) {
    using namespace quorvan;
    using namespace quorvan::bench;
    Settings settings;
    if (!ParseArguments(argc, argv, settings)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const auto codec = CIconvTextCodec::Create();
    if (!codec) {
        std::fputs("quorvan-bench-run: the system has no CP932 conversion\n", stderr);
        return 1;
    }
    std::string dir = settings.dir;
    if (dir.empty()) {
        char pattern[] = "/tmp/quorvan-bench-run-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            Die("cannot create a temporary folder");
        }
        dir = pattern;
    }
    const std::string output = dir + "/archive";
    settings.reportPath = dir + "/peak.txt";
    mkdir(output.c_str(), 0777);

    std::map<std::tuple<int, int, std::int32_t>, Result> results;
    for (const std::int32_t postings : settings.postings) {
        LogStats stats;
        const std::string log = GenerateLog(postings, 1, *codec, &stats);
        const std::string logPath = dir + "/log-" + std::to_string(postings) + ".txt";
        std::FILE* file = std::fopen(logPath.c_str(), "wb");
        if (file == nullptr || std::fwrite(log.data(), 1, log.size(), file) != log.size() ||
            std::fclose(file) != 0) {
            Die("cannot write " + logPath);
        }
        std::fprintf(stderr, "log of %d postings: %lld bytes, %d replies, deepest reply %d\n",
                     postings, static_cast<long long>(stats.bytes), stats.replies, stats.maxDepth);
        for (int tree = 0; tree <= 2; ++tree) {
            for (int message = 0; message <= 3; ++message) {
                if ((settings.onlyTree >= 0 && tree != settings.onlyTree) ||
                    (settings.onlyMessage >= 0 && message != settings.onlyMessage)) {
                    continue;
                }
                ConvertParams params;
                params.ForumName = "ベンチマーク";
                params.ForumGoName = "BENCH";
                params.RoomNumber = "1";
                params.RoomName = "会議室";
                params.LogPath = logPath;
                params.OutputFolder = output;
                params.TreeMode = static_cast<TreeMode>(tree);
                params.MessageMode = static_cast<MessageMode>(message);
                const Result result = Measure(params, settings, *codec);
                results[{tree, message, postings}] = result;
                std::fprintf(stderr,
                             "N=%d tree %d message %d: %zu files, %.1f MiB, run %.3f s, "
                             "floor %.3f s, peak %.1f MiB\n",
                             postings, tree, message, result.files, result.outputMib,
                             result.runSeconds, result.floorSeconds, result.peakMib);
            }
        }
        std::remove(logPath.c_str());
    }
    rmdir(output.c_str());
    if (settings.dir.empty()) {
        rmdir(dir.c_str());
    }

    // Ratios of two measured figures; empty where one of them was not measured.
    const auto ratio = [](double over, double under) {
        char text[32] = "";
        if (over > 0 && under > 0) {
            std::snprintf(text, sizeof text, "%.1f", over / under);
        }
        return std::string(text);
    };
    std::printf(
        "| postings | tree | message | files | output MiB | run s | floor s | run/floor "
        "| run growth | peak RSS MiB | RSS growth |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    const std::int32_t smallest = settings.postings.front();
    for (const auto& [key, result] : results) {
        const auto [tree, message, postings] = key;
        const auto base = results.find({tree, message, smallest});
        const bool grown = postings != smallest && base != results.end();
        std::printf("| %d | %d | %d | %zu | %.1f | %.3f | %.3f | %s | %s | %.1f | %s |\n", postings,
                    tree, message, result.files, result.outputMib, result.runSeconds,
                    result.floorSeconds, ratio(result.runSeconds, result.floorSeconds).c_str(),
                    grown ? ratio(result.runSeconds, base->second.runSeconds).c_str() : "",
                    result.peakMib,
                    grown ? ratio(result.peakMib, base->second.peakMib).c_str() : "");
    }
    return 0;
}
