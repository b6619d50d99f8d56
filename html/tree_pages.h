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
// `folderPrefix`. `forumName` and `roomName` are CP932 and written as they are. On kOk the
// result's path is the last page written (empty for an empty table); on a failure, the page that
// failed, with the file system's reason. Pages that do not fit in memory end the pass with
// kOutOfMemory; `memoryLimit` is a seam for tests: rows, or the index by period, of more bytes do
// not fit either. How the pages are cut, composed and written is told in tree_pages.cpp.
PassResult WriteTreePages(const CThreadTable& table, TreeMode treeMode, MessageMode messageMode,
                          std::string_view forumName, std::string_view roomName,
                          std::string_view folderPrefix, FileSystem& fs,
                          std::size_t memoryLimit = SIZE_MAX);

// The rows a tree page's piece gathers before it is cut, at the end of a thread.
inline constexpr std::uint32_t kTreePieceRows = 256;

}  // namespace quorvan
