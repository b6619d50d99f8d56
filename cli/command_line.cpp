/*
 * Turns the argument list into a CommandLine, or into a one-line reason why it is none.
 * ParseCommandLine checks the encoding, then sorts the arguments into options and positions, and
 * last tests whether the options and the number of positions fit together. What the positions
 * contain is not examined beyond their encoding. A caller that gets false can hand the reason to
 * UsageError, which prints it and gives back the exit status.
 */
#include "cli/command_line.h"

#include <cstdio>
#include <string_view>

#include "i18n/message_catalog.h"
#include "platform/utf8.h"

namespace quorvan {

const char* const kSynopsis = TrLater(
    "Usage: quorvan-convert [OPTION]... [--] FORUM GO ROOM-NUMBER ROOM-NAME LOG OUTPUT-FOLDER\n"
    "                       [TREE-DIGIT [MESSAGE-DIGIT]]\n"
    "  or:  quorvan-convert [OPTION]... --shortcut FILE\n"
    "  or:  quorvan-convert --save-shortcut [--] FORUM GO ROOM-NUMBER ROOM-NAME LOG\n"
    "                       OUTPUT-FOLDER [TREE-DIGIT [MESSAGE-DIGIT]]\n"
    "  or:  quorvan-convert [OPTION]... --site SITE-FOLDER [--] LIST [TREE-DIGIT\n"
    "                       MESSAGE-DIGIT]\n");

int UsageError(const char* programName, const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", programName, problem.c_str());
    std::fprintf(stderr, Tr("Try '%s --help' for more information.\n"), programName);
    return kExitUsage;
}

bool ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& problem) {
    // Clears what an earlier call left; after a false return the fields hold whatever was read up
    // to then.
    line = CommandLine{};
    // Every text is taken as UTF-8: a name in another encoding (a Shift-JIS terminal, say)
    // would reach the archive and the shortcut as replacement characters, and a path would name
    // another file once converted.
    for (int i = 1; i < argc; ++i) {
        if (!IsUtf8(argv[i])) {
            problem = FormatText(Tr("argument %d is not UTF-8 text"), i);
            return false;
        }
    }
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        // An empty argument and a lone "-" are positions too. The size is tested before arg[0], so
        // an empty text is not indexed.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            line.positions.emplace_back(arg);
            continue;
        }
        // Takes the next argument as the option's value and moves i past it. The value is not
        // examined, so "--shortcut --yes" names a file called --yes. The separate flag is what
        // catches a repeat, since an empty value is accepted here and the text alone could not
        // tell.
        const auto value = [&](std::string& into, bool& given) {
            if (i + 1 >= argc) {
                problem = FormatText(
                    arg == "--site" ? Tr("%s needs a site folder") : Tr("%s needs a file"),
                    argv[i]);
                return false;
            }
            if (given) {
                problem = FormatText(Tr("%s is given twice"), argv[i]);
                return false;
            }
            given = true;
            into = argv[++i];
            return true;
        };
        // Only the first "--" is dropped; a later one becomes a position.
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            // Returns ahead of the checks below, so --help works without positions.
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
            problem = FormatText(Tr("unknown option '%s'"), argv[i]);
            return false;
        }
    }

    const std::size_t count = line.positions.size();
    // The site and shortcut forms return from their own branches, so the limits at the end apply
    // only to a conversion and to --save-shortcut.
    if (line.hasSite) {
        if (line.saveShortcut || line.hasShortcut || line.writeIcons) {
            problem = FormatText(Tr("%s does not go with --site (a site always writes its icons)"),
                                 line.saveShortcut  ? "--save-shortcut"
                                 : line.hasShortcut ? "--shortcut"
                                                    : "--icons");
            return false;
        }
        if (line.siteFolder.empty()) {
            problem = FormatText(Tr("%s needs a site folder"), "--site");
            return false;
        }
        // LIST stands alone or with both digits; LIST with a single digit makes two positions and
        // is refused.
        if (count != 1 && count != 3) {
            problem = count == 0 ? Tr("--site needs a LIST of rooms")
                                 : Tr("--site takes LIST, or LIST TREE-DIGIT MESSAGE-DIGIT");
            return false;
        }
        return true;
    }
    if (line.hasShortcut) {
        if (line.saveShortcut || count != 0) {
            problem = Tr("--shortcut takes the positions from the file; give none with it");
            return false;
        }
        return true;
    }
    // Saving skips the minimum of six positions that a conversion needs; only the maximum below
    // holds for it.
    if (line.saveShortcut) {
        if (line.writeIcons || line.dryRun || line.assumeYes || line.openResult) {
            problem =
                Tr("--save-shortcut converts nothing: it takes no --yes, --open, --icons or "
                   "--dry-run");
            return false;
        }
    } else if (count < 6) {
        // One to four positions share the last message; with five, only the output folder is
        // lacking.
        problem = count == 0 ? Tr("missing arguments")
                  : count == 5
                      ? Tr("missing OUTPUT-FOLDER: a conversion needs at least six positions")
                      : Tr("missing LOG and OUTPUT-FOLDER: a conversion needs at least six "
                           "positions");
        return false;
    }
    // Six required positions and two optional digits; seven, with the tree digit alone, pass.
    if (count > 8) {
        problem = Tr("too many arguments: a parameter set has eight positions");
        return false;
    }
    return true;
}

}  // namespace quorvan
