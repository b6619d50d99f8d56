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
// reference to an entry stays valid only until the next Insert. One thread fills a table.
//
// Insert's cost does not grow with the table: it links the new entry into its thread instead of
// moving the entries after it, and the first read after an insertion lays the whole table out in
// one pass (LayOut). A thread in which a posting number occurs twice is kept as a list in table
// order instead and walked as the subtree rule walks it, since the rule then follows numbers,
// not entries: an insertion into such a thread costs the thread's length, and a reply into
// another thread as many steps as its number occurs in the table.
class CThreadTable : public CRecordArray {
  public:
    CThreadTable();

    // Registers a posting. `number` (0 or more) and `replyTo` (-1 or 0 or more) come from its
    // PostingHeader (replyTo -1 when the title has no reply reference); `headerLine` is its raw
    // header line, read only for the call; `threadNumber` is stored as the entry's threadNo. A
    // reply whose parent is not in the table becomes a root. Returns false when memory for the
    // entry or its title runs out; the table is then as it was before the call (it may only have
    // reserved more room).
    [[nodiscard]] bool Insert(std::int32_t number, std::int32_t replyTo,
                              std::string_view headerLine, std::int32_t threadNumber);

    // The threadNo of the entry numbered `number` that stands furthest down in the table, or
    // `number` itself when no entry has it.
    std::int32_t ThreadNumberOf(std::int32_t number) const;

    // Puts the entries in table order, with their branch masks, when an Insert came since the
    // last time; time linear in the table, no memory taken (Insert reserved it). At does it
    // itself; a table that several threads read must be laid out before they start.
    void LayOut() const;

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

    // A seam for tests: no buffer of the table (entry block, text store, links, indexes) grows
    // past `bytes`; Insert fails as if the system had no memory left. The default is no limit.
    void SetMemoryLimit(std::size_t bytes);

  private:
    // Entries are known by their registration id (0, 1, 2, ...) while the table fills; the
    // layout moves them in the block, and Link::index and m_idAt keep track.
    static constexpr std::int32_t kNone = -1;
    // Where an entry stands in its thread.
    struct Link {
        std::int32_t root;         // the id of the thread's root
        std::int32_t up;           // the parent's id; kNone for a root
        std::int32_t firstChild;   // the first reply to it, kNone when there is none
        std::int32_t lastChild;    // the latest reply to it
        std::int32_t nextSibling;  // the next reply to its parent
        std::int32_t below;        // in a listed thread: the entry below it, kNone at the end
        std::int32_t sameNumber;   // the entry registered before it with its number, or kNone
        std::int32_t listed;       // on a root: 1 when its thread is kept as a list
        std::int32_t index;        // where the entry stands in the block
    };
    // The entries that carry one number: the first and the last in table order, and the latest
    // registered (from which sameNumber goes back). Ids plus one, so that zero bytes are empty.
    struct NumberSlot {
        std::int32_t firstPlus1;
        std::int32_t lastPlus1;
        std::int32_t latestPlus1;
    };
    struct OtherNumber {
        std::int32_t number;
        NumberSlot slot;
    };

    ThreadEntry& Entry(std::int32_t index);
    ThreadEntry& EntryOf(std::int32_t id);
    const ThreadEntry& EntryOf(std::int32_t id) const;
    // LayOut's work: the roots in order, each thread listed, the entries swapped into place.
    void Arrange();
    // Lists the thread of `root` in table order and gives its entries their branch masks.
    void ListThread(std::int32_t root);
    // Whether the thread of `root` holds an entry numbered `number`.
    bool ThreadHolds(std::int32_t root, std::int32_t number) const;
    // Whether entry `a` stands above entry `b` in table order.
    bool Above(std::int32_t a, std::int32_t b) const;
    // The subtree walk in a listed thread: marks `column` on the subtree below `id` and gives the
    // entry the walk ended after (`id` or the subtree's last) and the one it stopped at (kNone at
    // the thread's end).
    void MarkSubtree(std::int32_t id, std::int32_t column, std::int32_t& after, std::int32_t& stop);
    // The slot of `number`, or null when no entry has had it.
    const NumberSlot* FindSlot(std::int32_t number) const;
    // The slot of `number` for a new entry; Reserve has made room for it.
    NumberSlot& TakeSlot(std::int32_t number);
    [[nodiscard]] bool ReserveText(std::size_t bytes);
    // Makes room in the links, indexes and work arrays for one more entry, numbered `number`.
    [[nodiscard]] bool Reserve(std::int32_t number);

    // The text store: every title, appended in registration order, m_textSize bytes in use.
    CFallibleArray<char> m_text;
    std::size_t m_textSize = 0;
    std::size_t m_memoryLimit = SIZE_MAX;

    CFallibleArray<Link> m_links;          // by id
    CFallibleArray<std::int32_t> m_idAt;   // by index in the block: the entry's id
    CFallibleArray<std::int32_t> m_roots;  // the roots' ids, m_rootCount of them
    std::int32_t m_rootCount = 0;
    // Work room for as many numbers as the table has entries: the layout's ids in table order,
    // or the subtree walk's stack of parent numbers.
    CFallibleArray<std::int32_t> m_work;
    CFallibleArray<NumberSlot> m_numbers;  // by number, for the posting numbers
    CFallibleArray<OtherNumber> m_others;  // any other number, m_otherCount of them
    std::int32_t m_otherCount = 0;
    // Whether an Insert came since the last layout.
    bool m_unsettled = false;
};

}  // namespace quorvan
