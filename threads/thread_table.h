#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "threads/fallible_array.h"
#include "threads/record_array.h"

namespace quorvan {

// Where an entry's title lies in its table's text store, and its form.
struct StoredTitle {
    std::size_t offset = 0;  // first byte in the text store
    std::size_t length = 0;  // header column 40 to the end of the line, whole
    // Split form: a reply that repeats its parent's title. Its title then stands for the reply
    // reference (bytes 0 to 8) and the reply's own text (byte 9 on, header column 49 on).
    bool split = false;
};

// One posting in the thread table. A plain record: the table moves entries as bytes.
struct ThreadEntry {
    std::int32_t number;    // the posting number
    std::int32_t parent;    // the number of the posting answered; -1 for a root
    std::int32_t depth;     // 0 for a root, the parent's depth + 1 for a reply
    std::int32_t threadNo;  // the thread number given to Insert, unreduced
    // Bit k set: a vertical line passes through indentation column k of the entry's tree row,
    // because the entry's ancestor at depth k + 1 (the entry itself for the last column) has a
    // later sibling further down. Columns 64 and beyond are never marked.
    std::uint64_t branchMask;
    char dateTime[16];  // header columns 6 to 19 (YY/MM/DD HH:MM), zero-terminated
    char senderId[22];  // header columns 21 to 38 without trailing spaces, zero-terminated
    char mark[2];       // header column 5, zero-terminated
    StoredTitle title;  // read through CThreadTable::Title and its companions
};

// Every posting of one run, in the order the tree pages list them: roots in ascending order of
// their number (equal numbers in registration order), each followed by its replies depth-first,
// the replies to one parent in registration order. Entries lie in one contiguous block; titles
// lie whole in a growable text store beside it.
//
// Use: Insert every posting in log order, then read entries 0 to Count() - 1 with At. A
// reference to an entry stays valid only until the next Insert. One thread uses a table.
class CThreadTable : public CRecordArray {
  public:
    CThreadTable();

    // Registers a posting. `number` and `replyTo` come from its PostingHeader (replyTo -1 when
    // the title has no reply reference); `headerLine` is its raw header line, read only for the
    // call; `threadNumber` is stored as the entry's threadNo. A reply whose parent is not in the
    // table becomes a root. Returns false when memory for the entry or its title runs out; the
    // table is then as it was before the call (it may only have reserved more room).
    [[nodiscard]] bool Insert(std::int32_t number, std::int32_t replyTo,
                              std::string_view headerLine, std::int32_t threadNumber);

    // The threadNo of the entry numbered `number` that stands furthest down in the table, or
    // `number` itself when no entry has it.
    std::int32_t ThreadNumberOf(std::int32_t number) const;

    // The entry at `index`, 0 to Count() - 1. Owned by the table.
    const ThreadEntry& At(std::int32_t index) const;

    // The title of an entry of this table as the header carries it from column 40: whole, reply
    // reference included. The view lies in the table's text store and, like the entry, stays
    // valid only until the next Insert, which may move the store.
    std::string_view Title(const ThreadEntry& entry) const;
    // Whether the entry is a reply that repeats its parent's title (the tree shows a comment).
    static bool IsSplit(const ThreadEntry& entry) { return entry.title.split; }
    // A reply's text after its 9-byte reply reference (header column 49 on); empty for a title
    // of 9 bytes or less.
    std::string_view ReplyText(const ThreadEntry& entry) const;
    // The text a reply to this entry is compared with: a root's whole title, a reply's ReplyText.
    std::string_view OwnText(const ThreadEntry& entry) const;

    // The zero-terminated fixed fields as views.
    static std::string_view DateTime(const ThreadEntry& entry);
    static std::string_view SenderId(const ThreadEntry& entry);
    static std::string_view Mark(const ThreadEntry& entry);

    // A seam for tests: no buffer of the table (entry block, text store, work stack) grows past
    // `bytes`; Insert fails as if the system had no memory left. The default is no limit.
    void SetMemoryLimit(std::size_t bytes);

  private:
    const ThreadEntry* Entries() const;
    ThreadEntry& Entry(std::int32_t index);
    // Sets `column` in the branch mask of every entry of the subtree below the entry at `index`
    // and returns the index right after that subtree.
    std::int32_t MarkSubtree(std::int32_t index, std::int32_t column);
    [[nodiscard]] bool ReserveText(std::size_t bytes);
    [[nodiscard]] bool ReserveStack(std::int32_t frames);
    [[nodiscard]] bool ReserveIndex(std::int32_t entries);
    [[nodiscard]] bool ReserveNumbers(std::int32_t number);
    // The index of the first entry numbered `number`, or -1 when there is none.
    std::int32_t FirstIndexOf(std::int32_t number) const;
    // How many entries are numbered `number`, and the registration id of one of them; a count
    // of -1 means the number is outside the posting numbers and must be searched for.
    struct NumberInfo {
        std::int32_t count = 0;
        std::int32_t id = 0;  // when count is 1: the registration id of that entry
    };
    NumberInfo Lookup(std::int32_t number) const;

    // The text store: every title, appended in registration order, m_textSize bytes in use.
    CFallibleArray<char> m_text;
    std::size_t m_textSize = 0;
    // MarkSubtree's pending parent numbers; as many frames as the table has entries.
    CFallibleArray<std::int32_t> m_stack;
    std::size_t m_memoryLimit = SIZE_MAX;

    // Indexes that spare Insert and ThreadNumberOf their scans in the common case; where a
    // number occurs more than once, they fall back to the scans, so every answer is the scans'.
    // Each entry has a registration id (0, 1, 2, ...): m_idAt maps table index to id and
    // m_indexOfId id to table index, both kept up to date as entries move.
    CFallibleArray<std::int32_t> m_idAt;
    CFallibleArray<std::int32_t> m_indexOfId;
    // NumberInfo of every posting number 0 to m_numbers.Capacity() - 1.
    CFallibleArray<NumberInfo> m_numbers;
    // The highest number of a root, or -1 before the first root: a new root numbered at least
    // this goes to the end of the table.
    std::int32_t m_highestRoot = -1;
};

}  // namespace quorvan
