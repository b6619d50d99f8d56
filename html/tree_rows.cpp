#include "html/tree_rows.h"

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
// The length of a title's reply reference ("RE:", five digits, a space).
constexpr std::size_t kReplyReferenceLength = 9;

std::size_t PeriodLength(int treeMode) {
    return treeMode == 1 ? 2 : 5;
}

bool InPeriod(const ThreadEntry& entry, int treeMode, std::string_view period) {
    if (treeMode == 0) {
        return true;
    }
    const std::size_t length = PeriodLength(treeMode);
    return CThreadTable::DateTime(entry).substr(0, length) == period.substr(0, length);
}

// The indentation of a row: a glyph per column, white runs wrapped in font tags. Columns before
// the last show a line (normal where the mask bit is set, white where it is clear); the last
// shows a tee where its bit is set, else a corner. Rows deeper than the mask end at its last
// column, so the white font is always closed before the icon.
void AppendIndentation(std::string& out, const ThreadEntry& entry) {
    const std::int32_t columns = entry.depth < kMaskColumns ? entry.depth : kMaskColumns;
    bool white = false;
    for (std::int32_t k = 0; k < columns; ++k) {
        const bool marked = ((entry.branchMask >> k) & 1U) != 0;
        const bool last = k == columns - 1;
        const bool wantWhite = !marked && !last;
        if (wantWhite && !white) {
            out += html::kWhiteOpen;
        } else if (!wantWhite && white) {
            out += html::kWhiteClose;
        }
        white = wantWhite;
        if (!last) {
            out += html::kGlyphVertical;
        } else {
            out += marked ? html::kGlyphTee : html::kGlyphCorner;
        }
    }
}

void AppendRow(std::string& out, const CThreadTable& table, const ThreadEntry& entry, int treeMode,
               int messageMode, std::string_view period, std::uint32_t rowIndex,
               std::string& scratch) {
    const bool root = entry.parent < 0;
    const bool inPeriod = InPeriod(entry, treeMode, period);
    const auto number = static_cast<std::uint32_t>(entry.number);
    const std::string_view dateTime = CThreadTable::DateTime(entry);

    out += html::kRowOpen;
    AppendIndentation(out, entry);
    out += html::kRowIconOpen;
    if (root) {
        out += inPeriod ? html::kIconRootInPeriod : html::kIconRootOutside;
    } else {
        out += inPeriod ? html::kIconReplyInPeriod : html::kIconReplyOutside;
    }
    out += html::kRowIconClose;
    out += MessageFileName(messageMode, dateTime, entry.threadNo);
    out += '#';
    AppendDecimal(out, number, 1);
    out += html::kRowAfterAnchor;
    AppendDecimal(out, rowIndex, 1);
    out += html::kRowAfterIndex;
    AppendDecimal(out, number, 5);
    if (root) {
        out += html::kRowRootTitleOpen;
        TextToHtml(table.Title(entry), kFieldMode, out);
        out += html::kRowTitleSenderSeparator;
        TextToHtml(CThreadTable::SenderId(entry), kFieldMode, out);
        out += html::kRowRootTitleClose;
    } else if (CThreadTable::IsSplit(entry)) {
        out += html::kRowComment;
        TextToHtml(CThreadTable::SenderId(entry), kFieldMode, out);
    } else {
        // The reply reference passes the conversion unchanged, so leaving off the first nine
        // converted bytes removes exactly the reference.
        scratch.clear();
        TextToHtml(table.Title(entry), kFieldMode, scratch);
        out += ' ';
        if (scratch.size() > kReplyReferenceLength) {
            out.append(scratch, kReplyReferenceLength);
        }
        out += html::kRowTitleSenderSeparator;
        TextToHtml(CThreadTable::SenderId(entry), kFieldMode, out);
    }
    out += html::kRowLinkClose;
    out += dateTime;
    out += html::kRowClose;
}

}  // namespace

void WriteTreeRows(std::string& out, const CThreadTable& table, int treeMode, int messageMode,
                   std::string_view period) {
    out += html::kRowTableOpen;
    std::uint32_t rowIndex = 0;
    std::uint32_t rowsInTable = 0;
    std::string scratch;
    const std::int32_t count = table.Count();
    std::int32_t index = 0;
    while (index < count) {
        // A thread runs from its root to the next root; it is shown whole or not at all.
        std::int32_t end = index + 1;
        while (end < count && table.At(end).parent >= 0) {
            ++end;
        }
        bool shown = treeMode == 0;
        for (std::int32_t i = index; !shown && i < end; ++i) {
            shown = InPeriod(table.At(i), treeMode, period);
        }
        if (shown) {
            for (std::int32_t i = index; i < end; ++i) {
                const ThreadEntry& entry = table.At(i);
                // A table is split only before a root, so a thread never spans two tables.
                if (entry.depth == 0 && rowsInTable >= 100) {
                    out += html::kRowTableSplit;
                    rowsInTable = 0;
                }
                AppendRow(out, table, entry, treeMode, messageMode, period, rowIndex, scratch);
                ++rowIndex;
                ++rowsInTable;
            }
        }
        index = end;
    }
    out += html::kRowTablesEnd;
}

}  // namespace quorvan
