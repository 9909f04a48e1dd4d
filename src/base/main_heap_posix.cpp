// Heap settings of the GNU C library; under other C libraries, and in sanitizer builds whose
// allocator replaces the heap, nothing is done.
#include "base/main_heap.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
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

} // namespace

void PrepareMainHeap() {
  if (mallopt(M_MMAP_THRESHOLD, kMmapThreshold) != 1) return;
  (void)mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  auto block = std::make_unique_for_overwrite<char[]>(kFirstGrowth);
  char* const start = block.get();
  char* const top = static_cast<char*>(sbrk(0));
  const auto startAt = reinterpret_cast<std::uintptr_t>(start);
  const auto topAt = reinterpret_cast<std::uintptr_t>(top);
  // Only where the block lies in the heap proper, below its top; anything else is left alone.
  if (topAt >= startAt && topAt - startAt <= 2 * kFirstGrowth) {
    char* const first = start + (kHugePage - startAt % kHugePage) % kHugePage;
    char* const last = top - topAt % kHugePage;
#ifdef MADV_HUGEPAGE
    if (last > first)
      (void)madvise(first, static_cast<std::size_t>(last - first), MADV_HUGEPAGE); // advice only
#endif
  }
  // Freed, the block stays in the heap, below the trim threshold, with the advice on its pages.
}
#else
void PrepareMainHeap() {}
#endif

} // namespace corvanto
