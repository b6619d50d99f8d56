#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace quorvan::test {

// The bytes of the file at `path`, read with the standard library, past any interface under
// test; nothing if it cannot be read.
std::optional<std::string> ReadPathBytes(const std::filesystem::path& path);

// The same, empty when the file cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Writes `bytes` as the file `path`, making the folders above it.
void PutFile(const std::filesystem::path& path, const std::string& bytes);

// The bytes around `offset`, printable ASCII as it is and every other byte as \xNN, with
// "[HERE]" before the byte at `offset`: for the report of a comparison that failed.
std::string Around(const std::string& bytes, std::size_t offset);

}  // namespace quorvan::test
