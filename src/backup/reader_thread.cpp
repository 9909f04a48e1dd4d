// A pull reader run ahead on its own thread.
#include "backup/reader_thread.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace corvanto {

ReaderThread::ReaderThread(ByteReader source, std::size_t bufferBytes, std::size_t buffers)
    : source_(std::move(source)), bufferBytes_(std::max<std::size_t>(bufferBytes, 1)) {
  // A size of zero becomes 1 for both the buffer length and the count, so the producer always has
  // a buffer to fill.
  free_.resize(std::max<std::size_t>(buffers, 1));
  for (Piece& piece : free_)
    piece.Bytes = std::make_unique_for_overwrite<char[]>(bufferBytes_);
  try {
    // Started only after every buffer is in free_, since produce takes one from there at once.
    thread_ = std::thread([this] { produce(); });
    threaded_ = true;
  } catch (const std::system_error&) {
    threaded_ = false; // read directly instead
  }
}

ReaderThread::~ReaderThread() {
  // Without a thread there is nothing to stop or join.
  if (!threaded_) return;
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock so the producer's wait predicate cannot miss it.
    closing_ = true;
  }
  changed_.notify_all();
  // Join waits out any source read in progress; a producer that already returned after the end or
  // a failure joins at once.
  thread_.join();
}

void ReaderThread::produce() {
  for (;;) {
    Piece piece;
    {
      std::unique_lock lock(mutex_);
      // The producer blocks until the reader hands a buffer back, so it never runs more than
      // `buffers` pieces ahead.
      changed_.wait(lock, [this] { return closing_ || !free_.empty(); });
      if (closing_) return;
      piece = std::move(free_.back());
      free_.pop_back();
    }
    // Filled whole before it is handed over: fewer hand-overs, and the source is asked for as
    // much at once as the buffer holds.
    piece.Count = 0;
    piece.Err = {};
    piece.End = false;
    while (piece.Count < bufferBytes_) {
      auto [got, err] = source_(piece.Bytes.get() + piece.Count, bufferBytes_ - piece.Count);
      if (Failed(err)) {
        piece.Err = err;
        break;
      }
      if (got == 0) {
        piece.End = true;
        break;
      }
      piece.Count += got;
    }
    // After the end or a failure the producer stops for good: the piece carrying it is the last
    // ever queued.
    const bool last = piece.End || Failed(piece.Err);
    {
      const std::lock_guard lock(mutex_);
      filled_.push_back(std::move(piece));
    }
    changed_.notify_all();
    if (last) return;
  }
}

Result<std::size_t> ReaderThread::read(char* buf, std::size_t n) {
  if (!threaded_) return source_(buf, n);
  if (n == 0) return {0, {}};
  for (;;) {
    // Bytes left in the current piece are served first, at most n at a time.
    if (haveCurrent_ && taken_ < current_.Count) {
      const std::size_t count = std::min(n, current_.Count - taken_);
      std::memcpy(buf, current_.Bytes.get() + taken_, count);
      taken_ += count;
      return {count, {}};
    }
    // Every read after the end or a failure repeats it: 0 bytes and the same error.
    if (finished_) return {0, finalErr_};
    if (haveCurrent_ && (current_.End || Failed(current_.Err))) {
      finished_ = true;
      finalErr_ = current_.Err;
      continue;
    }
    std::unique_lock lock(mutex_);
    // The drained piece goes back to free_ and the producer is woken before waiting, or both could
    // wait on each other.
    if (haveCurrent_) free_.push_back(std::move(current_));
    haveCurrent_ = false;
    changed_.notify_all();
    // This wait always ends, since the producer queues a piece for every buffer it takes,
    // including a last one carrying the end or the failure.
    changed_.wait(lock, [this] { return !filled_.empty(); });
    current_ = std::move(filled_.front());
    filled_.pop_front();
    haveCurrent_ = true;
    taken_ = 0;
  }
}

ByteReader ReaderThread::Reader() {
  return [this](char* buf, std::size_t n) { return read(buf, n); };
}

} // namespace corvanto
