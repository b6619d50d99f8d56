/*
 * Reads and writes whole files as raw bytes, and renders the bytes near an offset as text. One
 * reader tells an unreadable file from an empty one; the other merges the two.
 */
#include "tests/support/files.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace quorvan::test {

std::optional<std::string> ReadPathBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string ReadFile(const std::filesystem::path& path) {
    return ReadPathBytes(path).value_or(std::string());
}

void PutFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Around(const std::string& bytes, std::size_t offset) {
    // Clamped because the unsigned subtraction would wrap: offset 10 starts at 0, offset 100 at
    // 60.
    const std::size_t from = offset > 40 ? offset - 40 : 0;
    const std::size_t to = std::min(bytes.size(), offset + 40);
    std::string shown;
    for (std::size_t i = from; i < to; ++i) {
        if (i == offset) {
            shown += "[HERE]";
        }
        // Unsigned, or a byte such as 0xE3 could turn negative and print as \xFFFFFFE3.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // A backslash is escaped too, as \x5C, so one in the result always begins an escape.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            shown += static_cast<char>(byte);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}

}  // namespace quorvan::test
