// Windows side of the large-block allocator: committed virtual memory.
// Only Win32 calls live here; no rule is decided in this file.
#include "base/large_blocks.h"

#include <windows.h>

namespace corvanto {

void* AllocateLargeBlock(std::size_t size) {
  return VirtualAlloc(/*address=*/nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreeLargeBlock(void* block, std::size_t /*size*/) {
  if (block != nullptr) (void)VirtualFree(block, /*size=*/0, MEM_RELEASE);
}

} // namespace corvanto
