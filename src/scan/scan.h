// The scan: reads a configuration folder (or what stands for one, through a ConfigSource) into an
// inventory.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "inventory/snapshot.h"

namespace corvanto {

// Told which stage of a scan is starting (for progress display); may be empty.
using ScanProgress = std::function<void(std::string_view stage)>;

// Reads the configuration folder `root` into an inventory. Fails only when the folder does not
// exist or is not a configuration folder; everything else is recorded in the inventory.
Result<Snapshot> Scan(const std::string& root, const ScanProgress& progress = {});

struct ConfigSource;
// The same scan, reading the configuration through `source` (scan/config_source.h) instead
// of the folder on disk; `root` is the root as that source names it.
Result<Snapshot> Scan(const ConfigSource& source, const std::string& root,
                      const ScanProgress& progress = {});

} // namespace corvanto
