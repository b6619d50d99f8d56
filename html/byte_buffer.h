#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace quorvan {

// A growable run of bytes whose growth fails without an exception: the buffers whose size
// follows the log (a header line, a posting's body and block, a tree page's rows). When memory
// runs out, the buffer is marked and ignores every later append until Clear, so a writer
// composes as it pleases and asks OutOfMemory once before it uses the bytes. Contents of a
// marked buffer are incomplete. One owner; neither copied nor moved.
class CByteBuffer {
  public:
    CByteBuffer() = default;
    ~CByteBuffer();
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;

    // A seam for tests: a buffer larger than `bytes` is refused as if the system had no memory
    // left. The default is no limit.
    void SetMemoryLimit(std::size_t bytes) { m_memoryLimit = bytes; }

    // Makes room for `bytes` more bytes past the contents, to be written at Spare() and taken in
    // with Commit. False when the room cannot be had: the buffer is then marked out of memory.
    [[nodiscard]] bool Reserve(std::size_t bytes) {
        return (bytes <= m_capacity - m_size && !m_outOfMemory) || Grow(bytes);
    }
    // Where reserved room begins: right after the contents.
    [[nodiscard]] char* Spare() { return m_data + m_size; }
    // Takes the `bytes` written at Spare() into the contents; they must lie in reserved room.
    void Commit(std::size_t bytes) {
        assert(bytes <= m_capacity - m_size);
        m_size += bytes;
    }

    // Appends `bytes` (which must not lie in this buffer), growing as needed; does nothing once
    // the buffer is marked out of memory.
    void Append(std::string_view bytes) {
        if (!bytes.empty() && Reserve(bytes.size())) {
            std::memcpy(m_data + m_size, bytes.data(), bytes.size());
            m_size += bytes.size();
        }
    }
    void Append(char byte) {
        if (Reserve(1)) {
            m_data[m_size++] = byte;
        }
    }
    // Replaces the contents with `bytes` and clears the mark.
    void Assign(std::string_view bytes) {
        Clear();
        Append(bytes);
    }

    // Empties the buffer and clears the mark, keeping its memory for the next contents.
    void Clear() {
        m_size = 0;
        m_outOfMemory = false;
    }

    // Empties the buffer and clears the mark, giving its memory back to the system.
    void Release();

    // Exchanges the contents, the memory and the marks of two buffers; each keeps its limit.
    void Swap(CByteBuffer& other) {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_outOfMemory, other.m_outOfMemory);
    }

    // Keeps the first `size` bytes (no more than the buffer holds) and clears the mark: what was
    // composed before a part that ran out of memory stays good.
    void Cut(std::size_t size) {
        assert(size <= m_size);
        m_size = size;
        m_outOfMemory = false;
    }

    [[nodiscard]] std::string_view View() const { return {m_data, m_size}; }
    // The contents, to be changed in place.
    [[nodiscard]] char* Data() { return m_data; }
    [[nodiscard]] std::size_t Size() const { return m_size; }
    // Bytes the buffer holds without growing.
    [[nodiscard]] std::size_t Capacity() const { return m_capacity; }
    // Whether an append or a reservation found no memory since the last Clear.
    [[nodiscard]] bool OutOfMemory() const { return m_outOfMemory; }

  private:
    // Reserve's slow half: grows the block for `bytes` more, or marks the buffer.
    [[nodiscard]] bool Grow(std::size_t bytes);

    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::size_t m_memoryLimit = SIZE_MAX;
    bool m_outOfMemory = false;
};

}  // namespace quorvan
