#pragma once

#include <string>
#include <vector>

namespace quorvan {

// quorvan-convert's command line, read once for every form of it: a conversion, a shortcut
// saved or used, a site.
struct CommandLine {
    bool help = false;
    bool version = false;
    bool assumeYes = false;     // --yes
    bool openResult = false;    // --open
    bool writeIcons = false;    // --icons
    bool saveShortcut = false;  // --save-shortcut
    bool dryRun = false;        // --dry-run, -n
    bool verbose = false;       // --verbose, -v
    bool search = false;        // --search
    bool hasShortcut = false;
    std::string shortcutFile;  // --shortcut FILE
    bool hasSite = false;
    std::string siteFolder;  // --site SITE-FOLDER
    std::vector<std::string> positions;
};

// Reads the arguments after the program's name. False with `problem` set to a one-line reason
// when they make no command line of the program: an unknown option, an argument that is not
// UTF-8 text, options that do not go together, too few or too many positions. --help and
// --version end the reading: what follows them is not looked at.
bool ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& problem);

// The synopsis: the forms of the command line, one a line.
extern const char* const kSynopsis;

// Prints "PROGRAM: PROBLEM" and the line that points to --help on standard error; gives back
// the exit status of a usage error.
int UsageError(const char* programName, const std::string& problem);

inline constexpr int kExitWritten = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitDeclined = 3;
// Interrupted by a signal: 128 plus its number, as a shell reports a program the signal ended.
inline constexpr int kExitSignalBase = 128;

}  // namespace quorvan
