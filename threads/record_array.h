#pragma once

#include <cstddef>
#include <cstdint>

#include "threads/fallible_array.h"

namespace quorvan {

// A growable array of fixed-size records in one contiguous block. The block grows in steps
// of kGrowth records and is always at least two records larger than the records in use, so an
// insertion never has to move the block between finding its place and writing its record.
// Records are plain bytes to this class; a derived class gives them their type. Pointers into
// the block stay valid only until the next growth, which may move it.
class CRecordArray {
  public:
    static constexpr std::int32_t kGrowth = 64;

    // An empty array of records of `recordSize` bytes (above 0); nothing is allocated yet.
    explicit CRecordArray(std::int32_t recordSize);
    virtual ~CRecordArray() = default;
    CRecordArray(const CRecordArray&) = delete;
    CRecordArray& operator=(const CRecordArray&) = delete;

    std::int32_t RecordSize() const { return m_recordSize; }
    // Records in use, at indices 0 to Count() - 1.
    std::int32_t Count() const { return m_count; }
    // Records the block holds.
    std::int32_t Capacity() const { return m_capacity; }

    // A seam for tests: a block larger than `bytes` is refused as if the system had no memory
    // left. The default is no limit.
    void SetMemoryLimit(std::size_t bytes) { m_memoryLimit = bytes; }

  protected:
    // Resizes the block to `records` records (at least 0), zero-filling what is added and lowering
    // Count() if it is greater. Returns false, with nothing changed, when the block cannot be
    // allocated (no memory, the byte limit, or a size that does not fit the types).
    [[nodiscard]] bool SetCapacity(std::int32_t records);

    // Makes sure AddSlot will not need to grow the block: grows it by kGrowth records when
    // Count() + 2 is not below Capacity(). Returns false, with nothing changed, when it cannot.
    [[nodiscard]] bool ReserveSlot();

    // Takes one more record into use (the zero-filled record at index Count()), growing the block
    // by kGrowth records when the count comes to Capacity() - 1. Returns false, with nothing
    // changed, when the block cannot grow.
    [[nodiscard]] bool AddSlot();

    // The block: Capacity() records of RecordSize() bytes; null before the first growth.
    unsigned char* Records() { return m_records.Data(); }
    const unsigned char* Records() const { return m_records.Data(); }

  private:
    std::int32_t m_recordSize;
    std::int32_t m_count = 0;
    std::int32_t m_capacity = 0;
    CFallibleArray<unsigned char> m_records;
    std::size_t m_memoryLimit = SIZE_MAX;
};

}  // namespace quorvan
