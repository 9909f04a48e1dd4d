// Byte regions carved from one block in the order they are asked for and given back in about the
// same order: the memory of bytes read ahead. One block for the life of its owner, so its pages
// are touched once however many files pass through it (on huge pages where the system offers
// them), and its size is the bound on what is held.
//
// Not thread-safe: the owner serialises calls.
//
// Example:
//   ByteRing ring(4 << 20);
//   if (auto r = ring.take(size)) { read(r->Data, size); ...; ring.give(*r); }
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace corvanto {

class ByteRing {
public:
  struct Region {
    char* Data = nullptr;
    std::size_t Size = 0;
    std::uint64_t Id = 0; // for give()
  };

  // A ring of `capacity` bytes; the block itself is taken from the system on the first take().
  explicit ByteRing(std::size_t capacity);
  ~ByteRing();
  ByteRing(const ByteRing&) = delete;
  ByteRing& operator=(const ByteRing&) = delete;

  // A region of `size` bytes (1 to capacity()), placed after the regions still held; nothing
  // when it does not fit beside them now, or when the system gave no block.
  std::optional<Region> take(std::size_t size);
  // Gives a region back. Space is reused once every region taken before it is back as well.
  void give(const Region& region);

  std::size_t capacity() const { return capacity_; }
  // Bytes in regions taken and not given back.
  std::size_t held() const { return held_; }

private:
  struct Slot {
    std::size_t Offset = 0;
    std::size_t Size = 0;
    std::uint64_t Id = 0;
    bool Given = false;
  };

  std::size_t capacity_;
  void* block_ = nullptr;      // from AllocateLargeBlock, with blockBytes_ reserved
  std::size_t blockBytes_ = 0; // the mapping, a little larger than the capacity for alignment
  char* base_ = nullptr;       // where the ring starts inside the block
  bool failed_ = false;        // the system refused the block: nothing is taken
  std::deque<Slot> slots_;     // regions in the order they were taken
  std::size_t head_ = 0;       // where the next region goes when it fits there
  std::size_t held_ = 0;
  std::uint64_t nextId_ = 1;
};

} // namespace corvanto
