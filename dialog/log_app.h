#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace quorvan {

// The program's command line after its name, as one parameter string: each argument enclosed
// in double quotes and separated by single spaces, so that every argument is one position,
// spaces and all. Arguments are taken as the system gives them (native bytes). An argument that
// itself holds a double quote cannot be one position: the parameter string has no escape, and
// its token ends at that quote (see ReadCommandLine).
std::string ParamStringFromArguments(int argc, const char* const* argv);

// The program's command line as the dialog takes it when it opens.
struct StartupCommandLine {
    // The parameter string to apply: ParamStringFromArguments, or empty (the initial state) when
    // an argument is refused.
    std::string paramString;
    // The position (0 to 7) of the first of the eight arguments that holds a double quote, if
    // any. Such an argument cannot be one position of a parameter string: every later value
    // would shift into the wrong field (a log path into the output folder, say), so the whole
    // command line is refused. Arguments after the eighth are ignored anyway.
    std::optional<std::size_t> quotedPosition;
    // The position (0 to 7) of the first of the eight arguments that is not UTF-8 text (typed on
    // a Shift-JIS terminal, say), if any. Applied, its bytes would reach the archive and a
    // shortcut as replacement characters, and a path would name another file, so the whole
    // command line is refused.
    std::optional<std::size_t> notUtf8Position;
};
// The command line of the Linux dialog, whose arguments are UTF-8.
StartupCommandLine ReadCommandLine(int argc, const char* const* argv);

// The path of the parameter shortcut the command line opens, if it is one: a single argument
// that names an existing file (not a folder) whose name ends in ".lnk", in any letter case. A
// file manager opens a shortcut with the program this way (the desktop entry's %f).
std::optional<std::string> ShortcutArgument(int argc, const char* const* argv, FileSystem& files);

// The Linux dialog's command line: for a shortcut argument (ShortcutArgument), the shortcut's
// argument string, read as the shortcut menu's load reads it (a file that cannot be read as a
// shortcut gives the empty string, the initial state); for any other, ReadCommandLine's.
StartupCommandLine ReadStartupCommandLine(int argc, const char* const* argv, FileSystem& files,
                                          const TextCodec& codec);

// The message, in native text, that says the command line was not applied because argument
// `position` holds a double quote: "コマンドラインの引数（" + the position's name +
// "）にダブルクォーテーション(\")が含まれているため、パラメータを読み込みませんでした。"
std::string QuotedArgumentMessage(std::size_t position, const TextCodec& codec);

// The message, in native text, that says the command line was not applied because argument
// `position` is not UTF-8: "コマンドラインの引数（" + the position's name +
// "）がUTF-8のテキストではないため、パラメータを読み込みませんでした。"
std::string NotUtf8ArgumentMessage(std::size_t position, const TextCodec& codec);

// The application's name: the base name of the program file without its extension
// ("/usr/bin/Quorvan" gives "Quorvan", "C:\Tools\Quorvan.exe" gives "Quorvan"). Message boxes
// without a caption of their own carry it.
std::string ApplicationName(std::string_view programPath);

}  // namespace quorvan
