// Quorvan: the desktop dialog that converts a conference-room log into an HTML archive.
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/log_app_ui.h"
#include "dialog/log_app.h"
#include "platform/posix/posix_block_memory.h"
#include "quorvan_version.h"
#include "threads/fallible_array.h"

int main(int argc, char** argv) {
    // "--version" alone is answered before the toolkit starts, so it needs no display. Any other
    // command line is a parameter string.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Quorvan %s\n", QUORVAN_VERSION);
        return 0;
    }
    // The arguments are taken as the system gives them, before the toolkit sees them: every
    // argument is one position of the parameter string, whatever the locale.
    static quorvan::CPosixBlockMemory blockMemory;
    quorvan::UseBlockMemory(&blockMemory);
    wxApp::SetInstance(new quorvan::CLogApp(std::vector<std::string>(argv, argv + argc)));
    return wxEntry(argc, argv);
}
