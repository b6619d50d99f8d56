#pragma once

// A file system that hands every call to another one, for tests that change one operation and
// leave the rest as they were: a subclass overrides what it changes (an open that waits, a file
// whose identity cannot be taken) and calls the base for the rest.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace quorvan::test {

// One open file of the inner file system, every call handed on.
class CForwardingFile : public File {
  public:
    explicit CForwardingFile(std::unique_ptr<File> inner) : m_inner(std::move(inner)) {}

    bool Size(std::uint64_t& size) override { return m_inner->Size(size); }
    bool Position(std::uint64_t& position) override { return m_inner->Position(position); }
    bool SeekToEnd(std::uint64_t& position) override { return m_inner->SeekToEnd(position); }
    bool Seek(std::uint64_t position) override { return m_inner->Seek(position); }
    bool Read(void* buffer, std::size_t size, std::size_t& got) override {
        return m_inner->Read(buffer, size, got);
    }
    bool Write(const void* data, std::size_t size) override { return m_inner->Write(data, size); }
    bool Close() override { return m_inner->Close(); }
    bool Identity(FileIdentity& identity) override { return m_inner->Identity(identity); }

  private:
    std::unique_ptr<File> m_inner;
};

class CForwardingFileSystem : public FileSystem {
  public:
    explicit CForwardingFileSystem(FileSystem& inner) : m_inner(inner) {}

    std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override {
        return m_inner.Open(path, mode);
    }
    bool ListFolder(const std::string& folderPrefix, std::vector<FolderEntry>& entries) override {
        return m_inner.ListFolder(folderPrefix, entries);
    }
    bool Delete(const std::string& path) override { return m_inner.Delete(path); }
    bool IdentityOf(const std::string& path, FileIdentity& identity) override {
        return m_inner.IdentityOf(path, identity);
    }
    bool IsSystemFolder(const std::string& folderPrefix) override {
        return m_inner.IsSystemFolder(folderPrefix);
    }
    bool CreateFolder(const std::string& path) override { return m_inner.CreateFolder(path); }
    FolderLockStatus LockFolder(const std::string& folderPrefix,
                                std::unique_ptr<FolderLock>& lock) override {
        return m_inner.LockFolder(folderPrefix, lock);
    }
    std::unique_ptr<File> CreateTemporaryBeside(const std::string& path,
                                                std::string& temporaryPath) override {
        return m_inner.CreateTemporaryBeside(path, temporaryPath);
    }
    bool Rename(const std::string& from, const std::string& to) override {
        return m_inner.Rename(from, to);
    }
    std::string LastError() const override { return m_inner.LastError(); }

  private:
    FileSystem& m_inner;
};

}  // namespace quorvan::test
