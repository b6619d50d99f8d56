#include "platform/win32/win32_block_memory.h"

#include <windows.h>

namespace quorvan {

void* CWin32BlockMemory::Reserve(std::size_t bytes) {
    if (bytes == 0) {
        return nullptr;
    }
    return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
}

bool CWin32BlockMemory::Commit(void* block, std::size_t bytes) {
    if (bytes == 0) {
        return true;
    }
    // Committing pages again that are committed already leaves their bytes as they are.
    return ::VirtualAlloc(block, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void CWin32BlockMemory::Release(void* block, std::size_t /*bytes*/) {
    if (block != nullptr) {
        (void)::VirtualFree(block, 0, MEM_RELEASE);
    }
}

}  // namespace quorvan
