#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "threads/fallible_array.h"

namespace quorvan {

// The text of a search file as it is composed: a run of bytes in one block that grows in place
// (in large pages where the system has them), so that megabytes of it cost few page faults and
// no copies as it grows. Growth fails without an exception: the text is then marked and ignores
// every later append until Clear. One owner; neither copied nor moved.
class CGrowingText {
  public:
    // Room for `bytes` more bytes past the text, to be written at the pointer returned and taken
    // in with Commit; null when the room cannot be had, and the text is marked.
    [[nodiscard]] char* Reserve(std::size_t bytes) {
        if (m_outOfMemory) {
            return nullptr;
        }
        if (m_bytes.Capacity() - m_size < bytes && !Grow(bytes)) {
            m_outOfMemory = true;
            return nullptr;
        }
        return m_bytes.Data() + m_size;
    }
    // Takes the `bytes` written at Reserve's pointer into the text.
    void Commit(std::size_t bytes) { m_size += bytes; }
    void Append(std::string_view bytes) {
        if (char* const at = Reserve(bytes.size())) {
            std::memcpy(at, bytes.data(), bytes.size());
            m_size += bytes.size();
        }
    }
    // Empties the text and clears the mark, keeping its memory.
    void Clear() {
        m_size = 0;
        m_outOfMemory = false;
    }
    [[nodiscard]] std::string_view View() const { return {m_bytes.Data(), m_size}; }
    [[nodiscard]] bool Empty() const { return m_size == 0; }
    [[nodiscard]] bool OutOfMemory() const { return m_outOfMemory; }

  private:
    [[nodiscard]] bool Grow(std::size_t bytes) {
        if (bytes > SIZE_MAX / 2 - m_size) {
            return false;
        }
        // A quarter of a megabyte at least, so that short texts grow seldom.
        constexpr std::size_t kStep = std::size_t{256} << 10;
        return m_bytes.Resize(m_size + std::max(bytes, kStep));
    }

    CFallibleArray<char> m_bytes;
    std::size_t m_size = 0;
    bool m_outOfMemory = false;
};

}  // namespace quorvan
