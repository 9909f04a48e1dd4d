// The window's long steps on a worker thread, one at a time, and their continuations back on the
// window thread: the worker posts a message to the window when its step has returned, and the
// window procedure takes the continuation from here.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace corvanto {

class BackgroundWork {
public:
  BackgroundWork() = default;
  ~BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // The window told when a step has returned (`doneMessage`) and when a new stage has been
  // reported (`stageMessage`).
  void attach(HWND window, UINT doneMessage, UINT stageMessage);

  // Runs `work` on a new worker thread and keeps `then` for the window thread. Window thread only;
  // at most one step at a time.
  void start(std::function<void()> work, std::function<void()> then);

  // Whether a step has been started and its continuation not yet taken.
  bool running() const { return thread_.joinable(); }

  // On doneMessage: waits for the worker (which has just posted it) and hands back the
  // continuation of its step.
  std::function<void()> finish();

  // A step not yet begun is skipped; a step that has begun runs to its end, so a file it writes
  // is either complete or never created. Any thread.
  void stop() { stopped_ = true; }

  // Waits for the running step, if any, and drops its continuation. Window thread only.
  void abandon();

  // From the worker: the stage now running. Only the newest stage is kept.
  void reportStage(std::string_view stage);
  // On stageMessage: the newest stage reported.
  std::string stage() const;

private:
  HWND window_ = nullptr;
  UINT doneMessage_ = 0;
  UINT stageMessage_ = 0;
  std::thread thread_;
  std::function<void()> then_;
  std::atomic<bool> stopped_{false};
  mutable std::mutex stageLock_;
  std::string stage_;
};

} // namespace corvanto
