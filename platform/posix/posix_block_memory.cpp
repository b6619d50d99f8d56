#include "platform/posix/posix_block_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace quorvan {

namespace {

// The size of a large page on the systems this build serves, and the step of every commit.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t bytes) {
    return (bytes + kLargePage - 1) & ~(kLargePage - 1);
}

}  // namespace

void* CPosixBlockMemory::Reserve(std::size_t bytes) {
    if (bytes == 0 || bytes > SIZE_MAX - 2 * kLargePage) {
        return nullptr;
    }
    const std::size_t reserved = RoundUp(bytes);
    // Mapped one large page longer, so that a start on a large page boundary lies within; the
    // slack before and after is given back.
    const std::size_t mapped = reserved + kLargePage;
    void* const base =
        mmap(nullptr, mapped, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) {
        return nullptr;
    }
    const auto at = reinterpret_cast<std::uintptr_t>(base);
    const std::uintptr_t start = (at + kLargePage - 1) & ~std::uintptr_t{kLargePage - 1};
    if (start > at) {
        (void)munmap(base, start - at);
    }
    const std::uintptr_t end = start + reserved;
    if (at + mapped > end) {
        (void)munmap(reinterpret_cast<void*>(end), at + mapped - end);
    }
    // Large pages are a wish: a system without them serves the block in small ones.
    (void)madvise(reinterpret_cast<void*>(start), reserved, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

bool CPosixBlockMemory::Commit(void* block, std::size_t bytes) {
    if (bytes == 0) {
        return true;
    }
    // Opening pages again that are open already leaves their bytes as they are.
    return mprotect(block, RoundUp(bytes), PROT_READ | PROT_WRITE) == 0;
}

void CPosixBlockMemory::Release(void* block, std::size_t bytes) {
    if (block != nullptr) {
        (void)munmap(block, RoundUp(bytes));
    }
}

}  // namespace quorvan
