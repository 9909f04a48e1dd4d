// POSIX side of the large-block allocator: anonymous mappings, with huge pages asked for where the
// kernel knows the advice.
// Only POSIX calls live here; no rule is decided in this file.
#include "base/large_blocks.h"

#include <sys/mman.h>

namespace corvanto {

void* AllocateLargeBlock(std::size_t size) {
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
  (void)madvise(block, size, MADV_HUGEPAGE); // advice only: without huge pages nothing changes
#endif
  return block;
}

void FreeLargeBlock(void* block, std::size_t size) {
  if (block != nullptr) (void)munmap(block, size);
}

} // namespace corvanto
