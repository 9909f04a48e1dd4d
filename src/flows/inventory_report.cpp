// The report of two inventories, as the audit makes it of a scan and as a front end makes it of
// saved inventory files, and the writing of its page and JSON.
#include "flows/inventory_report.h"

#include <optional>
#include <string_view>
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

namespace {

// The failure of the JSON file, naming it, and what became of the page beside it.
Error jsonFailure(const ReportOutputs& outputs, const Error& cause, std::string_view page) {
  Error e = Wrap("no se puede guardar el JSON del informe en " + outputs.JsonPath, cause);
  if (!page.empty()) e.Message.append("; ").append(page);
  return e;
}

} // namespace

WrittenReport writeReport(const Report& report, const ReportOutputs& outputs) {
  WrittenReport written;
  const bool both = !outputs.PagePath.empty() && !outputs.JsonPath.empty();
  Result<StagedFile> page;
  if (!outputs.PagePath.empty()) {
    page = StageNewFile(
        outputs.PagePath, [&report](const FileSink& sink) { return WritePage(sink, report); },
        outputs.Check);
    if (Failed(page.Err)) {
      written.PageError =
          both ? Wrap("no se puede guardar " + outputs.PagePath, page.Err) : page.Err;
      if (both) written.PageError.Message += "; tampoco se ha guardado " + outputs.JsonPath;
      return written;
    }
  }
  if (outputs.JsonText) written.Json = ReportJSON(report);
  Result<StagedFile> json;
  if (!outputs.JsonPath.empty()) {
    const std::string text = ReportJSON(report);
    json = StageNewFile(
        outputs.JsonPath, [&text](const FileSink& sink) { return sink(text); }, outputs.Check);
    if (Failed(json.Err)) {
      // The page, written but not yet named, goes with `page`.
      written.JsonError = jsonFailure(
          outputs, json.Err, both ? "tampoco se ha guardado " + outputs.PagePath : std::string());
      return written;
    }
  }
  if (!outputs.PagePath.empty()) {
    if (Error e = page.Value.publish(); Failed(e)) {
      written.PageError = both ? Wrap("no se puede guardar " + outputs.PagePath, e) : e;
      if (both) written.PageError.Message += "; tampoco se ha guardado " + outputs.JsonPath;
      return written;
    }
  }
  if (!outputs.JsonPath.empty()) {
    if (Error e = json.Value.publish(); Failed(e)) {
      std::string pageFate;
      if (both) {
        // The page is this run's own file, named a moment ago: taken back, the two stay together.
        const Error withdrawn = page.Value.withdraw();
        pageFate =
            Failed(withdrawn)
                ? outputs.PagePath +
                      " sí quedó guardado (no se pudo retirar: " + withdrawn.Message + ")"
                : "se ha retirado " + outputs.PagePath + " para no dejar el informe sin su JSON";
      }
      written.JsonError = jsonFailure(outputs, e, pageFate);
    }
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
      flows_internal::writeReport(report, {files.PagePath, {}, /*JsonText=*/true, {}});
  if (Failed(written.PageError)) return failed(SavedReportFailure::Page, written.PageError);
  out.Json = std::move(written.Json);
  return out;
}

} // namespace corvanto
