// Helpers the flows share: the size bound of a saved inventory, the stop request, the scan, and
// the report of two inventories with its outputs.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/report.h"
#include "base/error.h"
#include "base/file_io.h"
#include "flows/config_choice.h"
#include "inventory/inventory.h"
#include "inventory/snapshot.h"

namespace corvanto {

struct Ui;

namespace flows_internal {

// A saved inventory is at most this large (the bound of every inventory reader); a copy source
// above it is refused rather than read into memory.
inline constexpr std::uint64_t kMaxInventoryBytes = 32u << 20;

// Whether the user has asked the front end to stop the running action.
bool stopRequested(const Ui& ui);

// The scan of the chosen configuration (the folder, or a backup) for an action, its stages told
// to the Ui's scanProgress. Once the user asks to stop it reads nothing more and tells no more
// stages, and what it returns is to be discarded.
Result<Snapshot> scanForAction(const Ui& ui, const ConfigChoice& choice);

// A before-inventory the user named, vetted (its inventory and the digest of its bytes), and the
// path as named, whose last element names it in the report.
struct Baseline {
  VettedInventory Vetted;
  std::string Path;
};

// The report of the current inventory `after`, compared with `before` when there is one, whose
// description then fills the report's baseline fields.
Report reportOf(const Baseline* before, const Snapshot& after);

// Where a report goes: its page, then its JSON, written to a new file or handed back as text.
struct ReportOutputs {
  std::string PagePath;  // empty: no page
  std::string JsonPath;  // empty: no JSON file
  bool JsonText = false; // the JSON handed back in WrittenReport::Json
  FolderCheck Check;     // judges the folder of each file as it is written (may be empty)
};

// What became of the outputs: both files or neither. The error of the file that failed names
// both files when both were asked for.
struct WrittenReport {
  Error PageError;
  Error JsonError;
  std::string Json; // when ReportOutputs::JsonText asked for it
};

// Writes the page of `report` and its JSON, as `outputs` ask, as new files that appear together:
// both are written and synced under temporary names first, then named; when the JSON cannot be
// named the page just named is taken back.
WrittenReport writeReport(const Report& report, const ReportOutputs& outputs);

} // namespace flows_internal

} // namespace corvanto
