/*
 * Manages the count and capacity of a block of fixed-size records. AddSlot relies on ReserveSlot,
 * which grows through SetCapacity; the counters change only after the block was resized.
 */
#include "threads/record_array.h"

#include <cassert>
#include <limits>

namespace quorvan {

CRecordArray::CRecordArray(std::int32_t recordSize) : m_recordSize(recordSize) {
    assert(recordSize > 0);
}

bool CRecordArray::SetCapacity(std::int32_t records) {
    if (records < 0) {
        return false;
    }
    const auto recordBytes = static_cast<std::size_t>(m_recordSize);
    const auto newCount = static_cast<std::size_t>(records);
    if (newCount > std::numeric_limits<std::size_t>::max() / recordBytes ||
        !m_records.Resize(newCount * recordBytes, m_memoryLimit)) {
        return false;
    }
    m_capacity = records;
    if (m_count > records) {
        m_count = records;
    }
    return true;
}

// With capacity 64, a count of 61 still fits, while 62 makes the block grow to 128.
bool CRecordArray::ReserveSlot() {
    // Two records of room past the count: the one the next AddSlot takes and one to spare.
    if (m_count + 2 < m_capacity) {
        return true;
    }
    // Subtracting from the maximum avoids the signed overflow that adding first could cause.
    if (m_capacity > std::numeric_limits<std::int32_t>::max() - kGrowth) {
        return false;
    }
    return SetCapacity(m_capacity + kGrowth);
}

bool CRecordArray::AddSlot() {
    if (!ReserveSlot()) {
        return false;
    }
    ++m_count;
    return true;
}

}  // namespace quorvan
