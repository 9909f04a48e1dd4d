// The scripts' inspection on a thread of its own.
#include "scan/inspection_ahead.h"

#include <system_error>
#include <utility>

namespace corvanto {

// Joins the thread, which writes found_ and uses buffer_, before either is destroyed.
InspectionAhead::~InspectionAhead() {
  if (thread_.joinable()) thread_.join();
}

// Does nothing if a thread already runs or no scripts are found. The thread captures `source` by
// reference, so the source must outlive finish or destruction.
void InspectionAhead::start(const std::string& root, const std::vector<Resource>& resources,
                            const ConfigSource& source) {
  if (started_) return;
  std::vector<std::string> paths = inspectedScripts(root, resources);
  if (paths.empty()) return;
  buffer_ = std::make_unique_for_overwrite<char[]>(kMaxScriptBytes);
  try {
    thread_ = std::thread([this, paths = std::move(paths), &source] {
      found_ = inspectScripts(paths, source, buffer_.get());
    });
    started_ = true;
  } catch (const std::system_error&) {
    started_ = false; // the inspection stage does it in place
  }
}

// Returns false when no thread ran, leaving the caller to inspect in place. Otherwise it joins
// before reading found_, and clears started_ so that start can run again.
bool InspectionAhead::finish(std::vector<Resource>& resources) {
  if (!started_) return false;
  thread_.join();
  applyInspections(resources, std::move(found_));
  started_ = false;
  return true;
}

} // namespace corvanto
