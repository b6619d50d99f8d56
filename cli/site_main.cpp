// quorvan-convert --site: a whole site of forums and rooms in one command.
#include "cli/site_main.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/archive_icons.h"
#include "cli/dry_run_file_system.h"
#include "cli/log_encoding_note.h"
#include "cli/stop_signals.h"
#include "cli/terminal_run_ui.h"
#include "convert/site_run.h"
#include "html/output_path.h"
#include "i18n/message_catalog.h"
#include "platform/posix/iconv_text_codec.h"
#include "platform/posix/posix_file_system.h"

namespace quorvan {

// Main prints this straight after its own options text, which is why it begins with an empty line.
// Like that text it is translated when printed and goes through fputs, so it is not a format
// string.
const char* const kSiteUsage = TrLater(
    "\n"
    "A whole site:\n"
    "  quorvan-convert --site SITE-FOLDER [--yes] [--open] [--] LIST [TREE-DIGIT MESSAGE-DIGIT]\n"
    "\n"
    "converts every room that LIST names into SITE-FOLDER, laid out as the archive's pages\n"
    "expect it:\n"
    "  SITE-FOLDER/_image/           the six tree icons (a file already there is kept)\n"
    "  SITE-FOLDER/index.html        the forums, each linking to its forum page\n"
    "  SITE-FOLDER/GO/index.html     a forum's rooms with their posting counts and the dates\n"
    "                                of their first and last postings (YY/MM/DD, as the log\n"
    "                                gives them); the page a tree page's forum name leads to\n"
    "  SITE-FOLDER/GO/ROOM-NUMBER/   each room's archive, as the single-room run writes it\n"
    "Missing folders are made. LIST is UTF-8 text of at most 1 MiB, one room a line, its\n"
    "fields split by TABs:\n"
    "  FORUM <TAB> GO <TAB> ROOM-NUMBER <TAB> ROOM-NAME <TAB> LOG [<TAB> TREE-DIGIT <TAB>\n"
    "  MESSAGE-DIGIT]\n"
    "Empty lines and lines beginning with # are passed over. A relative LOG is taken from\n"
    "LIST's folder. A line's digits override those given after LIST (missing ones are 0).\n"
    "The whole list is checked before anything is asked or written: GO and ROOM-NUMBER become\n"
    "folder names, so neither may be empty, \".\" or \"..\", hold / or \\ or a control character,\n"
    "or be _image or index.html; no two lines may name the same folder; the lines of one GO\n"
    "must give the same FORUM; GO and ROOM-NUMBER may not begin or end with a space; names\n"
    "longer than a single run holds are refused, not cut; every LOG is opened and read through\n"
    "and must hold a posting; a room folder that is, through a link, SITE-FOLDER, a folder\n"
    "above it or another room's is refused. One site run at a time writes a SITE-FOLDER.\n"
    "The room folders that hold files, and the list pages there that this program did not\n"
    "write, are named in one question for the whole site (or --yes); each room folder is then\n"
    "emptied as a single run empties its folder. A room that fails is reported with its line\n"
    "and the others still convert. A forum page lists every room of its forum whose archive is\n"
    "there: a room not converted this time, or no longer in LIST, keeps its row of the page\n"
    "before, and a note says so. The path of SITE-FOLDER/index.html goes to standard output.\n"
    "Exit status: 0 every room and page was written; 1 some room, page or icon failed (each is\n"
    "reported); 2 usage error, a fault in LIST or its logs, another site run at work, or a\n"
    "folder or file the site may not write or empty (nothing was changed); 3 the deletion was\n"
    "declined (nothing was changed); 128 + the signal's number when interrupted.\n");

namespace {

// A list of rooms is a small text file; anything larger is not one.
constexpr std::uint64_t kListSizeLimit = 1048576;

// Gives back the exit status for a wrong command line, so a caller can report and return in one
// statement.
int SiteUsage(const char* programName, const std::string& problem) {
    return UsageError(programName, problem);
}

// The whole of the list file; false with `failure` set if it cannot be read.
bool ReadListFile(FileSystem& fs, const std::string& path, std::string& text,
                  std::string& failure) {
    // The size is asked only of a file that did open; either failure leaves its reason in the file
    // system object.
    std::unique_ptr<File> file = fs.Open(path, OpenMode::kReadExisting);
    std::uint64_t size = 0;
    if (!file || !file->Size(size)) {
        failure = fs.LastError();
        return false;
    }
    // Tested before the buffer is made, so a huge file given by mistake costs no memory. A list of
    // exactly 1048576 bytes is still accepted.
    if (size > kListSizeLimit) {
        failure = Tr("larger than a list of rooms can be (1 MiB)");
        return false;
    }
    // The string is given its full length first, because Read fills existing bytes and does not
    // make the string grow.
    text.assign(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    // Fewer bytes than the size promised count as a failure, so half a list is not taken for a
    // whole one and rooms are not silently left out.
    if (!file->Read(text.data(), text.size(), got) || got != text.size()) {
        failure = fs.LastError();
        return false;
    }
    return true;
}

// Speaks only of icons that need attention: those that failed and those kept although they differ.
// Icons that were written, or were already there and identical, pass in silence.
void ReportIcons(const char* programName, const std::vector<ArchiveIconResult>& icons) {
    for (const ArchiveIconResult& icon : icons) {
        if (icon.outcome == ArchiveIconOutcome::kFailed) {
            std::fprintf(stderr, Tr("%s: icon not written: %s: %s\n"), programName,
                         icon.path.c_str(), icon.failure.c_str());
        } else if (icon.outcome == ArchiveIconOutcome::kKept && !icon.identical) {
            std::fprintf(stderr,
                         Tr("%s: note: icon kept as it is, though it differs from the program's: "
                            "%s\n"),
                         programName, icon.path.c_str());
        }
    }
}

}  // namespace

// Converts all rooms of a list and gives back the exit status. The list is read and checked in
// full first, then RunSite does the work, then the notes, icons and index path follow. The command
// line must have supplied at least one position, as positions[0] is used without a test.
int SiteMain(const char* programName, const CommandLine& line) {
    const bool assumeYes = line.assumeYes || line.dryRun;
    const bool openResult = line.openResult && !line.dryRun;
    const std::string site = line.siteFolder;
    const std::vector<std::string>& positions = line.positions;
    int treeMode = 0;
    int messageMode = 0;
    // Three positions mean LIST and both digits; with LIST alone both modes stay 0. They are
    // defaults for the whole list, which a line's own digits override.
    if (positions.size() == 3 && !ParseModeDigit(positions[1], 2, treeMode)) {
        return SiteUsage(programName, Tr("TREE-DIGIT must be 0, 1 or 2"));
    }
    if (positions.size() == 3 && !ParseModeDigit(positions[2], 3, messageMode)) {
        return SiteUsage(programName, Tr("MESSAGE-DIGIT must be 0, 1, 2 or 3"));
    }

    const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    if (!codec) {
        std::fprintf(stderr, Tr("%s: this system has no CP932 conversion table (iconv)\n"),
                     programName);
        return kExitFailed;
    }
    CPosixFileSystem fs;
    const std::string& listPath = positions[0];
    std::string listText;
    std::string failure;
    // Counts as a usage error and not as a failed run, since nothing has been converted or changed
    // at this point.
    if (!ReadListFile(fs, listPath, listText, failure)) {
        std::fprintf(stderr, Tr("%s: the list %s cannot be read (%s)\n"), programName,
                     listPath.c_str(), failure.c_str());
        return kExitUsage;
    }
    // The slash is kept, so a relative LOG can be appended directly: "lists/rooms.txt" gives
    // "lists/", "/rooms.txt" gives "/", and a bare "rooms.txt" gives an empty prefix, which leaves
    // the path relative to the current directory.
    const std::size_t slash = listPath.rfind('/');
    const std::string listFolderPrefix =
        slash == std::string::npos ? std::string() : listPath.substr(0, slash + 1);
    const std::string sitePrefix = FolderPrefix(site, kNativePathStyle);
    std::vector<SiteRoom> rooms;
    std::vector<std::string> problems;
    if (!ReadSiteList(listText, listFolderPrefix, sitePrefix, treeMode, messageMode, *codec, rooms,
                      problems)) {
        // ReadSiteList collects its findings instead of stopping at the first, so the user can
        // mend the list in one go.
        for (const std::string& problem : problems) {
            std::fprintf(stderr, "%s: %s: %s\n", programName, listPath.c_str(), problem.c_str());
        }
        std::fprintf(stderr, Tr("%s: nothing was converted; see --help for the list's form\n"),
                     programName);
        return kExitUsage;
    }

    // Installed only once the list is accepted. Until then the program has only read, so an
    // interrupt may simply end it.
    if (!InstallStopSignalHandlers()) {
        std::fprintf(stderr, Tr("%s: cannot catch interrupts; Ctrl-C ends the run at once\n"),
                     programName);
    }
    // The last argument keeps the interface from opening an archive by itself; with --open the
    // site's index is opened once, at the end.
    CTerminalRunUi ui(programName, assumeYes, false);
    ui.SetInput(stdin, isatty(STDIN_FILENO) != 0);
    ui.SetVerbose(line.verbose);
    // A dry run goes through every step of the site over a file system that changes nothing.
    CDryRunFileSystem dry(fs);
    // Icons do not pass through this reference, which is why the dry run treats them separately
    // below.
    FileSystem& runFs = line.dryRun ? static_cast<FileSystem&>(dry) : fs;
    std::vector<SiteRoomResult> results;
    SiteOutcome outcome = SiteOutcome::kSomeFailed;
    try {
        RunExtras extras;
        extras.search = line.search;
        outcome = RunSite(rooms, sitePrefix, runFs, ui, *codec, results, {listPath}, extras);
    } catch (const std::bad_alloc&) {
        ShowOutOfMemory(ui, *codec);
        // Returns at once, because `results` may hold fewer entries than `rooms` after an
        // exception and the loop below indexes both alike.
        return kExitFailed;
    }
    const int signal = CaughtStopSignal();
    switch (outcome) {
        case SiteOutcome::kDeclined:
            // An interrupt at the question comes back as a declined run; the caught signal decides
            // between 128 plus its number and the status for a plain no.
            if (signal != 0) {
                std::fprintf(stderr, Tr("%s: interrupted: nothing in %s was changed\n"),
                             programName, sitePrefix.c_str());
                return kExitSignalBase + signal;
            }
            return kExitDeclined;
        // Shares its status with a faulty list: in both cases nothing was changed and the user has
        // something to put right first.
        case SiteOutcome::kRefused:
            std::fprintf(stderr, Tr("%s: nothing was converted\n"), programName);
            return kExitUsage;
        case SiteOutcome::kInterrupted:
            std::fprintf(stderr, Tr("%s: interrupted: the site in %s is incomplete\n"), programName,
                         sitePrefix.c_str());
            return signal != 0 ? kExitSignalBase + signal : kExitFailed;
        // Even when some rooms failed, the others were converted, so both outcomes go on to the
        // notes, the icons and the index.
        case SiteOutcome::kWritten:
        case SiteOutcome::kSomeFailed:
            break;
    }
    // results[i] belongs to rooms[i]. Rooms that were not written are passed over, so no encoding
    // note or posting count appears for them here.
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        if (results[i].outcome == RunOutcome::kWritten) {
            ReportLogEncoding(programName, rooms[i].params.LogPath, results[i].report);
            if (line.verbose) {
                std::fprintf(stderr, Tr("%s: line %d: %zu postings written into %s\n"), programName,
                             rooms[i].line, results[i].report.postings,
                             rooms[i].params.OutputFolder.c_str());
            }
        }
    }
    // The listing is printed even if some rooms would fail, and the exit status says so. The icons
    // are added whether or not --icons was given, as a site includes them.
    if (line.dryRun) {
        PrintDryRun(dry, MissingArchiveIcons(sitePrefix + "_image"));
        return outcome == SiteOutcome::kWritten ? kExitWritten : kExitFailed;
    }
    std::vector<ArchiveIconResult> icons;
    // The prefix already ends in its separator, so "site/" gives "site/_image". The icons are
    // tried even after a failed room, since the pages of the other rooms use them.
    const bool iconsWritten = WriteArchiveIcons(sitePrefix + "_image", icons);
    ReportIcons(programName, icons);

    const std::string index = sitePrefix + "index.html";
    // A site where something failed may have no index page, so its path is printed, and the page
    // opened, only if the file is there.
    if (::access(index.c_str(), F_OK) == 0) {
        std::printf("%s\n", index.c_str());
        if (openResult) {
            ui.OpenWithShell(index);
        }
    }
    // Both conditions must hold for status 0: one icon that could not be written gives 1 even when
    // every room and page succeeded.
    return outcome == SiteOutcome::kWritten && iconsWritten ? kExitWritten : kExitFailed;
}

}  // namespace quorvan
