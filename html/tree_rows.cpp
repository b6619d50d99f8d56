#include "html/tree_rows.h"

#include <algorithm>
#include <cstdint>

#include "html/decimal.h"
#include "html/html_templates.h"
#include "html/message_pages.h"
#include "html/text_to_html.h"
#include "threads/thread_table.h"

namespace quorvan {

namespace {

// The branch mask has 64 columns; a deeper row draws its corner or tee in the last of them.
constexpr std::int32_t kMaskColumns = 64;

// The bytes of a date-time that name its period: none in tree mode 0, whose one page is one
// period.
std::size_t PeriodLength(TreeMode treeMode) {
    switch (treeMode) {
        case TreeMode::kOnePage:
            return 0;
        case TreeMode::kPerYear:
            return 2;
        default:
            return 5;
    }
}

bool InPeriod(const ThreadEntry& entry, TreeMode treeMode, std::string_view period) {
    if (treeMode == TreeMode::kOnePage) {
        return true;
    }
    const std::size_t length = PeriodLength(treeMode);
    return CThreadTable::DateTime(entry).substr(0, length) == period.substr(0, length);
}

// The indentation of a row: a glyph per column, white runs wrapped in font tags. Columns before
// the last show a line (normal where the mask bit is set, white where it is clear); the last
// shows a tee where its bit is set, else a corner. Rows deeper than the mask end at its last
// column, so the white font is always closed before the icon.
void AppendIndentation(CByteBuffer& out, const ThreadEntry& entry) {
    const std::int32_t columns = entry.depth < kMaskColumns ? entry.depth : kMaskColumns;
    bool white = false;
    for (std::int32_t k = 0; k < columns; ++k) {
        const bool marked = ((entry.branchMask >> k) & 1U) != 0;
        const bool last = k == columns - 1;
        const bool wantWhite = !marked && !last;
        if (wantWhite && !white) {
            out.Append(html::kWhiteOpen);
        } else if (!wantWhite && white) {
            out.Append(html::kWhiteClose);
        }
        white = wantWhite;
        if (!last) {
            out.Append(html::kGlyphVertical);
        } else {
            out.Append(marked ? html::kGlyphTee : html::kGlyphCorner);
        }
    }
}

void AppendRow(CByteBuffer& out, const CThreadTable& table, const ThreadEntry& entry,
               TreeMode treeMode, MessageMode messageMode, std::string_view period,
               std::uint32_t rowIndex) {
    const bool root = entry.parent < 0;
    const bool inPeriod = InPeriod(entry, treeMode, period);
    const auto number = static_cast<std::uint32_t>(entry.number);
    const std::string_view dateTime = CThreadTable::DateTime(entry);

    out.Append(html::kRowOpen);
    AppendIndentation(out, entry);
    out.Append(html::kRowIconOpen);
    if (root) {
        out.Append(inPeriod ? html::kIconRootInPeriod : html::kIconRootOutside);
    } else {
        out.Append(inPeriod ? html::kIconReplyInPeriod : html::kIconReplyOutside);
    }
    out.Append(html::kRowIconClose);
    out.Append(MessageFileName(messageMode, dateTime, entry.threadNo));
    out.Append('#');
    AppendDecimal(out, number, 1);
    out.Append(html::kRowAfterAnchor);
    AppendDecimal(out, rowIndex, 1);
    out.Append(html::kRowAfterIndex);
    AppendDecimal(out, number, 5);
    if (root) {
        out.Append(html::kRowRootTitleOpen);
        TextToHtml(table.Title(entry), kFieldMode, out);
        out.Append(html::kRowTitleSenderSeparator);
        TextToHtml(CThreadTable::SenderId(entry), kFieldMode, out);
        out.Append(html::kRowRootTitleClose);
    } else if (CThreadTable::IsSplit(entry)) {
        out.Append(html::kRowComment);
        TextToHtml(CThreadTable::SenderId(entry), kFieldMode, out);
    } else {
        // The reply reference holds no special byte and ends in a space, after which the
        // conversion stands as at a text's start: the text after the reference converts alone
        // exactly as it does inside the whole title, less the reference.
        out.Append(' ');
        TextToHtml(table.ReplyText(entry), kFieldMode, out);
        out.Append(html::kRowTitleSenderSeparator);
        TextToHtml(CThreadTable::SenderId(entry), kFieldMode, out);
    }
    out.Append(html::kRowLinkClose);
    out.Append(dateTime);
    out.Append(html::kRowClose);
}

// The index after the thread that begins at `start`: its root's next root, or the table's end.
std::int32_t ThreadEnd(const CThreadTable& table, std::int32_t start) {
    const std::int32_t count = table.Count();
    std::int32_t end = start + 1;
    while (end < count && table.At(end).parent >= 0) {
        ++end;
    }
    return end;
}

// The rows a row table holds before the next root starts a new one.
constexpr std::uint32_t kRowsBeforeSplit = 100;

// Whether the row of `entry` goes into a new row table: a table is split only before a root, so
// a thread never spans two tables. Moves `position` past the row.
bool NextRow(const ThreadEntry& entry, TreeRowsPosition& position) {
    const bool split = entry.depth == 0 && position.rowsInTable >= kRowsBeforeSplit;
    if (split) {
        position.rowsInTable = 0;
    }
    ++position.rowIndex;
    ++position.rowsInTable;
    return split;
}

}  // namespace

std::uint64_t CPeriodIndex::Key(std::string_view dateTime) const {
    // The period's bytes after its length: equal keys, equal periods (a period is at most five
    // bytes).
    const std::string_view period = dateTime.substr(0, m_periodLength);
    std::uint64_t key = period.size();
    for (const char byte : period) {
        key = key << 8 | static_cast<unsigned char>(byte);
    }
    return key;
}

bool CPeriodIndex::Build(const CThreadTable& table, TreeMode treeMode, std::size_t memoryLimit) {
    m_periodLength = PeriodLength(treeMode);
    m_count = 0;
    // A thread is listed once for each period of its postings: at most once per entry.
    const auto count = static_cast<std::size_t>(table.Count());
    if (!m_threads.Resize(count, memoryLimit)) {
        return false;
    }
    for (std::int32_t start = 0; start < table.Count();) {
        const std::int32_t end = ThreadEnd(table, start);
        const std::size_t first = m_count;
        for (std::int32_t i = start; i < end; ++i) {
            const std::uint64_t key = Key(CThreadTable::DateTime(table.At(i)));
            // Postings of a thread mostly share their period with the one before.
            if (m_count == first || m_threads[m_count - 1].period != key) {
                m_threads[m_count++] = {key, start, end};
            }
        }
        start = end;
    }
    if (m_periodLength == 0) {
        return true;  // one period: every thread once, in table order
    }
    Thread* const threads = m_threads.Data();
    std::sort(threads, threads + m_count, [](const Thread& a, const Thread& b) {
        return a.period != b.period ? a.period < b.period : a.start < b.start;
    });
    m_count =
        static_cast<std::size_t>(std::unique(threads, threads + m_count,
                                             [](const Thread& a, const Thread& b) {
                                                 return a.period == b.period && a.start == b.start;
                                             }) -
                                 threads);
    return true;
}

void CPeriodIndex::Find(std::string_view dateTime, const Thread*& first,
                        const Thread*& last) const {
    const std::uint64_t key = Key(dateTime);
    const Thread* const threads = m_threads.Data();
    first = std::lower_bound(threads, threads + m_count, key,
                             [](const Thread& t, std::uint64_t k) { return t.period < k; });
    last = std::upper_bound(first, threads + m_count, key,
                            [](std::uint64_t k, const Thread& t) { return k < t.period; });
}

void AppendTreeRows(CByteBuffer& out, const CThreadTable& table, TreeMode treeMode,
                    MessageMode messageMode, std::string_view period,
                    const CPeriodIndex::Thread* first, const CPeriodIndex::Thread* last,
                    TreeRowsPosition& position) {
    for (const CPeriodIndex::Thread* thread = first; thread != last; ++thread) {
        for (std::int32_t i = thread->start; i < thread->end; ++i) {
            const ThreadEntry& entry = table.At(i);
            const std::uint32_t rowIndex = position.rowIndex;
            if (NextRow(entry, position)) {
                out.Append(html::kRowTableSplit);
            }
            AppendRow(out, table, entry, treeMode, messageMode, period, rowIndex);
        }
    }
}

void SkipTreeRows(const CPeriodIndex::Thread* first, const CPeriodIndex::Thread* last,
                  TreeRowsPosition& position) {
    // As NextRow row by row: of a thread's entries only the first, its root, has depth 0.
    for (const CPeriodIndex::Thread* thread = first; thread != last; ++thread) {
        if (position.rowsInTable >= kRowsBeforeSplit) {
            position.rowsInTable = 0;
        }
        const auto rows = static_cast<std::uint32_t>(thread->end - thread->start);
        position.rowIndex += rows;
        position.rowsInTable += rows;
    }
}

void WriteTreeRows(CByteBuffer& out, const CThreadTable& table, TreeMode treeMode,
                   MessageMode messageMode, std::string_view period, const CPeriodIndex* index) {
    out.Append(html::kRowTableOpen);
    TreeRowsPosition position;
    if (index != nullptr) {
        const CPeriodIndex::Thread* first = nullptr;
        const CPeriodIndex::Thread* last = nullptr;
        index->Find(period, first, last);
        AppendTreeRows(out, table, treeMode, messageMode, period, first, last, position);
    } else {
        // A thread runs from its root to the next root; it is shown whole or not at all.
        const std::int32_t count = table.Count();
        for (std::int32_t start = 0; start < count;) {
            const std::int32_t end = ThreadEnd(table, start);
            bool shown = treeMode == TreeMode::kOnePage;
            for (std::int32_t i = start; !shown && i < end; ++i) {
                shown = InPeriod(table.At(i), treeMode, period);
            }
            if (shown) {
                const CPeriodIndex::Thread thread{0, start, end};
                AppendTreeRows(out, table, treeMode, messageMode, period, &thread, &thread + 1,
                               position);
            }
            start = end;
        }
    }
    out.Append(html::kRowTablesEnd);
}

}  // namespace quorvan
