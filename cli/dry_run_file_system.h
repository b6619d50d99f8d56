#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace quorvan {

// A FileSystem that changes nothing: it reads through to `base`, and keeps what a run would
// delete, make and write to itself, so that the run goes on as it would (a deleted file is gone
// from its folder, a written one is there with its size) and the run's changes can be listed
// afterwards. Files written hold no bytes, only their size. Deleting and writing are taken to
// succeed; locks are the base's. Safe for the two threads a run uses.
class CDryRunFileSystem final : public FileSystem {
  public:
    explicit CDryRunFileSystem(FileSystem& base) : m_base(base) {}

    // What the run did, each path once, in the order it first happened. A file deleted and then
    // written again is in both lists.
    [[nodiscard]] std::vector<std::string> Deleted() const;
    [[nodiscard]] std::vector<std::string> Written() const;
    [[nodiscard]] std::vector<std::string> MadeFolders() const;

    [[nodiscard]] std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
    [[nodiscard]] bool ListFolder(const std::string& folderPrefix,
                                  std::vector<FolderEntry>& entries) override;
    [[nodiscard]] bool Delete(const std::string& path) override;
    [[nodiscard]] bool IdentityOf(const std::string& path, FileIdentity& identity) override;
    [[nodiscard]] bool IsSystemFolder(const std::string& folderPrefix) override {
        return m_base.IsSystemFolder(folderPrefix);
    }
    [[nodiscard]] bool CreateFolder(const std::string& path) override;
    [[nodiscard]] FolderLockStatus LockFolder(const std::string& folderPrefix,
                                              std::unique_ptr<FolderLock>& lock) override {
        return m_base.LockFolder(folderPrefix, lock);
    }
    [[nodiscard]] std::unique_ptr<File> CreateTemporaryBeside(const std::string& path,
                                                              std::string& temporaryPath) override;
    [[nodiscard]] bool Rename(const std::string& from, const std::string& to) override;
    [[nodiscard]] std::string LastError() const override { return m_base.LastError(); }

    struct Node {
        std::uint64_t size = 0;
        std::uint64_t id = 0;
    };

  private:
    // Whether `path` is there as the run would find it: written by it, or the base's and not
    // deleted by it.
    bool ExistsLocked(const std::string& path);
    std::shared_ptr<Node> NewNodeLocked(const std::string& path);
    void RecordLocked(std::vector<std::string>& list, std::set<std::string>& seen,
                      const std::string& path) {
        if (seen.insert(path).second) {
            list.push_back(path);
        }
    }

    FileSystem& m_base;
    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<Node>> m_files;  // written by the run, by path
    std::set<std::string> m_gone;                          // deleted, or renamed away
    std::set<std::string> m_folders;                       // made by the run
    std::set<std::string> m_temporary;                     // not listed as written
    std::vector<std::string> m_deleted;
    std::set<std::string> m_deletedSeen;
    std::vector<std::string> m_written;
    std::set<std::string> m_writtenSeen;
    std::vector<std::string> m_madeFolders;
    std::uint64_t m_lastId = 0;
};

// Lists on standard output what the run did to `dry`: "delete PATH", "make PATH", "write PATH",
// a line each, then "write PATH" for each of `alsoWritten`.
void PrintDryRun(const CDryRunFileSystem& dry, const std::vector<std::string>& alsoWritten);

}  // namespace quorvan
