// The report of saved inventory files, for a front end that makes one without scanning: the
// vetting, the identity rule and the analysis of the audit, then the page and the report JSON.
#pragma once

#include <string>

#include "base/error.h"

namespace corvanto {

// The inventory files of a report and where its page goes.
struct SavedInventories {
  // The current state. It stands for a scan, which may lack .storage or carry read errors: those
  // are findings of the report, not reasons to refuse the file.
  std::string After;
  // The before-inventory, vetted as the audit vets it; empty: a report without comparison.
  std::string Before;
  // The page, written to this new file; empty: no page.
  std::string PagePath;
};

// The step that stopped the report.
enum class SavedReportFailure {
  None,
  Before,        // the before-inventory failed its vetting
  After,         // the current inventory could not be loaded
  Installations, // the inventories are of two installations (kDifferentInstallationsText)
  Page,          // the page could not be written
};

struct SavedReport {
  std::string Json; // the report JSON, when nothing failed
  SavedReportFailure Failure = SavedReportFailure::None;
  Error Err; // why, in the words of the failed step
};

// Loads both inventories, refuses to compare two installations, analyses, writes the page when
// asked and gives the report JSON. Inventories whose identity cannot be verified are compared,
// their report saying so.
SavedReport ReportOfSavedInventories(const SavedInventories& files);

} // namespace corvanto
