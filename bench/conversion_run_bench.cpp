// quorvan-bench-run: the whole `quorvan-convert --yes` run, the real program in a child process,
// on generated logs in every tree and message mode, each beside `cp -r` of the archive it has
// just written into a fresh folder (the page cache warm), with the run's peak resident memory.
//
// Usage: quorvan-bench-run [--reps R] [--tree T] [--message M] [--dir D] [--sync]
//                          [--shape SHAPE]... [--convert LABEL=PROGRAM]... N...
// Every figure is the best of R (default 5) timed runs and R timed copies, taken alternately.
// Each timed run starts in an emptied output folder and each timed copy goes to a folder that
// does not exist yet; emptying and removing are not timed. With --sync the file system writes
// out what is pending (the last copy, the deletions) before each timed run and copy, also
// untimed: in message mode 3, tens of thousands of files, that work otherwise lands in whichever
// timed step the system picks and moves a figure by a third. One untimed run per combination
// comes first. With several --convert programs (a build before and after a change, say) each
// runs in turn in every round, so all of them meet the same load; the driver checks that they
// write the same files with the same bytes. Without --convert, the quorvan-convert of this
// build is measured. Progress goes to standard error, the results as a Markdown table to
// standard output.
//
// Peak memory is the largest ru_maxrss of the timed runs, as wait4 reports it for the child.
// The kernel counts into a child's figure the resident memory of the image that exec replaced,
// that is this driver's at the fork: the driver therefore keeps neither the log nor any output
// in memory (quorvan-genlog writes the log, the files are compared by streaming them), and the
// most it held at a fork is printed, the floor below which no child's figure can go.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr const char* kUsage =
    "Usage: quorvan-bench-run [--reps R] [--tree T]... [--message M]... [--dir D] [--sync]\n"
    "                         [--shape SHAPE]... [--convert LABEL=PROGRAM]... N...\n";

constexpr int kMaxPostings = 99999;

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
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

void EmptyFolder(const std::string& folder) {
    for (const std::string& name : FileNames(folder)) {
        if (unlink((folder + "/" + name).c_str()) != 0) {
            Die("cannot delete " + name);
        }
    }
}

void RemoveFolder(const std::string& folder) {
    if (access(folder.c_str(), F_OK) != 0) {
        return;
    }
    EmptyFolder(folder);
    if (rmdir(folder.c_str()) != 0) {
        Die("cannot remove " + folder);
    }
}

// What a folder holds: its files, their bytes in all, and a fingerprint of names and bytes
// (FNV-1a over each name, a NUL and the contents, in name order).
struct Contents {
    std::size_t files = 0;
    std::uint64_t bytes = 0;
    std::uint64_t fingerprint = 14695981039346656037U;
};

Contents ReadContents(const std::string& folder) {
    Contents contents;
    const auto mix = [&](const unsigned char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            contents.fingerprint = (contents.fingerprint ^ data[i]) * 1099511628211U;
        }
    };
    static std::vector<unsigned char> buffer(1 << 20);
    for (const std::string& name : FileNames(folder)) {
        const int fd = open((folder + "/" + name).c_str(), O_RDONLY);
        if (fd < 0) {
            Die("cannot open " + name);
        }
        ++contents.files;
        mix(reinterpret_cast<const unsigned char*>(name.c_str()), name.size() + 1);
        ssize_t got;
        while ((got = read(fd, buffer.data(), buffer.size())) > 0) {
            mix(buffer.data(), static_cast<std::size_t>(got));
            contents.bytes += static_cast<std::uint64_t>(got);
        }
        close(fd);
    }
    return contents;
}

// This process's resident memory now, in MiB.
double ResidentMib() {
    long pages = 0;
    long resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr || std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
        Die("cannot read /proc/self/statm");
    }
    std::fclose(statm);
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The most this process held at a fork.
double g_residentAtForks = 0;

struct ChildResult {
    double seconds = 0;
    double peakMib = 0;
};

// Runs `argv` with standard output and standard error thrown away and waits for it; stops the
// benchmark unless it exits with 0.
ChildResult RunChild(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    g_residentAtForks = std::max(g_residentAtForks, ResidentMib());
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        Die("cannot fork");
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        Die("cannot wait for " + argv[0]);
    }
    ChildResult result;
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakMib = static_cast<double>(usage.ru_maxrss) / 1024;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string line;
        for (const std::string& arg : argv) {
            line += arg + " ";
        }
        std::fprintf(stderr, "quorvan-bench-run: failed (status %d): %s\n", status, line.c_str());
        std::exit(1);
    }
    return result;
}

struct Program {
    std::string label;
    std::string path;
};

struct Result {
    std::size_t files = 0;
    double outputMib = 0;
    double runSeconds = std::numeric_limits<double>::infinity();
    double copySeconds = std::numeric_limits<double>::infinity();
    double peakMib = 0;
};

struct Settings {
    int reps = 5;
    std::set<int> trees;     // empty: every tree mode
    std::set<int> messages;  // empty: every message mode
    std::string dir;
    bool sync = false;  // the file system's pending work written out before each timed step
    std::vector<Program> programs;
    std::vector<int> postings;
    std::vector<std::string> shapes;
};

bool ParseArguments(int argc, char** argv, Settings& settings) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--reps" && hasValue) {
            settings.reps = std::atoi(argv[++i]);
        } else if (arg == "--tree" && hasValue) {
            settings.trees.insert(std::atoi(argv[++i]));
        } else if (arg == "--message" && hasValue) {
            settings.messages.insert(std::atoi(argv[++i]));
        } else if (arg == "--shape" && hasValue) {
            settings.shapes.push_back(argv[++i]);
        } else if (arg == "--sync") {
            settings.sync = true;
        } else if (arg == "--dir" && hasValue) {
            settings.dir = argv[++i];
        } else if (arg == "--convert" && hasValue) {
            const std::string value = argv[++i];
            const std::size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0) {
                return false;
            }
            settings.programs.push_back({value.substr(0, equals), value.substr(equals + 1)});
        } else {
            const int postings = std::atoi(arg.c_str());
            if (postings < 1 || postings > kMaxPostings) {
                return false;
            }
            settings.postings.push_back(postings);
        }
    }
    return settings.reps >= 1 && !settings.postings.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!ParseArguments(argc, argv, settings)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (settings.shapes.empty()) {
        settings.shapes.push_back("plain");
    }
    if (settings.programs.empty()) {
        settings.programs.push_back({"run", QUORVAN_CONVERT_PATH});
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
    const std::string copy = dir + "/copy";
    mkdir(output.c_str(), 0777);

    // (shape, tree, message, postings, program) -> result
    std::map<std::tuple<std::size_t, int, int, int, std::size_t>, Result> results;
    for (std::size_t shape = 0; shape < settings.shapes.size(); ++shape) {
        const std::string& shapeName = settings.shapes[shape];
        for (const int postings : settings.postings) {
            const std::string logPath = dir + "/log-" + std::to_string(postings) + ".txt";
            RunChild(
                {QUORVAN_GENLOG_PATH, "--shape", shapeName, std::to_string(postings), logPath});
            for (int tree = 0; tree <= 2; ++tree) {
                for (int message = 0; message <= 3; ++message) {
                    if ((!settings.trees.empty() && settings.trees.count(tree) == 0) ||
                        (!settings.messages.empty() && settings.messages.count(message) == 0)) {
                        continue;
                    }
                    const auto convert = [&](const Program& program) {
                        EmptyFolder(output);
                        if (settings.sync) {
                            ::sync();
                        }
                        return RunChild({program.path, "--yes", "--", "ベンチマーク", "BENCH", "1",
                                         "会議室", logPath, output, std::to_string(tree),
                                         std::to_string(message)});
                    };
                    const auto copyArchive = [&] {
                        RemoveFolder(copy);
                        if (settings.sync) {
                            ::sync();
                        }
                        return RunChild({"/bin/cp", "-r", output, copy});
                    };
                    // The untimed first runs warm the caches and show that every program writes
                    // the same archive.
                    std::vector<Result> combination(settings.programs.size());
                    Contents first;
                    for (std::size_t p = 0; p < settings.programs.size(); ++p) {
                        convert(settings.programs[p]);
                        const Contents contents = ReadContents(output);
                        if (p == 0) {
                            first = contents;
                        } else if (contents.fingerprint != first.fingerprint ||
                                   contents.files != first.files) {
                            std::fprintf(stderr,
                                         "quorvan-bench-run: %s and %s write different archives "
                                         "(%s N=%d tree %d message %d)\n",
                                         settings.programs[0].label.c_str(),
                                         settings.programs[p].label.c_str(), shapeName.c_str(),
                                         postings, tree, message);
                            return 1;
                        }
                        combination[p].files = contents.files;
                        combination[p].outputMib = static_cast<double>(contents.bytes) / (1 << 20);
                    }
                    for (int round = 0; round < settings.reps; ++round) {
                        for (std::size_t p = 0; p < settings.programs.size(); ++p) {
                            Result& result = combination[p];
                            const ChildResult run = convert(settings.programs[p]);
                            result.runSeconds = std::min(result.runSeconds, run.seconds);
                            result.peakMib = std::max(result.peakMib, run.peakMib);
                            const ChildResult copied = copyArchive();
                            result.copySeconds = std::min(result.copySeconds, copied.seconds);
                        }
                    }
                    RemoveFolder(copy);
                    for (std::size_t p = 0; p < settings.programs.size(); ++p) {
                        const Result& result = combination[p];
                        results[{shape, tree, message, postings, p}] = result;
                        std::fprintf(
                            stderr,
                            "%s N=%d tree %d message %d %s: %zu files, %.1f MiB, run %.3f s, "
                            "cp -r %.3f s, peak %.1f MiB\n",
                            shapeName.c_str(), postings, tree, message,
                            settings.programs[p].label.c_str(), result.files, result.outputMib,
                            result.runSeconds, result.copySeconds, result.peakMib);
                    }
                }
            }
            std::remove(logPath.c_str());
        }
    }
    EmptyFolder(output);
    rmdir(output.c_str());
    if (settings.dir.empty()) {
        rmdir(dir.c_str());
    }

    std::printf("the driver's resident memory at a fork, at most: %.1f MiB\n\n", g_residentAtForks);
    const auto ratio = [](double over, double under) {
        char text[32] = "";
        if (over > 0 && under > 0) {
            std::snprintf(text, sizeof text, "%.1f", over / under);
        }
        return std::string(text);
    };
    std::printf(
        "| shape | postings | tree | message | program | files | output MiB | run s | cp -r s "
        "| run/cp | run growth | peak RSS MiB |\n");
    std::printf("|---|---:|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|\n");
    const int smallest = settings.postings.front();
    for (const auto& [key, result] : results) {
        const auto [shape, tree, message, postings, program] = key;
        const auto base = results.find({shape, tree, message, smallest, program});
        const bool grown = postings != smallest && base != results.end();
        std::printf("| %s | %d | %d | %d | %s | %zu | %.1f | %.3f | %.3f | %s | %s | %.1f |\n",
                    settings.shapes[shape].c_str(), postings, tree, message,
                    settings.programs[program].label.c_str(), result.files, result.outputMib,
                    result.runSeconds, result.copySeconds,
                    ratio(result.runSeconds, result.copySeconds).c_str(),
                    grown ? ratio(result.runSeconds, base->second.runSeconds).c_str() : "",
                    result.peakMib);
    }
    return 0;
}
