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
    SetByteLimit(bytes);
}

const ThreadEntry* CThreadTable::Entries() const {
    // The block was created by malloc and realloc, which give ThreadEntry objects their life.
    return static_cast<const ThreadEntry*>(static_cast<const void*>(Records()));
}

const ThreadEntry& CThreadTable::At(std::int32_t index) const {
    assert(index >= 0 && index < Count());
    return Entries()[index];
}

ThreadEntry& CThreadTable::Entry(std::int32_t index) {
    assert(index >= 0 && index < Capacity());
    return static_cast<ThreadEntry*>(static_cast<void*>(Records()))[index];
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

bool CThreadTable::ReserveStack(std::int32_t frames) {
    const auto wanted = static_cast<std::size_t>(frames);
    return wanted <= m_stack.Capacity() || m_stack.Resize(wanted, m_memoryLimit);
}

bool CThreadTable::ReserveIndex(std::int32_t entries) {
    const auto wanted = static_cast<std::size_t>(entries);
    return (wanted <= m_idAt.Capacity() || m_idAt.Resize(wanted, m_memoryLimit)) &&
           (wanted <= m_indexOfId.Capacity() || m_indexOfId.Resize(wanted, m_memoryLimit));
}

bool CThreadTable::ReserveNumbers(std::int32_t number) {
    const auto capacity = static_cast<std::int32_t>(m_numbers.Capacity());
    if (number < capacity || number < 0 || number >= kNumberLimit) {
        return true;
    }
    // Added entries are zero bytes: NumberInfo{}, no entry with the number.
    const std::int32_t wanted = std::min(kNumberLimit, std::max(number + 1, capacity * 2));
    return m_numbers.Resize(static_cast<std::size_t>(wanted), m_memoryLimit);
}

CThreadTable::NumberInfo CThreadTable::Lookup(std::int32_t number) const {
    if (number < 0 || number >= kNumberLimit) {
        return {-1, 0};
    }
    const auto index = static_cast<std::size_t>(number);
    return index < m_numbers.Capacity() ? m_numbers[index] : NumberInfo{};
}

std::int32_t CThreadTable::FirstIndexOf(std::int32_t number) const {
    const NumberInfo info = Lookup(number);
    if (info.count == 0) {
        return -1;
    }
    if (info.count == 1) {
        return m_indexOfId[info.id];
    }
    // The number repeats (or is no posting number): the first entry in table order.
    const ThreadEntry* entries = Entries();
    for (std::int32_t i = 0; i < Count(); ++i) {
        if (entries[i].number == number) {
            return i;
        }
    }
    return -1;
}

// The subtree's walk, with the nesting kept on a stack of parent numbers instead of the call
// stack, so that a reply chain of any depth cannot exhaust it. Each frame stands for the entry
// whose replies are being marked: an entry that replies to the frame's number is marked; one
// that replies to the entry right above it opens a frame for that entry (and is marked there);
// anything else closes the frame, and the frame below looks at the same entry again. A root, or
// an entry no open frame takes, ends the walk.
std::int32_t CThreadTable::MarkSubtree(std::int32_t index, std::int32_t column) {
    const std::uint64_t bit = ColumnBit(column);
    std::int32_t frames = 0;
    m_stack[frames++] = At(index).number;
    std::int32_t a = index + 1;
    while (a < Count()) {
        ThreadEntry& entry = Entry(a);
        if (entry.parent == -1) {
            break;
        }
        if (entry.parent == m_stack[frames - 1]) {
            entry.branchMask |= bit;
            ++a;
        } else if (entry.parent == At(a - 1).number) {
            // Every frame marks the entry that opened it, so frames never outnumber the entries
            // after `index`, and the stack was reserved for that many.
            assert(static_cast<std::size_t>(frames) < m_stack.Capacity());
            m_stack[frames++] = entry.parent;
        } else if (--frames == 0) {
            break;
        }
    }
    return a;
}

bool CThreadTable::Insert(std::int32_t number, std::int32_t replyTo, std::string_view headerLine,
                          std::int32_t threadNumber) {
    const TableFields fields = CutTableFields(headerLine);

    // Everything that can fail comes first, so that a failure leaves the table untouched.
    if (!ReserveSlot() || !ReserveStack(Capacity()) || !ReserveIndex(Capacity()) ||
        !ReserveNumbers(number) || !ReserveText(fields.title.size())) {
        return false;
    }

    std::int32_t parent = -1;
    std::int32_t depth = 0;
    std::int32_t place = Count();
    bool split = false;
    if (replyTo != -1) {
        // Numbers may repeat: the first entry with the number is the parent.
        const std::int32_t i = FirstIndexOf(replyTo);
        if (i >= 0) {
            const ThreadEntry& found = At(i);
            const std::string_view parentText = SkipLeadingSpaces(OwnText(found));
            const std::string_view replyText = SkipLeadingSpaces(fields.replyText);
            // An empty reply text, or one of spaces only, always repeats its parent's title.
            split = parentText.starts_with(replyText);
            parent = replyTo;
            depth = found.depth + 1;
            place = MarkSubtree(i, found.depth);
        }
    }
    // A root goes before the first root numbered higher; when no root is, at the end.
    if (parent == -1 && number < m_highestRoot) {
        const ThreadEntry* entries = Entries();
        const std::int32_t count = Count();
        for (std::int32_t i = 0; i < count; ++i) {
            if (entries[i].parent < 0 && entries[i].number > number) {
                place = i;
                break;
            }
        }
    }

    const std::int32_t oldCount = Count();
    const bool added = AddSlot();
    assert(added);  // the slot was reserved above
    if (!added) {
        return false;
    }
    if (place < oldCount) {
        std::memmove(&Entry(place + 1), &Entry(place),
                     static_cast<std::size_t>(oldCount - place) * sizeof(ThreadEntry));
        std::memmove(&m_idAt[place + 1], &m_idAt[place],
                     static_cast<std::size_t>(oldCount - place) * sizeof(std::int32_t));
    }
    // The new entry's id is its registration order; every entry from its place on has moved.
    m_idAt[place] = oldCount;
    for (std::int32_t i = place; i <= oldCount; ++i) {
        m_indexOfId[m_idAt[i]] = i;
    }
    if (number >= 0 && number < kNumberLimit) {
        NumberInfo& info = m_numbers[number];
        ++info.count;
        info.id = oldCount;
    }
    if (parent == -1) {
        m_highestRoot = std::max(m_highestRoot, number);
    }

    ThreadEntry entry{};
    entry.number = number;
    entry.parent = parent;
    entry.depth = depth;
    entry.threadNo = threadNumber;
    entry.branchMask = 0;
    // The new entry stands right below its parent's subtree, so its own column stays clear. An
    // entry below it that is a reply is a later sibling of one of its ancestors: the two rows
    // share the columns left of that reply's last one, and that column passes through here.
    if (place + 1 < Count()) {
        const ThreadEntry& next = At(place + 1);
        if (next.parent >= 0) {
            entry.branchMask = next.branchMask | ColumnBit(next.depth - 1);
        }
    }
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
    Entry(place) = entry;
    return true;
}

std::int32_t CThreadTable::ThreadNumberOf(std::int32_t number) const {
    const NumberInfo info = Lookup(number);
    if (info.count == 0) {
        return number;
    }
    if (info.count == 1) {
        return At(m_indexOfId[info.id]).threadNo;
    }
    // The number repeats (or is no posting number): the last entry in table order.
    const ThreadEntry* entries = Entries();
    for (std::int32_t i = Count() - 1; i >= 0; --i) {
        if (entries[i].number == number) {
            return entries[i].threadNo;
        }
    }
    return number;
}

}  // namespace quorvan
