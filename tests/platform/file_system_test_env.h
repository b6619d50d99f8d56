#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "platform/fake/memory_file_system.h"
#include "platform/posix/posix_file_system.h"

namespace quorvan::test {

// The bytes of the file at `path`, read past any interface under test; nothing if it cannot be
// read.
inline std::optional<std::string> ReadPathBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file system with a folder to work in, and a way to look at it from outside the interface
// under test. Names are relative to Root(), which ends in '/'.
class FileSystemEnv {
  public:
    virtual ~FileSystemEnv() = default;
    virtual FileSystem& Fs() = 0;
    virtual std::string Root() const = 0;
    virtual void MakeFolder(const std::string& name) = 0;
    virtual void Put(const std::string& name, const std::string& bytes) = 0;
    virtual std::optional<std::string> Bytes(const std::string& name) const = 0;
    // Makes the file read-only as its system knows it.
    virtual void MakeReadOnly(const std::string& name) = 0;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder() {
        const char* tmp = getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quorvan-test-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern + "/";
        }
    }
    ~TempFolder() {
        if (!m_path.empty()) {
            std::error_code ignored;
            std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's prefix, ending in '/'; empty if it could not be made.
    const std::string& Prefix() const { return m_path; }

  private:
    std::string m_path;
};

class PosixEnv final : public FileSystemEnv {
  public:
    FileSystem& Fs() override { return m_fs; }
    std::string Root() const override { return m_folder.Prefix(); }
    void MakeFolder(const std::string& name) override {
        std::filesystem::create_directories(Root() + name);
    }
    void Put(const std::string& name, const std::string& bytes) override {
        std::ofstream(Root() + name, std::ios::binary) << bytes;
    }
    std::optional<std::string> Bytes(const std::string& name) const override {
        std::ifstream in(Root() + name, std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void MakeReadOnly(const std::string& name) override {
        static_cast<void>(chmod((Root() + name).c_str(), 0444));
    }

  private:
    TempFolder m_folder;
    CPosixFileSystem m_fs;
};

class MemoryEnv final : public FileSystemEnv {
  public:
    MemoryEnv() { static_cast<void>(m_fs.AddFolder(Root())); }
    FileSystem& Fs() override { return m_fs; }
    std::string Root() const override { return "/work/out/"; }
    void MakeFolder(const std::string& name) override {
        static_cast<void>(m_fs.AddFolder(Root() + name + "/"));
    }
    void Put(const std::string& name, const std::string& bytes) override {
        static_cast<void>(m_fs.AddFile(Root() + name, bytes));
    }
    std::optional<std::string> Bytes(const std::string& name) const override {
        return m_fs.FileBytes(Root() + name);
    }
    void MakeReadOnly(const std::string& name) override {
        static_cast<void>(m_fs.SetReadOnly(Root() + name, true));
    }
    CMemoryFileSystem& Memory() { return m_fs; }

  private:
    CMemoryFileSystem m_fs;
};

}  // namespace quorvan::test
