// The levels at work: the order of the findings by level, the counts per level and the verdict.
#include <algorithm>

#include "analysis/internal.h"

namespace corvanto {

void sortFindingsByLevel(std::vector<Finding>& findings) {
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.Level < b.Level; });
}

LevelCounts countFindings(const std::vector<Finding>& findings) {
  LevelCounts counts{};
  for (const Finding& f : findings)
    ++counts[static_cast<std::size_t>(f.Level)];
  return counts;
}

std::string chooseVerdict(const LevelCounts& counts, bool baseline, bool storageVisible) {
  if (CountOf(counts, Level::Error) >= 1) return "INCIDENCIAS DETECTADAS";
  if (CountOf(counts, Level::Warning) >= 1) return "REQUIERE REVISIÓN";
  if (baseline && storageVisible) return "SIN ANOMALÍAS ESTRUCTURALES DETECTADAS (NO GARANTÍA)";
  return "AUDITORÍA PARCIAL";
}

} // namespace corvanto
