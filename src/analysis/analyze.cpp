// The single entry point of the analysis: the comparison stage, the scan facts, the extended rule
// groups, the guide filters, the order by level, the counts and the verdict.
#include <algorithm>

#include "analysis/analysis.h"
#include "analysis/finding_catalogue.h"
#include "analysis/internal.h"
#include "inventory/vocabulary.h"

namespace corvanto {

namespace {

// Drops lost-element guides for folders that were no active integration before, and integration
// guides for folders whose structure is not a valid integration now.
void filterGuides(std::vector<ManualCheck>& guides, const Snapshot& after, const Snapshot* before) {
  auto drop = [&](const ManualCheck& g) {
    if (before != nullptr && g.Kind == GuideKind::PossibleLoss &&
        before->Components.count(g.Name) != 0 && !isActiveCandidate(*before, g.Name)) {
      return true;
    }
    if (g.Kind == GuideKind::Integration) {
      auto it = after.Components.find(g.Name);
      if (it != after.Components.end() && it->second.Classification != kClassValid) {
        return true;
      }
    }
    return false;
  };
  guides.erase(std::remove_if(guides.begin(), guides.end(), drop), guides.end());
}

// The closing statement of every report; whole on one line, so a search for it finds this line.
// clang-format off
constexpr const char* kDisclaimer = "Informe local de solo lectura: no ejecuta servicios ni prueba todas las entidades. Pueden existir errores de navegador o automaciones que no estén en los archivos accesibles. Las alertas indican evidencias; una ausencia de alertas nunca certifica funcionamiento completo. No compartas inventarios ni informes sin revisarlos.";
// clang-format on

} // namespace

Report Analyze(const Snapshot* before, Snapshot after) {
  Report report = analyzeV2(after, before);
  report.CoreVersion = after.CoreVersion;
  report.ScanCoverage = after.ExtendedScanStatus;

  if (after.ReferencesPartial) {
    report.Findings.push_back(makeFinding<kScanIncomplete>(after.ExtendedScanStatus));
  }

  std::int64_t integrations = 0;
  for (const auto& [name, c] : after.Components) {
    if (name != "hacs" && isActiveCandidate(after, name)) ++integrations;
  }
  report.Summary["integrations"] = integrations;

  report.Repositories = after.Repositories;

  if (before != nullptr && (before->InstanceHash.empty() || after.InstanceHash.empty())) {
    report.Findings.push_back(makeFinding<kIdentityUnverified>());
  }

  ruleComponentClassification(after, before, report.Findings);
  if (before != nullptr) {
    rulePriorComponents(after, *before, report.Findings);
    ruleEntityMigration(after, *before, report.Findings);
  }
  ruleRepositories(after, before, report.Findings);
  ruleRepairs(after, report.Findings);
  ruleYamlReferences(after, report.Findings);
  ruleYamlResourceUrls(after, report.Findings);
  ruleLogSignals(after, before, report.Findings);
  ruleDuplicateResources(after, before, report.Findings);

  filterGuides(report.ManualChecks, after, before);
  for (ManualCheck& g : extendedManualChecks(after))
    report.ManualChecks.push_back(std::move(g));

  sortFindingsByLevel(report.Findings);
  report.Counts = countFindings(report.Findings);
  report.Verdict = chooseVerdict(report.Counts, report.Baseline, after.StorageVisible);
  report.Disclaimer = kDisclaimer;
  return report;
}

} // namespace corvanto
