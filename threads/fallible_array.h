#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace quorvan {

// A heap array of plain elements (trivially copyable, for which all zero bytes are a valid
// value) whose growth fails without an exception: the arrays that grow with the log. Running out
// of memory, or a size over the caller's byte limit, is a false result that leaves the array as
// it was, never an abort. The array owns its block and frees it when it is destroyed. One owner;
// neither copied nor moved. Pointers into the block stay valid until the next Resize.
template <typename T>
class CFallibleArray {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    CFallibleArray() = default;
    ~CFallibleArray() { std::free(m_data); }
    CFallibleArray(const CFallibleArray&) = delete;
    CFallibleArray& operator=(const CFallibleArray&) = delete;

    // Makes the array hold `count` elements: the first ones keep their values, added ones are
    // zero bytes; 0 frees the block. False, with nothing changed, when the elements would take
    // more than `byteLimit` bytes or the system has no memory for them. The block itself grows
    // by half again or more at a time (within the limit), so that an array resized in small
    // steps seldom moves: in a process with a second thread every move costs every processor a
    // flush of its address translations.
    [[nodiscard]] bool Resize(std::size_t count, std::size_t byteLimit = SIZE_MAX) {
        if (count > SIZE_MAX / sizeof(T) || count * sizeof(T) > byteLimit) {
            return false;
        }
        if (count == 0) {
            std::free(m_data);
            m_data = nullptr;
            m_capacity = 0;
            m_allocated = 0;
            return true;
        }
        if (count > m_allocated && !Allocate(count, byteLimit / sizeof(T))) {
            return false;
        }
        if (count > m_capacity) {
            std::memset(static_cast<void*>(m_data + m_capacity), 0,
                        (count - m_capacity) * sizeof(T));
        }
        m_capacity = count;
        return true;
    }

    // The elements the block holds; null while it holds none.
    [[nodiscard]] T* Data() { return m_data; }
    [[nodiscard]] const T* Data() const { return m_data; }
    [[nodiscard]] std::size_t Capacity() const { return m_capacity; }
    // The element at `index`, 0 to Capacity() - 1, of any integer type (table indexes are
    // signed).
    template <std::integral Index>
    T& operator[](Index index) {
        return m_data[index];
    }
    template <std::integral Index>
    const T& operator[](Index index) const {
        return m_data[index];
    }

  private:
    // Grows the block for at least `count` elements, at most `most` (not below `count`).
    [[nodiscard]] bool Allocate(std::size_t count, std::size_t most) {
        std::size_t wanted = count;
        if (m_allocated <= SIZE_MAX / sizeof(T) / 2) {
            wanted = std::max(wanted, m_allocated + m_allocated / 2);
        }
        wanted = std::max(count, std::min(wanted, most));
        // Memory from realloc gives plain elements their life.
        void* grown = std::realloc(m_data, wanted * sizeof(T));
        if (grown == nullptr && wanted > count) {
            wanted = count;
            grown = std::realloc(m_data, wanted * sizeof(T));
        }
        if (grown == nullptr) {
            return false;
        }
        m_data = static_cast<T*>(grown);
        m_allocated = wanted;
        return true;
    }

    T* m_data = nullptr;
    std::size_t m_capacity = 0;   // the elements the array holds
    std::size_t m_allocated = 0;  // the elements the block has room for
};

}  // namespace quorvan
