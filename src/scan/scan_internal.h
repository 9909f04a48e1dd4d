// The shape of a scan stage, and helpers of the scan that tests reach directly.
#pragma once

#include <cstdint>
#include <string>

#include "inventory/snapshot.h"
#include "scan/config_source.h"
#include "scan/scan.h"

namespace corvanto {

// What every stage of one scan reads from: the source (the scan's memory and the user's stop
// already around it) and the root as that source names it, cleaned; the caller's progress and
// stop questions, told and asked by the scan between stages.
struct ScanAside; // scan.cpp

struct ScanContext {
  const ConfigSource& Source;
  std::string Root;
  ScanProgress Progress;
  StopAsked Stop;
  // The work the scan does on a second thread; null when every stage does its own work in place.
  ScanAside* Aside = nullptr;
};

// A stage fills its own fields of the inventory from the context, bounded and never failing:
// trouble becomes a read error or a coverage text. The stages run from one table, in order
// (scan.cpp).
using ScanStage = void (*)(const ScanContext& context, Snapshot& s);

// The SHA-256 of the id's bytes as 64 lower-case hexadecimal digits; empty for an empty id.
std::string fingerprint(const std::string& id);

// The number of entries under `dir` (walked without following links) that are not directories
// and whose name ends with ".py" in any letter case. 0 when `dir` is missing or a link.
std::int64_t countPython(const std::string& dir, const ConfigSource& source);

} // namespace corvanto
