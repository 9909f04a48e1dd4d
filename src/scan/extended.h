// The hand-over points between the configuration scan and its extended stage.
#pragma once

#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "inventory/snapshot.h"
#include "scan/config_source.h"
#include "scan/scan.h"

namespace corvanto {

// The dashboard resources that point into the community card folder or into www, from the
// resource registry (`registered`, the parsed lovelace_resources file, or null when it could not
// be read), the other lovelace storage files and the top-level YAML files.
std::vector<Resource> collectResources(const std::string& root,
                                       const boost::json::value* registered,
                                       const ConfigSource& source = FolderSource());

// The extended stage, run last by Scan: classification, store repositories, YAML references,
// log signals and resource file inspection, in this order. Never fails.
void scanExtended(const std::string& root, Snapshot& s, const ScanProgress& progress,
                  const ConfigSource& source = FolderSource());

} // namespace corvanto
