/*
 * Finds the last separator in a path, turns an output folder into a prefix that ends in one, and
 * keeps that prefix in one buffer whose tail is replaced by each file name.
 */
#include "html/output_path.h"

#include <cassert>
#include <utility>

#include "log/shift_jis.h"

namespace quorvan {

std::size_t FindLastSeparator(std::string_view path, PathStyle style) {
    if (style == PathStyle::kPosix) {
        return path.rfind('/');
    }
    if (style == PathStyle::kWindowsUtf8) {
        return path.rfind('\\');
    }
    // Scans forward, since only the bytes before a 0x5C tell whether it is a trail byte: in 0x83
    // 0x5C it is stepped over.
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        if (byte == '\\') {
            last = i;
        } else if (IsCp932LeadByte(byte) && i + 1 < path.size()) {
            ++i;  // the trail byte may be 0x5C; it is part of the character
        }
    }
    return last;
}

std::string FolderPrefix(std::string_view folder, PathStyle style) {
    std::string prefix(folder);
    const std::size_t last = FindLastSeparator(folder, style);
    // For an empty folder size() - 1 wraps to npos and equals a failed search, hence its own test.
    if (folder.empty() || last != folder.size() - 1) {
        prefix += style == PathStyle::kPosix ? '/' : '\\';
    }
    return prefix;
}

// m_path copies m_prefix, not the moved-from argument, so m_prefix must stay declared first.
OutputPath::OutputPath(std::string prefix) : m_prefix(std::move(prefix)), m_path(m_prefix) {
    assert(Fits(m_prefix));
    m_path.reserve(m_prefix.size() + kLongestOutputName);
}

const std::string& OutputPath::SetName(std::string_view name) {
    m_path.resize(m_prefix.size());
    m_path += name;
    return m_path;
}

}  // namespace quorvan
