// The scripts' inspection on a thread of its own.
#include "scan/script_thread.h"

#include <system_error>
#include <utility>

namespace corvanto {

ScriptThread::~ScriptThread() {
  if (thread_.joinable()) thread_.join();
}

void ScriptThread::start(const std::string& root, const std::vector<Resource>& resources,
                         const ConfigSource& source) {
  if (thread_.joinable()) return;
  std::vector<std::string> paths = inspectedScripts(root, resources);
  if (paths.empty()) return;
  buffer_ = std::make_unique_for_overwrite<char[]>(kMaxScriptBytes);
  try {
    thread_ = std::thread([this, paths = std::move(paths), &source] {
      found_ = inspectScripts(paths, source, buffer_.get());
    });
  } catch (const std::system_error&) {
    // No thread: the inspection stage does the work in place.
  }
}

bool ScriptThread::finish(std::vector<Resource>& resources) {
  if (!thread_.joinable()) return false;
  thread_.join();
  applyInspections(resources, std::move(found_));
  return true;
}

} // namespace corvanto
