#pragma once

#include "platform/block_memory.h"

namespace quorvan {

// Reservations are inaccessible anonymous mappings aligned to 2 MiB and marked for transparent
// huge pages; Commit opens them for reading and writing in whole 2 MiB steps, so that every
// committed step can be one large page. Without large pages from the system the block still
// never moves.
class CPosixBlockMemory final : public BlockMemory {
  public:
    void* Reserve(std::size_t bytes) override;
    [[nodiscard]] bool Commit(void* block, std::size_t bytes) override;
    void Release(void* block, std::size_t bytes) override;
};

}  // namespace quorvan
