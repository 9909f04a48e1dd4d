// Read buffers lent from one block per thread. The scan reads scripts, YAML files, the log and
// storage files one after another; with one block for all of them its pages are faulted in once
// per run instead of once per reader, and page faults are a large part of a scan's cost.
//
// Example:
//   ReadBuffer buf(1024 * 1024);
//   file.Read(buf.data(), buf.size());
#pragma once

#include <cstddef>
#include <memory>

namespace corvanto {

// The size of each thread's shared block (the largest card script inspected).
inline constexpr std::size_t kSharedReadBufferBytes = 8 * 1024 * 1024;

// A buffer of `bytes` bytes, never zero-filled: the thread's shared block when it is free and
// large enough, else one of its own (a reader that needs a buffer while another holds the block
// still gets one). Returned when destroyed.
class ReadBuffer {
public:
  explicit ReadBuffer(std::size_t bytes);
  ~ReadBuffer();
  ReadBuffer(const ReadBuffer&) = delete;
  ReadBuffer& operator=(const ReadBuffer&) = delete;

  char* data() const { return data_; }
  std::size_t size() const { return size_; }
  // Whether this buffer is the thread's shared block.
  bool shared() const { return own_ == nullptr; }

private:
  std::unique_ptr<char[]> own_;
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

} // namespace corvanto
