#pragma once

#include <string_view>

namespace quorvan {

// Whether `byte` opens a double-byte character of the native code page.
using LeadByteTest = bool (*)(unsigned char byte);

// The parameter string of a Windows command line as the system gives it (GetCommandLineW, held
// in UTF-8): everything after the program's name and the blanks that follow it. The name runs up to
// the first blank (a byte from 0x01 to 0x20) outside double quotes; each double quote in it opens
// or closes a quoted stretch, so a quoted name may hold spaces. Bytes are compared as unsigned, so
// a byte of 0x80 or more is never a blank, and a lead byte takes the byte after it as its trail
// byte, so a double-byte character of a folder's name is stepped over whole. A NUL ends the
// line. Total: returns a suffix of `commandLine` (empty when nothing follows the name), so its
// data stays valid, and NUL-terminated, as long as the command line does.
std::string_view CommandLineAfterProgramName(std::string_view commandLine, LeadByteTest isLeadByte);

}  // namespace quorvan
