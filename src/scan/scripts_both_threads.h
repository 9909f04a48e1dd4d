// Card scripts inspected by two threads: a second thread starts as soon as the resources are
// known, and the scan's own thread joins in at the inspection stage, each taking the next script
// not yet taken. The results are exactly what the inspection stage gives on its own, in place in
// the same order.
//
// Example:
//   WorkPool side(1);
//   ScriptsOnBothThreads scripts;
//   scripts.start(root, s.Resources, sideSource, side); // when the resources are known
//   ...                                                // other stages
//   if (!scripts.finish(s.Resources)) inspectResources(root, s, source);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/work_pool.h"
#include "inventory/snapshot.h"
#include "scan/config_source.h"

namespace corvanto {

class ScriptsOnBothThreads {
public:
  // Starts inspecting on `side` the existing scripts of `resources` below `root` through `source`,
  // which must answer from any thread and outlive `side`'s jobs. Nothing starts when there is no
  // script; finish() then says so.
  void start(const std::string& root, const std::vector<Resource>& resources,
             const ConfigSource& source, WorkPool& side);
  // Inspects on the calling thread the scripts not yet taken, waits for those the other thread
  // holds, and puts every inspection into `resources`, the list start() was given; false when
  // none was started. The other thread need never get to its job.
  bool finish(std::vector<Resource>& resources);

private:
  struct Work; // shared with the side thread's job, which may outlive this object
  std::shared_ptr<Work> work_;
};

} // namespace corvanto
