// Heap settings of the GNU C library; under other C libraries, and in sanitizer builds whose
// allocator replaces the heap, nothing is done.
#include "base/main_heap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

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
// The main heap grown at once, where huge pages are advised: room for what a backup's scan keeps.
constexpr std::size_t kFirstGrowth = 60 * kMiB;
// The growth is made of blocks below the mapping threshold, so that each comes from the heap.
constexpr std::size_t kGrowthBlock = 30 * kMiB;
constexpr std::uintptr_t kHugePage = 2 * kMiB;
// A thread's heap holds 64 MiB at most.
constexpr std::size_t kMaxThreadGrowth = 48 * kMiB;
// What the heap puts between two blocks that follow one another.
constexpr std::size_t kBlockGap = 64;

// Advises huge pages for the whole huge pages of [start, end).
void advise(char* start, char* end) {
  const auto startAt = reinterpret_cast<std::uintptr_t>(start);
  const auto endAt = reinterpret_cast<std::uintptr_t>(end);
  char* const first = start + (kHugePage - startAt % kHugePage) % kHugePage;
  char* const last = end - endAt % kHugePage;
#ifdef MADV_HUGEPAGE
  if (last > first)
    (void)madvise(first, static_cast<std::size_t>(last - first), MADV_HUGEPAGE); // advice only
#endif
}

// Grows the calling thread's heap by `bytes`, held at once in blocks, and advises huge pages over
// them: as one stretch when the blocks follow one another, as they do at the top of a heap, else
// block by block. Freed, the blocks stay in that heap, below the trim threshold, with the advice
// on their pages.
void growAdvised(std::size_t bytes) {
  std::vector<std::pair<std::unique_ptr<char[]>, std::size_t>> blocks;
  for (std::size_t left = bytes; left > 0;) {
    const std::size_t size = std::min(left, kGrowthBlock);
    blocks.emplace_back(std::make_unique_for_overwrite<char[]>(size), size);
    left -= size;
  }
  bool together = true;
  for (std::size_t i = 1; i < blocks.size(); ++i) {
    char* const previousEnd = blocks[i - 1].first.get() + blocks[i - 1].second;
    char* const next = blocks[i].first.get();
    together = together && next >= previousEnd &&
               static_cast<std::size_t>(next - previousEnd) <= kBlockGap;
  }
  if (together && !blocks.empty()) {
    advise(blocks.front().first.get(), blocks.back().first.get() + blocks.back().second);
    return;
  }
  for (const auto& [block, size] : blocks)
    advise(block.get(), block.get() + size);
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
