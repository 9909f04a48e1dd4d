// The four level words: their display priority, the counts per level and the verdict rule.
#include <algorithm>

#include "analysis/internal.h"

namespace corvanto {

int levelPriority(std::string_view level) {
  if (level == kLevelError) return 0;
  if (level == kLevelWarning) return 1;
  if (level == kLevelInfo) return 2;
  if (level == kLevelOk) return 3;
  return 4;
}

void sortFindingsByLevel(std::vector<Finding>& findings) {
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    return levelPriority(a.Level) < levelPriority(b.Level);
  });
}

CountsMap countFindings(const std::vector<Finding>& findings) {
  CountsMap counts{{kLevelError, 0}, {kLevelWarning, 0}, {kLevelInfo, 0}, {kLevelOk, 0}};
  for (const Finding& f : findings) {
    auto it = counts.find(f.Level);
    if (it != counts.end()) ++it->second;
  }
  return counts;
}

std::string chooseVerdict(const CountsMap& counts, bool baseline, bool storageVisible) {
  auto count = [&](const char* level) -> std::int64_t {
    auto it = counts.find(level);
    return it == counts.end() ? 0 : it->second;
  };
  if (count(kLevelError) >= 1) return "INCIDENCIAS DETECTADAS";
  if (count(kLevelWarning) >= 1) return "REQUIERE REVISIÓN";
  if (baseline && storageVisible) return "SIN ANOMALÍAS ESTRUCTURALES DETECTADAS (NO GARANTÍA)";
  return "AUDITORÍA PARCIAL";
}

} // namespace corvanto
