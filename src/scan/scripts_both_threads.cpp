// The card scripts' inspection shared between the scan's two threads.
#include "scan/scripts_both_threads.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>

#include "base/read_buffer.h"
#include "scan/extended_internal.h"

namespace corvanto {

struct ScriptsOnBothThreads::Work {
  Work(std::vector<std::string> paths, const ConfigSource& source)
      : Paths(std::move(paths)), Found(Paths.size()), Source(source),
        // Made on the scan's thread, where the heap is prepared for large buffers.
        SideBuffer(std::make_unique_for_overwrite<char[]>(kMaxScriptBytes)) {}

  // Inspects scripts until none is left to take, reading each into `buf`.
  void takeTurns(char* buf) {
    for (std::size_t i = Next++; i < Paths.size(); i = Next++) {
      Found[i] = inspectScript(Source, Paths[i], buf);
      const std::lock_guard lock(Mutex);
      if (++Done == Paths.size()) AllDone.notify_all();
    }
  }

  const std::vector<std::string> Paths;
  std::vector<JSInspection> Found; // each element written by the thread that took its script
  const ConfigSource& Source;
  const std::unique_ptr<char[]> SideBuffer;
  std::atomic<std::size_t> Next{0};
  std::mutex Mutex;
  std::condition_variable AllDone;
  std::size_t Done = 0; // under Mutex
};

void ScriptsOnBothThreads::start(const std::string& root, const std::vector<Resource>& resources,
                                 const ConfigSource& source, WorkPool& side) {
  if (work_) return;
  std::vector<std::string> paths = inspectedScripts(root, resources);
  if (paths.empty()) return;
  work_ = std::make_shared<Work>(std::move(paths), source);
  side.post([work = work_] { work->takeTurns(work->SideBuffer.get()); });
}

bool ScriptsOnBothThreads::finish(std::vector<Resource>& resources) {
  if (!work_) return false;
  ReadBuffer buf(kMaxScriptBytes);
  work_->takeTurns(buf.data());
  {
    std::unique_lock lock(work_->Mutex);
    work_->AllDone.wait(lock, [this] { return work_->Done == work_->Paths.size(); });
  }
  applyInspections(resources, std::move(work_->Found));
  work_.reset();
  return true;
}

} // namespace corvanto
