/*
 * Lets a run go through its file work without touching the disk, and remembers what it would have
 * changed. A path is looked up first among the files the run wrote, then among those it deleted or
 * renamed away, and only then in the base, so the run sees its own changes laid over the real
 * files. Written files are nodes that carry a size and an id, shared between the file system and
 * the open handles. One mutex guards this state, and methods ending in Locked expect it to be
 * held. PrintDryRun lists the changes afterwards.
 */
#include "cli/dry_run_file_system.h"

#include <algorithm>
#include <cstdio>

namespace quorvan {

namespace {

// A written file as the run sees it: its size grows with every write, and nothing is kept.
class CDryFile final : public File {
  public:
    // The handle shares the node, so it goes on working after its path is deleted or renamed. The
    // mutex is only borrowed: the file system must outlive its handles.
    CDryFile(std::shared_ptr<CDryRunFileSystem::Node> node, std::mutex& mutex)
        : m_node(std::move(node)), m_mutex(mutex) {}

    using File::Write;

    bool Size(std::uint64_t& size) override {
        const std::lock_guard<std::mutex> guard(m_mutex);
        size = m_node->size;
        return true;
    }
    // The position belongs to this handle and is read without the mutex, which is there for the
    // shared node; a handle is for one thread at a time.
    bool Position(std::uint64_t& position) override {
        position = m_position;
        return true;
    }
    bool SeekToEnd(std::uint64_t& position) override {
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_position = position = m_node->size;
        return true;
    }
    bool Seek(std::uint64_t position) override {
        m_position = position;
        return true;
    }
    // Reports the end of the file whatever its size, as no bytes were kept.
    bool Read(void*, std::size_t, std::size_t& got) override {
        got = 0;
        return true;
    }
    bool Write(const void*, std::size_t size) override {
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_position += size;
        // Overwriting inside the file does not grow it: with size 100, 30 bytes at position 20
        // leave 100, but at position 90 they make it 120.
        m_node->size = std::max(m_node->size, m_position);
        return true;
    }
    bool Close() override { return true; }
    bool Identity(FileIdentity& identity) override {
        // Must agree with CDryRunFileSystem::IdentityOf, so that a handle and its path compare as
        // the same file.
        identity = {~std::uint64_t{0}, m_node->id};
        return true;
    }

  private:
    std::shared_ptr<CDryRunFileSystem::Node> m_node;
    std::mutex& m_mutex;
    std::uint64_t m_position = 0;
};

std::string FolderOf(const std::string& path) {
    // The slash stays on, to match the folder prefixes ListFolder gets: "a/b.txt" gives "a/", and
    // "b.txt" gives an empty text.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::vector<std::string> CDryRunFileSystem::Deleted() const {
    const std::lock_guard<std::mutex> guard(m_mutex);
    return m_deleted;
}

std::vector<std::string> CDryRunFileSystem::Written() const {
    const std::lock_guard<std::mutex> guard(m_mutex);
    return m_written;
}

std::vector<std::string> CDryRunFileSystem::MadeFolders() const {
    const std::lock_guard<std::mutex> guard(m_mutex);
    return m_madeFolders;
}

bool CDryRunFileSystem::ExistsLocked(const std::string& path) {
    if (m_files.count(path) != 0) {
        return true;
    }
    FileIdentity identity;
    return m_gone.count(path) == 0 && m_base.IdentityOf(path, identity);
}

std::shared_ptr<CDryRunFileSystem::Node> CDryRunFileSystem::NewNodeLocked(const std::string& path) {
    auto node = std::make_shared<Node>();
    node->id = ++m_lastId;
    // A path is in m_files or in m_gone but not in both; whatever adds it to one takes it out of
    // the other.
    m_files[path] = node;
    m_gone.erase(path);
    return node;
}

std::unique_ptr<File> CDryRunFileSystem::Open(const std::string& path, OpenMode mode) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    if (mode == OpenMode::kReadExisting) {
        if (const auto found = m_files.find(path); found != m_files.end()) {
            return std::make_unique<CDryFile>(found->second, m_mutex);
        }
        // The base still has a file the run deleted, so it must not be asked.
        if (m_gone.count(path) != 0) {
            return nullptr;
        }
        return m_base.Open(path, mode);
    }
    std::shared_ptr<Node> node;
    // A node already there is reused, so its id stays and handles already open see the new size.
    if (const auto found = m_files.find(path); found != m_files.end()) {
        node = found->second;
    } else {
        // An existing file that the run appends to keeps its size; nothing of it is read.
        std::uint64_t size = 0;
        if (mode == OpenMode::kWriteOpenAlways && m_gone.count(path) == 0) {
            if (std::unique_ptr<File> existing = m_base.Open(path, OpenMode::kReadExisting)) {
                static_cast<void>(existing->Size(size));
            }
        }
        node = NewNodeLocked(path);
        node->size = size;
    }
    if (mode == OpenMode::kWriteCreateAlways) {
        node->size = 0;
    }
    // A temporary file is left out of the list; Rename records the name it ends up with.
    if (m_temporary.count(path) == 0) {
        RecordLocked(m_written, m_writtenSeen, path);
    }
    return std::make_unique<CDryFile>(node, m_mutex);
}

bool CDryRunFileSystem::ListFolder(const std::string& folderPrefix,
                                   std::vector<FolderEntry>& entries) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    entries.clear();
    std::vector<FolderEntry> base;
    const bool listed = m_base.ListFolder(folderPrefix, base);
    // A folder the run made is unknown to the base, yet listing it must succeed.
    if (!listed && m_folders.count(folderPrefix) == 0) {
        return false;
    }
    for (FolderEntry& entry : base) {
        if (m_gone.count(folderPrefix + entry.name) == 0) {
            entries.push_back(std::move(entry));
        }
    }
    for (const auto& [path, node] : m_files) {
        // Only files directly in the folder count: for "out/", "out/a" is taken and "out/sub/a" is
        // not.
        if (FolderOf(path) != folderPrefix) {
            continue;
        }
        const std::string name = path.substr(folderPrefix.size());
        // A base file that the run wrote again is in both sources and must be listed once.
        if (std::none_of(entries.begin(), entries.end(),
                         [&](const FolderEntry& entry) { return entry.name == name; })) {
            entries.push_back({name, false});
        }
    }
    return true;
}

bool CDryRunFileSystem::Delete(const std::string& path) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    if (!ExistsLocked(path)) {
        return false;
    }
    m_files.erase(path);
    // Needed for a base file, which is still on disk and would otherwise show through again.
    m_gone.insert(path);
    if (m_temporary.count(path) == 0) {
        RecordLocked(m_deleted, m_deletedSeen, path);
    }
    return true;
}

bool CDryRunFileSystem::IdentityOf(const std::string& path, FileIdentity& identity) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    if (const auto found = m_files.find(path); found != m_files.end()) {
        identity = {~std::uint64_t{0}, found->second->id};
        return true;
    }
    return m_gone.count(path) == 0 && m_base.IdentityOf(path, identity);
}

bool CDryRunFileSystem::CreateFolder(const std::string& path) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    FileIdentity identity;
    // Made folders are kept with the slash that ListFolder looks up: "out/img" and "out/img/" both
    // become "out/img/".
    const std::string prefix = path + (path.empty() || path.back() == '/' ? "" : "/");
    if (m_folders.count(prefix) != 0 || m_base.IdentityOf(path, identity)) {
        return true;
    }
    m_folders.insert(prefix);
    m_madeFolders.push_back(path);
    return true;
}

std::unique_ptr<File> CDryRunFileSystem::CreateTemporaryBeside(const std::string& path,
                                                               std::string& temporaryPath) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    // The number is the id NewNodeLocked is about to give, so two temporaries never share a name:
    // after id 4, one beside "out/a.html" is "out/.quorvan-dry-run-5.tmp".
    temporaryPath = FolderOf(path) + ".quorvan-dry-run-" + std::to_string(m_lastId + 1) + ".tmp";
    m_temporary.insert(temporaryPath);
    return std::make_unique<CDryFile>(NewNodeLocked(temporaryPath), m_mutex);
}

bool CDryRunFileSystem::Rename(const std::string& from, const std::string& to) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    const auto found = m_files.find(from);
    // Only a file the run itself wrote can be renamed; for one known just to the base this is
    // false.
    if (found == m_files.end()) {
        return false;
    }
    // The node is copied out first, because erasing the entry ends the iterator's life.
    std::shared_ptr<Node> node = found->second;
    m_files.erase(found);
    m_gone.insert(from);
    m_files[to] = std::move(node);
    m_gone.erase(to);
    RecordLocked(m_written, m_writtenSeen, to);
    return true;
}

void PrintDryRun(const CDryRunFileSystem& dry, const std::vector<std::string>& alsoWritten) {
    // Grouped by kind, so the order between a deletion and a write is not shown. Each list is
    // copied under its own lock, so they match one another only once the run has ended.
    for (const std::string& path : dry.Deleted()) {
        std::printf("delete %s\n", path.c_str());
    }
    for (const std::string& path : dry.MadeFolders()) {
        std::printf("make %s\n", path.c_str());
    }
    for (const std::string& path : dry.Written()) {
        std::printf("write %s\n", path.c_str());
    }
    for (const std::string& path : alsoWritten) {
        std::printf("write %s\n", path.c_str());
    }
}

}  // namespace quorvan
