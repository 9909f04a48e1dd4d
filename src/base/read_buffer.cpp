// The per-thread block behind ReadBuffer.
#include "base/read_buffer.h"

namespace corvanto {

namespace {

struct SharedBlock {
  std::unique_ptr<char[]> block; // allocated on first use; pages touched only as readers fill them
  bool lent = false;
};

SharedBlock& threadBlock() {
  thread_local SharedBlock shared;
  return shared;
}

} // namespace

ReadBuffer::ReadBuffer(std::size_t bytes) : size_(bytes) {
  SharedBlock& s = threadBlock();
  if (!s.lent && bytes <= kSharedReadBufferBytes) {
    if (!s.block) s.block = std::make_unique_for_overwrite<char[]>(kSharedReadBufferBytes);
    s.lent = true;
    data_ = s.block.get();
    return;
  }
  own_ = std::make_unique_for_overwrite<char[]>(bytes == 0 ? 1 : bytes);
  data_ = own_.get();
}

ReadBuffer::~ReadBuffer() {
  if (own_ == nullptr) threadBlock().lent = false;
}

} // namespace corvanto
