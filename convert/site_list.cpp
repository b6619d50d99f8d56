#include "convert/site_list.h"

#include <algorithm>
#include <map>
#include <utility>

#include "html/output_path.h"
#include "i18n/message_catalog.h"
#include "platform/utf8.h"

namespace quorvan {

namespace {

constexpr char kSeparator = kNativePathStyle == PathStyle::kPosix ? '/' : '\\';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kImageFolder = "_image";
constexpr std::string_view kListPageName = "index.html";

// UTF-8 to native text through UTF-16. False if `utf8` is not UTF-8 (an overlong form, a
// surrogate, a code point beyond U+10FFFF or a cut sequence).
bool Utf8ToNative(const TextCodec& codec, std::string_view utf8, std::string& native) {
    std::u16string utf16;
    if (!Utf8ToUtf16(utf8, utf16)) {
        return false;
    }
    native = codec.FromUtf16(utf16);
    return true;
}

bool IsAbsolutePath(std::string_view path) {
    if constexpr (kNativePathStyle == PathStyle::kPosix) {
        return !path.empty() && path[0] == '/';
    } else {
        return (!path.empty() && (path[0] == '\\' || path[0] == '/')) ||
               (path.size() >= 2 && path[1] == ':');
    }
}

// ASCII letters folded to lower case: folder names that a file system which ignores letter case
// takes for one.
std::string FoldCase(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

// The sentences that say why a field's name cannot be a folder of the site, one per fault.
struct FolderNameFaults {
    const char* empty;
    const char* dots;
    const char* space;
    const char* separator;
    const char* control;
};

constexpr FolderNameFaults kGoNameFaults = {
    TrLater("the GO name is empty"),
    TrLater("the GO name is \".\" or \"..\", which names no folder of its own"),
    TrLater("the GO name begins or ends with a space"),
    TrLater("the GO name holds a path separator ('/' or '\\')"),
    TrLater("the GO name holds a control character"),
};

constexpr FolderNameFaults kRoomNumberFaults = {
    TrLater("the room number is empty"),
    TrLater("the room number is \".\" or \"..\", which names no folder of its own"),
    TrLater("the room number begins or ends with a space"),
    TrLater("the room number holds a path separator ('/' or '\\')"),
    TrLater("the room number holds a control character"),
};

// Why `name` cannot be a folder of the site, as one of `faults`, or nullptr if it can.
const char* FolderNameFault(std::string_view name, const FolderNameFaults& faults) {
    if (name.empty()) {
        return faults.empty;
    }
    if (name == "." || name == "..") {
        return faults.dots;
    }
    // A space at either end is invisible in a list and dropped by some file systems: the folder
    // would not be the one the list seems to name.
    if (name.front() == ' ' || name.back() == ' ') {
        return faults.space;
    }
    for (const char byte : name) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '/' || c == '\\') {
            return faults.separator;
        }
        if (c < 0x20 || c == 0x7F) {
            return faults.control;
        }
    }
    return nullptr;
}

// One fault of the list, in the user's language; `line` 0 for a fault of the whole list.
struct ListProblem {
    int line = 0;
    std::string text;
};

// The next line of `text` (without its LF, nor a CR before it); false at the end.
bool NextListLine(std::string_view& text, std::string_view& line) {
    if (text.empty()) {
        return false;
    }
    const std::size_t end = text.find('\n');
    line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return true;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(tab + 1);
    }
}

// The parameter set of one list line, or the line's faults in `problems`.
bool ReadListLine(int lineNumber, std::string_view line, std::string_view listFolderPrefix,
                  std::string_view sitePrefix, int treeMode, int messageMode,
                  const TextCodec& codec, SiteRoom& room, std::vector<ListProblem>& problems) {
    const std::size_t problemsBefore = problems.size();
    const auto problem = [&](std::string text) {
        problems.push_back({lineNumber, std::move(text)});
    };
    // A NUL would end a path or a name early wherever the system reads it.
    if (line.find('\0') != std::string_view::npos) {
        problem(Tr("holds a NUL byte"));
        return false;
    }
    std::string native;
    if (!Utf8ToNative(codec, line, native)) {
        problem(Tr("not UTF-8 text"));
        return false;
    }
    const std::vector<std::string_view> fields = SplitFields(native);
    if (fields.size() != 5 && fields.size() != 7) {
        problem(FormatText(Tr("has %zu fields; a room needs 5 (FORUM, GO, ROOM-NUMBER, "
                              "ROOM-NAME, LOG), or 7 with TREE-DIGIT and MESSAGE-DIGIT, split "
                              "by TABs"),
                           fields.size()));
        return false;
    }
    room.line = lineNumber;
    ConvertParams& params = room.params;
    params.ForumName = fields[0];
    params.ForumGoName = fields[1];
    params.RoomNumber = fields[2];
    params.RoomName = fields[3];
    if (fields.size() == 7) {
        if (!ParseModeDigit(fields[5], 2, treeMode)) {
            problem(Tr("TREE-DIGIT must be 0, 1 or 2"));
        }
        if (!ParseModeDigit(fields[6], 3, messageMode)) {
            problem(Tr("MESSAGE-DIGIT must be 0, 1, 2 or 3"));
        }
    }
    // Both digits were checked against the modes' documented values.
    params.TreeMode = static_cast<TreeMode>(treeMode);
    params.MessageMode = static_cast<MessageMode>(messageMode);

    const struct {
        const char* tooLong;  // a format of the capacity
        const std::string& text;
        std::size_t capacity;
    } names[] = {
        {TrLater("the forum name is longer than %zu bytes in Shift-JIS"), params.ForumName,
         ConvertParams::kForumNameCapacity},
        {TrLater("the GO name is longer than %zu bytes in Shift-JIS"), params.ForumGoName,
         ConvertParams::kForumGoNameCapacity},
        {TrLater("the room number is longer than %zu bytes in Shift-JIS"), params.RoomNumber,
         ConvertParams::kRoomNumberCapacity},
        {TrLater("the room name is longer than %zu bytes in Shift-JIS"), params.RoomName,
         ConvertParams::kRoomNameCapacity},
    };
    for (const auto& name : names) {
        if (FitCp932(codec, name.text, name.capacity) < name.text.size()) {
            problem(FormatText(Tr(name.tooLong), name.capacity));
        }
    }
    if (const char* fault = FolderNameFault(params.ForumGoName, kGoNameFaults)) {
        problem(Tr(fault));
    } else if (FoldCase(params.ForumGoName) == kImageFolder) {
        problem(FormatText(Tr("the GO name \"%s\" is taken by the site's own icon folder"),
                           params.ForumGoName.c_str()));
    } else if (FoldCase(params.ForumGoName) == kListPageName) {
        problem(FormatText(Tr("the GO name \"%s\" is taken by the site's own index page"),
                           params.ForumGoName.c_str()));
    }
    if (const char* fault = FolderNameFault(params.RoomNumber, kRoomNumberFaults)) {
        problem(Tr(fault));
    } else if (FoldCase(params.RoomNumber) == kListPageName) {
        problem(FormatText(Tr("the room number \"%s\" is taken by the forum's page"),
                           params.RoomNumber.c_str()));
    }

    const std::string_view log = fields[4];
    if (log.empty()) {
        problem(Tr("LOG is empty"));
    }
    params.LogPath =
        IsAbsolutePath(log) ? std::string(log) : std::string(listFolderPrefix) + std::string(log);
    if (params.LogPath.size() > ConvertParams::kPathTextCapacity) {
        problem(FormatText(Tr("the log's path is longer than %zu bytes"),
                           ConvertParams::kPathTextCapacity));
    }
    params.OutputFolder =
        std::string(sitePrefix) + params.ForumGoName + kSeparator + params.RoomNumber;
    if (params.OutputFolder.size() > ConvertParams::kPathTextCapacity ||
        !OutputPath::Fits(FolderPrefix(params.OutputFolder, kNativePathStyle))) {
        problem(
            FormatText(Tr("the room's folder %s is too long a path"), params.OutputFolder.c_str()));
    }
    return problems.size() == problemsBefore;
}

}  // namespace

bool ParseModeDigit(std::string_view text, int last, int& value) {
    if (text.size() != 1 || text[0] < '0' || text[0] > '0' + last) {
        return false;
    }
    value = text[0] - '0';
    return true;
}

bool ReadSiteList(std::string_view text, std::string_view listFolderPrefix,
                  std::string_view sitePrefix, int treeMode, int messageMode,
                  const TextCodec& codec, std::vector<SiteRoom>& rooms,
                  std::vector<std::string>& problems) {
    rooms.clear();
    problems.clear();
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    std::vector<ListProblem> found;
    std::string_view line;
    int lineNumber = 0;
    while (NextListLine(text, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // A line with other faults still takes part in the checks across lines, once it has
        // its fields.
        SiteRoom room;
        static_cast<void>(ReadListLine(lineNumber, line, listFolderPrefix, sitePrefix, treeMode,
                                       messageMode, codec, room, found));
        if (room.line != 0) {
            rooms.push_back(std::move(room));
        }
    }
    if (rooms.empty() && found.empty()) {  // only comments and empty lines
        found.push_back({0, Tr("the list names no room")});
    }
    // Across lines: one folder per room, and one forum name per GO name. Letter case aside, as
    // a file system that ignores it would take the names.
    std::map<std::string, const SiteRoom*> folders;
    std::map<std::string, const SiteRoom*> forums;
    for (const SiteRoom& room : rooms) {
        const std::string go = FoldCase(room.params.ForumGoName);
        const auto [folder, newFolder] =
            folders.emplace(go + '/' + FoldCase(room.params.RoomNumber), &room);
        if (!newFolder) {
            const std::string path = room.params.ForumGoName + kSeparator + room.params.RoomNumber;
            found.push_back({room.line, FormatText(Tr("the folder %s is line %d's already"),
                                                   path.c_str(), folder->second->line)});
        }
        const auto [forum, newForum] = forums.emplace(go, &room);
        const ConvertParams& first = forum->second->params;
        if (newForum) {
            continue;
        }
        if (first.ForumGoName != room.params.ForumGoName) {
            found.push_back(
                {room.line, FormatText(Tr("the GO name %s differs from %s on line %d only in "
                                          "letter case; give both the same"),
                                       room.params.ForumGoName.c_str(), first.ForumGoName.c_str(),
                                       forum->second->line)});
        } else if (first.ForumName != room.params.ForumName) {
            found.push_back(
                {room.line,
                 FormatText(Tr("the forum of GO name %s is \"%s\" here but \"%s\" "
                               "on line %d"),
                            room.params.ForumGoName.c_str(), room.params.ForumName.c_str(),
                            first.ForumName.c_str(), forum->second->line)});
        }
    }
    // In line order; the checks across lines come after the lines' own.
    std::stable_sort(found.begin(), found.end(),
                     [](const ListProblem& a, const ListProblem& b) { return a.line < b.line; });
    for (const ListProblem& problem : found) {
        problems.push_back(problem.line == 0
                               ? problem.text
                               : FormatText(Tr("line %d: %s"), problem.line, problem.text.c_str()));
    }
    if (!problems.empty()) {
        rooms.clear();
        return false;
    }
    return true;
}

}  // namespace quorvan
