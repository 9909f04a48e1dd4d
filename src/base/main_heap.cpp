// Heap settings of the GNU C library; under other C libraries, and in sanitizer builds whose
// allocator replaces the heap, nothing is done.
#include "base/main_heap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#include <sys/mman.h>
#define CORVANTO_TUNE_GLIBC_HEAP 1
#endif

namespace corvanto {

#ifdef CORVANTO_TUNE_GLIBC_HEAP
namespace {

constexpr std::size_t kMiB = 1024 * 1024;
// Buffers up to this size come from the heap, not from mappings of their own that are faulted in
// afresh each time: the largest file a scan reads whole is 32 MiB.
constexpr int kMmapThreshold = 32 * kMiB;
// Freed memory up to this much stays in the heap for the next file.
constexpr int kTrimThreshold = 128 * kMiB;
// The heap grown at once, where huge pages are advised.
constexpr std::size_t kFirstGrowth = 30 * kMiB;
constexpr std::uintptr_t kHugePage = 2 * kMiB;
// A block from the mapping threshold on would be a mapping of its own, not part of the heap.
constexpr std::size_t kMaxThreadGrowth = kFirstGrowth;

// Grows the calling thread's heap by a block of `bytes` and advises huge pages for the block's
// whole huge pages. Freed, the block stays in that heap, below the trim threshold, with the advice
// on its pages.
void growAdvised(std::size_t bytes) {
  auto block = std::make_unique_for_overwrite<char[]>(bytes);
  char* const start = block.get();
  const auto startAt = reinterpret_cast<std::uintptr_t>(start);
  char* const first = start + (kHugePage - startAt % kHugePage) % kHugePage;
  char* const last = start + bytes - (startAt + bytes) % kHugePage;
#ifdef MADV_HUGEPAGE
  if (last > first)
    (void)madvise(first, static_cast<std::size_t>(last - first), MADV_HUGEPAGE); // advice only
#endif
}

} // namespace

void PrepareMainHeap() {
  if (mallopt(M_MMAP_THRESHOLD, kMmapThreshold) != 1) return;
  (void)mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  growAdvised(kFirstGrowth);
}

void PrepareThreadHeap(std::size_t bytes) {
  growAdvised(std::min(bytes, kMaxThreadGrowth));
}
#else
void PrepareMainHeap() {}
void PrepareThreadHeap(std::size_t /*bytes*/) {}
#endif

} // namespace corvanto
