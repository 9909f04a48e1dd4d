// The scan: reads a configuration folder, or what stands for one through a ConfigSource, into an
// inventory.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "inventory/snapshot.h"

namespace corvanto {

struct ConfigSource;

// Told which stage of a scan is starting (for progress display); may be empty.
using ScanProgress = std::function<void(std::string_view stage)>;

// Whether the user has asked to stop; asked before every access, from the scanning thread and
// from the scan's second thread (the entity registry and the card scripts), so it must answer
// from any thread; may be empty.
using StopAsked = std::function<bool()>;

// Reads the configuration at `root` (as `source` names it; FolderSource() for the folder on disk)
// into an inventory. Fails only when the folder does not exist or is not a configuration folder;
// everything else is recorded in the inventory. Once `stop` says yes the source answers as an
// empty place and no stage is told any more: the scan returns in moments, and what it returns is
// incomplete and is to be discarded.
Result<Snapshot> Scan(const ConfigSource& source, const std::string& root,
                      const ScanProgress& progress = {}, const StopAsked& stop = {});

} // namespace corvanto
