/*
 * Carries out the main dialog's actions: choosing the input and output paths, finding the help
 * file, running a conversion and showing the menus. The free functions take the controls, shell
 * and files they work on as parameters, and most methods of CLogDialogModel only pass its services
 * on to them or to the shell. OnInitDialog comes first, since it fills the controls and sets
 * m_search, which OnOK hands to each run. The shortcut menu reaches the same flag through the
 * pointer in m_services.
 */
#include "dialog/log_dialog.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "convert/conversion_run.h"
#include "convert/convert_params.h"
#include "dialog/archive_icons_offer.h"
#include "dialog/dialog_templates.h"
#include "i18n/message_catalog.h"
#include "params/param_string.h"
#include "params/shortcut_commands.h"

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

std::string JoinPath(const std::string& folder, std::string_view name) {
    // An empty folder gives the bare name, not a path under the root.
    if (folder.empty() || folder.back() == '/') {
        return folder + std::string(name);
    }
    return folder + "/" + std::string(name);
}

bool IsReadableFile(FileSystem& files, const std::string& path) {
    // Opening is the test of existence; the returned file is a temporary, so it is closed again
    // before the function returns.
    return files.Open(path, OpenMode::kReadExisting) != nullptr;
}

}  // namespace

std::string FolderWithSeparator(std::string folder) {
    // An empty folder becomes "/".
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::optional<std::string> BrowseForFolder(DesktopShell& shell, const std::string& title) {
    const std::optional<std::string> start = shell.CurrentDirectory();
    // With no current directory to be had, the chooser is given "." instead.
    const std::optional<std::string> folder = shell.ChooseFolder(title, start.value_or("."));
    // An empty answer counts as cancelled, so the output field is never overwritten with an empty
    // folder.
    if (!folder || folder->empty()) {
        return std::nullopt;
    }
    return shell.FolderForField(*folder);
}

void BrowseInputLog(DialogControls& controls, DesktopShell& shell, const TextCodec& codec) {
    OpenFileRequest request;
    request.filterDescription = Tr(codec.ToNative(kAllFilesDescription));
    request.filterPattern = std::string(shell.AllFilesPattern());
    request.title = Tr(codec.ToNative(kInputChooserTitle));
    // The no-change-directory flag matters beyond this chooser: BrowseForFolder starts in the
    // current directory and FindHelpFile searches it first.
    request.flags =
        kOpenFileExplorer | kOpenFileMustExist | kOpenFileNoChangeDir | kOpenFileHideReadOnly;
    request.initialDirectory = ".";
    if (const std::optional<std::string> path = shell.ChooseOpenFile(request)) {
        controls.SetItemText(kIdLogPath, *path);
    }
}

void BrowseOutputFolder(DialogControls& controls, DesktopShell& shell, const TextCodec& codec) {
    if (const std::optional<std::string> folder =
            BrowseForFolder(shell, Tr(codec.ToNative(kOutputChooserTitle)))) {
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
    // npos stands both for an unknown program path and for one without a folder; either way there
    // is nowhere further to look.
    const std::size_t slash = program ? program->rfind('/') : std::string::npos;
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    // The slash is kept, so the names can be appended directly: "/usr/bin/quorvan" gives
    // "/usr/bin/", then "/usr/bin/Quorvan.txt" and "/usr/bin/../share/quorvan/Quorvan.txt" are
    // tried in that order.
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

std::array<std::string, 4> ReadNamesAsARunDoes(const DialogControls& controls,
                                               const TextCodec& codec) {
    // Not const, so that the strings can be moved out below. The array has no field names: callers
    // rely on the order forum name, GO name, room number, room name.
    ConvertParams params = ReadConvertParams(controls, codec);
    return {std::move(params.ForumName), std::move(params.ForumGoName),
            std::move(params.RoomNumber), std::move(params.RoomName)};
}

void OpenHelp(DesktopShell& shell, FileSystem& files) {
    if (const std::optional<std::string> path = FindHelpFile(shell, files)) {
        shell.OpenDocument(*path);
    }
}

void CLogDialogModel::OnInitDialog(std::string_view commandLine) {
    ApplyParamString(m_services.controls, commandLine, m_services.codec);
    // Read from the same string but kept in the model, because ApplyParamString is given only the
    // controls and the run needs the choice later.
    m_search = ParamStringAsksForSearch(commandLine, m_services.codec);
}

void CLogDialogModel::ShowNotice(const std::string& text) {
    MessageRequest request;
    request.text = text;
    m_services.ui.ShowMessage(request);
}

void CLogDialogModel::OnOK() {
    const ConvertParams params = ReadConvertParams(m_services.controls, m_services.codec);
    try {
        RunExtras extras;
        // Taken afresh at each run, since a shortcut loaded in between may have changed it.
        extras.search = m_search;
        // The icons are offered only after kWritten; any other outcome ends here. The offer lies
        // inside the try as well, so running out of memory there is reported the same way.
        if (RunConversion(params, m_services.files, m_services.ui, m_services.codec, {}, nullptr,
                          {}, extras) == RunOutcome::kWritten) {
            OfferArchiveIcons(m_services, params);
        }
    } catch (const std::bad_alloc&) {
        // The last line for a small allocation the run could not report itself. An engine built
        // without exceptions releases nothing as the failure passes, the wait cursor included;
        // ending a wait cursor that is no longer showing is harmless.
        m_services.ui.EndWaitCursor();
        ShowOutOfMemory(m_services.ui, m_services.codec);
    }
}

void CLogDialogModel::OnBrowseInput() {
    BrowseInputLog(m_services.controls, m_shell, m_services.codec);
}

void CLogDialogModel::OnBrowseOutput() {
    BrowseOutputFolder(m_services.controls, m_shell, m_services.codec);
}

void CLogDialogModel::OnShortcutMenu(ScreenPoint buttonBottomLeft) {
    // m_services carries &ReadNamesAsARunDoes and &m_search, which gives the menu the names as a
    // run would cut them and lets it read or set the search choice.
    RunShortcutMenu(m_services, buttonBottomLeft);
}

void CLogDialogModel::OnHelpButton() {
    // The shell decides how help is opened; OpenHelp above is not called from here directly, and
    // files is passed along for the shell's use.
    m_shell.OpenHelpFile(m_services.files);
}

int CLogDialogModel::ShowAboutMenu(ScreenPoint at) {
    const std::vector<PopupMenuItem> items = {
        {kAboutCommand, Tr(m_services.codec.ToNative(kAboutItemText))}};
    // The choice is only returned, not acted on: the caller compares it with kAboutCommand and
    // shows the about box itself.
    return m_shell.ShowPopupMenu(items, at);
}

}  // namespace quorvan
