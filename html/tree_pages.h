#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "html/archive_modes.h"
#include "platform/file_system.h"
#include "platform/pass_status.h"

namespace quorvan {

class CThreadTable;
struct ThreadEntry;

// A tree page's file name and the label its navigation shows.
struct TreePage {
    std::string name;   // "tree.html", "tYY.html" or "tYYMM.html"
    std::string label;  // empty, "YY年" or "YY年MM月" (CP932)
};

// The page that begins with `entry`, by the tree mode: one page, one per year or one per month
// of the entry's date.
TreePage TreePageName(TreeMode treeMode, const ThreadEntry& entry);

// Splits the filled table into pages by the tree mode and writes each page into the folder of
// `folderPrefix`. `forumName` and `roomName` are CP932 and written as they are. Where roots'
// dates do not follow their numbers, a period begins a page more than once and the later page
// replaces the earlier file: only the last page of each name is written. On kOk
// `lastPageName` is the name of the last page written; on a failure, of the page that failed,
// and `failureReason` (when given) holds the file system's reason. The rows are composed some
// threads at a time, on two threads where the system gives a second, and written in order as
// they are composed; when they do not fit in memory, kOutOfMemory comes back with that page
// incomplete; so it does, before any page is created, when the index of the threads by period
// does not fit. `memoryLimit` is a seam for tests: rows, or an index, of more bytes do not fit
// either.
PassStatus WriteTreePages(const CThreadTable& table, TreeMode treeMode, MessageMode messageMode,
                          std::string_view forumName, std::string_view roomName,
                          std::string_view folderPrefix, FileSystem& fs, std::string& lastPageName,
                          std::size_t memoryLimit = SIZE_MAX, std::string* failureReason = nullptr);

// The rows a tree page's piece gathers before it is cut, at the end of a thread.
inline constexpr std::uint32_t kTreePieceRows = 256;

}  // namespace quorvan
