// A small fixed set of threads that run jobs in the order they were posted. The scan uses one to
// open, read and list ahead of its scanners: on a network share every such call is a round trip,
// and several in flight at once take little longer than one.
//
// Example:
//   WorkPool pool(6);
//   pool.post([&] { readAhead(path); });
//   // the destructor drops the jobs not started and waits for the running ones
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace corvanto {

class WorkPool {
public:
  // Starts `threads` threads (at least one). A thread the system refuses to start is left out;
  // with none at all, every job posted runs at once on the thread that posts it.
  explicit WorkPool(std::size_t threads);
  // Drops the jobs not yet started and waits for the ones running.
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // Queues `job` behind the ones posted before it; the first free thread runs it. A job must not
  // throw.
  void post(std::function<void()> job);

  // Drops the jobs not yet started; the running ones go on to their end.
  void dropQueued();

  std::size_t threads() const { return threads_.size(); }

private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

} // namespace corvanto
