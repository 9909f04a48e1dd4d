// The four level words: their display priority, the counts per level and the verdict rule.
#include <algorithm>

#include "analysis/internal.h"

namespace corvanto {

std::optional<Level> LevelOfWord(std::string_view word) {
  for (Level level : {Level::Error, Level::Warning, Level::Info, Level::Ok}) {
    if (word == LevelWord(level)) return level;
  }
  return std::nullopt;
}

std::int64_t CountOf(const CountsMap& counts, Level level) {
  const auto it = counts.find(LevelWord(level));
  return it == counts.end() ? 0 : it->second;
}

int levelPriority(std::string_view word) {
  const std::optional<Level> level = LevelOfWord(word);
  return level ? static_cast<int>(*level) : static_cast<int>(Level::Ok) + 1;
}

void sortFindingsByLevel(std::vector<Finding>& findings) {
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    return levelPriority(a.Level) < levelPriority(b.Level);
  });
}

CountsMap countFindings(const std::vector<Finding>& findings) {
  CountsMap counts;
  for (Level level : {Level::Error, Level::Warning, Level::Info, Level::Ok})
    counts[LevelWord(level)] = 0;
  for (const Finding& f : findings) {
    auto it = counts.find(f.Level);
    if (it != counts.end()) ++it->second;
  }
  return counts;
}

std::string chooseVerdict(const CountsMap& counts, bool baseline, bool storageVisible) {
  if (CountOf(counts, Level::Error) >= 1) return "INCIDENCIAS DETECTADAS";
  if (CountOf(counts, Level::Warning) >= 1) return "REQUIERE REVISIÓN";
  if (baseline && storageVisible) return "SIN ANOMALÍAS ESTRUCTURALES DETECTADAS (NO GARANTÍA)";
  return "AUDITORÍA PARCIAL";
}

} // namespace corvanto
