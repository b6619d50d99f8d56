#include "params/shortcut_commands.h"

#include <array>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "i18n/message_catalog.h"
#include "params/param_string.h"
#include "params/shortcut_file.h"
#include "params/shortcut_store.h"

namespace quorvan {

namespace {

constexpr std::size_t kNameFieldBufferSize = 128;
// A buffer that takes a field's whole text.
constexpr std::size_t kWholeTextBufferSize = std::numeric_limits<std::size_t>::max();

// Texts in CP932, converted to native before they are shown.
constexpr std::string_view kShortcutNamePrefix =
    "HTML\x8c`\x8e\xae\x83\x8d\x83O\x8d\xec\x90\xac - ";  // HTML形式ログ作成 -
constexpr std::string_view kShortcutExtension = ".lnk";
constexpr std::string_view kCaption =
    "\x83V\x83\x87\x81[\x83g\x83J\x83"
    "b\x83g\x8d\xec\x90\xac";  // ショートカット作成
constexpr std::string_view kCreatedIn =
    "\x82\xc9\x81"
    "A";  // に、
constexpr std::string_view kCreated =
    " \x82\xf0\x8d\xec\x90\xac\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81"
    "B";  // を作成しました。
constexpr std::string_view kNotCreated =
    " \x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd"
    "\x81"
    "B";  // を作成できませんでした。
constexpr std::string_view kShortcutNotCreated =
    "\x83V\x83\x87\x81[\x83g\x83J\x83"
    "b\x83g\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82"
    "\xbd\x81"
    "B";  // ショートカットを作成できませんでした。
constexpr std::string_view kNameUnusable =
    "\x83t\x83H\x81[\x83\x89\x83\x80GO\x96\xbc\x82\xc6\x89\xef\x8b"
    "c\x8e\xba\x94\xd4\x8d\x86\x82\xa9\x82\xe7\x82\xcd\x83V\x83\x87\x81[\x83g\x83J\x83"
    "b\x83g\x82\xcc\x83t\x83@\x83"
    "C\x83\x8b\x96\xbc\x82\xf0\x8d\xec\x82\xea\x82\xc8\x82\xa2\x82\xbd\x82\xdf\x81"
    "A";  // フォーラムGO名と会議室番号からはショートカットのファイル名を作れないため、
constexpr std::string_view kNameTooLong =
    "\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xe9\x82\xbd\x82\xdf\x81"
    "A";  // が長すぎるため、
constexpr std::string_view kSavedAbsoluteOpen =
    "\x82\xcd\x81"
    "A\x90\xe2\x91\xce\x83p\x83X\x81u";  // は、絶対パス「
constexpr std::string_view kSavedAbsoluteClose =
    "\x81v\x82\xc6\x82\xb5\x82\xc4\x95\xdb\x91\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81"
    "B";  // 」として保存しました。
constexpr std::string_view kSavedCutOpen =
    "\x82\xcd\x81"
    "A\x81u";  // は、「
constexpr std::string_view kSavedCutClose =
    "\x81v\x82\xc9\x90\xd8\x82\xe8\x8bl\x82\xdf\x82\xc4\x95\xdb\x91\xb6\x82\xb5\x82\xdc\x82\xb5"
    "\x82\xbd\x81"
    "B";  // 」に切り詰めて保存しました。
constexpr std::string_view kPathTooLong =
    "\x82\xcc\x83p\x83X\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xe9\x82\xbd\x82\xdf\x81"
    "A";  // のパスが長すぎるため、
constexpr std::string_view kMenuCreate =
    "\x8c\xbb\x8d\xdd\x82\xcc\x83p\x83\x89\x83\x81\x81[\x83^\x82\xc5\x83V\x83\x87\x81[\x83g"
    "\x83J\x83"
    "b\x83g\x82\xf0\x8d\xec\x90\xac\x81I(&S)";  // 現在のパラメータでショートカットを作成！(&S)
constexpr std::string_view kMenuLoad =
    "\x83V\x83\x87\x81[\x83g\x83J\x83"
    "b\x83g\x82\xa9\x82\xe7\x83p\x83\x89\x83\x81\x81[\x83^\x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82"
    "\xdd(&L)...";  // ショートカットからパラメータを読み込み(&L)...
constexpr std::string_view kFilterDescription =
    "\x83V\x83\x87\x81[\x83g\x83J\x83"
    "b\x83g\x83t\x83@\x83"
    "C\x83\x8b (*.lnk)";  // ショートカットファイル (*.lnk)
constexpr std::string_view kFilterPattern = "*.lnk";
constexpr std::string_view kChooserTitle =
    "\x83p\x83\x89\x83\x81\x81[\x83^\x97p\x83V\x83\x87\x81[\x83g\x83J\x83"
    "b\x83g\x83t\x83@\x83"
    "C\x83\x8b\x82\xcc\x8ew\x92\xe8";  // パラメータ用ショートカットファイルの指定

// A message composed around values, in the user's language: `cp932Template` holds %s where each
// value goes (at most two), and the values are put in as they are.
std::string Compose(const TextCodec& codec, const std::string& cp932Template,
                    const std::string& first, const std::string& second = {}) {
    return FormatText(Tr(codec.ToNative(cp932Template)).c_str(), first.c_str(), second.c_str());
}

// A position's name as the dialog labels it, in the user's language.
std::string PositionName(const TextCodec& codec, std::size_t position) {
    return Tr(codec.ToNative(ParamPositionName(position)));
}

CreateShortcutStatus Refuse(const DialogServices& context, CreateShortcutStatus status,
                            std::string text, std::string detail = {}) {
    MessageRequest request;
    request.text = std::move(text);
    request.detail = std::move(detail);
    request.caption = Tr(context.codec.ToNative(kCaption));
    request.buttons = MessageButtons::kOk;
    context.ui.ShowMessage(request);
    return status;
}

constexpr int kNameIds[] = {kIdForumName, kIdForumGoName, kIdRoomNumber, kIdRoomName};
constexpr std::size_t kGoNamePosition = 1;
constexpr std::size_t kRoomNumberPosition = 2;
constexpr std::size_t kLogPathPosition = 4;
constexpr std::size_t kOutputFolderPosition = 5;

// The names as a parameter string composed from the dialog keeps them: each field read into a
// kParamFieldBufferSize-byte buffer.
std::array<std::string, 4> ReadNamesIntoFieldBuffers(const DialogControls& controls,
                                                     const TextCodec& /*codec*/) {
    std::array<std::string, 4> names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        names[i] = controls.GetItemText(kNameIds[i], kParamFieldBufferSize);
    }
    return names;
}

// The six values a shortcut saves, and each one saved otherwise than its field holds it.
// Nothing when a relative path cannot be made absolute.
std::optional<ParamTexts> ReadShortcutValues(const DialogServices& context,
                                             std::vector<ShortcutValueChange>& changes) {
    const DialogControls& controls = context.controls;
    const ShortcutNameReader readNames =
        context.readNames != nullptr ? context.readNames : &ReadNamesIntoFieldBuffers;
    const std::array<std::string, 4> names = readNames(controls, context.codec);
    ParamTexts values;
    for (std::size_t i = 0; i < names.size(); ++i) {
        values[i] = names[i];
        if (names[i] != controls.GetItemText(kNameIds[i], kWholeTextBufferSize)) {
            changes.push_back({i, false, names[i]});
        }
    }
    constexpr std::pair<std::size_t, int> kPaths[] = {{kLogPathPosition, kIdLogPath},
                                                      {kOutputFolderPosition, kIdOutputFolder}};
    for (const auto& [position, id] : kPaths) {
        const std::string given = controls.GetItemText(id, kWholeTextBufferSize);
        const std::optional<std::string> absolute = context.shell.AbsolutePath(given);
        if (!absolute) {
            return std::nullopt;
        }
        values[position] = *absolute;
        if (*absolute != given) {
            changes.push_back({position, true, *absolute});
        }
    }
    return values;
}

// Refuses a value that would not come back from the shortcut as it is saved; returns kCreated
// for none.
CreateShortcutStatus RefuseUnsavableValue(const DialogServices& context, const ParamTexts& values) {
    const TextCodec& codec = context.codec;
    for (std::size_t position = 0; position < values.size(); ++position) {
        if (values[position].find('"') != std::string::npos) {
            return Refuse(context, CreateShortcutStatus::kQuotedValue,
                          Compose(codec,
                                  "%s" + std::string(kHoldsDoubleQuoteCp932) +
                                      std::string(kShortcutNotCreated),
                                  PositionName(codec, position)));
        }
    }
    for (std::size_t position = 0; position < values.size(); ++position) {
        const bool isPath = position == kLogPathPosition || position == kOutputFolderPosition;
        // A cut path names another file or folder, and a run from the shortcut would empty that
        // folder. A name read back is cut to a token; it was held to its capacity already, so
        // only a name of many characters that take more bytes natively meets this.
        const std::size_t limit = isPath ? kParamFieldBufferSize - 1 : kParamTokenMaxBytes;
        if (values[position].size() > limit) {
            return Refuse(
                context,
                isPath ? CreateShortcutStatus::kPathTooLong : CreateShortcutStatus::kNameTooLong,
                Compose(codec,
                        "%s" + std::string(isPath ? kPathTooLong : kNameTooLong) +
                            std::string(kShortcutNotCreated),
                        PositionName(codec, position)));
        }
    }
    return CreateShortcutStatus::kCreated;
}

// The confirmation's line for one value saved otherwise than its field holds it.
std::string ChangeLine(const ShortcutValueChange& change, const TextCodec& codec) {
    const std::string_view open = change.madeAbsolute ? kSavedAbsoluteOpen : kSavedCutOpen;
    const std::string_view close = change.madeAbsolute ? kSavedAbsoluteClose : kSavedCutClose;
    return "\n" + Compose(codec, "%s" + std::string(open) + "%s" + std::string(close),
                          PositionName(codec, change.position), change.saved);
}

}  // namespace

std::string ParamShortcutName(const DialogControls& controls, const TextCodec& codec) {
    return codec.ToNative(kShortcutNamePrefix) +
           controls.GetItemText(kIdForumGoName, kNameFieldBufferSize) + "_" +
           controls.GetItemText(kIdRoomNumber, kNameFieldBufferSize);
}

bool IsPlainFileName(std::string_view name, std::size_t maxBytes) {
    return !name.empty() && name.size() <= maxBytes && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

CreateShortcutStatus CreateParamShortcut(const DialogServices& context) {
    const TextCodec& codec = context.codec;
    std::vector<ShortcutValueChange> changes;
    const std::optional<ParamTexts> values = ReadShortcutValues(context, changes);
    if (!values) {
        return Refuse(context, CreateShortcutStatus::kNoCurrentDirectory,
                      Tr(codec.ToNative(kShortcutNotCreated)));
    }
    if (context.changes != nullptr) {
        *context.changes = changes;
    }
    if (const CreateShortcutStatus refused = RefuseUnsavableValue(context, *values);
        refused != CreateShortcutStatus::kCreated) {
        return refused;
    }
    ShortcutProperties properties;
    properties.arguments = BuildParamString(context.controls, *values);
    if (context.search != nullptr && *context.search) {
        properties.arguments += kParamSearchPosition;
    }
    properties.description = codec.ToNative(kShortcutNamePrefix) + (*values)[kGoNamePosition] +
                             "_" + (*values)[kRoomNumberPosition];
    const std::string fileName = properties.description + std::string(kShortcutExtension);

    const std::optional<std::string> programPath = context.shell.ProgramPath();
    if (!programPath) {
        return Refuse(context, CreateShortcutStatus::kNoProgramPath,
                      Tr(codec.ToNative(kShortcutNotCreated)));
    }
    properties.targetPath = *programPath;
    const std::optional<std::string> directory = context.shell.CurrentDirectory();
    if (!directory) {
        return Refuse(context, CreateShortcutStatus::kNoCurrentDirectory,
                      Tr(codec.ToNative(kShortcutNotCreated)));
    }
    CFileShortcutStore fileStore(context.files, codec);
    ShortcutStore& store = context.store != nullptr ? *context.store : fileStore;
    // The name comes from two free-text fields: a separator or a dot name in it would place the
    // file elsewhere, so only a plain name within the current directory is written.
    const std::optional<std::string> path =
        store.PathInFolder(*directory, fileName, context.shell.NameLimits());
    if (!path) {
        return Refuse(
            context, CreateShortcutStatus::kUnsafeName,
            Tr(codec.ToNative(std::string(kNameUnusable) + std::string(kShortcutNotCreated))));
    }
    if (store.Save(*path, properties) != ShortcutFileStatus::kOk) {
        // The file and the file system's reason, where the store went through it.
        const std::string reason = context.store == nullptr ? context.files.LastError() : "";
        return Refuse(
            context, CreateShortcutStatus::kWriteFailed,
            Compose(codec, "%s" + std::string(kCreatedIn) + "%s" + std::string(kNotCreated),
                    *directory, fileName),
            reason.empty() ? *path : *path + ": " + reason);
    }
    MessageRequest request;
    request.text = Compose(codec, "%s" + std::string(kCreatedIn) + "%s" + std::string(kCreated),
                           *directory, fileName);
    if (context.changes == nullptr) {
        for (const ShortcutValueChange& change : changes) {
            request.text += ChangeLine(change, codec);
        }
    }
    request.caption = Tr(codec.ToNative(kCaption));
    request.buttons = MessageButtons::kOk;
    request.icon = MessageIcon::kInformation;
    context.ui.ShowMessage(request);
    return CreateShortcutStatus::kCreated;
}

void LoadParamShortcut(const DialogServices& context) {
    const TextCodec& codec = context.codec;
    OpenFileRequest request;
    request.filterDescription = Tr(codec.ToNative(kFilterDescription));
    request.filterPattern = std::string(kFilterPattern);
    request.title = Tr(codec.ToNative(kChooserTitle));
    request.flags = kOpenFileExplorer | kOpenFileNoDereferenceLinks | kOpenFileMustExist |
                    kOpenFileNoChangeDir | kOpenFileHideReadOnly;
    request.initialDirectory = ".";
    const std::optional<std::string> path = context.shell.ChooseOpenFile(request);
    if (!path) {
        return;
    }
    // Any failure leaves the arguments empty, and the empty string is applied as well.
    std::string arguments;
    CFileShortcutStore fileStore(context.files, codec);
    ShortcutStore& store = context.store != nullptr ? *context.store : fileStore;
    static_cast<void>(store.LoadArguments(*path, arguments));
    ApplyParamString(context.controls, arguments, codec);
    if (context.search != nullptr) {
        *context.search = ParamStringAsksForSearch(arguments, codec);
    }
}

void RunShortcutMenu(const DialogServices& context, ScreenPoint buttonBottomLeft) {
    const std::vector<PopupMenuItem> items = {
        {kShortcutMenuCreate, Tr(context.codec.ToNative(kMenuCreate))},
        {0, std::string()},
        {kShortcutMenuLoad, Tr(context.codec.ToNative(kMenuLoad))},
    };
    const int command = context.shell.ShowPopupMenu(items, buttonBottomLeft);
    if (command == kShortcutMenuCreate) {
        // The outcome has been shown to the user.
        static_cast<void>(CreateParamShortcut(context));
    } else if (command == kShortcutMenuLoad) {
        LoadParamShortcut(context);
    }
}

}  // namespace quorvan
