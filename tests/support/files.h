#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorvan::test {

// The bytes of the file at `path`, read with the standard library, past any interface under
// test; nothing if it cannot be read.
std::optional<std::string> ReadPathBytes(const std::filesystem::path& path);

// The same, empty when the file cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace quorvan::test
