// Card scripts inspected on a thread of their own while the scan's later stages go on. Hashing
// the scripts is the largest single piece of a local scan, and nothing between the stage that
// finds them and the one that records their inspections depends on it: on two cores the two run
// side by side. The results are exactly what the inspection stage gives on its own.
//
// Example:
//   ScriptThread scripts;
//   scripts.start(root, s.Resources, sideSource); // when the resources are known
//   ...                                          // other stages
//   if (!scripts.finish(s.Resources)) inspectResources(root, s, source);
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "inventory/snapshot.h"
#include "scan/config_source.h"
#include "scan/extended_internal.h"

namespace corvanto {

class ScriptThread {
public:
  ScriptThread() = default;
  // Waits for the thread, if one runs.
  ~ScriptThread();
  ScriptThread(const ScriptThread&) = delete;
  ScriptThread& operator=(const ScriptThread&) = delete;

  // Starts inspecting the existing scripts of `resources` below `root` through `source`, which
  // must answer from any thread and outlive this object. Nothing starts when the system gives no
  // thread; finish() then says so.
  void start(const std::string& root, const std::vector<Resource>& resources,
             const ConfigSource& source);
  // Waits for the inspections and puts them into `resources`, the list start() was given; false
  // when none was started.
  bool finish(std::vector<Resource>& resources);

private:
  std::unique_ptr<char[]> buffer_; // made on the scan's thread, where the heap is prepared
  std::vector<JSInspection> found_;
  std::thread thread_; // joinable while an inspection runs or waits to be finished
};

} // namespace corvanto
