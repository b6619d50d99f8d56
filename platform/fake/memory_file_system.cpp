/*
 * Keeps a file system in maps of paths to shared file contents and of folder prefixes to listing
 * orders, and fails chosen operations on request. CMemoryFileSystem resolves a path to a Node and
 * hands out a CMemoryFile holding that Node and the shared State, so a handle needs neither the
 * path nor the file system object afterwards. An operation that can be made to fail first takes
 * its index from a counter, and the fault predicates are then asked with that index. Failures
 * record a reason per thread, which LastError reads back. A folder must exist before a file is
 * made in it.
 */
#include "platform/fake/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace quorvan {

namespace {

// The contents of one file, apart from its name. The name map and each open handle share it
// through shared_ptr, so erasing or replacing the name leaves the handles a complete file, and the
// last owner to go frees it.
struct Node {
    std::string bytes;
    // Checked when a file is opened, deleted or replaced, not on each write: a handle already open
    // for writing goes on writing after the flag is set.
    bool readOnly = false;
    std::uint64_t id = 0;
    // Counts reading and writing handles alike; IsHeldOpen depends on it being exact, so
    // CMemoryFile raises it once and lowers it once.
    int openHandles = 0;
};

// A subfolder stands in the order under its bare name, "b" and not "b/". Nothing here tells it
// from a file; readers look the full name up in State::files or State::folders.
struct Folder {
    std::vector<std::string> order;  // names of its files and subfolders, in listing order
};

// The folder prefix of `path` (up to and including its last '/'; "" if it has none) and the
// name after it.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {std::string(), path};
    }
    // The slash stays with the folder, so the two parts joined give the path back: "a/b.txt" gives
    // "a/" and "b.txt", while "a/" gives "a/" and an empty name, which callers refuse.
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The reasons a failure gives, worded as the POSIX system words them; an injected fault has a
// reason of its own.
constexpr const char* kInjectedFault = "injected fault";
constexpr const char* kNoSuchFile = "No such file or directory";
constexpr const char* kIsFolder = "Is a directory";
// Also the answer for a file that the kWindows flavour holds open.
constexpr const char* kReadOnly = "Permission denied";
constexpr const char* kNotOpen = "Bad file descriptor";
constexpr const char* kExists = "File exists";

}  // namespace

// Every operation holds the state's lock: a run may write on one thread while it reads on
// another, as it does on the real file systems.
struct CMemoryFileSystem::State {
    // Recursive because locked operations enter one another on the same thread: CreateFolder calls
    // AddFolder, AddFolder calls itself, FailNthOpen calls FailOpenWhen, and LockFolder may
    // destroy a lock whose destructor locks again.
    std::recursive_mutex mutex;
    Flavour flavour = Flavour::kPosix;
    // Keyed by full path. Each key's folder is in `folders` and its name is in that folder's
    // order; code that changes one must change the other. No path is both a file and a folder:
    // each operation that adds a name checks the other map first.
    std::map<std::string, std::shared_ptr<Node>> files;
    // Keyed by prefix with its final '/', except the top folder "". Folders are only added, never
    // removed.
    std::map<std::string, Folder> folders;
    std::set<std::string> unlistable;
    // Holds paths without a final '/', as CreateFolder receives them, unlike the sets of prefixes
    // around it.
    std::set<std::string> uncreatable;
    std::set<std::string> lockedFolders;
    std::set<std::string> systemFolders;
    std::uint64_t lastId = 0;

    // Predicates run with the lock held, in the order added, and the first that matches ends the
    // search. A predicate may read the counters from its own thread, but must not add a fault to
    // the list being walked.
    std::vector<OpenFault> openFaults;
    // The number beside each fault is how many bytes of the failed write still reach the file.
    std::vector<std::pair<OperationFault, std::size_t>> writeFaults;
    std::vector<OperationFault> closeFaults;
    std::vector<OperationFault> deleteFaults;
    std::vector<OperationFault> readFaults;
    std::vector<OperationFault> renameFaults;

    // The operation counters rise before an operation is checked, so refused attempts use up an
    // index too. They are never reset, and a fault's index therefore counts from construction, not
    // from when the fault was added.
    int opens = 0;
    std::map<OpenMode, int> opensInMode;
    std::map<std::string, int> opensOfPath;
    int writes = 0;
    int reads = 0;
    int closes = 0;  // Close calls on an open file, failed ones included; counts fault indexes
    int closeCount = 0;
    int deletes = 0;
    int renames = 0;
    int openFiles = 0;
    int maxOpenFiles = 0;
    // The reason of the last failed operation of each thread: a run uses the file system from two
    // threads, and each reads the reason of its own failure.
    std::map<std::thread::id, std::string> lastError;

    // Records the reason of a failure and gives back false, the failure's result.
    bool Failed(const char* reason) {
        lastError[std::this_thread::get_id()] = reason;
        return false;
    }

    bool AnyOf(const std::vector<OperationFault>& faults, const FileOperation& op) const {
        return std::any_of(faults.begin(), faults.end(),
                           [&](const OperationFault& fault) { return fault(op); });
    }

    // Ids start at 1 and are not reused, so a file deleted and made again under the same name has
    // a new identity.
    std::shared_ptr<Node> NewNode() {
        auto node = std::make_shared<Node>();
        node->id = ++lastId;
        return node;
    }

    // Whether the flavour keeps `node` from being deleted, replaced or renamed.
    bool IsHeldOpen(const Node& node) const {
        // Under kPosix the answer is always false: there the name can go while handles stay open.
        return flavour == Flavour::kWindows && node.openHandles > 0;
    }

    // A name already listed keeps its place, which is how replacing a file leaves the order
    // unchanged. The caller must have made the folder first, since the [] would otherwise create
    // an entry for it that no parent lists.
    void AddToFolder(const std::string& prefix, const std::string& name) {
        auto& order = folders[prefix].order;
        if (std::find(order.begin(), order.end(), name) == order.end()) {
            order.push_back(name);
        }
    }

    void RemoveFromFolder(const std::string& prefix, const std::string& name) {
        auto& order = folders[prefix].order;
        order.erase(std::remove(order.begin(), order.end(), name), order.end());
    }
};

namespace {

// One open handle, with its own position and direction over a shared Node. Its methods take the
// State's lock themselves, so two handles on one file may be used from different threads.
class CMemoryFile final : public File {
  public:
    // Takes no lock: Open and CreateTemporaryBeside build the object while holding it, and other
    // callers would have to do the same.
    CMemoryFile(std::shared_ptr<CMemoryFileSystem::State> state, std::shared_ptr<Node> node,
                std::string path, bool writable)
        : m_state(std::move(state)),
          m_node(std::move(node)),
          m_path(std::move(path)),
          m_writable(writable) {
        ++m_state->openFiles;
        ++m_node->openHandles;
        m_state->maxOpenFiles = std::max(m_state->maxOpenFiles, m_state->openFiles);
    }
    ~CMemoryFile() override {
        // The guard is released at the end of this body, before the members go, so the mutex still
        // exists even if this handle is the last owner of the State.
        const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
        // After Close the counts are already lowered; lowering them again would make a file held
        // by another handle look free.
        if (m_open) {
            --m_state->openFiles;
            --m_node->openHandles;
        }
    }
    CMemoryFile(const CMemoryFile&) = delete;
    CMemoryFile& operator=(const CMemoryFile&) = delete;

    using File::Write;

    bool Size(std::uint64_t& size) override {
        const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
        if (!m_open) {
            return m_state->Failed(kNotOpen);
        }
        size = m_node->bytes.size();
        return true;
    }

    bool Position(std::uint64_t& position) override {
        const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
        if (!m_open) {
            return m_state->Failed(kNotOpen);
        }
        position = m_position;
        return true;
    }

    bool SeekToEnd(std::uint64_t& position) override {
        const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
        if (!m_open) {
            return m_state->Failed(kNotOpen);
        }
        m_position = m_node->bytes.size();
        position = m_position;
        return true;
    }

    bool Seek(std::uint64_t position) override {
        const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
        if (!m_open) {
            return m_state->Failed(kNotOpen);
        }
        // Positions past the end are accepted and the file does not grow yet. A read there gets 0
        // bytes and succeeds; a write fills the gap with zeros.
        m_position = position;
        return true;
    }

    bool Read(void* buffer, std::size_t size, std::size_t& got) override {
        const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
        got = 0;
        const CMemoryFileSystem::FileOperation op{m_path, ++m_state->reads, size};
        // A handle works in one direction only, so reading through a writing handle fails as a
        // closed one does, after taking its read index.
        if (!m_open || m_writable) {
            return m_state->Failed(kNotOpen);
        }
        if (m_state->AnyOf(m_state->readFaults, op)) {
            return m_state->Failed(kInjectedFault);
        }
        const std::string& bytes = m_node->bytes;
        // Clamping to the file size keeps the subtraction below from wrapping when the position
        // lies past the end, for instance after another handle truncated the file. With 8 bytes
        // and position 6, a read of 5 gets 2; at position 10, `at` becomes 8 and the read gets 0.
        // The comparison is made in 64 bits, so the cast loses nothing.
        const std::size_t at =
            static_cast<std::size_t>(std::min<std::uint64_t>(m_position, bytes.size()));
        got = std::min(size, bytes.size() - at);
        // memcpy must not be given a null pointer even for zero bytes, so an empty read skips it.
        if (got > 0) {
            std::memcpy(buffer, bytes.data() + at, got);
        }
        m_position += got;
        return true;
    }

    bool Write(const void* data, std::size_t size) override {
        const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
        const CMemoryFileSystem::FileOperation op{m_path, ++m_state->writes, size};
        if (!m_open || !m_writable) {
            return m_state->Failed(kNotOpen);
        }
        for (const auto& [fault, keepBytes] : m_state->writeFaults) {
            if (fault(op)) {
                // Imitates a write cut short: with keepBytes 4, a 10-byte write stores 4 bytes,
                // moves the position by 4 and returns false. The minimum keeps a large keepBytes
                // from reading beyond the caller's data.
                Put(data, std::min(size, keepBytes));
                return m_state->Failed(kInjectedFault);
            }
        }
        Put(data, size);
        return true;
    }

    bool Close() override {
        const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
        if (!m_open) {
            // Closing twice succeeds, takes no index and asks no fault.
            return true;
        }
        // The handle is given up before the faults are asked, so a close that reports failure has
        // still released the file and the destructor has nothing left to count.
        m_open = false;
        --m_state->openFiles;
        --m_node->openHandles;
        ++m_state->closeCount;
        const CMemoryFileSystem::FileOperation op{m_path, ++m_state->closes, 0};
        // Failed returns false, so the right side both records the reason and becomes the result.
        return !m_state->AnyOf(m_state->closeFaults, op) || m_state->Failed(kInjectedFault);
    }

    bool Identity(FileIdentity& identity) override {
        const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
        if (!m_open) {
            return false;
        }
        // The first part is the same for all files, so the Node's id alone tells them apart. Ids
        // are counted per file system, and files of two separate ones can compare equal.
        identity = {0, m_node->id};
        return true;
    }

  private:
    // Stores the bytes at the position, overwriting what is there and growing the file when
    // needed. The caller holds the lock and has checked the handle.
    void Put(const void* data, std::size_t size) {
        std::string& bytes = m_node->bytes;
        // Another handle may have truncated the file below this position: as on POSIX, the
        // gap reads as zero bytes.
        const auto at = static_cast<std::size_t>(m_position);
        if (bytes.size() < at + size) {
            // A file of 3 bytes written with 2 bytes at position 5 grows to 7, with bytes 3 and 4
            // zero.
            bytes.resize(at + size, '\0');
        }
        if (size > 0) {
            std::memcpy(bytes.data() + at, data, size);
        }
        m_position += size;
    }

    std::shared_ptr<CMemoryFileSystem::State> m_state;
    std::shared_ptr<Node> m_node;
    // The path given at opening, for the fault predicates only. A later Rename does not change it,
    // so faults on this handle still see the old name.
    std::string m_path;
    bool m_writable = false;
    bool m_open = true;
    std::uint64_t m_position = 0;
};

// Holds one folder of the file system locked while it lives.
class CMemoryFolderLock final : public FolderLock {
  public:
    CMemoryFolderLock(std::shared_ptr<CMemoryFileSystem::State> state, std::string prefix)
        : m_state(std::move(state)), m_prefix(std::move(prefix)) {}
    ~CMemoryFolderLock() override;
    CMemoryFolderLock(const CMemoryFolderLock&) = delete;
    CMemoryFolderLock& operator=(const CMemoryFolderLock&) = delete;

  private:
    std::shared_ptr<CMemoryFileSystem::State> m_state;
    std::string m_prefix;
};

CMemoryFolderLock::~CMemoryFolderLock() {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    m_state->lockedFolders.erase(m_prefix);
}

}  // namespace

CMemoryFileSystem::CMemoryFileSystem(Flavour flavour) : m_state(std::make_shared<State>()) {
    m_state->flavour = flavour;
    // The [] is used for its side effect of making the top folder, without which no file with a
    // bare name could be created.
    m_state->folders[std::string()];
}

CMemoryFileSystem::Flavour CMemoryFileSystem::GetFlavour() const {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    return m_state->flavour;
}

// Works upwards first: for "a/b/" it makes "a/" by calling itself, then adds "b" to the order of
// "a/". All the checks at a level come before its folder is made, and parents are made only once
// the levels above have succeeded, so a false result leaves nothing half made.
bool CMemoryFileSystem::AddFolder(const std::string& prefix) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    if (prefix.empty() || prefix.back() != '/') {
        return false;
    }
    if (m_state->folders.count(prefix) != 0) {
        return true;
    }
    const std::string stripped = prefix.substr(0, prefix.size() - 1);
    // It has no parent, so it is not listed in the folder "" either.
    if (stripped.empty()) {  // "/", the top of an absolute path
        m_state->folders[prefix];
        return true;
    }
    if (m_state->files.count(stripped) != 0) {
        return false;
    }
    const auto [parent, name] = SplitPath(stripped);
    // An empty name means a doubled separator: "a//" strips to "a/", which has nothing after its
    // slash. A parent of "" ends the climb, since that folder always exists.
    if (name.empty() || (!parent.empty() && !AddFolder(parent))) {
        return false;
    }
    m_state->folders[prefix];
    m_state->AddToFolder(parent, name);
    return true;
}

bool CMemoryFileSystem::AddFile(const std::string& path, std::string bytes, bool readOnly) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    const auto [folder, name] = SplitPath(path);
    if (name.empty() || m_state->folders.count(folder) == 0 ||
        m_state->folders.count(path + '/') != 0) {
        return false;
    }
    // The [] makes a null entry for a new path, which the next step fills. An existing Node is
    // kept, so the file's identity stays and open handles see the new bytes at once; neither the
    // read-only flag nor an open handle prevents this.
    auto& node = m_state->files[path];
    if (!node) {
        node = m_state->NewNode();
    }
    node->bytes = std::move(bytes);
    node->readOnly = readOnly;
    m_state->AddToFolder(folder, name);
    return true;
}

bool CMemoryFileSystem::SetReadOnly(const std::string& path, bool readOnly) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    const auto found = m_state->files.find(path);
    if (found == m_state->files.end()) {
        return false;
    }
    found->second->readOnly = readOnly;
    return true;
}

// Moves the named entries out of the old order one at a time, then appends what remains. With the
// order a, b, c, d and the names c, x, a, c, the result is c, a, b, d: x is unknown, and the
// second c is no longer there to be found.
bool CMemoryFileSystem::SetListingOrder(const std::string& prefix,
                                        const std::vector<std::string>& names) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    const auto found = m_state->folders.find(prefix);
    if (found == m_state->folders.end()) {
        return false;
    }
    std::vector<std::string>& order = found->second.order;
    std::vector<std::string> reordered;
    for (const std::string& name : names) {
        const auto at = std::find(order.begin(), order.end(), name);
        if (at != order.end()) {
            reordered.push_back(name);
            order.erase(at);
        }
    }
    reordered.insert(reordered.end(), order.begin(), order.end());
    order = std::move(reordered);
    return true;
}

std::optional<std::string> CMemoryFileSystem::FileBytes(const std::string& path) const {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    const auto found = m_state->files.find(path);
    if (found == m_state->files.end()) {
        return std::nullopt;
    }
    return found->second->bytes;
}

bool CMemoryFileSystem::HasFolder(const std::string& prefix) const {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    return m_state->folders.count(prefix) != 0;
}

std::vector<std::string> CMemoryFileSystem::FilesIn(const std::string& prefix) const {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    std::vector<std::string> names;
    const auto found = m_state->folders.find(prefix);
    if (found == m_state->folders.end()) {
        return names;
    }
    for (const std::string& name : found->second.order) {
        // A subfolder's name has no entry in `files`, which is what leaves it out.
        if (m_state->files.count(prefix + name) != 0) {
            names.push_back(name);
        }
    }
    return names;
}

std::vector<std::string> CMemoryFileSystem::AllFiles() const {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    std::vector<std::string> paths;
    // The map's key order gives the sorted result, comparing whole paths byte by byte.
    for (const auto& entry : m_state->files) {
        paths.push_back(entry.first);
    }
    return paths;
}

void CMemoryFileSystem::FailOpenWhen(OpenFault fault) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    m_state->openFaults.push_back(std::move(fault));
}

// Indexes start at 1, so an n of 0 matches nothing, and neither does an n already passed.
void CMemoryFileSystem::FailNthOpen(int n) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    FailOpenWhen([n](const OpenAttempt& open) { return open.index == n; });
}

void CMemoryFileSystem::FailNthOpenInMode(OpenMode mode, int n) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    FailOpenWhen(
        [mode, n](const OpenAttempt& open) { return open.mode == mode && open.indexInMode == n; });
}

// Refers to the first open since construction: if the path has been opened before, successfully or
// not, this fault no longer matches. The path is compared as a plain string.
void CMemoryFileSystem::FailFirstOpenOf(const std::string& path) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    FailOpenWhen(
        [path](const OpenAttempt& open) { return open.path == path && open.indexOfPath == 1; });
}

void CMemoryFileSystem::FailReadWhen(OperationFault fault) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    m_state->readFaults.push_back(std::move(fault));
}

void CMemoryFileSystem::FailWriteWhen(OperationFault fault, std::size_t keepBytes) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    m_state->writeFaults.emplace_back(std::move(fault), keepBytes);
}

// After five write attempts, an n of 6 hits the next one. Attempts on closed or reading handles
// count as well.
void CMemoryFileSystem::FailNthWrite(int n, std::size_t keepBytes) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    FailWriteWhen([n](const FileOperation& op) { return op.index == n; }, keepBytes);
}

void CMemoryFileSystem::FailCloseWhen(OperationFault fault) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    m_state->closeFaults.push_back(std::move(fault));
}

void CMemoryFileSystem::FailNthClose(int n) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    FailCloseWhen([n](const FileOperation& op) { return op.index == n; });
}

void CMemoryFileSystem::FailDeleteWhen(OperationFault fault) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    m_state->deleteFaults.push_back(std::move(fault));
}

void CMemoryFileSystem::FailNthDelete(int n) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    FailDeleteWhen([n](const FileOperation& op) { return op.index == n; });
}

void CMemoryFileSystem::FailRenameWhen(OperationFault fault) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    m_state->renameFaults.push_back(std::move(fault));
}

void CMemoryFileSystem::FailNthRename(int n) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    FailRenameWhen([n](const FileOperation& op) { return op.index == n; });
}

void CMemoryFileSystem::FailCreateFolder(const std::string& path) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    m_state->uncreatable.insert(path);
}

void CMemoryFileSystem::FailListFolder(const std::string& prefix) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    m_state->unlistable.insert(prefix);
}

int CMemoryFileSystem::OpenCount() const {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    return m_state->opens;
}
int CMemoryFileSystem::WriteCount() const {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    return m_state->writes;
}
int CMemoryFileSystem::CloseCount() const {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    return m_state->closeCount;
}
int CMemoryFileSystem::DeleteCount() const {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    return m_state->deletes;
}
int CMemoryFileSystem::RenameCount() const {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    return m_state->renames;
}
int CMemoryFileSystem::OpenFileCount() const {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    return m_state->openFiles;
}
int CMemoryFileSystem::MaxOpenFileCount() const {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    return m_state->maxOpenFiles;
}

// Checks in a fixed order that decides which reason is reported: injected fault, folder, empty
// name, then what the mode demands of an existing or missing file. Each handle starts at position
// 0, so appending needs SeekToEnd first.
std::unique_ptr<File> CMemoryFileSystem::Open(const std::string& path, OpenMode mode) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    State& state = *m_state;
    // The counters rise before anything can fail. With FailNthOpen(2), a first open that fails on
    // a missing file still uses index 1, and the next open is the faulty one.
    const OpenAttempt attempt{path, mode, ++state.opens, ++state.opensInMode[mode],
                              ++state.opensOfPath[path]};
    for (const OpenFault& fault : state.openFaults) {
        if (fault(attempt)) {
            state.Failed(kInjectedFault);
            return nullptr;
        }
    }
    const auto [folder, name] = SplitPath(path);
    // A folder, named with or without its separator, is never opened as a file.
    if (state.folders.count(path) != 0 || state.folders.count(path + '/') != 0) {
        state.Failed(kIsFolder);
        return nullptr;
    }
    if (name.empty()) {
        state.Failed(kNoSuchFile);
        return nullptr;
    }
    std::shared_ptr<Node> node;
    if (const auto found = state.files.find(path); found != state.files.end()) {
        node = found->second;
    }
    if (mode == OpenMode::kReadExisting) {
        if (!node) {
            state.Failed(kNoSuchFile);
            return nullptr;
        }
        return std::make_unique<CMemoryFile>(m_state, node, path, false);
    }
    // Comes before the read-only check, so creating a file anew over a read-only one reports that
    // it exists.
    if (node && mode == OpenMode::kWriteCreateNew) {
        state.Failed(kExists);
        return nullptr;
    }
    if (node) {
        if (node->readOnly) {
            state.Failed(kReadOnly);
            return nullptr;
        }
        if (mode == OpenMode::kWriteCreateAlways) {
            // Empties the shared Node instead of making a new one: the identity stays, and other
            // handles see the truncation while keeping their positions.
            node->bytes.clear();
        }
    } else {
        // A new file needs its folder.
        if (state.folders.count(folder) == 0) {
            state.Failed(kNoSuchFile);
            return nullptr;
        }
        node = state.NewNode();
        // The file exists from the moment of opening, even if nothing is ever written or the
        // handle is dropped at once.
        state.files[path] = node;
        state.AddToFolder(folder, name);
    }
    return std::make_unique<CMemoryFile>(m_state, node, path, true);
}

bool CMemoryFileSystem::ListFolder(const std::string& folderPrefix,
                                   std::vector<FolderEntry>& entries) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    // Cleared before the checks, so a failed listing leaves no entries of an earlier one.
    entries.clear();
    const auto found = m_state->folders.find(folderPrefix);
    if (found == m_state->folders.end()) {
        return m_state->Failed(kNoSuchFile);
    }
    if (m_state->unlistable.count(folderPrefix) != 0) {
        return m_state->Failed(kInjectedFault);
    }
    entries.push_back({".", true});
    entries.push_back({"..", true});
    for (const std::string& name : found->second.order) {
        entries.push_back({name, m_state->folders.count(folderPrefix + name + '/') != 0});
    }
    return true;
}

// The real refusals come before the injected faults, unlike in Rename. A delete that fails for its
// own reasons takes an index without asking any predicate, so a fault set for that index does not
// pass on to the next delete.
bool CMemoryFileSystem::Delete(const std::string& path) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    State& state = *m_state;
    const FileOperation op{path, ++state.deletes, 0};
    const auto found = state.files.find(path);
    if (found == state.files.end()) {
        return state.Failed(state.folders.count(path + '/') != 0 ? kIsFolder : kNoSuchFile);
    }
    if (found->second->readOnly || state.IsHeldOpen(*found->second)) {
        return state.Failed(kReadOnly);
    }
    if (state.AnyOf(state.deleteFaults, op)) {
        return state.Failed(kInjectedFault);
    }
    // Drops only the map's share of the Node; under kPosix the open handles go on with the old
    // contents.
    state.files.erase(found);
    const auto [folder, name] = SplitPath(path);
    state.RemoveFromFolder(folder, name);
    return true;
}

bool CMemoryFileSystem::CreateFolder(const std::string& path) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    State& state = *m_state;
    // A folder that exists already is a success, even for a path named by FailCreateFolder.
    if (state.folders.count(path + '/') != 0) {
        return true;
    }
    const auto [parent, name] = SplitPath(path);
    // The parent is required here because AddFolder would otherwise make the missing folders above
    // it.
    if (name.empty() || state.folders.count(parent) == 0) {
        return state.Failed(kNoSuchFile);
    }
    if (state.files.count(path) != 0) {
        return state.Failed("File exists");
    }
    if (state.uncreatable.count(path) != 0) {
        return state.Failed(kInjectedFault);
    }
    return AddFolder(path + '/');
}

bool CMemoryFileSystem::IdentityOf(const std::string& path, FileIdentity& identity) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    const auto found = m_state->files.find(path);
    if (found == m_state->files.end()) {
        return false;
    }
    identity = {0, found->second->id};
    return true;
}

void CMemoryFileSystem::SetSystemFolder(const std::string& prefix) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    m_state->systemFolders.insert(prefix);
}

bool CMemoryFileSystem::IsSystemFolder(const std::string& folderPrefix) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    // The mark may be set before the folder is made; it takes effect once the folder exists.
    return m_state->folders.count(folderPrefix) != 0 &&
           m_state->systemFolders.count(folderPrefix) != 0;
}

FolderLockStatus CMemoryFileSystem::LockFolder(const std::string& folderPrefix,
                                               std::unique_ptr<FolderLock>& lock) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    // Releases whatever the caller's pointer held before trying, so locking the same folder again
    // through the same pointer succeeds. It also leaves the pointer null on kNotLocked and kBusy.
    lock.reset();
    if (m_state->folders.count(folderPrefix) == 0) {
        return FolderLockStatus::kNotLocked;
    }
    // The insert tests and takes the lock in one step. Only the same prefix conflicts: holding
    // "a/" does not stop a lock on "a/b/".
    if (!m_state->lockedFolders.insert(folderPrefix).second) {
        return FolderLockStatus::kBusy;
    }
    lock = std::make_unique<CMemoryFolderLock>(m_state, folderPrefix);
    return FolderLockStatus::kLocked;
}

// Uses only the folder part of `path`, which need not exist as a file itself. `temporaryPath` is
// set on success alone and is empty after a failure.
std::unique_ptr<File> CMemoryFileSystem::CreateTemporaryBeside(const std::string& path,
                                                               std::string& temporaryPath) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    temporaryPath.clear();
    State& state = *m_state;
    const std::string folder = SplitPath(path).first;
    std::string candidate;
    // The empty candidate only serves to enter the loop. For "out/a.bin", with ".quorvan-1.tmp"
    // taken by a file and ".quorvan-2.tmp" by a folder, the result is "out/.quorvan-3.tmp". A
    // failed attempt reserves nothing, so the next call tries the same name again.
    for (int n = 1; candidate.empty() || state.files.count(candidate) != 0 ||
                    state.folders.count(candidate + '/') != 0;
         ++n) {
        candidate = folder + ".quorvan-" + std::to_string(n) + ".tmp";
    }
    const OpenAttempt attempt{candidate, OpenMode::kWriteCreateAlways, ++state.opens,
                              ++state.opensInMode[OpenMode::kWriteCreateAlways],
                              ++state.opensOfPath[candidate]};
    for (const OpenFault& fault : state.openFaults) {
        if (fault(attempt)) {
            state.Failed(kInjectedFault);
            return nullptr;
        }
    }
    if (state.folders.count(folder) == 0) {
        state.Failed("No such file or directory");
        return nullptr;
    }
    auto node = state.NewNode();
    state.files[candidate] = node;
    state.AddToFolder(folder, SplitPath(candidate).second);
    temporaryPath = candidate;
    return std::make_unique<CMemoryFile>(m_state, node, candidate, true);
}

// Moves the Node from one key to the other, so the identity, the read-only flag and, under kPosix,
// the open handles go with it. All refusals come before the first change, so a failed rename
// leaves both names as they were.
bool CMemoryFileSystem::Rename(const std::string& from, const std::string& to) {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    State& state = *m_state;
    const FileOperation op{to, ++state.renames, 0};
    const auto source = state.files.find(from);
    const auto [toFolder, toName] = SplitPath(to);
    // Asked before the paths are checked, so an injected fault takes precedence over a missing
    // source.
    if (state.AnyOf(state.renameFaults, op)) {
        return state.Failed(kInjectedFault);
    }
    if (source == state.files.end() || toName.empty() || state.folders.count(toFolder) == 0) {
        return state.Failed("No such file or directory");
    }
    if (state.folders.count(to + '/') != 0) {
        return state.Failed("Is a directory");
    }
    // Only being open holds the source back; its read-only flag does not, while the same flag on
    // an existing target does.
    if (state.IsHeldOpen(*source->second)) {
        return state.Failed("Permission denied");
    }
    // Without this return, a file renamed to itself would be refused if read-only, and otherwise
    // be taken out of the order and put back at its end.
    if (from == to) {
        return true;
    }
    if (const auto target = state.files.find(to); target != state.files.end()) {
        if (target->second->readOnly || state.IsHeldOpen(*target->second)) {
            return state.Failed("Permission denied");
        }
    }
    // Keeps the Node alive while neither key owns it, between the erase and the assignment below.
    std::shared_ptr<Node> node = source->second;
    state.files.erase(source);
    const auto [fromFolder, fromName] = SplitPath(from);
    state.RemoveFromFolder(fromFolder, fromName);
    // Replaces the Node of an existing target. Its old contents live on in handles open on it, and
    // its name keeps its place in the order.
    state.files[to] = std::move(node);
    state.AddToFolder(toFolder, toName);
    return true;
}

// Empty for a thread that has not failed yet; another thread's failure does not show here.
std::string CMemoryFileSystem::LastError() const {
    const std::lock_guard<std::recursive_mutex> guard(m_state->mutex);
    const auto found = m_state->lastError.find(std::this_thread::get_id());
    return found == m_state->lastError.end() ? std::string() : found->second;
}

}  // namespace quorvan
