#include "tests/support/files.h"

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

}  // namespace quorvan::test
