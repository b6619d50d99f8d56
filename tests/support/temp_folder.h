#pragma once

#include <filesystem>
#include <string>

namespace quorvan::test {

// A fresh folder under the system's temporary folder (TMPDIR, else /tmp), removed with
// everything in it. POSIX only.
class CTempFolder {
  public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    // The folder; empty if it could not be made.
    const std::filesystem::path& Path() const { return m_path; }
    // The folder followed by '/'; empty if it could not be made.
    std::string Prefix() const { return m_path.empty() ? std::string() : m_path.string() + "/"; }

  private:
    std::filesystem::path m_path;
};

}  // namespace quorvan::test
