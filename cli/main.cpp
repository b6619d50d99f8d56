// quorvan-convert: one conversion run without a window.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/archive_icons.h"
#include "cli/command_line.h"
#include "cli/dry_run_file_system.h"
#include "cli/log_encoding_note.h"
#include "cli/site_main.h"
#include "cli/stop_signals.h"
#include "cli/terminal_run_ui.h"
#include "convert/conversion_run.h"
#include "convert/convert_params.h"
#include "convert/site_list.h"
#include "dialog/log_dialog.h"
#include "html/output_path.h"
#include "i18n/message_catalog.h"
#include "params/param_string.h"
#include "params/shortcut_commands.h"
#include "params/shortcut_file.h"
#include "platform/memory_dialog_controls.h"
#include "platform/posix/iconv_text_codec.h"
#include "platform/posix/posix_block_memory.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_shell_services.h"
#include "platform/utf8.h"
#include "quorvan_version.h"
#include "threads/fallible_array.h"

namespace quorvan {
namespace {

// Begins the messages on standard error and the --version line; SiteMain is handed it so that both
// kinds of run speak under one name.
constexpr const char* kProgramName = "quorvan-convert";

// Only marked for translation here, since the user's catalog is not chosen until main runs; Tr
// looks the text up when --help prints it. It is printed with fputs, not as a format, so a percent
// sign in it needs no doubling.
constexpr const char* kUsage = TrLater(
    "\n"
    "Converts the Shift-JIS text log of one conference room (LOG) into an HTML archive in\n"
    "OUTPUT-FOLDER: message files, tree pages and index.html. The folder's files are deleted\n"
    "first (its subfolders and links to folders, LOG itself, the --shortcut FILE and files\n"
    "without any write permission are left alone); the folder is not created. One run at a\n"
    "time writes a folder: another run into it is refused. Before anything is asked the run\n"
    "refuses, changing nothing: a LOG without a posting; LOG or FILE under a name the run\n"
    "writes (mes.html, say); \"/\" or the home folder as OUTPUT-FOLDER. A link under a name\n"
    "the run writes is replaced by the new file, never written through; a file without any\n"
    "write permission is never written, even by root.\n"
    "\n"
    "A LOG re-saved as UTF-8 or UTF-16 is converted back to Shift-JIS as it is read: a\n"
    "byte-order mark decides, and without one a LOG that is UTF-8 from its first byte to its\n"
    "last is read as UTF-8. A note on standard error says so, and how many characters had no\n"
    "Shift-JIS form and were written as 〓.\n"
    "\n"
    "The positions are those of the program's parameter string; the digits may be left out\n"
    "(0):\n"
    "  FORUM          forum name (first half of the archive's title, top of the tree pages)\n"
    "  GO             the forum's GO name (names parameter shortcuts; in a site, the folder)\n"
    "  ROOM-NUMBER    conference-room number (names parameter shortcuts; in a site, the\n"
    "                 folder)\n"
    "  ROOM-NAME      conference-room name (second half of the archive's title)\n"
    "  LOG            the input log file\n"
    "  OUTPUT-FOLDER  the folder that receives the archive\n"
    "  TREE-DIGIT     0 one tree page (tree.html), 1 one per year (tYY.html),\n"
    "                 2 one per month (tYYMM.html)\n"
    "  MESSAGE-DIGIT  0 one message file (mes.html), 1 one per year (mYY.html),\n"
    "                 2 one per month (mYYMM.html), 3 one per thread (xNNNNN.html)\n"
    "\n"
    "Options:\n"
    "  --shortcut FILE  take the eight positions from the arguments of a parameter shortcut\n"
    "           (.lnk) file of at most 1 MiB instead of the command line\n"
    "  --save-shortcut  convert nothing: save the given positions as a parameter shortcut\n"
    "           \"HTML形式ログ作成 - GO_ROOM-NUMBER.lnk\" in the current directory, as a run\n"
    "           would use them: names cut as a run cuts them, a relative LOG or\n"
    "           OUTPUT-FOLDER made absolute from the current directory (a note says so),\n"
    "           so the shortcut names the same files wherever it is used (refused when a\n"
    "           value holds a double quote or a path is longer than 127 bytes: it would\n"
    "           not come back from the shortcut as given)\n"
    "  -y, --yes  allow the output folder's files to be deleted without asking\n"
    "           (without it the question is asked on the terminal; with no terminal the\n"
    "           answer is no)\n"
    "  -n, --dry-run  change nothing: list on standard output every file the run would\n"
    "           delete (\"delete PATH\"), every folder it would make (\"make PATH\") and every\n"
    "           file it would write (\"write PATH\"), as if the deletion were allowed\n"
    "  -v, --verbose  say more on standard error: what was deleted, each icon, each room of a\n"
    "           site; without it a run that goes well prints only the path of its index.html\n"
    "  --open   open index.html with the desktop's default application when done\n"
    "  --search  write the search files too: search.html beside index.html, a page with a\n"
    "           search frame beside the archive's frames, and the folder search/ it reads\n"
    "           (UTF-8; works from a disk and from a web server). The run owns search/: an\n"
    "           earlier run's files there are deleted with the folder's (after the question);\n"
    "           a search/ folder this program did not write is refused; with --site each\n"
    "           room gets its own, and SITE-FOLDER/search.html searches every room\n"
    "  --icons  after the conversion, write the six tree icons (rootmes1.gif ... leafmes4.gif)\n"
    "           into OUTPUT-FOLDER/../../_image/, where the pages look for them, creating that\n"
    "           folder if it is missing; a file already there is kept as it is, never\n"
    "           overwritten\n"
    "  -h, --help  show this text\n"
    "  --version  show the program's version\n"
    "\n"
    "Arguments are UTF-8 (one that is not is a usage error); the forum and room names are\n"
    "written into the archive as Shift-JIS (CP932), characters it cannot hold as HTML character\n"
    "references. A name longer than the archive holds it (127 bytes of Shift-JIS, 79 for GO\n"
    "and ROOM-NUMBER) is cut at a character boundary, with a note. The path of the written\n"
    "index.html goes to standard output. Messages go to standard error as\n"
    "  quorvan-convert: MESSAGE\n"
    "and a failure that concerns a file names it, with the system's reason where it gave one:\n"
    "  quorvan-convert: MESSAGE (PATH: REASON)\n"
    "\n"
    "Ctrl-C (SIGINT), SIGTERM or SIGHUP stops the run at its next safe point (between two\n"
    "postings, say), every file it wrote whole and closed, and says what it left:\n"
    "  quorvan-convert: interrupted: the archive in FOLDER/ is incomplete\n"
    "(there is no index.html), or, when it came before anything was deleted or written (Ctrl-C\n"
    "at the question answers it no):\n"
    "  quorvan-convert: interrupted: nothing in FOLDER/ was changed\n"
    "A second signal ends the program at once.\n"
    "\n"
    "Exit status: 0 the archive (or the shortcut) was written, or with --dry-run would be;\n"
    "1 the run stopped with a failure message (another run writing the folder among them),\n"
    "standard output could not be written, or an icon could not be written (the archive\n"
    "stays); 2 usage error; 3 the deletion of the folder's files was declined; 130, 143, 129\n"
    "interrupted by SIGINT, SIGTERM, SIGHUP (128 + the signal's number).\n");

int Usage(const std::string& problem) {
    return UsageError(kProgramName, problem);
}

// Says which names were longer than the archive holds them and are cut; the run goes on.
void ReportCutNames(const DialogControls& controls, const ConvertParams& params) {
    // `kept` refers into params rather than copying, so the table must not outlive the call. The
    // labels go through Tr here because a translated text cannot be fixed before the catalog is
    // chosen.
    const struct {
        int id;
        const char* what;
        const std::string& kept;
        std::size_t capacity;
    } names[] = {
        {kIdForumName, Tr("forum name"), params.ForumName, ConvertParams::kForumNameCapacity},
        {kIdForumGoName, Tr("GO name"), params.ForumGoName, ConvertParams::kForumGoNameCapacity},
        {kIdRoomNumber, Tr("room number"), params.RoomNumber, ConvertParams::kRoomNumberCapacity},
        {kIdRoomName, Tr("room name"), params.RoomName, ConvertParams::kRoomNameCapacity},
    };
    // SIZE_MAX asks for the whole text as it was given, to be compared with what ReadConvertParams
    // kept. A GO name of 100 ASCII letters kept as 79 gives 79 < 100 and so a note; equal lengths
    // mean nothing was cut.
    for (const auto& name : names) {
        const std::string given = controls.GetItemText(name.id, SIZE_MAX);
        if (name.kept.size() < given.size()) {
            std::fprintf(stderr,
                         Tr("%s: note: the %s is longer than %zu bytes in Shift-JIS; it is cut to "
                            "\"%s\"\n"),
                         kProgramName, name.what, name.capacity, name.kept.c_str());
        }
    }
}

// Says that a relative path was saved in the shortcut as an absolute one, and as which.
void ReportAbsolutePaths(const std::vector<ShortcutValueChange>& changes,
                         const DialogControls& controls) {
    for (const ShortcutValueChange& change : changes) {
        if (!change.madeAbsolute) {
            continue;
        }
        // The two paths are positions 4 (the log) and 5 (the output folder).
        const bool isLog = change.position == 4;
        // The path as it was given comes from the controls and the absolute one from the change
        // record, so both can stand in one note.
        const std::string given =
            controls.GetItemText(isLog ? kIdLogPath : kIdOutputFolder, SIZE_MAX);
        std::fprintf(
            stderr,
            Tr("%s: note: %s \"%s\" is relative; the shortcut holds it as the absolute path "
               "\"%s\"\n"),
            kProgramName, isLog ? "LOG" : "OUTPUT-FOLDER", given.c_str(), change.saved.c_str());
    }
}

// Why a shortcut could not be read, in the system's words where it gave them.
std::string ShortcutReadReason(FileSystem& fs, const std::string& path, ShortcutFileStatus status) {
    // The first two statuses say only that reading failed, so the file is looked at again for a
    // reason; a file that is no shortcut or is damaged needs no system reason.
    switch (status) {
        case ShortcutFileStatus::kCannotOpen:
        case ShortcutFileStatus::kCannotRead: {
            // A file too large to be a shortcut is refused before it is read through.
            std::uint64_t size = 0;
            // The file is opened a second time just to learn its size. One of exactly
            // kShortcutFileMaxBytes is not too large; the size message starts at one byte more. If
            // the open or the size query fails, the system's reason is used instead.
            const std::unique_ptr<File> file = fs.Open(path, OpenMode::kReadExisting);
            if (file && file->Size(size) && size > kShortcutFileMaxBytes) {
                return FormatText(Tr("too large to be a parameter shortcut (more than %zu bytes)"),
                                  static_cast<std::size_t>(kShortcutFileMaxBytes));
            }
            // Taken right after the attempt above, before another file operation can replace it;
            // an empty reason falls back to a general phrase, so the brackets in the caller's
            // message are not left empty.
            const std::string reason = fs.LastError();
            return reason.empty() ? Tr("cannot be read") : reason;
        }
        case ShortcutFileStatus::kNotAShortcut:
            return Tr("not a shortcut (.lnk) file");
        case ShortcutFileStatus::kDamaged:
            return Tr("a damaged shortcut file");
        case ShortcutFileStatus::kOk:
        case ShortcutFileStatus::kCannotWrite:
        case ShortcutFileStatus::kTooLong:
            break;
    }
    // Reached for the statuses that do not describe a failed read. The caller has already ruled
    // out kOk, and the other two still get a wording.
    return Tr("cannot be read");
}

// Runs one command and gives back its exit status. It returns instead of calling exit, so that
// main can still pass the status through CloseStandardOutput. The order is: settle help, version
// and site; fill the controls from a shortcut or the positions; then either save a shortcut or
// convert.
int Main(int argc, char** argv) {
    CommandLine line;
    std::string problem;
    // A bare call is a usage error, so the synopsis goes to standard error with status 2, while a
    // requested --help goes to standard output with status 0.
    if (argc <= 1) {
        std::fputs(Tr(kSynopsis), stderr);
        std::fprintf(stderr, Tr("Try '%s --help' for more information.\n"), kProgramName);
        return kExitUsage;
    }
    if (!ParseCommandLine(argc, argv, line, problem)) {
        return Usage(problem);
    }
    // The order of these tests decides between options that parse together: help comes before the
    // version, and both before a site run.
    if (line.help) {
        std::fputs(Tr(kSynopsis), stdout);
        std::fputs(Tr(kUsage), stdout);
        std::fputs(Tr(kSiteUsage), stdout);
        return kExitWritten;
    }
    if (line.version) {
        std::printf("%s %s\n", kProgramName, QUORVAN_VERSION);
        return kExitWritten;
    }
    // A site run leaves here, before the single run's objects exist; SiteMain makes its own codec,
    // file system and user interface.
    if (line.hasSite) {
        return SiteMain(kProgramName, line);
    }
    // A dry run deletes nothing, so the question needs no answer from the user and the listing is
    // made as if it had been yes.
    const bool assumeYes = line.assumeYes || line.dryRun;
    // After a dry run there is no newly written index.html to open.
    const bool openResult = line.openResult && !line.dryRun;
    const bool saveShortcut = line.saveShortcut;
    const bool writeIcons = line.writeIcons;
    // Points into `line`, which lives until Main returns. Null means that the parameters came from
    // the positions, and later steps test it for that.
    const char* shortcutFile = line.hasShortcut ? line.shortcutFile.c_str() : nullptr;
    // Asked for on the command line, or by the shortcut's ninth position.
    bool search = line.search;
    // A copy, because it is stretched to eight entries below while `line` stays as parsed.
    std::vector<std::string> positions = line.positions;

    // Needed before the parameters can be read, since both the shortcut's arguments and
    // ReadConvertParams go through it. Without the conversion table no run is possible, and
    // nothing has been touched yet.
    const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    if (!codec) {
        std::fprintf(stderr, Tr("%s: this system has no CP932 conversion table (iconv)\n"),
                     kProgramName);
        return kExitFailed;
    }
    // Declared ahead of the dry-run file system that is built over it, so it is destroyed after
    // that one.
    CPosixFileSystem fs;
    // With --icons the archive is opened only once its icons are in place.
    CTerminalRunUi ui(kProgramName, assumeYes, openResult && !writeIcons);
    ui.SetVerbose(line.verbose);
    // The terminal test tells the interface whether there is somebody to ask; with no terminal the
    // deletion question counts as answered no.
    ui.SetInput(stdin, isatty(STDIN_FILENO) != 0);
    // The dialog's fields as the command line fills them.
    CMemoryDialogControls controls;

    // Both branches fill the same controls, so from here on nothing but the file name tells a
    // shortcut from typed positions.
    if (shortcutFile != nullptr) {
        // The shortcut's arguments are one parameter string, applied as the dialog applies it.
        std::string arguments;
        const ShortcutFileStatus read = ReadShortcutArguments(fs, shortcutFile, *codec, arguments);
        if (read != ShortcutFileStatus::kOk) {
            std::fprintf(stderr, Tr("%s: cannot read the parameter shortcut (%s: %s)\n"),
                         kProgramName, shortcutFile,
                         ShortcutReadReason(fs, shortcutFile, read).c_str());
            return kExitFailed;
        }
        ApplyParamString(controls, arguments, *codec);
        // The shortcut can switch the search files on but not off: --search on the command line
        // holds whatever the ninth position says.
        search = search || ParamStringAsksForSearch(arguments, *codec);
    } else {
        // Positions left out become empty strings, so the indexes 0 to 7 below are valid. With six
        // given, entries 6 and 7 are empty, both digit checks are passed over and both digits stay
        // 0.
        positions.resize(8);
        int treeDigit = 0;
        int messageDigit = 0;
        // A digit left out or empty is 0.
        if (!positions[6].empty() && !ParseModeDigit(positions[6], 2, treeDigit)) {
            return Usage(Tr("TREE-DIGIT must be 0, 1 or 2"));
        }
        // The highest digit is 3 here but 2 for the tree, because messages can also be split by
        // thread.
        if (!positions[7].empty() && !ParseModeDigit(positions[7], 3, messageDigit)) {
            return Usage(Tr("MESSAGE-DIGIT must be 0, 1, 2 or 3"));
        }
        // The ids stand in the order of positions 0 to 5, and the loop pairs them by index;
        // changing one order without the other would put a value into the wrong field.
        const int fieldIds[] = {kIdForumName, kIdForumGoName, kIdRoomNumber,
                                kIdRoomName,  kIdLogPath,     kIdOutputFolder};
        for (std::size_t i = 0; i < 6; ++i) {
            controls.SetItemText(fieldIds[i], positions[i]);
        }
        // The digit is added to the first button's id, so the ids of each group must follow one
        // another in the order of the digits: TREE-DIGIT 2 checks kIdTreeOne + 2, one page per
        // month.
        controls.CheckButton(kIdTreeOne + treeDigit, true);
        controls.CheckButton(kIdMessageOne + messageDigit, true);
    }

    // Saving a shortcut returns from this block, before the signal handlers are installed and
    // before a conversion could touch the output folder.
    if (saveShortcut) {
        // The names are held to what a run keeps, and said so as a run says it.
        ReportCutNames(controls, ReadConvertParams(controls, *codec));
        CPosixShellServices shell;
        std::vector<ShortcutValueChange> changes;
        // The values are matched to the members by position, so their order must follow
        // DialogServices. The pointers to `changes` and `search` refer to locals that outlive the
        // call below.
        const DialogServices context{
            controls, shell, fs, ui, *codec, nullptr, &ReadNamesAsARunDoes, &changes, &search};
        if (CreateParamShortcut(context) != CreateShortcutStatus::kCreated) {
            return kExitFailed;
        }
        // Comes after the call that fills `changes`, and only on success, because the notes say
        // what the shortcut now holds.
        ReportAbsolutePaths(changes, controls);
        return kExitWritten;
    }

    // From here the run works from params, not from the controls. The controls stay unchanged long
    // enough for ReportCutNames to compare the two.
    const ConvertParams params = ReadConvertParams(controls, *codec);
    ReportCutNames(controls, params);
    // Until the run ends, an interrupt stops it at its next safe point instead of ending the
    // program between two writes.
    if (!InstallStopSignalHandlers()) {
        // Not a reason to stop: the conversion goes on, and the user is told that an interrupt
        // will not wait for a good moment.
        std::fprintf(stderr, Tr("%s: cannot catch interrupts; Ctrl-C ends the run at once\n"),
                     kProgramName);
    }
    // The shortcut is read by the run too, in effect: it is never deleted or written over.
    std::vector<RunInput> inputs;
    // With typed positions the list stays empty.
    if (shortcutFile != nullptr) {
        AddInput(fs, shortcutFile, Tr("the shortcut"), inputs);
    }
    // A dry run goes through every step of the run over a file system that changes nothing.
    CDryRunFileSystem dry(fs);
    // The two operands have different types, so one is cast to the common base; the result is a
    // reference to one of the two objects and nothing is copied.
    FileSystem& runFs = line.dryRun ? static_cast<FileSystem&>(dry) : fs;
    // Starts as a failure, so a run that throws before it can return an outcome ends in
    // kExitFailed below.
    RunOutcome outcome = RunOutcome::kFailed;
    RunReport report;
    try {
        RunExtras extras;
        extras.search = search;
        outcome = RunConversion(params, runFs, ui, *codec, {}, &report, inputs, extras);
    } catch (const std::bad_alloc&) {
        // The last line for a small allocation the run could not report itself. The process ends
        // now, which releases whatever an engine built without exceptions still holds.
        ShowOutOfMemory(ui, *codec);
    }
    // Called whatever the outcome, from what the run had put into the report by then, so a run
    // that stopped early can still say how its log was read.
    ReportLogEncoding(kProgramName, params.LogPath, report);
    // Ends so that a file name can be appended directly, as is done for index.html below; the
    // messages about the folder print it in the same form.
    const std::string prefix = FolderPrefix(params.OutputFolder, kNativePathStyle);
    // Read once after the run, so that the message and the exit status agree; 0 means no signal
    // was caught.
    const int signal = CaughtStopSignal();
    switch (outcome) {
        case RunOutcome::kWritten: {
            if (line.dryRun) {
                // The icon writer is not given a file system, so the dry run's records cannot
                // contain its files; the icons that are not there yet are worked out separately
                // and handed over. The return follows at once, so the path of an index.html that
                // was not written is not printed.
                PrintDryRun(dry, writeIcons ? MissingIconsBesideArchive(params.OutputFolder)
                                            : std::vector<std::string>{});
                return kExitWritten;
            }
            // The archive is whole even when an interrupt came after its last file.
            const std::string index = prefix + "index.html";
            // Printed before the icons are tried, so a failed icon does not hide where the archive
            // is.
            std::printf("%s\n", index.c_str());
            // Nothing is left to do without icons: the interface was built to open the archive
            // itself in that case.
            if (!writeIcons) {
                return kExitWritten;
            }
            const bool iconsWritten =
                WriteIconsBesideArchive(kProgramName, params.OutputFolder, line.verbose);
            // The archive is complete even if an icon failed, so it is still opened; the failure
            // shows in the exit status alone.
            if (openResult) {
                ui.OpenWithShell(index);
            }
            return iconsWritten ? kExitWritten : kExitFailed;
        }
        case RunOutcome::kDeclined:
            // Ctrl-C at the question also arrives as kDeclined, and the signal tells the two
            // apart: a plain no gives 3, SIGINT (2) gives 128 + 2 = 130.
            if (signal == 0) {
                return kExitDeclined;
            }
            std::fprintf(stderr, Tr("%s: interrupted: nothing in %s was changed\n"), kProgramName,
                         prefix.c_str());
            return kExitSignalBase + signal;
        case RunOutcome::kInterrupted:
            std::fprintf(stderr, Tr("%s: interrupted: the archive in %s is incomplete\n"),
                         kProgramName, prefix.c_str());
            // An interrupted outcome with no recorded signal gives a plain failure, not the bare
            // base number, which would stand for no signal at all.
            return signal != 0 ? kExitSignalBase + signal : kExitFailed;
        case RunOutcome::kFailed:
            break;
    }
    // Reached by kFailed, including the run that ended for lack of memory. No message is added
    // here.
    return kExitFailed;
}

// Flushes and closes standard output, so that a failed write of what was printed there (a full
// disk, say) is reported instead of lost at exit. Gives back `status`, or kExitFailed then.
int CloseStandardOutput(int status) {
    // Asked before the close, because a closed stream can no longer be queried. It catches a write
    // that failed earlier even when the final flush succeeds.
    const bool failedBefore = std::ferror(stdout) != 0;
    // Cleared so that a value found after the close comes from the close and not from some older
    // call.
    errno = 0;
    const bool closed = std::fclose(stdout) == 0;
    if (closed && !failedBefore) {
        return status;
    }
    // Saved at once, since Tr and fprintf may change errno. It is 0 when only an earlier write
    // failed, and then the general wording is used.
    const int error = errno;
    std::fprintf(stderr, Tr("%s: cannot write to standard output (%s)\n"), kProgramName,
                 error != 0 ? std::strerror(error) : Tr("write error"));
    // Replaces whatever status the run had, so a caller reading the output learns that it may be
    // cut short.
    return kExitFailed;
}

}  // namespace
}  // namespace quorvan

// The order matters: the buffer is set before anything is printed, the language before any
// message, and the block memory before Main does any work.
int main(int argc, char** argv) {
    // Everything the program prints to standard output (the help text is the most) stays in
    // the buffer until it is closed, where a failed write is reported with the system's reason.
    static char outputBuffer[65536];
    // setvbuf has to come before any other use of the stream, and the buffer must last until
    // stdout is closed, which is why it is static.
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    // One language for the whole run, the user's, before anything is said.
    quorvan::UseUserMessageCatalog();
    // Static because only its address is handed over, so the object has to exist for as long as
    // the program may use it.
    static quorvan::CPosixBlockMemory blockMemory;
    quorvan::UseBlockMemory(&blockMemory);
    // Main runs to its end first, so its locals are gone and its output is complete when the
    // stream is closed.
    return quorvan::CloseStandardOutput(quorvan::Main(argc, argv));
}
