// The window's long steps on a worker thread.
#include "window/background_work.h"

#include <utility>

namespace corvanto {

BackgroundWork::~BackgroundWork() {
  abandon();
}

void BackgroundWork::attach(HWND window, UINT doneMessage, UINT stageMessage) {
  window_ = window;
  doneMessage_ = doneMessage;
  stageMessage_ = stageMessage;
}

void BackgroundWork::start(std::function<void()> work, std::function<void()> then) {
  then_ = std::move(then);
  {
    const std::lock_guard<std::mutex> lock(stageLock_);
    stage_.clear();
  }
  thread_ = std::thread([this, work = std::move(work)] {
    if (!stopped_) work();
    // A window destroyed meanwhile no longer takes the message, and the continuation is dropped.
    PostMessageW(window_, doneMessage_, 0, 0);
  });
}

std::function<void()> BackgroundWork::finish() {
  if (thread_.joinable()) thread_.join();
  return std::exchange(then_, {});
}

void BackgroundWork::abandon() {
  stop();
  if (thread_.joinable()) thread_.join();
  then_ = {};
}

void BackgroundWork::reportStage(std::string_view stage) {
  {
    const std::lock_guard<std::mutex> lock(stageLock_);
    stage_ = stage;
  }
  PostMessageW(window_, stageMessage_, 0, 0);
}

std::string BackgroundWork::stage() const {
  const std::lock_guard<std::mutex> lock(stageLock_);
  return stage_;
}

} // namespace corvanto
