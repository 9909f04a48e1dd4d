// A pull reader run on a thread of its own, a few buffers ahead of whoever reads from it. The
// layers of a backup (file, cipher, gzip) then work while the tar walk and the scan's readers
// work on what they already gave: decompressing is most of a backup's cost, and on two cores the
// rest can all but hide behind it.
//
// Example:
//   ReaderThread ahead(inner.Tar);
//   ReadTar(ahead.Reader(), visit); // the layers of inner.Tar run on the other thread
//   // destroying `ahead` stops that thread; only then may inner.Tar be used here again
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "backup/byte_stream.h"

namespace corvanto {

class ReaderThread {
public:
  // Reads `source` on a new thread into `buffers` buffers of `bufferBytes` each, reused in turn.
  // When the system refuses a thread, Reader() reads `source` directly.
  explicit ReaderThread(ByteReader source, std::size_t bufferBytes = 1024 * 1024,
                        std::size_t buffers = 4);
  // Stops the thread (after the read it is in, if any) and waits for it.
  ~ReaderThread();
  ReaderThread(const ReaderThread&) = delete;
  ReaderThread& operator=(const ReaderThread&) = delete;

  // The bytes of `source` in order, then its end or its failure, exactly as it gave them. Valid
  // while this object lives; to be used by one thread at a time.
  ByteReader Reader();

private:
  struct Piece {
    std::unique_ptr<char[]> Bytes;
    std::size_t Count = 0; // bytes filled
    Error Err;             // the source failed after Count bytes
    bool End = false;      // the source ended after Count bytes
  };

  void produce();
  Result<std::size_t> read(char* buf, std::size_t n);

  ByteReader source_;
  std::size_t bufferBytes_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Piece> free_;  // buffers to fill
  std::deque<Piece> filled_; // in the order they were filled
  bool closing_ = false;
  // The piece being read from, and how far; only the reading side touches these.
  Piece current_;
  std::size_t taken_ = 0;
  bool haveCurrent_ = false;
  bool finished_ = false; // the end or the failure was given; later reads repeat it
  Error finalErr_;
  std::thread thread_;
  bool threaded_ = false;
};

} // namespace corvanto
