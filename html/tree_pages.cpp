#include "html/tree_pages.h"

#include <memory>

#include "html/html_templates.h"
#include "html/tree_rows.h"
#include "threads/thread_table.h"

namespace quorvan {

namespace {

// Where the page that begins at `start` ends: at the first later root whose period differs
// from the start's, or at the table's end. Tree mode 0 has one page.
std::int32_t PageEnd(const CThreadTable& table, TreeMode treeMode, std::int32_t start) {
    const std::int32_t count = table.Count();
    if (treeMode == TreeMode::kOnePage) {
        return count;
    }
    const std::size_t length = treeMode == TreeMode::kPerYear ? 2 : 5;
    const std::string_view period = CThreadTable::DateTime(table.At(start)).substr(0, length);
    for (std::int32_t i = start + 1; i < count; ++i) {
        const ThreadEntry& entry = table.At(i);
        if (entry.parent < 0 && CThreadTable::DateTime(entry).substr(0, length) != period) {
            return i;
        }
    }
    return count;
}

void AppendNavigationLink(std::string& out, const TreePage& page) {
    out += html::kNavigationLinkOpen;
    out += page.name;
    out += html::kNavigationLinkMiddle;
    out += page.label;
    out += html::kNavigationLinkClose;
}

std::string NavigationRow(TreeMode treeMode, const TreePage& previous, const TreePage& current,
                          const TreePage& next) {
    if (treeMode == TreeMode::kOnePage) {
        return std::string(html::kNavigationSinglePage);
    }
    std::string row(html::kNavigationHead);
    if (!previous.label.empty()) {
        AppendNavigationLink(row, previous);
        row += html::kNavigationLeftArrow;
    }
    row += html::kNavigationCurrentOpen;
    row += current.label;
    row += html::kNavigationCurrentClose;
    if (!next.label.empty()) {
        row += html::kNavigationRightArrow;
        AppendNavigationLink(row, next);
    }
    row += html::kNavigationTail;
    return row;
}

}  // namespace

TreePage TreePageName(TreeMode treeMode, const ThreadEntry& entry) {
    const std::string_view date = CThreadTable::DateTime(entry);
    const char y1 = date.size() > 0 ? date[0] : '0';
    const char y2 = date.size() > 1 ? date[1] : '0';
    const char m1 = date.size() > 3 ? date[3] : '0';
    const char m2 = date.size() > 4 ? date[4] : '0';
    TreePage page;
    switch (treeMode) {
        case TreeMode::kOnePage:
            page.name = "tree.html";
            break;
        case TreeMode::kPerYear:
            page.name = {'t', y1, y2};
            page.name += ".html";
            page.label = {y1, y2};
            page.label += html::kYearSign;
            break;
        default:
            page.name = {'t', y1, y2, m1, m2};
            page.name += ".html";
            page.label = {y1, y2};
            page.label += html::kYearSign;
            page.label += m1;
            page.label += m2;
            page.label += html::kMonthSign;
            break;
    }
    return page;
}

PassStatus WriteTreePages(const CThreadTable& table, TreeMode treeMode, MessageMode messageMode,
                          std::string_view forumName, std::string_view roomName,
                          std::string_view folderPrefix, FileSystem& fs, std::string& lastPageName,
                          std::size_t rowsLimit) {
    std::string titleLine(forumName);
    titleLine += html::kTitleLineAfterForum;
    titleLine += roomName;
    titleLine += html::kTitleLineTail;

    const std::int32_t count = table.Count();
    TreePage previous;
    TreePage current;
    TreePage next = count > 0 ? TreePageName(treeMode, table.At(0)) : TreePage{};
    // Pages of a period show the threads with a posting in it, found through the index.
    CPeriodIndex index;
    if (treeMode != TreeMode::kOnePage && !index.Build(table, treeMode, rowsLimit)) {
        return PassStatus::kOutOfMemory;
    }
    CByteBuffer rows;
    rows.SetLimit(rowsLimit);
    std::string path(folderPrefix);
    for (std::int32_t start = 0; start < count;) {
        previous = std::move(current);
        current = std::move(next);
        const std::int32_t end = PageEnd(table, treeMode, start);
        next = end < count ? TreePageName(treeMode, table.At(end)) : TreePage{};

        lastPageName = current.name;
        path.resize(folderPrefix.size());
        path += current.name;
        std::unique_ptr<File> file = fs.Open(path, OpenMode::kWriteCreateAlways);
        if (!file) {
            return PassStatus::kOpenFailed;
        }
        // The rows are written as they gather, a large page in pieces.
        bool written = file->Write(html::kTreePageHead) && file->Write(titleLine) &&
                       file->Write(NavigationRow(treeMode, previous, current, next));
        rows.Clear();
        if (written) {
            WriteTreeRows(rows, table, treeMode, messageMode,
                          CThreadTable::DateTime(table.At(start)), &index,
                          [&](std::string_view part) { return written = file->Write(part); });
        }
        const bool outOfMemory = written && rows.OutOfMemory();
        written = written && !outOfMemory && file->Write(rows.View());
        const bool closed = file->Close();
        if (outOfMemory) {
            return PassStatus::kOutOfMemory;
        }
        if (!written || !closed) {
            return PassStatus::kWriteFailed;
        }
        start = end;
    }
    lastPageName = current.name;
    return PassStatus::kOk;
}

}  // namespace quorvan
