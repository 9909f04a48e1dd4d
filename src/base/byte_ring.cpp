// The placement of regions in a ByteRing.
#include "base/byte_ring.h"

#include <cstdint>

#include "base/large_blocks.h"

namespace corvanto {

namespace {

// Huge pages are this size and this alignment on the systems that offer them.
constexpr std::size_t kHugePageBytes = 2 * 1024 * 1024;

} // namespace

ByteRing::ByteRing(std::size_t capacity) : capacity_(capacity) {}

ByteRing::~ByteRing() {
  FreeLargeBlock(block_, blockBytes_);
}

std::optional<ByteRing::Region> ByteRing::take(std::size_t size) {
  if (size == 0 || size > capacity_ || failed_) return std::nullopt;
  if (block_ == nullptr) {
    // Room to start the ring on a huge-page boundary, so that its pages can be huge ones.
    blockBytes_ = capacity_ + kHugePageBytes;
    block_ = AllocateLargeBlock(blockBytes_);
    if (block_ == nullptr) {
      failed_ = true;
      return std::nullopt;
    }
    const auto at = reinterpret_cast<std::uintptr_t>(block_);
    base_ = static_cast<char*>(block_) + ((kHugePageBytes - at % kHugePageBytes) % kHugePageBytes);
  }
  std::size_t offset = 0; // an empty ring starts at the start
  if (!slots_.empty()) {
    const std::size_t tail = slots_.front().Offset;
    const bool wrapped = slots_.back().Offset < tail;
    // After the last region: up to the end of the block, or up to the oldest region once wrapped.
    const std::size_t end = wrapped ? tail : capacity_;
    if (head_ + size <= end)
      offset = head_;
    else if (!wrapped && size <= tail)
      offset = 0; // from the start again; the end left over is reused once the ring passes it
    else
      return std::nullopt;
  }
  const Slot slot{offset, size, nextId_++, false};
  slots_.push_back(slot);
  head_ = offset + size;
  held_ += size;
  return Region{base_ + offset, size, slot.Id};
}

void ByteRing::give(const Region& region) {
  for (Slot& s : slots_) {
    if (s.Id != region.Id) continue;
    if (!s.Given) held_ -= s.Size;
    s.Given = true;
    break;
  }
  while (!slots_.empty() && slots_.front().Given)
    slots_.pop_front();
  if (slots_.empty()) head_ = 0;
}

} // namespace corvanto
