#include "html/byte_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace quorvan {

namespace {

// The first block: enough for a short posting's block without a second growth.
constexpr std::size_t kFirstCapacity = 4096;

}  // namespace

CByteBuffer::~CByteBuffer() {
    std::free(m_data);
}

void CByteBuffer::Release() {
    std::free(m_data);
    m_data = nullptr;
    m_capacity = 0;
    Clear();
}

bool CByteBuffer::Grow(std::size_t bytes) {
    if (m_outOfMemory) {
        return false;
    }
    if (bytes > m_memoryLimit || m_size > m_memoryLimit - bytes) {
        m_outOfMemory = true;
        return false;
    }
    const std::size_t needed = m_size + bytes;
    // Doubling keeps a run of appends linear; near the limit, or when the doubled block cannot
    // be had, only what is needed is asked for.
    std::size_t wanted = std::max(needed, kFirstCapacity);
    if (m_capacity <= SIZE_MAX / 2) {
        wanted = std::max(wanted, m_capacity * 2);
    }
    wanted = std::min(wanted, m_memoryLimit);
    void* grown = std::realloc(m_data, wanted);
    if (grown == nullptr && wanted > needed) {
        wanted = needed;
        grown = std::realloc(m_data, wanted);
    }
    if (grown == nullptr) {
        // The old block stays ours, and the destructor frees it.
        m_outOfMemory = true;
        return false;
    }
    m_data = static_cast<char*>(grown);
    m_capacity = wanted;
    return true;
}

}  // namespace quorvan
