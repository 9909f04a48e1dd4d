// Public operation of the analysis area: the audit report of a current inventory, optionally
// compared with a before-inventory.
#pragma once

#include <string>

#include "analysis/report.h"
#include "inventory/snapshot.h"

namespace corvanto {

// Builds the finished report; never fails. `before` may be null.
Report Analyze(const Snapshot* before, Snapshot after);

// The report as JSON text with the writer rules of the inventory file.
std::string ReportJSON(const Report& r);

} // namespace corvanto
