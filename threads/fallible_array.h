#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/block_memory.h"

namespace quorvan {

// The address room in which growing arrays reserve their large blocks, or null: then every
// block comes from the C heap. A program installs its platform's before its first run (tests may
// install a fake); a block keeps the BlockMemory it was reserved in until it is freed.
void UseBlockMemory(BlockMemory* memory);
BlockMemory* BlockMemoryInUse();

// A heap array of plain elements (trivially copyable, for which all zero bytes are a valid
// value) whose growth fails without an exception: the arrays that grow with the log. Running out
// of memory, or a size over the caller's byte limit, is a false result that leaves the array as
// it was, never an abort. The array owns its block and frees it when it is destroyed. One owner;
// neither copied nor moved. Pointers into the block stay valid until the next Resize. A block of
// kReserveFromBytes and more lies in a reservation of the installed BlockMemory, when there is
// one, where it grows in place; below that, or without one, it lies in the C heap.
template <typename T>
class CFallibleArray {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    CFallibleArray() = default;
    ~CFallibleArray() { FreeBlock(); }
    CFallibleArray(const CFallibleArray&) = delete;
    CFallibleArray& operator=(const CFallibleArray&) = delete;

    // Makes the array hold `count` elements: the first ones keep their values, added ones are
    // zero bytes; 0 frees the block. False, with nothing changed, when the elements would take
    // more than `memoryLimit` bytes or the system has no memory for them. The block itself grows
    // by half again or more at a time (within the limit), so that an array resized in small
    // steps seldom moves: in a process with a second thread every move costs every processor a
    // flush of its address translations.
    [[nodiscard]] bool Resize(std::size_t count, std::size_t memoryLimit = SIZE_MAX) {
        if (count > SIZE_MAX / sizeof(T) || count * sizeof(T) > memoryLimit) {
            return false;
        }
        if (count == 0) {
            FreeBlock();
            m_data = nullptr;
            m_memory = nullptr;
            m_reserved = 0;
            m_capacity = 0;
            m_allocated = 0;
            return true;
        }
        if (count > m_allocated && !Allocate(count, memoryLimit / sizeof(T))) {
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

    // The smallest block that is reserved rather than taken from the heap (smaller ones are not
    // worth a large page of their own), and the least address room reserved for one: enough for
    // the entries of 99,999 postings several times over, so that a table seldom has to move.
    static constexpr std::size_t kReserveFromBytes = std::size_t{256} << 10;
    static constexpr std::size_t kLeastReservation = std::size_t{64} << 20;

  private:
    // Grows the block for at least `count` elements, at most `most` (not below `count`).
    [[nodiscard]] bool Allocate(std::size_t count, std::size_t most) {
        std::size_t wanted = count;
        if (m_allocated <= SIZE_MAX / sizeof(T) / 2) {
            wanted = std::max(wanted, m_allocated + m_allocated / 2);
        }
        wanted = std::max(count, std::min(wanted, most));
        if (!Place(wanted)) {
            if (wanted == count || !Place(count)) {
                return false;
            }
            wanted = count;
        }
        m_allocated = wanted;
        return true;
    }

    // Gives the block room for `elements` elements, keeping the first m_capacity: in place within
    // its reservation, in a new reservation, or in the heap.
    [[nodiscard]] bool Place(std::size_t elements) {
        const std::size_t bytes = elements * sizeof(T);
        if (m_memory != nullptr && bytes <= m_reserved) {
            return m_memory->Commit(m_data, bytes);
        }
        BlockMemory* const memory = BlockMemoryInUse();
        if (memory != nullptr && bytes >= kReserveFromBytes && bytes <= SIZE_MAX / 2) {
            const std::size_t room = std::max(kLeastReservation, 2 * bytes);
            if (void* const block = memory->Reserve(room)) {
                if (memory->Commit(block, bytes)) {
                    TakeBlock(block, memory, room);
                    return true;
                }
                memory->Release(block, room);
            }
        }
        if (m_memory != nullptr) {
            // A reserved block that can neither grow in place nor move to a new reservation.
            void* const block = std::malloc(bytes);
            if (block == nullptr) {
                return false;
            }
            TakeBlock(block, nullptr, 0);
            return true;
        }
        // Memory from realloc, as from a reservation, gives plain elements their life.
        void* const grown = std::realloc(m_data, bytes);
        if (grown == nullptr) {
            return false;
        }
        m_data = static_cast<T*>(grown);
        return true;
    }

    // Moves the elements into `block`, which becomes the array's, from `memory` (null: the heap).
    void TakeBlock(void* block, BlockMemory* memory, std::size_t reserved) {
        if (m_capacity > 0) {
            std::memcpy(block, static_cast<const void*>(m_data), m_capacity * sizeof(T));
        }
        FreeBlock();
        m_data = static_cast<T*>(block);
        m_memory = memory;
        m_reserved = reserved;
    }

    void FreeBlock() {
        if (m_memory != nullptr) {
            m_memory->Release(m_data, m_reserved);
        } else {
            std::free(m_data);
        }
    }

    T* m_data = nullptr;
    std::size_t m_capacity = 0;       // the elements the array holds
    std::size_t m_allocated = 0;      // the elements the block has room for
    BlockMemory* m_memory = nullptr;  // where the block is reserved; null for the heap
    std::size_t m_reserved = 0;       // the bytes of its reservation
};

}  // namespace quorvan
