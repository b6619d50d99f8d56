#include <windows.h>

#include <string>
#include <string_view>

#include "i18n/message_catalog.h"
#include "params/command_line.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_block_memory.h"
#include "threads/fallible_array.h"
#include "win32/log_app.h"

namespace {

// The one application object, made before WinMain runs.
quorvan::CLogApp theApp;

// In UTF-8 no byte of a longer character is a blank or a double quote: nothing to step over.
bool IsNeverLeadByte(unsigned char /*byte*/) {
    return false;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/,
                   int /*show*/) {
    // One language for the whole run, the user's UI language, before anything is shown.
    quorvan::UseUserMessageCatalog();
    static quorvan::CWin32BlockMemory blockMemory;
    quorvan::UseBlockMemory(&blockMemory);
    // The command line as the system holds it, in UTF-16, so a value or a folder that the ANSI
    // code page cannot spell arrives whole. The start-up code's own command line is not used:
    // it is ANSI, and takes every byte of 0x80 or more for a blank.
    static const std::string commandLine = quorvan::Utf8FromWide(::GetCommandLineW());
    const std::string_view arguments =
        quorvan::CommandLineAfterProgramName(commandLine, IsNeverLeadByte);
    // A suffix of the command line kept above: NUL-terminated, valid while the program runs.
    return theApp.Run(instance, arguments.data());
}
