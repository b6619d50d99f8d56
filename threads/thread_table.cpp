#include "threads/thread_table.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "log/log_format.h"
#include "log/shift_jis.h"

namespace quorvan {

// Entries are moved and grown as raw bytes.
static_assert(std::is_trivially_copyable_v<ThreadEntry>);
static_assert(sizeof(ThreadEntry) % alignof(ThreadEntry) == 0);

namespace {

constexpr int kMaskColumns = 64;
// Posting numbers have five digits; other numbers are searched for.
constexpr std::int32_t kNumberLimit = 100000;

// The bit of indentation column `column`; columns outside the mask have none.
std::uint64_t ColumnBit(std::int32_t column) {
    if (column < 0 || column >= kMaskColumns) {
        return 0;
    }
    return std::uint64_t{1} << column;
}

std::string_view SkipLeadingSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// Copies `text` into a fixed field, zero-terminated; the caller's cut keeps it short enough.
template <std::size_t N>
void CopyField(char (&field)[N], std::string_view text) {
    assert(text.size() < N);
    const std::size_t length = std::min(text.size(), N - 1);
    if (length > 0) {
        std::memcpy(field, text.data(), length);
    }
    field[length] = '\0';
}

template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
    const void* end = std::memchr(field, '\0', N);
    return {field,
            end == nullptr ? N : static_cast<std::size_t>(static_cast<const char*>(end) - field)};
}

}  // namespace

CThreadTable::CThreadTable() : CRecordArray(static_cast<std::int32_t>(sizeof(ThreadEntry))) {}

void CThreadTable::SetMemoryLimit(std::size_t bytes) {
    m_memoryLimit = bytes;
    CRecordArray::SetMemoryLimit(bytes);
}

ThreadEntry& CThreadTable::Entry(std::int32_t index) {
    assert(index >= 0 && index < Capacity());
    // The block was created by malloc, realloc or a reservation, which give plain records life.
    return static_cast<ThreadEntry*>(static_cast<void*>(Records()))[index];
}

ThreadEntry& CThreadTable::EntryOf(std::int32_t id) {
    return Entry(m_links[id].index);
}

const ThreadEntry& CThreadTable::EntryOf(std::int32_t id) const {
    return static_cast<const ThreadEntry*>(static_cast<const void*>(Records()))[m_links[id].index];
}

const ThreadEntry& CThreadTable::At(std::int32_t index) const {
    assert(index >= 0 && index < Count());
    LayOut();
    return static_cast<const ThreadEntry*>(static_cast<const void*>(Records()))[index];
}

std::string_view CThreadTable::Title(const ThreadEntry& entry) const {
    if (entry.title.length == 0) {
        return {};
    }
    return {m_text.Data() + entry.title.offset, entry.title.length};
}

std::string_view CThreadTable::ReplyText(const ThreadEntry& entry) const {
    const std::string_view title = Title(entry);
    return title.substr(std::min(title.size(), kReplyReferenceWidth));
}

std::string_view CThreadTable::OwnText(const ThreadEntry& entry) const {
    return entry.parent < 0 ? Title(entry) : ReplyText(entry);
}

std::string_view CThreadTable::DateTime(const ThreadEntry& entry) {
    return FieldText(entry.dateTime);
}

std::string_view CThreadTable::SenderId(const ThreadEntry& entry) {
    return FieldText(entry.senderId);
}

std::string_view CThreadTable::Mark(const ThreadEntry& entry) {
    return FieldText(entry.mark);
}

bool CThreadTable::ReserveText(std::size_t bytes) {
    const std::size_t capacity = m_text.Capacity();
    if (bytes <= capacity - m_textSize) {
        return true;
    }
    if (bytes > std::numeric_limits<std::size_t>::max() - m_textSize) {
        return false;
    }
    const std::size_t needed = m_textSize + bytes;
    std::size_t wanted = std::max<std::size_t>(needed, 4096);
    if (capacity <= std::numeric_limits<std::size_t>::max() / 2) {
        wanted = std::max(wanted, capacity * 2);
    }
    // Near the limit, take no more than is needed.
    if (wanted > m_memoryLimit) {
        wanted = needed;
    }
    return m_text.Resize(wanted, m_memoryLimit);
}

bool CThreadTable::Reserve(std::int32_t number) {
    const auto grow = [this](auto& array, std::size_t wanted) {
        return wanted <= array.Capacity() || array.Resize(wanted, m_memoryLimit);
    };
    const auto slots = static_cast<std::size_t>(Capacity());
    if (!grow(m_links, slots) || !grow(m_idAt, slots) || !grow(m_work, slots) ||
        !grow(m_roots, static_cast<std::size_t>(m_rootCount) + 1)) {
        return false;
    }
    if (number >= kNumberLimit) {
        const auto wanted = static_cast<std::size_t>(m_otherCount) + 1;
        return wanted <= m_others.Capacity() || m_others.Resize(wanted, m_memoryLimit);
    }
    const auto capacity = static_cast<std::int32_t>(m_numbers.Capacity());
    if (number < capacity) {
        return true;
    }
    // Added slots are zero bytes: no entry with the number.
    const std::int32_t wanted = std::min(kNumberLimit, std::max(number + 1, capacity * 2));
    return m_numbers.Resize(static_cast<std::size_t>(wanted), m_memoryLimit);
}

const CThreadTable::NumberSlot* CThreadTable::FindSlot(std::int32_t number) const {
    if (number < 0) {
        return nullptr;
    }
    if (number < kNumberLimit) {
        const auto index = static_cast<std::size_t>(number);
        return index < m_numbers.Capacity() ? &m_numbers[index] : nullptr;
    }
    // Numbers past the five digits come only from callers other than the run: a scan will do.
    for (std::int32_t i = 0; i < m_otherCount; ++i) {
        if (m_others[i].number == number) {
            return &m_others[i].slot;
        }
    }
    return nullptr;
}

CThreadTable::NumberSlot& CThreadTable::TakeSlot(std::int32_t number) {
    if (const NumberSlot* slot = FindSlot(number)) {
        return const_cast<NumberSlot&>(*slot);
    }
    // Reserve made room for the number: a posting number's slot, or one more other number.
    assert(number >= kNumberLimit);
    OtherNumber& other = m_others[m_otherCount++];
    other = OtherNumber{number, NumberSlot{}};
    return other.slot;
}

bool CThreadTable::ThreadHolds(std::int32_t root, std::int32_t number) const {
    const NumberSlot* slot = FindSlot(number);
    for (std::int32_t id = slot != nullptr ? slot->latestPlus1 - 1 : kNone; id != kNone;
         id = m_links[id].sameNumber) {
        if (m_links[id].root == root) {
            return true;
        }
    }
    return false;
}

bool CThreadTable::Above(std::int32_t a, std::int32_t b) const {
    const std::int32_t rootA = m_links[a].root;
    const std::int32_t rootB = m_links[b].root;
    if (rootA != rootB) {
        // Threads stand in the order of their roots' numbers, equal numbers in registration order.
        const std::int32_t numberA = EntryOf(rootA).number;
        const std::int32_t numberB = EntryOf(rootB).number;
        return numberA != numberB ? numberA < numberB : rootA < rootB;
    }
    // Two entries of one thread are asked about only when they share a number, and such a
    // thread is listed.
    assert(m_links[rootA].listed != 0);
    for (std::int32_t id = rootA; id != kNone; id = m_links[id].below) {
        if (id == a || id == b) {
            return id == a && a != b;
        }
    }
    return false;
}

void CThreadTable::ListThread(std::int32_t root) {
    // Depth-first through the replies, in registration order, without a stack: after an entry
    // come its first reply, else its next sibling, else the next sibling of its nearest
    // ancestor that has one.
    std::int32_t previous = root;
    std::int32_t id = m_links[root].firstChild;
    while (id != kNone) {
        const Link& link = m_links[id];
        ThreadEntry& entry = EntryOf(id);
        // The columns left of its own are its parent's; its own is marked when a later reply to
        // the same parent stands further down.
        entry.branchMask = EntryOf(link.up).branchMask |
                           (link.nextSibling != kNone ? ColumnBit(entry.depth - 1) : 0);
        m_links[previous].below = id;
        previous = id;
        if (link.firstChild != kNone) {
            id = link.firstChild;
            continue;
        }
        while (id != root && m_links[id].nextSibling == kNone) {
            id = m_links[id].up;
        }
        id = id == root ? kNone : m_links[id].nextSibling;
    }
    m_links[previous].below = kNone;
    m_links[root].listed = 1;
}

// The subtree walk over a listed thread, with the nesting kept on a stack of parent numbers
// instead of the call stack, so that a reply chain of any depth cannot exhaust it. Each frame
// stands for the entry whose replies are being marked: an entry that replies to the frame's
// number is marked; one that replies to the entry right above it opens a frame for that entry
// (and is marked there); anything else closes the frame, and the frame below looks at the same
// entry again. The thread's end, or an entry no open frame takes, ends the walk.
void CThreadTable::MarkSubtree(std::int32_t id, std::int32_t column, std::int32_t& after,
                               std::int32_t& stop) {
    const std::uint64_t bit = ColumnBit(column);
    std::int32_t frames = 0;
    m_work[frames++] = EntryOf(id).number;
    after = id;
    stop = m_links[id].below;
    while (stop != kNone) {
        ThreadEntry& entry = EntryOf(stop);
        if (entry.parent == m_work[frames - 1]) {
            entry.branchMask |= bit;
            after = stop;
            stop = m_links[stop].below;
        } else if (entry.parent == EntryOf(after).number) {
            // Every frame marks the entry that opened it, so frames never outnumber the entries,
            // and the stack was reserved for that many.
            assert(static_cast<std::size_t>(frames) < m_work.Capacity());
            m_work[frames++] = entry.parent;
        } else if (--frames == 0) {
            break;
        }
    }
}

bool CThreadTable::Insert(std::int32_t number, std::int32_t replyTo, std::string_view headerLine,
                          std::int32_t threadNumber) {
    assert(number >= 0 && replyTo >= -1);
    const TableFields fields = CutTableFields(headerLine);

    // Everything that can fail comes first, so that a failure leaves the table untouched.
    if (!ReserveSlot() || !Reserve(number) || !ReserveText(fields.title.size())) {
        return false;
    }

    const std::int32_t id = Count();
    // A new entry goes to the end of the block until the next layout.
    Link link{id, kNone, kNone, kNone, kNone, kNone, kNone, 0, id};
    ThreadEntry entry{};
    entry.number = number;
    entry.parent = -1;
    entry.threadNo = threadNumber;
    bool split = false;
    // Numbers may repeat: the first entry with the number in table order is the parent.
    const NumberSlot* parentSlot = replyTo != -1 ? FindSlot(replyTo) : nullptr;
    const std::int32_t parentId = parentSlot != nullptr ? parentSlot->firstPlus1 - 1 : kNone;
    if (parentId != kNone) {
        const ThreadEntry& found = EntryOf(parentId);
        const std::string_view parentText = SkipLeadingSpaces(OwnText(found));
        const std::string_view replyText = SkipLeadingSpaces(fields.replyText);
        // An empty reply text, or one of spaces only, always repeats its parent's title.
        split = parentText.starts_with(replyText);
        entry.parent = replyTo;
        entry.depth = found.depth + 1;
        const std::int32_t root = m_links[parentId].root;
        link.root = root;
        link.up = parentId;
        if (m_links[root].listed == 0 && ThreadHolds(root, number)) {
            ListThread(root);
        }
        if (m_links[root].listed != 0) {
            std::int32_t after = kNone;
            std::int32_t stop = kNone;
            MarkSubtree(parentId, found.depth, after, stop);
            // The new entry stands right below its parent's subtree, so its own column stays
            // clear. An entry below it in the thread is a later sibling of one of its
            // ancestors: the two rows share the columns left of that reply's last one, and that
            // column passes through here.
            if (stop != kNone) {
                const ThreadEntry& next = EntryOf(stop);
                entry.branchMask = next.branchMask | ColumnBit(next.depth - 1);
            }
            m_links[after].below = id;
            link.below = stop;
        } else {
            Link& parent = m_links[parentId];
            if (parent.lastChild == kNone) {
                parent.firstChild = id;
            } else {
                m_links[parent.lastChild].nextSibling = id;
            }
            parent.lastChild = id;
        }
    } else {
        m_roots[m_rootCount++] = id;
    }

    const bool added = AddSlot();
    assert(added);  // the slot was reserved above
    if (!added) {
        return false;
    }
    m_idAt[id] = id;
    NumberSlot& slot = TakeSlot(number);
    link.sameNumber = slot.latestPlus1 - 1;
    m_links[id] = link;
    CopyField(entry.dateTime, fields.dateTime);
    CopyField(entry.senderId, fields.senderId);
    CopyField(entry.mark, fields.mark);
    entry.title.offset = m_textSize;
    entry.title.length = fields.title.size();
    entry.title.split = split;
    if (!fields.title.empty()) {
        std::memcpy(&m_text[m_textSize], fields.title.data(), fields.title.size());
        m_textSize += fields.title.size();
    }
    Entry(id) = entry;

    // Insertions never change the order of the entries already in the table, so the first and
    // the last of a number change only to the new entry.
    slot.latestPlus1 = id + 1;
    if (slot.firstPlus1 == 0 || Above(id, slot.firstPlus1 - 1)) {
        slot.firstPlus1 = id + 1;
    }
    if (slot.lastPlus1 == 0 || Above(slot.lastPlus1 - 1, id)) {
        slot.lastPlus1 = id + 1;
    }
    m_unsettled = true;
    return true;
}

void CThreadTable::LayOut() const {
    if (m_unsettled) {
        // The order is kept up to date lazily: the table itself was never made const, and only
        // the thread that fills it lays it out (a table that several threads read is laid out
        // before they start).
        const_cast<CThreadTable*>(this)->Arrange();
    }
}

void CThreadTable::Arrange() {
    std::int32_t* roots = m_roots.Data();
    const auto rootOrder = [this](std::int32_t a, std::int32_t b) {
        const std::int32_t numberA = EntryOf(a).number;
        const std::int32_t numberB = EntryOf(b).number;
        return numberA != numberB ? numberA < numberB : a < b;
    };
    // A log registers its roots in order but for numbers that drop.
    if (!std::is_sorted(roots, roots + m_rootCount, rootOrder)) {
        std::sort(roots, roots + m_rootCount, rootOrder);
    }
    std::int32_t placed = 0;
    for (std::int32_t r = 0; r < m_rootCount; ++r) {
        const std::int32_t root = roots[r];
        if (m_links[root].listed == 0) {
            ListThread(root);
            // A thread listed for the layout only goes on growing as a tree.
            m_links[root].listed = 0;
        }
        for (std::int32_t id = root; id != kNone; id = m_links[id].below) {
            m_work[placed++] = id;
        }
    }
    assert(placed == Count());
    // Each swap puts one entry where it belongs.
    for (std::int32_t index = 0; index < placed; ++index) {
        const std::int32_t wanted = m_work[index];
        const std::int32_t from = m_links[wanted].index;
        if (from == index) {
            continue;
        }
        std::swap(Entry(index), Entry(from));
        const std::int32_t displaced = m_idAt[index];
        m_idAt[from] = displaced;
        m_links[displaced].index = from;
        m_idAt[index] = wanted;
        m_links[wanted].index = index;
    }
    m_unsettled = false;
}

std::int32_t CThreadTable::ThreadNumberOf(std::int32_t number) const {
    const NumberSlot* slot = FindSlot(number);
    if (slot == nullptr || slot->lastPlus1 == 0) {
        return number;
    }
    return EntryOf(slot->lastPlus1 - 1).threadNo;
}

}  // namespace quorvan
