#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "html/archive_modes.h"
#include "html/byte_buffer.h"
#include "threads/fallible_array.h"

namespace quorvan {

class CThreadTable;

// The threads of a filled table by the periods of their postings (the year in tree mode 1, the
// year and month in tree mode 2), so that each tree page finds its threads without walking the
// whole table. Built once per tree pass; the table must not change afterwards.
class CPeriodIndex {
  public:
    // Indexes the threads of `table` (tree mode 1 or 2). False when the index would need more
    // than `byteLimit` bytes or the memory runs out.
    [[nodiscard]] bool Build(const CThreadTable& table, TreeMode treeMode, std::size_t byteLimit);

    // A thread with a posting in a period: the period's key and the index of the thread's root.
    struct Thread {
        std::uint64_t period;
        std::int32_t start;
    };
    // The threads with a posting in the period of `dateTime`, in table order, as [first, last).
    void Find(std::string_view dateTime, const Thread*& first, const Thread*& last) const;

  private:
    std::uint64_t Key(std::string_view dateTime) const;

    std::size_t m_periodLength = 0;
    CFallibleArray<Thread> m_threads;
    std::size_t m_count = 0;
};

// Appends to `out` the row tables of one tree page and the page's end: a row for every posting
// of every thread that has a posting in the period (every posting in tree mode 0), in table
// order, each with its indentation glyphs, icon, link into its message file, title, sender ID
// and date. `period` is the date-time text of the page's first entry; its first 2 bytes (tree
// mode 1) or 5 bytes (tree mode 2) count. Reads the table, changes nothing. When `out` cannot
// grow, it is marked out of memory (CByteBuffer::OutOfMemory) and its rows are incomplete.
// `index`, when given, is the table's CPeriodIndex: the rows are the same, found through it.
// `handOver`, when given, takes the rows composed so far whenever a thread's rows end and at
// least kRowsHandOverBytes have gathered, and `out` is emptied; once it answers false no more
// rows are composed. `out` then ends with the rest of the page.
void WriteTreeRows(CByteBuffer& out, const CThreadTable& table, TreeMode treeMode,
                   MessageMode messageMode, std::string_view period,
                   const CPeriodIndex* index = nullptr,
                   const std::function<bool(std::string_view rows)>& handOver = {});

// The rows WriteTreeRows gathers before it hands them over.
inline constexpr std::size_t kRowsHandOverBytes = 64 * 1024;

}  // namespace quorvan
