#pragma once

#include "platform/block_memory.h"

namespace quorvan {

// Reservations of address space (VirtualAlloc MEM_RESERVE), committed as the block grows. Large
// pages, which Windows gives only to accounts holding the right to lock memory, are not asked
// for: the block still never moves.
class CWin32BlockMemory final : public BlockMemory {
  public:
    void* Reserve(std::size_t bytes) override;
    [[nodiscard]] bool Commit(void* block, std::size_t bytes) override;
    void Release(void* block, std::size_t bytes) override;
};

}  // namespace quorvan
