#pragma once

// Independent checks of a CThreadTable, shared by its tests and its fuzz target:
// - CThreadTableModel: the table's rules written out plainly over a std::vector, with the
//   subtree walk as the recursive rule it is defined by (only for small tables: its depth is the
//   input's); the real table must match it entry for entry, repeated numbers included;
// - CheckTreeShape: the tree's invariants computed from the entries alone, for tables whose
//   posting numbers are all different (so that every parent is one entry).
// Both return an empty string when all holds, else a description of the first fault.

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "log/log_format.h"
#include "log/shift_jis.h"
#include "threads/thread_table.h"

namespace quorvan::testing {

struct ModelEntry {
    std::int32_t number = 0;
    std::int32_t parent = -1;
    std::int32_t depth = 0;
    std::int32_t threadNo = 0;
    std::uint64_t branchMask = 0;
    std::string dateTime;
    std::string senderId;
    std::string mark;
    std::string title;
    bool split = false;
};

class CThreadTableModel {
  public:
    void Insert(std::int32_t number, std::int32_t replyTo, std::string_view line,
                std::int32_t threadNumber) {
        const TableFields fields = CutTableFields(line);
        ModelEntry entry;
        entry.number = number;
        entry.threadNo = threadNumber;
        entry.dateTime = UpToNul(fields.dateTime);
        entry.senderId = UpToNul(fields.senderId);
        entry.mark = UpToNul(fields.mark);
        entry.title = fields.title;
        std::size_t place = m_entries.size();
        bool isRoot = true;
        if (replyTo != -1) {
            for (std::size_t i = 0; i < m_entries.size(); ++i) {
                if (m_entries[i].number == replyTo) {
                    const std::string parentText = Skip(OwnText(m_entries[i]));
                    const std::string replyText = Skip(std::string(fields.replyText));
                    entry.split = parentText.compare(0, replyText.size(), replyText) == 0 &&
                                  parentText.size() >= replyText.size();
                    entry.parent = replyTo;
                    entry.depth = m_entries[i].depth + 1;
                    place = MarkSubtree(i, m_entries[i].depth);
                    isRoot = false;
                    break;
                }
            }
        }
        if (isRoot) {
            for (std::size_t i = 0; i < m_entries.size(); ++i) {
                if (m_entries[i].parent < 0 && m_entries[i].number > number) {
                    place = i;
                    break;
                }
            }
        }
        if (place < m_entries.size() && m_entries[place].parent >= 0) {
            const ModelEntry& next = m_entries[place];
            entry.branchMask = next.branchMask | Bit(next.depth - 1);
        }
        m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(place), entry);
    }

    std::int32_t ThreadNumberOf(std::int32_t number) const {
        for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
            if (it->number == number) {
                return it->threadNo;
            }
        }
        return number;
    }

    const std::vector<ModelEntry>& Entries() const { return m_entries; }

  private:
    // The fixed fields are zero-terminated, so a NUL byte ends them (the log reader never
    // yields one; the title keeps every byte).
    static std::string UpToNul(std::string_view text) {
        return std::string(text.substr(0, text.find('\0')));
    }
    static std::uint64_t Bit(std::int32_t column) {
        return column >= 0 && column < 64 ? std::uint64_t{1} << column : 0;
    }
    static std::string Skip(const std::string& text) {
        const std::size_t first = text.find_first_not_of(' ');
        return first == std::string::npos ? std::string() : text.substr(first);
    }
    static std::string OwnText(const ModelEntry& entry) {
        if (entry.parent < 0) {
            return entry.title;
        }
        return entry.title.size() > kReplyReferenceWidth ? entry.title.substr(kReplyReferenceWidth)
                                                         : std::string();
    }
    std::size_t MarkSubtree(std::size_t index, std::int32_t column) {
        const std::int32_t p = m_entries[index].number;
        std::size_t a = index + 1;
        while (a < m_entries.size()) {
            ModelEntry& e = m_entries[a];
            if (e.parent == -1) {
                break;
            }
            if (e.parent == p) {
                e.branchMask |= Bit(column);
                ++a;
            } else if (e.parent == m_entries[a - 1].number) {
                a = MarkSubtree(a - 1, column);
            } else {
                break;
            }
        }
        return a;
    }

    std::vector<ModelEntry> m_entries;
};

inline std::string Describe(const char* what, std::int32_t index) {
    char text[96];
    std::snprintf(text, sizeof text, "%s at index %d", what, static_cast<int>(index));
    return text;
}

// The table against the model, entry for entry, with the table's own capacity rule.
inline std::string CompareWithModel(const CThreadTable& table, const CThreadTableModel& model) {
    const auto& expected = model.Entries();
    if (table.Count() != static_cast<std::int32_t>(expected.size())) {
        return "count differs";
    }
    if (table.Count() > 0 && table.Capacity() < table.Count() + 2) {
        return "capacity below count + 2";
    }
    for (std::int32_t i = 0; i < table.Count(); ++i) {
        const ThreadEntry& got = table.At(i);
        const ModelEntry& want = expected[static_cast<std::size_t>(i)];
        if (got.number != want.number)
            return Describe("number differs", i);
        if (got.parent != want.parent)
            return Describe("parent differs", i);
        if (got.depth != want.depth)
            return Describe("depth differs", i);
        if (got.threadNo != want.threadNo)
            return Describe("threadNo differs", i);
        if (got.branchMask != want.branchMask)
            return Describe("branchMask differs", i);
        if (CThreadTable::DateTime(got) != want.dateTime)
            return Describe("dateTime differs", i);
        if (CThreadTable::SenderId(got) != want.senderId)
            return Describe("senderId differs", i);
        if (CThreadTable::Mark(got) != want.mark)
            return Describe("mark differs", i);
        if (table.Title(got) != want.title)
            return Describe("title differs", i);
        if (CThreadTable::IsSplit(got) != want.split)
            return Describe("split form differs", i);
    }
    return {};
}

// The tree's invariants from the entries alone. `registration` lists the posting numbers in the
// order they were inserted; all numbers must differ.
inline std::string CheckTreeShape(const CThreadTable& table,
                                  const std::vector<std::int32_t>& registration) {
    std::map<std::int32_t, std::size_t> order;
    for (std::size_t i = 0; i < registration.size(); ++i) {
        order[registration[i]] = i;
    }
    const std::int32_t count = table.Count();
    if (count > 0 && table.Capacity() < count + 2) {
        return "capacity below count + 2";
    }
    std::map<std::int32_t, std::int32_t> indexOf;
    for (std::int32_t i = 0; i < count; ++i) {
        indexOf[table.At(i).number] = i;
    }
    // The parent's index of every entry, -1 for a root.
    std::vector<std::int32_t> parentIndex(static_cast<std::size_t>(count), -1);
    std::int32_t lastRoot = -1;
    for (std::int32_t i = 0; i < count; ++i) {
        const ThreadEntry& e = table.At(i);
        if (e.parent == -1) {
            if (e.depth != 0 || e.branchMask != 0)
                return Describe("root with depth or mask", i);
            if (lastRoot >= 0 && table.At(lastRoot).number > e.number)
                return Describe("roots out of order", i);
            lastRoot = i;
            continue;
        }
        const auto found = indexOf.find(e.parent);
        if (found == indexOf.end())
            return Describe("parent missing", i);
        const std::int32_t p = found->second;
        parentIndex[static_cast<std::size_t>(i)] = p;
        if (p >= i)
            return Describe("reply above its parent", i);
        if (e.depth != table.At(p).depth + 1)
            return Describe("depth is not parent's + 1", i);
        // Depth-first: the nearest entry above at the parent's depth is the parent.
        std::int32_t above = i - 1;
        while (above >= 0 && table.At(above).depth > table.At(p).depth) {
            --above;
        }
        if (above != p)
            return Describe("reply outside its parent's subtree", i);
        if (order.at(e.number) < order.at(table.At(p).number))
            return Describe("reply registered before its parent", i);
    }
    // Replies to one parent in registration order; hasLater: a later reply to the same parent.
    std::vector<bool> hasLater(static_cast<std::size_t>(count), false);
    for (std::int32_t i = 0; i < count; ++i) {
        for (std::int32_t j = i + 1; j < count; ++j) {
            const auto pi = parentIndex[static_cast<std::size_t>(i)];
            if (pi >= 0 && parentIndex[static_cast<std::size_t>(j)] == pi) {
                hasLater[static_cast<std::size_t>(i)] = true;
                if (order.at(table.At(j).number) < order.at(table.At(i).number))
                    return Describe("siblings out of registration order", i);
            }
        }
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const ThreadEntry& e = table.At(i);
        std::uint64_t mask = 0;
        // Walk up: the entry itself owns the last column, each ancestor the one left of it.
        std::int32_t at = i;
        for (std::int32_t depth = e.depth; depth >= 1; --depth) {
            if (depth - 1 < 64 && hasLater[static_cast<std::size_t>(at)]) {
                mask |= std::uint64_t{1} << (depth - 1);
            }
            at = parentIndex[static_cast<std::size_t>(at)];
        }
        if (mask != e.branchMask)
            return Describe("branch mask breaks the rule", i);
    }
    return {};
}

}  // namespace quorvan::testing
