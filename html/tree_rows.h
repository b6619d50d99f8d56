#pragma once

#include <string_view>

#include "html/archive_modes.h"
#include "html/byte_buffer.h"

namespace quorvan {

class CThreadTable;

// Appends to `out` the row tables of one tree page and the page's end: a row for every posting
// of every thread that has a posting in the period (every posting in tree mode 0), in table
// order, each with its indentation glyphs, icon, link into its message file, title, sender ID
// and date. `period` is the date-time text of the page's first entry; its first 2 bytes (tree
// mode 1) or 5 bytes (tree mode 2) count. Reads the table, changes nothing. When `out` cannot
// grow, it is marked out of memory (CByteBuffer::OutOfMemory) and its rows are incomplete.
void WriteTreeRows(CByteBuffer& out, const CThreadTable& table, TreeMode treeMode,
                   MessageMode messageMode, std::string_view period);

}  // namespace quorvan
