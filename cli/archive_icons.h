#pragma once

#include <string>
#include <vector>

namespace quorvan {

// The tree pages show their icons from ../../_image/, relative to the output folder. Given the
// output folder (native, as the user gave it, relative to the current directory or absolute),
// returns that icon folder as an absolute path without a trailing separator. The ".." steps are
// taken on the text of the path, as a browser takes them on the page's address, so a symbolic
// link in the output folder's path leads where the pages look, not where the link points. False
// if the current directory cannot be taken.
bool ArchiveImageFolder(const std::string& outputFolder, std::string& imageFolder);

enum class ArchiveIconOutcome {
    kWritten,  // the icon did not exist and was written whole
    kKept,     // a file of that name was already there and is left as it is
    kFailed,   // the icon could not be written; nothing of it is left behind
};

struct ArchiveIconResult {
    std::string path;  // the icon's path in the icon folder
    ArchiveIconOutcome outcome = ArchiveIconOutcome::kFailed;
    std::string failure;     // for kFailed: what went wrong, in words for the user
    bool identical = false;  // for kKept: the file there holds exactly the icon's bytes
};

// Writes the six tree icons the program carries (rootmes1, rootmes2, rootmes4, leafmes1,
// leafmes2, leafmes4, each .gif) into `imageFolder`, creating the folder (not its parents) if it
// is missing. Every icon is created exclusively: an existing file of its name is never opened
// for writing, and an icon whose write or close fails is removed again, so no half-written icon
// remains to be kept by a later run. Gives one result for each icon, in that order; returns
// false if any icon could not be written, or the folder could not be created (then every
// result says so).
bool WriteArchiveIcons(const std::string& imageFolder, std::vector<ArchiveIconResult>& results);

// quorvan-convert --icons: writes the icons into the icon folder of the archive in
// `outputFolder` and reports on standard error, prefixed with `programName`, each icon not
// written and why, and each kept that differs from the program's; with `verbose` each icon
// written or kept too. False if any icon could not be written.
bool WriteIconsBesideArchive(const char* programName, const std::string& outputFolder,
                             bool verbose);

// The paths of the icons that WriteArchiveIcons would write into `imageFolder`: those not there.
std::vector<std::string> MissingArchiveIcons(const std::string& imageFolder);
// The paths of the icons that WriteIconsBesideArchive would write: those not in the icon folder.
std::vector<std::string> MissingIconsBesideArchive(const std::string& outputFolder);

}  // namespace quorvan
