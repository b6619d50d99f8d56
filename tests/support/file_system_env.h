#pragma once

// File systems for tests that run against either implementation: a folder to work in, and a
// way to look at it from outside the interface under test. POSIX only.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/fake/memory_file_system.h"
#include "platform/posix/posix_file_system.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace quorvan::test {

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

class CPosixEnv final : public FileSystemEnv {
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
        return ReadPathBytes(Root() + name);
    }
    void MakeReadOnly(const std::string& name) override {
        static_cast<void>(chmod((Root() + name).c_str(), 0444));
    }

  private:
    CTempFolder m_folder;
    CPosixFileSystem m_fs;
};

class CMemoryEnv final : public FileSystemEnv {
  public:
    CMemoryEnv() { static_cast<void>(m_fs.AddFolder(Root())); }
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
