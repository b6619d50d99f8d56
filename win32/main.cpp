#include <windows.h>

#include <string_view>

#include "params/command_line.h"
#include "platform/win32/win32_block_memory.h"
#include "threads/fallible_array.h"
#include "win32/log_app.h"

namespace {

// The one application object, made before WinMain runs.
quorvan::CLogApp theApp;

bool IsAnsiLeadByte(unsigned char byte) {
    return ::IsDBCSLeadByte(byte) != FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/,
                   int /*show*/) {
    static quorvan::CWin32BlockMemory blockMemory;
    quorvan::UseBlockMemory(&blockMemory);
    // The start-up code's own command line is not used: it takes every byte of 0x80 or more for
    // a blank, so a Japanese folder or first value would split the program's name or a value.
    const std::string_view arguments =
        quorvan::CommandLineAfterProgramName(::GetCommandLineA(), IsAnsiLeadByte);
    // A suffix of the process's command line: NUL-terminated, valid while the program runs.
    return theApp.Run(instance, arguments.data());
}
