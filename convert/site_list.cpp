#include "convert/site_list.h"

#include <algorithm>
#include <map>
#include <utility>

#include "html/output_path.h"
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

// Why `name` cannot be a folder of the site, or nullptr if it can.
const char* FolderNameFault(std::string_view name) {
    if (name.empty()) {
        return "is empty";
    }
    if (name == "." || name == "..") {
        return "is \".\" or \"..\", which names no folder of its own";
    }
    // A space at either end is invisible in a list and dropped by some file systems: the folder
    // would not be the one the list seems to name.
    if (name.front() == ' ' || name.back() == ' ') {
        return "begins or ends with a space";
    }
    for (const char byte : name) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '/' || c == '\\') {
            return "holds a path separator ('/' or '\\')";
        }
        if (c < 0x20 || c == 0x7F) {
            return "holds a control character";
        }
    }
    return nullptr;
}

std::string LineProblem(int line, const std::string& text) {
    return "line " + std::to_string(line) + ": " + text;
}

// The line number of a LineProblem text; 0 for a problem of the whole list.
int ProblemLine(std::string_view problem) {
    constexpr std::string_view kLine = "line ";
    int line = 0;
    if (problem.substr(0, kLine.size()) == kLine) {
        for (std::size_t i = kLine.size();
             i < problem.size() && problem[i] >= '0' && problem[i] <= '9'; ++i) {
            line = line * 10 + (problem[i] - '0');
        }
    }
    return line;
}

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
                  const TextCodec& codec, SiteRoom& room, std::vector<std::string>& problems) {
    const std::size_t problemsBefore = problems.size();
    const auto problem = [&](const std::string& text) {
        problems.push_back(LineProblem(lineNumber, text));
    };
    // A NUL would end a path or a name early wherever the system reads it.
    if (line.find('\0') != std::string_view::npos) {
        problem("holds a NUL byte");
        return false;
    }
    std::string native;
    if (!Utf8ToNative(codec, line, native)) {
        problem("not UTF-8 text");
        return false;
    }
    const std::vector<std::string_view> fields = SplitFields(native);
    if (fields.size() != 5 && fields.size() != 7) {
        problem("has " + std::to_string(fields.size()) +
                " fields; a room needs 5 (FORUM, GO, ROOM-NUMBER, ROOM-NAME, LOG), or 7 with "
                "TREE-DIGIT and MESSAGE-DIGIT, split by TABs");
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
            problem("TREE-DIGIT must be 0, 1 or 2");
        }
        if (!ParseModeDigit(fields[6], 3, messageMode)) {
            problem("MESSAGE-DIGIT must be 0, 1, 2 or 3");
        }
    }
    // Both digits were checked against the modes' documented values.
    params.TreeMode = static_cast<TreeMode>(treeMode);
    params.MessageMode = static_cast<MessageMode>(messageMode);

    const struct {
        const char* what;
        const std::string& text;
        std::size_t capacity;
    } names[] = {
        {"the forum name", params.ForumName, ConvertParams::kForumNameCapacity},
        {"the GO name", params.ForumGoName, ConvertParams::kForumGoNameCapacity},
        {"the room number", params.RoomNumber, ConvertParams::kRoomNumberCapacity},
        {"the room name", params.RoomName, ConvertParams::kRoomNameCapacity},
    };
    for (const auto& name : names) {
        if (FitCp932(codec, name.text, name.capacity) < name.text.size()) {
            problem(std::string(name.what) + " is longer than " + std::to_string(name.capacity) +
                    " bytes in Shift-JIS");
        }
    }
    if (const char* fault = FolderNameFault(params.ForumGoName)) {
        problem(std::string("the GO name ") + fault);
    } else if (FoldCase(params.ForumGoName) == kImageFolder ||
               FoldCase(params.ForumGoName) == kListPageName) {
        problem("the GO name \"" + params.ForumGoName + "\" is taken by the site's own " +
                std::string(FoldCase(params.ForumGoName) == kImageFolder ? "icon folder"
                                                                         : "index page"));
    }
    if (const char* fault = FolderNameFault(params.RoomNumber)) {
        problem(std::string("the room number ") + fault);
    } else if (FoldCase(params.RoomNumber) == kListPageName) {
        problem("the room number \"" + params.RoomNumber + "\" is taken by the forum's page");
    }

    const std::string_view log = fields[4];
    if (log.empty()) {
        problem("LOG is empty");
    }
    params.LogPath =
        IsAbsolutePath(log) ? std::string(log) : std::string(listFolderPrefix) + std::string(log);
    if (params.LogPath.size() > ConvertParams::kPathTextCapacity) {
        problem("the log's path is longer than " +
                std::to_string(ConvertParams::kPathTextCapacity) + " bytes");
    }
    params.OutputFolder =
        std::string(sitePrefix) + params.ForumGoName + kSeparator + params.RoomNumber;
    if (params.OutputFolder.size() > ConvertParams::kPathTextCapacity ||
        !OutputPath::Fits(FolderPrefix(params.OutputFolder, kNativePathStyle))) {
        problem("the room's folder " + params.OutputFolder + " is too long a path");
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
                                       messageMode, codec, room, problems));
        if (room.line != 0) {
            rooms.push_back(std::move(room));
        }
    }
    if (rooms.empty() && problems.empty()) {  // only comments and empty lines
        problems.push_back("the list names no room");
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
            problems.push_back(
                LineProblem(room.line, "the folder " + room.params.ForumGoName + kSeparator +
                                           room.params.RoomNumber + " is line " +
                                           std::to_string(folder->second->line) + "'s already"));
        }
        const auto [forum, newForum] = forums.emplace(go, &room);
        const ConvertParams& first = forum->second->params;
        if (newForum) {
            continue;
        }
        if (first.ForumGoName != room.params.ForumGoName) {
            problems.push_back(
                LineProblem(room.line, "the GO name " + room.params.ForumGoName + " differs from " +
                                           first.ForumGoName + " on line " +
                                           std::to_string(forum->second->line) +
                                           " only in letter case; give both the same"));
        } else if (first.ForumName != room.params.ForumName) {
            problems.push_back(LineProblem(
                room.line, "the forum of GO name " + room.params.ForumGoName + " is \"" +
                               room.params.ForumName + "\" here but \"" + first.ForumName +
                               "\" on line " + std::to_string(forum->second->line)));
        }
    }
    // In line order; the checks across lines come after the lines' own.
    std::stable_sort(
        problems.begin(), problems.end(),
        [](const std::string& a, const std::string& b) { return ProblemLine(a) < ProblemLine(b); });
    if (!problems.empty()) {
        rooms.clear();
        return false;
    }
    return true;
}

}  // namespace quorvan
