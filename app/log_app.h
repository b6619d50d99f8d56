#pragma once

#include <string>
#include <string_view>

namespace quorvan {

// The program's command line after its name, as one parameter string: each argument enclosed
// in double quotes and separated by single spaces, so that every argument is one position,
// spaces and all. Arguments are taken as the system gives them (native bytes). An argument that
// itself holds a double quote cannot be one position: the parameter string has no escape, and
// its token ends at that quote.
std::string ParamStringFromArguments(int argc, const char* const* argv);

// The application's name: the base name of the program file without its extension
// ("/usr/bin/Quorvan" gives "Quorvan", "C:\Tools\Quorvan.exe" gives "Quorvan"). Message boxes
// without a caption of their own carry it.
std::string ApplicationName(std::string_view programPath);

}  // namespace quorvan
