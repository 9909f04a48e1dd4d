// The report of two inventories, as the audit makes it of a scan and as a front end makes it of
// saved inventory files, and the writing of its page and JSON.
#include "flows/inventory_report.h"

#include <optional>
#include <utility>

#include "analysis/analysis.h"
#include "analysis/baseline.h"
#include "base/file_io.h"
#include "flows/flows_internal.h"
#include "flows/identity.h"
#include "html/html.h"
#include "inventory/inventory.h"

namespace corvanto {

namespace flows_internal {

Report reportOf(const Baseline* before, const Snapshot& after) {
  // Analyze takes the current inventory by value: this one is still needed for the baseline.
  Report report = Analyze(before ? &before->Vetted.Inventory : nullptr, after);
  if (before) {
    FillBaseline(report, before->Path, before->Vetted.Digest, before->Vetted.Inventory, after);
  }
  return report;
}

WrittenReport writeReport(const Report& report, const ReportOutputs& outputs) {
  WrittenReport written;
  if (!outputs.PagePath.empty()) {
    written.PageError = SaveHTML(outputs.PagePath, report);
    if (Failed(written.PageError)) return written;
  }
  if (outputs.JsonText) {
    written.Json = ReportJSON(report);
  } else if (!outputs.JsonPath.empty()) {
    written.JsonError = WriteNewFile(outputs.JsonPath, ReportJSON(report));
  }
  return written;
}

} // namespace flows_internal

SavedReport ReportOfSavedInventories(const SavedInventories& files) {
  using flows_internal::Baseline;
  SavedReport out;
  const auto failed = [&out](SavedReportFailure step, Error err) {
    out.Failure = step;
    out.Err = std::move(err);
    return out;
  };
  std::optional<Baseline> before;
  if (!files.Before.empty()) {
    Result<VettedInventory> vetted = validateInventoryFile(files.Before);
    if (Failed(vetted.Err)) return failed(SavedReportFailure::Before, vetted.Err);
    before = Baseline{std::move(vetted.Value), files.Before};
  }
  Result<Snapshot> after = LoadSnapshotUnchecked(files.After);
  if (Failed(after.Err)) return failed(SavedReportFailure::After, after.Err);

  // The audit's identity rule: inventories of two installations are never compared.
  if (before && CompareInstallations(before->Vetted.Inventory.InstanceHash,
                                     after.Value.InstanceHash) == Installations::Different) {
    return failed(SavedReportFailure::Installations,
                  MakeError(ErrKind::Refused, kDifferentInstallationsText));
  }

  const Report report = flows_internal::reportOf(before ? &*before : nullptr, after.Value);
  flows_internal::WrittenReport written =
      flows_internal::writeReport(report, {files.PagePath, {}, /*JsonText=*/true});
  if (Failed(written.PageError)) return failed(SavedReportFailure::Page, written.PageError);
  out.Json = std::move(written.Json);
  return out;
}

} // namespace corvanto
