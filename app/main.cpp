// Quorvan: the desktop dialog that converts a conference-room log into an HTML archive.
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/log_app_ui.h"
#include "dialog/log_app.h"
#include "i18n/message_catalog.h"
#include "platform/posix/posix_block_memory.h"
#include "quorvan_version.h"
#include "threads/fallible_array.h"

namespace {

constexpr const char* kUsage = quorvan::TrLater(
    "Usage: Quorvan [FORUM [GO [ROOM-NUMBER [ROOM-NAME [LOG [OUTPUT-FOLDER [TREE [MESSAGE]]]]]]]]\n"
    "       Quorvan FILE.lnk\n"
    "       Quorvan --help | --version\n"
    "Opens the dialog that turns the Shift-JIS text log of a forum conference room into an HTML\n"
    "archive, its fields filled from the arguments (one value each, in this order) or from a\n"
    "parameter shortcut saved by the dialog or by quorvan-convert.\n"
    "  TREE     the tree pages: 0 one page, 1 one per year, 2 one per month\n"
    "  MESSAGE  the message files: 0 one file, 1 one per year, 2 one per month, 3 one per thread\n"
    "The conversion without a window: quorvan-convert --help.\n");

}  // namespace

int main(int argc, char** argv) {
    // One language for the whole run, the user's, before anything is shown.
    quorvan::UseUserMessageCatalog();
    // "--version" or "--help" alone is answered before the toolkit starts, so it needs no
    // display. Any other command line is a parameter string or a shortcut.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Quorvan %s\n", QUORVAN_VERSION);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(quorvan::Tr(kUsage), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    // The arguments are taken as the system gives them, before the toolkit sees them: every
    // argument is one position of the parameter string, whatever the locale.
    static quorvan::CPosixBlockMemory blockMemory;
    quorvan::UseBlockMemory(&blockMemory);
    wxApp::SetInstance(new quorvan::CLogApp(std::vector<std::string>(argv, argv + argc)));
    return wxEntry(argc, argv);
}
