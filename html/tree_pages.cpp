#include "html/tree_pages.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "html/html_templates.h"
#include "html/tree_rows.h"
#include "platform/worker_threads.h"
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

// A tree page as the pass plans it.
struct PagePlan {
    std::string name;
    // What comes before the rows: the page's head, title line and navigation row, and the
    // opening of its row tables.
    std::string head;
    std::string_view period;  // the date-time text of the page's first entry
};

// Some threads' rows of one page, composed in one go and written in one go. The pieces of all
// pages, in order, are the pass's whole output.
struct PiecePlan {
    std::size_t page;
    const CPeriodIndex::Thread* first;
    const CPeriodIndex::Thread* last;
    TreeRowsPosition position;  // where the page's rows stand before the piece
    bool opensPage;
    bool endsPage;
};

// Composes the pieces on two threads, each taking the next piece not taken yet, and writes them
// in order: a piece composed waits for the one before it to be written. Composing is most of the
// pass; the file system sees one writer, page after page, as if one thread did it all.
class CTreePageWriter {
  public:
    CTreePageWriter(const CThreadTable& table, TreeMode treeMode, MessageMode messageMode,
                    std::string_view folderPrefix, FileSystem& fs, std::size_t memoryLimit,
                    const std::vector<PagePlan>& pages, const std::vector<PiecePlan>& pieces)
        : m_table(table),
          m_treeMode(treeMode),
          m_messageMode(messageMode),
          m_folderPrefix(folderPrefix),
          m_fs(fs),
          m_memoryLimit(memoryLimit),
          m_pages(pages),
          m_pieces(pieces) {}

    // Writes every page. On a failure, the page that failed and the file system's reason, as it
    // was on the thread that met it.
    PassResult Run() {
        if (m_pieces.size() > 1) {
            WorkOnTwoThreads([this] { Work(); }, [this] { Work(); });
        } else {
            Work();
        }
        return m_failure.Result();
    }

  private:
    void Work() {
        CByteBuffer piece;
        piece.SetMemoryLimit(m_memoryLimit);
        std::size_t next = 0;
        while (m_work.Take(next)) {
            Compose(m_pieces[next], piece);
            std::unique_lock<std::mutex> lock(m_mutex);
            m_turn.wait(lock, [&] { return m_written == next; });
            lock.unlock();
            if (!m_failure.Failed()) {
                Write(m_pieces[next], piece);
            }
            lock.lock();
            ++m_written;
            m_turn.notify_all();
        }
    }

    void Compose(const PiecePlan& plan, CByteBuffer& piece) const {
        const PagePlan& page = m_pages[plan.page];
        piece.Clear();
        if (plan.opensPage) {
            piece.Append(page.head);
        }
        TreeRowsPosition position = plan.position;
        AppendTreeRows(piece, m_table, m_treeMode, m_messageMode, page.period, plan.first,
                       plan.last, position);
        if (plan.endsPage) {
            piece.Append(html::kRowTablesEnd);
        }
    }

    // Only the piece whose turn it is gets here: the open page's file is its alone.
    void Write(const PiecePlan& plan, const CByteBuffer& piece) {
        const std::string& name = m_pages[plan.page].name;
        if (piece.OutOfMemory()) {
            Fail(PassStatus::kOutOfMemory, name, {});
            return;
        }
        if (plan.opensPage) {
            std::string path(m_folderPrefix);
            path += name;
            m_file = m_fs.Open(path, OpenMode::kWriteCreateAlways);
            if (!m_file) {
                Fail(PassStatus::kOpenFailed, name, m_fs.LastError());
                return;
            }
        }
        if (!m_file->Write(piece.View())) {
            Fail(PassStatus::kWriteFailed, name, m_fs.LastError());
            return;
        }
        if (plan.endsPage) {
            const bool closed = m_file->Close();
            m_file.reset();
            if (!closed) {
                Fail(PassStatus::kWriteFailed, name, m_fs.LastError());
            }
        }
    }

    // Ends the pass: the page that failed is closed as far as it was written.
    void Fail(PassStatus status, const std::string& page, std::string reason) {
        if (m_file) {
            (void)m_file->Close();
            m_file.reset();
        }
        std::string path(m_folderPrefix);
        path += page;
        m_failure.Record(status, std::move(path), std::move(reason));
        m_work.Stop();
    }

    const CThreadTable& m_table;
    TreeMode m_treeMode;
    MessageMode m_messageMode;
    std::string_view m_folderPrefix;
    FileSystem& m_fs;
    std::size_t m_memoryLimit;
    const std::vector<PagePlan>& m_pages;
    const std::vector<PiecePlan>& m_pieces;

    CWorkCounter m_work{m_pieces.size()};
    CFirstFailure m_failure;
    std::mutex m_mutex;
    std::condition_variable m_turn;
    std::size_t m_written = 0;  // pieces written (or passed over after a failure), in order
    // Set only at a piece's turn, which the mutex hands from thread to thread.
    std::unique_ptr<File> m_file;
};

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

PassResult WriteTreePages(const CThreadTable& table, TreeMode treeMode, MessageMode messageMode,
                          std::string_view forumName, std::string_view roomName,
                          std::string_view folderPrefix, FileSystem& fs, std::size_t memoryLimit) {
    std::string titleLine(forumName);
    titleLine += html::kTitleLineAfterForum;
    titleLine += roomName;
    titleLine += html::kTitleLineTail;

    // The pieces are composed on two threads: the table's order must be settled before.
    table.LayOut();
    // Every page finds its threads through the index, tree mode 0's one page too.
    CPeriodIndex index;
    if (!index.Build(table, treeMode, memoryLimit)) {
        return {PassStatus::kOutOfMemory, {}, {}};
    }
    const std::int32_t count = table.Count();
    // Every page in table order, by its names and its first entry. Roots whose dates do not
    // follow their numbers make pages of one name more than once, and each replaces the file of
    // the one before it; so only the last page of each name is composed and written, and the
    // folder ends up as if all had been.
    struct PageInstance {
        TreePage previous;
        TreePage current;
        TreePage next;
        std::int32_t start;
    };
    std::vector<PageInstance> instances;
    TreePage next = count > 0 ? TreePageName(treeMode, table.At(0)) : TreePage{};
    for (std::int32_t start = 0; start < count;) {
        PageInstance instance;
        instance.previous = instances.empty() ? TreePage{} : instances.back().current;
        instance.current = std::move(next);
        const std::int32_t end = PageEnd(table, treeMode, start);
        next = end < count ? TreePageName(treeMode, table.At(end)) : TreePage{};
        instance.next = next;
        instance.start = start;
        instances.push_back(std::move(instance));
        start = end;
    }
    std::map<std::string_view, std::size_t> lastOfName;
    for (std::size_t i = 0; i < instances.size(); ++i) {
        lastOfName[instances[i].current.name] = i;
    }

    std::vector<PagePlan> pages;
    std::vector<PiecePlan> pieces;
    for (std::size_t i = 0; i < instances.size(); ++i) {
        const PageInstance& instance = instances[i];
        if (lastOfName[instance.current.name] != i) {
            continue;
        }
        PagePlan page;
        page.name = instance.current.name;
        page.head = html::kTreePageHead;
        page.head += titleLine;
        page.head += NavigationRow(treeMode, instance.previous, instance.current, instance.next);
        page.head += html::kRowTableOpen;
        page.period = CThreadTable::DateTime(table.At(instance.start));
        const CPeriodIndex::Thread* first = nullptr;
        const CPeriodIndex::Thread* last = nullptr;
        index.Find(page.period, first, last);
        // The page's threads cut into pieces of about kTreePieceRows rows; a thread is never cut.
        TreeRowsPosition position;
        PiecePlan piece{pages.size(), first, first, position, true, false};
        for (const CPeriodIndex::Thread* thread = first; thread != last; ++thread) {
            SkipTreeRows(thread, thread + 1, position);
            piece.last = thread + 1;
            if (position.rowIndex - piece.position.rowIndex >= kTreePieceRows &&
                thread + 1 != last) {
                pieces.push_back(piece);
                piece = PiecePlan{pages.size(), thread + 1, thread + 1, position, false, false};
            }
        }
        piece.endsPage = true;
        pieces.push_back(piece);
        pages.push_back(std::move(page));
    }

    CTreePageWriter writer(table, treeMode, messageMode, folderPrefix, fs, memoryLimit, pages,
                           pieces);
    PassResult result = writer.Run();
    if (result.Ok() && !instances.empty()) {
        result.path = folderPrefix;
        result.path += instances.back().current.name;
    }
    return result;
}

}  // namespace quorvan
