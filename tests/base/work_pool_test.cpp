// The pool the scan reads ahead with: every job posted runs once, jobs start in the order they
// were posted, and destroying the pool drops what has not started and waits for what has.
#include "base/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace corvanto {

namespace {

TEST(WorkPool, RunsEveryJobOnce) {
  std::atomic<int> runs{0};
  std::vector<std::atomic<int>> perJob(200);
  {
    WorkPool pool(4);
    EXPECT_EQ(pool.threads(), 4u);
    for (std::size_t i = 0; i < perJob.size(); ++i)
      pool.post([&, i] {
        ++perJob[i];
        ++runs;
      });
    // The destructor drops what has not started: wait here until everything has run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (runs < 200 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
  }
  EXPECT_EQ(runs, 200);
  for (const auto& n : perJob)
    EXPECT_EQ(n, 1);
}

TEST(WorkPool, OneThreadRunsJobsInTheOrderPosted) {
  std::vector<int> order;
  std::mutex m;
  std::atomic<int> done{0};
  {
    WorkPool pool(1);
    for (int i = 0; i < 50; ++i)
      pool.post([&, i] {
        const std::lock_guard<std::mutex> lock(m);
        order.push_back(i);
        ++done;
      });
    while (done < 50)
      std::this_thread::yield();
  }
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

// A job running when the pool goes is waited for; jobs dropped before they start never run.
TEST(WorkPool, DestroyingWaitsForTheRunningJobAndDroppedJobsNeverRun) {
  std::mutex m;
  std::condition_variable cv;
  bool started = false, release = false;
  std::atomic<bool> finished{false};
  std::atomic<int> laterRuns{0};
  std::thread releaser;
  {
    WorkPool pool(1);
    pool.post([&] {
      std::unique_lock<std::mutex> lock(m);
      started = true;
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
      finished = true;
    });
    for (int i = 0; i < 10; ++i)
      pool.post([&] { ++laterRuns; });
    {
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return started; });
    }
    pool.dropQueued();
    // The running job ends a little later, while the destructor below waits for it.
    releaser = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const std::lock_guard<std::mutex> lock(m);
      release = true;
      cv.notify_all();
    });
  }
  EXPECT_TRUE(finished) << "the destructor returned before the running job ended";
  releaser.join();
  EXPECT_EQ(laterRuns, 0);
}

TEST(WorkPool, DropQueuedLeavesThePoolUsable) {
  std::atomic<int> runs{0};
  WorkPool pool(2);
  pool.dropQueued();
  pool.post([&] { ++runs; });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (runs == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_EQ(runs, 1);
}

} // namespace

} // namespace corvanto
