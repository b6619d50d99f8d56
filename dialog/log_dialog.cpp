#include "dialog/log_dialog.h"

#include <memory>

#include "convert/convert_params.h"

namespace quorvan {

namespace {

// Texts in CP932, converted to native before they are shown.
// すべてのファイル (*.*)
constexpr std::string_view kAllFilesDescription =
    "\x82\xb7\x82\xd7\x82\xc4\x82\xcc\x83t\x83@\x83"
    "C\x83\x8b (*.*)";
// 入力用テキスト形式ログファイルの指定
constexpr std::string_view kInputChooserTitle =
    "\x93\xfc\x97\xcd\x97p\x83"
    "e\x83L\x83X\x83g\x8c`\x8e\xae\x83\x8d\x83O\x83t\x83@\x83"
    "C\x83\x8b\x82\xcc\x8ew\x92\xe8";
// 出力先フォルダの指定
constexpr std::string_view kOutputChooserTitle =
    "\x8fo\x97\xcd\x90\xe6\x83t\x83H\x83\x8b\x83_\x82\xcc\x8ew\x92\xe8";

// "*.*" matches every file on Windows, but only names with a dot here: a log named without an
// extension must be selectable too.
constexpr std::string_view kAllFilesPattern = "*";

std::string JoinPath(const std::string& folder, std::string_view name) {
    if (folder.empty() || folder.back() == '/') {
        return folder + std::string(name);
    }
    return folder + "/" + std::string(name);
}

bool IsReadableFile(FileSystem& files, const std::string& path) {
    return files.Open(path, OpenMode::kReadExisting) != nullptr;
}

}  // namespace

std::string FolderWithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::optional<std::string> BrowseForFolder(DesktopShell& shell, const std::string& title) {
    const std::optional<std::string> start = shell.CurrentDirectory();
    const std::optional<std::string> folder = shell.ChooseFolder(title, start.value_or("."));
    if (!folder || folder->empty()) {
        return std::nullopt;
    }
    return FolderWithSeparator(*folder);
}

void BrowseInputLog(DialogControls& controls, DesktopShell& shell, const TextCodec& codec) {
    OpenFileRequest request;
    request.filterDescription = codec.ToNative(kAllFilesDescription);
    request.filterPattern = std::string(kAllFilesPattern);
    request.title = codec.ToNative(kInputChooserTitle);
    request.flags =
        kOpenFileExplorer | kOpenFileMustExist | kOpenFileNoChangeDir | kOpenFileHideReadOnly;
    request.initialDirectory = ".";
    if (const std::optional<std::string> path = shell.ChooseOpenFile(request)) {
        controls.SetItemText(kIdLogPath, *path);
    }
}

void BrowseOutputFolder(DialogControls& controls, DesktopShell& shell, const TextCodec& codec) {
    if (const std::optional<std::string> folder =
            BrowseForFolder(shell, codec.ToNative(kOutputChooserTitle))) {
        controls.SetItemText(kIdOutputFolder, *folder);
    }
}

std::optional<std::string> FindHelpFile(DesktopShell& shell, FileSystem& files) {
    if (const std::optional<std::string> current = shell.CurrentDirectory()) {
        const std::string path = JoinPath(*current, kHelpFileName);
        if (IsReadableFile(files, path)) {
            return path;
        }
    }
    const std::optional<std::string> program = shell.ProgramPath();
    const std::size_t slash = program ? program->rfind('/') : std::string::npos;
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    const std::string programFolder = program->substr(0, slash + 1);
    for (const std::string& path :
         {programFolder + std::string(kHelpFileName),
          programFolder + std::string(kInstalledHelpFolder) + std::string(kHelpFileName)}) {
        if (IsReadableFile(files, path)) {
            return path;
        }
    }
    return std::nullopt;
}

void OpenHelp(DesktopShell& shell, FileSystem& files) {
    if (const std::optional<std::string> path = FindHelpFile(shell, files)) {
        shell.OpenDocument(*path);
    }
}

}  // namespace quorvan
