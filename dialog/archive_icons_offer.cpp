/*
 * Finds the folder in which an archive's tree pages look for their icons and, if the user agrees,
 * fills in the ones missing there. OfferArchiveIcons makes the output folder absolute, has
 * ArchiveIconFolder derive the icon folder from its text, and collects the icons not found there.
 * The question, the ownership check, the folder's creation and the writing follow in that order,
 * so a No or a failed check ends the work before anything is created. WriteIcon then handles one
 * icon at a time, and one closing message sums up what was written and what failed.
 */
#include "dialog/archive_icons_offer.h"

#include <optional>
#include <vector>

#include "convert/messages.h"
#include "convert/ownership.h"
#include "dialog/log_dialog.h"
#include "html/archive_icons.h"
#include "i18n/message_catalog.h"

namespace quorvan {

namespace {

// Texts in CP932, converted to native before they are shown.
// アイコンの書き込み
constexpr std::string_view kCaption =
    "\x83"
    "A\x83"
    "C\x83R\x83\x93\x82\xcc\x8f\x91\x82\xab\x8d\x9e\x82\xdd";
// このアーカイブのツリーが表示するアイコンが、次のフォルダにありません。\n
constexpr std::string_view kQuestionHead =
    "\x82\xb1\x82\xcc\x83"
    "A\x81[\x83J\x83"
    "C\x83u\x82\xcc\x83"
    "c\x83\x8a\x81[\x82\xaa\x95\x5c\x8e\xa6\x82\xb7\x82\xe9\x83"
    "A\x83"
    "C\x83R\x83\x93\x82\xaa\x81"
    "A\x8e\x9f\x82\xcc\x83t\x83H\x83\x8b\x83_\x82\xc9\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
    "B\n";
// \n\nアイコン（GIFファイル6つ）をこのフォルダに書き込みますか？
constexpr std::string_view kQuestionTail =
    "\n\n\x83"
    "A\x83"
    "C\x83R\x83\x93\x81iGIF\x83t\x83@\x83"
    "C\x83\x8b"
    "6\x82\xc2\x81j\x82\xf0\x82\xb1\x82\xcc\x83t\x83H\x83\x8b\x83_\x82\xc9\x8f\x91\x82\xab\x8d\x9e"
    "\x82\xdd\x82\xdc\x82\xb7\x82\xa9\x81H";
// アイコンを書き込みました：\n
constexpr std::string_view kWritten =
    "\x83"
    "A\x83"
    "C\x83R\x83\x93\x82\xf0\x8f\x91\x82\xab\x8d\x9e\x82\xdd\x82\xdc\x82\xb5\x82\xbd\x81"
    "F\n";
// アイコンを書き込めませんでした。
constexpr std::string_view kNotWritten =
    "\x83"
    "A\x83"
    "C\x83R\x83\x93\x82\xf0\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82"
    "\xb5\x82\xbd\x81"
    "B";
// 次のアイコンは書き込めませんでした：\n
constexpr std::string_view kSomeNotWritten =
    "\x8e\x9f\x82\xcc\x83"
    "A\x83"
    "C\x83R\x83\x93\x82\xcd\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82"
    "\xb5\x82\xbd\x81"
    "F\n";

// Under the POSIX style a backslash is an ordinary character of a file name, so "a\b" stays one
// part there.
bool IsSeparator(char c, PathStyle style) {
    return c == '/' || (style != PathStyle::kPosix && c == '\\');
}

// Writes `icon` as a new file at `path`: false, with nothing of it left, if it cannot be written
// whole; `reason` then says why.
bool WriteIcon(FileSystem& files, const std::string& path, const ArchiveIcon& icon,
               std::string& reason) {
    std::unique_ptr<File> file = files.Open(path, OpenMode::kWriteCreateNew);
    if (!file) {
        reason = files.LastError();
        return false;
    }
    // Close belongs to the test because a write error may surface only then. It is not reached
    // when Write has already failed.
    const bool written = file->Write(icon.bytes) && file->Close();
    if (!written) {
        // The reason is read before the clean-up, whose own calls could replace it. The file
        // object goes before Delete because Windows normally refuses to delete a file that is
        // still open.
        reason = files.LastError();
        file.reset();
        // Made by this open, so it is ours to remove.
        static_cast<void>(files.Delete(path));
    }
    return written;
}

}  // namespace

std::string ArchiveIconFolder(std::string_view outputFolder, PathStyle style) {
    const char separator = style == PathStyle::kPosix ? '/' : '\\';
    std::string root;
    std::size_t at = 0;
    const std::string_view path = outputFolder;
    if (style != PathStyle::kPosix && path.size() >= 2 && path[1] == ':') {
        // The root always ends in one separator. For "C:\site\GO\ROOM-1" it is "C:\" and `at`
        // stays on the backslash, which gives an empty part that the loop below skips.
        root = std::string(path.substr(0, 2)) + separator;
        at = 2;
    } else if (style != PathStyle::kPosix && path.size() >= 2 && IsSeparator(path[0], style) &&
               IsSeparator(path[1], style)) {
        // \\server\share: both names belong to the root.
        root = std::string(2, separator);
        at = 2;
        // Takes up to two names, so "\\server\share\a\b\c" gives the root "\\server\share\" and
        // leaves a, b and c as parts. Since the names go into the root, no ".." can remove them.
        for (int part = 0; part < 2 && at < path.size(); ++part) {
            std::size_t end = at;
            while (end < path.size() && !IsSeparator(path[end], style)) {
                ++end;
            }
            root += std::string(path.substr(at, end - at)) + separator;
            at = end < path.size() ? end + 1 : end;
        }
    } else if (!path.empty() && IsSeparator(path[0], style)) {
        root = std::string(1, separator);
    }
    std::vector<std::string_view> parts;
    // Empty parts come from doubled, leading or trailing separators and are dropped like ".", so a
    // trailing separator on the output folder does not change the result.
    while (at < path.size()) {
        std::size_t end = at;
        while (end < path.size() && !IsSeparator(path[end], style)) {
            ++end;
        }
        const std::string_view part = path.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    // One step for each ".." of ../../_image: "/home/u/site/GO/ROOM-1" becomes
    // "/home/u/site/_image". With fewer than two parts it stops at the root, so "/a" gives
    // "/_image".
    for (int up = 0; up < 2 && !parts.empty(); ++up) {
        parts.pop_back();
    }
    std::string folder = root;
    for (const std::string_view part : parts) {
        folder += std::string(part) + separator;
    }
    return folder + "_image";
}

void OfferArchiveIcons(const DialogServices& services, const ConvertParams& params) {
    const std::optional<std::string> output = services.shell.AbsolutePath(params.OutputFolder);
    if (!output || output->empty()) {
        return;
    }
    const std::string folder = ArchiveIconFolder(*output, kNativePathStyle);
    const std::string prefix = FolderPrefix(folder, kNativePathStyle);
    // Holds pointers to the elements of ArchiveIcons(), which must therefore outlive the loop that
    // collects them.
    std::vector<const ArchiveIcon*> missing;
    for (const ArchiveIcon& icon : ArchiveIcons()) {
        FileIdentity identity;
        // Only the name is looked up, not the content, so a file that is there under an icon's
        // name counts as present. If the lookup fails although something exists, WriteIcon's
        // create-new open fails in turn and the icon is reported.
        if (!services.files.IdentityOf(prefix + std::string(icon.fileName), identity)) {
            missing.push_back(&icon);
        }
    }
    if (missing.empty()) {
        return;
    }
    const TextCodec& codec = services.codec;
    MessageRequest question;
    question.text = Tr(codec.ToNative(kQuestionHead)) + folder + Tr(codec.ToNative(kQuestionTail));
    question.caption = Tr(codec.ToNative(kCaption));
    question.buttons = MessageButtons::kYesNo;
    question.icon = MessageIcon::kQuestion;
    if (services.ui.ShowMessage(question) != MessageAnswer::kYes) {
        return;
    }

    MessageRequest failure;
    failure.text = Tr(codec.ToNative(kNotWritten));
    failure.caption = question.caption;
    // The icons are outputs like a run's pages: checked by the same rule before anything is
    // made.
    FolderClaim claim;
    claim.prefix = prefix;
    // Claims the names of all the icons, not just the missing ones, so a log that bears an icon's
    // name is still caught when that icon counts as present.
    for (const ArchiveIcon& icon : ArchiveIcons()) {
        claim.names.Add(std::string(icon.fileName));
    }
    std::vector<RunInput> inputs;
    AddInput(services.files, params.LogPath, Tr("the log"), inputs);
    std::vector<OwnershipFault> faults;
    // Only the first fault is shown. Reading front() relies on CheckOwnership adding at least one
    // fault whenever it returns false.
    if (!CheckOwnership(services.files, {claim}, inputs, faults)) {
        failure.detail = faults.front().path;
        services.ui.ShowMessage(failure);
        return;
    }
    // An existing folder has to count as success here, since the folder may be there with only
    // some icons missing.
    if (!services.files.CreateFolder(folder)) {
        failure.detail = messages::FileDetail(folder, services.files.LastError());
        services.ui.ShowMessage(failure);
        return;
    }
    std::string failed;
    std::size_t written = 0;
    for (const ArchiveIcon* icon : missing) {
        const std::string path = prefix + std::string(icon->fileName);
        std::string reason;
        if (WriteIcon(services.files, path, *icon, reason)) {
            ++written;
        } else {
            // A failure is noted and the loop goes on, so one bad icon does not hold up the rest.
            // The line break goes only between entries.
            failed += (failed.empty() ? "" : "\n") + messages::FileDetail(path, reason);
        }
    }
    // The report carries the application's name, as the run's own boxes without a caption do.
    MessageRequest report;
    // `missing` is not empty at this point, so zero written means that every attempt failed. If
    // four of six are written, the other branch names the folder and lists the two failures below
    // it.
    if (written == 0) {
        report.text = Tr(codec.ToNative(kNotWritten));
        report.detail = failed;
    } else {
        report.text = Tr(codec.ToNative(kWritten)) + folder;
        report.icon = MessageIcon::kInformation;
        if (!failed.empty()) {
            report.text += "\n\n" + Tr(codec.ToNative(kSomeNotWritten)) + failed;
        }
    }
    services.ui.ShowMessage(report);
}

}  // namespace quorvan
