#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "html/archive_modes.h"
#include "html/byte_buffer.h"
#include "threads/fallible_array.h"

namespace quorvan {

class CThreadTable;

// The threads of a filled table by the periods of their postings (the year in tree mode 1, the
// year and month in tree mode 2; in tree mode 0 every thread once, in one period), so that each
// tree page finds its threads without walking the whole table. Built once per tree pass; the
// table must not change afterwards.
class CPeriodIndex {
  public:
    // Indexes the threads of `table` by the periods of `treeMode`. False when the index would need
    // more than `memoryLimit` bytes or the memory runs out.
    [[nodiscard]] bool Build(const CThreadTable& table, TreeMode treeMode, std::size_t memoryLimit);

    // A thread with a posting in a period: the period's key, the index of the thread's root and
    // the index after its last entry.
    struct Thread {
        std::uint64_t period;
        std::int32_t start;
        std::int32_t end;
    };
    // The threads with a posting in the period of `dateTime`, in table order, as [first, last).
    void Find(std::string_view dateTime, const Thread*& first, const Thread*& last) const;

  private:
    std::uint64_t Key(std::string_view dateTime) const;

    std::size_t m_periodLength = 0;
    CFallibleArray<Thread> m_threads;
    std::size_t m_count = 0;
};

// Where the rows of a tree page stand after some of its threads: the index the next row
// carries, and the rows of the row table it goes into (a new table starts before a root once one
// holds a hundred rows).
struct TreeRowsPosition {
    std::uint32_t rowIndex = 0;
    std::uint32_t rowsInTable = 0;
};

// Appends to `out` the rows of the page's threads `first` to `last` (a range of
// CPeriodIndex::Find for the page's period), which follow the rows that `position` stands
// after, and moves `position` past them: each row with its indentation glyphs, icon, link into
// its message file, title, sender ID and date, and the splits between row tables. `period` is
// the date-time text of the page's first entry; its first 2 bytes (tree mode 1) or 5 bytes
// (tree mode 2) count. Reads the table, changes nothing. When `out` cannot grow, it is marked
// out of memory (CByteBuffer::OutOfMemory) and its rows are incomplete.
void AppendTreeRows(CByteBuffer& out, const CThreadTable& table, TreeMode treeMode,
                    MessageMode messageMode, std::string_view period,
                    const CPeriodIndex::Thread* first, const CPeriodIndex::Thread* last,
                    TreeRowsPosition& position);

// Moves `position` past the rows of the threads `first` to `last` as AppendTreeRows does,
// without composing them (or reading the table).
void SkipTreeRows(const CPeriodIndex::Thread* first, const CPeriodIndex::Thread* last,
                  TreeRowsPosition& position);

// Appends to `out` the row tables of one whole tree page and the page's end: a row for every
// posting of every thread that has a posting in the period (every posting in tree mode 0), in
// table order. `period` as for AppendTreeRows. `index`, when given, is the table's
// CPeriodIndex: the rows are the same, found through it. When `out` cannot grow, it is marked
// out of memory and its rows are incomplete.
void WriteTreeRows(CByteBuffer& out, const CThreadTable& table, TreeMode treeMode,
                   MessageMode messageMode, std::string_view period,
                   const CPeriodIndex* index = nullptr);

}  // namespace quorvan
