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

std::size_t PeriodLength(TreeMode treeMode) {
    return treeMode == TreeMode::kPerYear ? 2 : 5;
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

}  // namespace

void WriteTreeRows(CByteBuffer& out, const CThreadTable& table, TreeMode treeMode,
                   MessageMode messageMode, std::string_view period) {
    out.Append(html::kRowTableOpen);
    std::uint32_t rowIndex = 0;
    std::uint32_t rowsInTable = 0;
    const std::int32_t count = table.Count();
    std::int32_t index = 0;
    while (index < count) {
        // A thread runs from its root to the next root; it is shown whole or not at all.
        std::int32_t end = index + 1;
        while (end < count && table.At(end).parent >= 0) {
            ++end;
        }
        bool shown = treeMode == TreeMode::kOnePage;
        for (std::int32_t i = index; !shown && i < end; ++i) {
            shown = InPeriod(table.At(i), treeMode, period);
        }
        if (shown) {
            for (std::int32_t i = index; i < end; ++i) {
                const ThreadEntry& entry = table.At(i);
                // A table is split only before a root, so a thread never spans two tables.
                if (entry.depth == 0 && rowsInTable >= 100) {
                    out.Append(html::kRowTableSplit);
                    rowsInTable = 0;
                }
                AppendRow(out, table, entry, treeMode, messageMode, period, rowIndex);
                ++rowIndex;
                ++rowsInTable;
            }
        }
        index = end;
    }
    out.Append(html::kRowTablesEnd);
}

}  // namespace quorvan
