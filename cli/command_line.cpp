#include "cli/command_line.h"

#include <cstdio>
#include <string_view>

#include "platform/utf8.h"

namespace quorvan {

const char* const kSynopsis =
    "Usage: quorvan-convert [OPTION]... [--] FORUM GO ROOM-NUMBER ROOM-NAME LOG OUTPUT-FOLDER\n"
    "                       [TREE-DIGIT [MESSAGE-DIGIT]]\n"
    "  or:  quorvan-convert [OPTION]... --shortcut FILE\n"
    "  or:  quorvan-convert --save-shortcut [--] FORUM GO ROOM-NUMBER ROOM-NAME LOG\n"
    "                       OUTPUT-FOLDER [TREE-DIGIT [MESSAGE-DIGIT]]\n"
    "  or:  quorvan-convert [OPTION]... --site SITE-FOLDER [--] LIST [TREE-DIGIT\n"
    "                       MESSAGE-DIGIT]\n";

int UsageError(const char* programName, const std::string& problem) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", programName,
                 problem.c_str(), programName);
    return kExitUsage;
}

bool ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& problem) {
    line = CommandLine{};
    // Every text is taken as UTF-8: a name in another encoding (a Shift-JIS terminal, say)
    // would reach the archive and the shortcut as replacement characters, and a path would name
    // another file once converted.
    for (int i = 1; i < argc; ++i) {
        if (!IsUtf8(argv[i])) {
            problem = "argument " + std::to_string(i) + " is not UTF-8 text";
            return false;
        }
    }
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            line.positions.emplace_back(arg);
            continue;
        }
        const auto value = [&](std::string& into, bool& given) {
            if (i + 1 >= argc) {
                problem =
                    std::string(arg) + " needs " + (arg == "--site" ? "a site folder" : "a file");
                return false;
            }
            if (given) {
                problem = std::string(arg) + " is given twice";
                return false;
            }
            given = true;
            into = argv[++i];
            return true;
        };
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            line.help = true;
            return true;
        } else if (arg == "--version") {
            line.version = true;
            return true;
        } else if (arg == "--yes" || arg == "-y") {
            line.assumeYes = true;
        } else if (arg == "--open") {
            line.openResult = true;
        } else if (arg == "--icons") {
            line.writeIcons = true;
        } else if (arg == "--save-shortcut") {
            line.saveShortcut = true;
        } else if (arg == "--dry-run" || arg == "-n") {
            line.dryRun = true;
        } else if (arg == "--verbose" || arg == "-v") {
            line.verbose = true;
        } else if (arg == "--search") {
            line.search = true;
        } else if (arg == "--shortcut") {
            if (!value(line.shortcutFile, line.hasShortcut)) {
                return false;
            }
        } else if (arg == "--site") {
            if (!value(line.siteFolder, line.hasSite)) {
                return false;
            }
        } else {
            problem = "unknown option '" + std::string(arg) + "'";
            return false;
        }
    }

    const std::size_t count = line.positions.size();
    if (line.hasSite) {
        if (line.saveShortcut || line.hasShortcut || line.writeIcons) {
            problem = std::string(line.saveShortcut  ? "--save-shortcut"
                                  : line.hasShortcut ? "--shortcut"
                                                     : "--icons") +
                      " does not go with --site (a site always writes its icons)";
            return false;
        }
        if (line.siteFolder.empty()) {
            problem = "--site needs a site folder";
            return false;
        }
        if (count != 1 && count != 3) {
            problem = count == 0 ? "--site needs a LIST of rooms"
                                 : "--site takes LIST, or LIST TREE-DIGIT MESSAGE-DIGIT";
            return false;
        }
        return true;
    }
    if (line.hasShortcut) {
        if (line.saveShortcut || count != 0) {
            problem = "--shortcut takes the positions from the file; give none with it";
            return false;
        }
        return true;
    }
    if (line.saveShortcut) {
        if (line.writeIcons || line.dryRun || line.assumeYes || line.openResult) {
            problem =
                "--save-shortcut converts nothing: it takes no --yes, --open, --icons or "
                "--dry-run";
            return false;
        }
    } else if (count < 6) {
        problem = count == 0
                      ? "missing arguments"
                      : "missing " +
                            std::string(count == 5 ? "OUTPUT-FOLDER" : "LOG and OUTPUT-FOLDER") +
                            ": a conversion needs at least six positions";
        return false;
    }
    if (count > 8) {
        problem = "too many arguments: a parameter set has eight positions";
        return false;
    }
    return true;
}

}  // namespace quorvan
