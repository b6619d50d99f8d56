/*
 * Turns the arguments of the program into the parameter string the dialog applies when it opens,
 * and builds the messages for arguments it refuses. ReadStartupCommandLine first asks
 * ShortcutArgument whether a shortcut is being opened; otherwise ReadCommandLine checks the
 * arguments and has ParamStringFromArguments quote them. A refusal leaves the string empty and
 * sets one of two positions, which the matching message function turns into text.
 */
#include "dialog/log_app.h"

#include "i18n/message_catalog.h"
#include "params/param_string.h"
#include "params/shortcut_store.h"
#include "platform/utf8.h"

namespace quorvan {

namespace {

// Compared with the argv index, which starts at 1 because argv[0] is the program, so argv[1] to
// argv[8] are checked.
constexpr std::size_t kPositionCount = 8;

// Texts in CP932, converted to native before they are shown.
constexpr std::string_view kArgumentOpen =
    "\x83R\x83}\x83\x93\x83h\x83\x89\x83"
    "C\x83\x93\x82\xcc\x88\xf8\x90\x94\x81i";         // コマンドラインの引数（
constexpr std::string_view kArgumentClose = "\x81j";  // ）
constexpr std::string_view kNotApplied =
    "\x83p\x83\x89\x83\x81\x81[\x83^"
    "\x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81"
    "B";  // パラメータを読み込みませんでした。
constexpr std::string_view kNotUtf8 =
    "\x81j\x82\xaaUTF-8\x82\xcc\x83"
    "e\x83L\x83X\x83g\x82\xc5\x82\xcd\x82\xc8\x82\xa2\x82\xbd\x82\xdf\x81"
    "A\x83p\x83\x89\x83\x81\x81[\x83^\x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xdc\x82\xb9"
    "\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81"
    "B";  // ）がUTF-8のテキストではないため、パラメータを読み込みませんでした。

}  // namespace

std::string ParamStringFromArguments(int argc, const char* const* argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            text += ' ';
        }
        // The quotes go round an empty argument too: a, nothing, b c becomes "a" "" "b c", and the
        // third value stays third.
        text += '"';
        text += argv[i];
        text += '"';
    }
    return text;
}

StartupCommandLine ReadCommandLine(int argc, const char* const* argv) {
    StartupCommandLine commandLine;
    for (int i = 1; i < argc && static_cast<std::size_t>(i) <= kPositionCount; ++i) {
        // This test comes first, so an argument that fails both is reported as not UTF-8, and at
        // most one position is ever set.
        if (!IsUtf8(argv[i])) {
            commandLine.notUtf8Position = static_cast<std::size_t>(i - 1);
            return commandLine;
        }
        if (std::string_view(argv[i]).find('"') != std::string_view::npos) {
            commandLine.quotedPosition = static_cast<std::size_t>(i - 1);
            return commandLine;
        }
    }
    commandLine.paramString = ParamStringFromArguments(argc, argv);
    return commandLine;
}

std::optional<std::string> ShortcutArgument(int argc, const char* const* argv, FileSystem& files) {
    if (argc != 2) {
        return std::nullopt;
    }
    const std::string path = argv[1];
    constexpr std::string_view kSuffix = ".lnk";
    // A name of just ".lnk" is refused, and the subtraction in the loop below cannot wrap.
    if (path.size() <= kSuffix.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kSuffix.size(); ++i) {
        const char c = path[path.size() - kSuffix.size() + i];
        // Only A to Z are folded, whatever the locale: "a.LNK" matches.
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kSuffix[i]) {
            return std::nullopt;
        }
    }
    // A folder does not open as a file.
    if (files.Open(path, OpenMode::kReadExisting) == nullptr) {
        return std::nullopt;
    }
    return path;
}

StartupCommandLine ReadStartupCommandLine(int argc, const char* const* argv, FileSystem& files,
                                          const TextCodec& codec) {
    const std::optional<std::string> shortcut = ShortcutArgument(argc, argv, files);
    if (!shortcut) {
        return ReadCommandLine(argc, argv);
    }
    // Any failure leaves the arguments empty, and the empty string is applied, as the shortcut
    // menu's load does.
    StartupCommandLine commandLine;
    CFileShortcutStore store(files, codec);
    static_cast<void>(store.LoadArguments(*shortcut, commandLine.paramString));
    return commandLine;
}

std::string QuotedArgumentMessage(std::size_t position, const TextCodec& codec) {
    // The sentence goes through Tr with its %s still in place, so the catalog key is the same for
    // every position; the name is translated separately and filled in last.
    const std::string message =
        Tr(codec.ToNative(std::string(kArgumentOpen) + "%s" + std::string(kArgumentClose) +
                          std::string(kHoldsDoubleQuoteCp932) + std::string(kNotApplied)));
    return FormatText(message.c_str(), Tr(codec.ToNative(ParamPositionName(position))).c_str());
}

std::string NotUtf8ArgumentMessage(std::size_t position, const TextCodec& codec) {
    const std::string message =
        Tr(codec.ToNative(std::string(kArgumentOpen) + "%s" + std::string(kNotUtf8)));
    return FormatText(message.c_str(), Tr(codec.ToNative(ParamPositionName(position))).c_str());
}

std::string ApplicationName(std::string_view programPath) {
    const std::size_t slash = programPath.find_last_of("/\\");
    std::string_view name =
        slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
    // Searched after the folder is cut off, so a dot in a folder name does not count:
    // "/opt/v1.2/tool" gives "tool".
    const std::size_t dot = name.rfind('.');
    // A leading dot is part of the name, so ".tool" stays whole; "a.b.exe" loses only its last
    // part and gives "a.b".
    if (dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return std::string(name);
}

}  // namespace quorvan
