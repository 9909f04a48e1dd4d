// The audit result (Report, Finding, ManualCheck), its levels, guide kinds and counts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "inventory/snapshot.h"

namespace corvanto {

// The level of a finding, most serious first: the order is the display priority, so findings
// sort by it and counts are indexed by it.
enum class Level { Error, Warning, Info, Ok };

inline constexpr std::size_t kLevelCount = 4;

// The kind of a manual check guide; the page and the report file show it as its category.
enum class GuideKind {
  PossibleLoss,
  MissingResource,
  System,
  Marketplace,
  Integration,
  CardOrResource,
  Theme,
  Template,
  LegacyCode,
  BrowserCard,
  Notifications,
};

// The word of a level and the Spanish category of a guide kind, as the report file and the page
// write them. Defined with the report's JSON, the only place these words are spelled.
const char* LevelWord(Level level);
const char* GuideCategory(GuideKind kind);

// One automatic finding.
struct Finding {
  corvanto::Level Level = corvanto::Level::Info; // "level"
  std::string Code;                              // "code"
  std::string Title;                             // "title"
  std::string Detail;                            // "detail"
  std::string Action;                            // "action", omitted when empty
  // "already_before", written only when true: the condition already held in the before-inventory,
  // so the update did not cause it (its title says so too).
  bool AlreadyBefore = false;

  bool operator==(const Finding&) const = default;
};

// One personalised manual check guide.
struct ManualCheck {
  std::string ID;                     // "id": "m%d" or "v3_%d"
  GuideKind Kind = GuideKind::System; // "category", as its Spanish word
  std::string Name;                   // "name"
  std::string Evidence;               // "evidence"
  std::string Unknown;                // "unknown"
  std::vector<std::string> Steps;     // "steps"
  std::string Expected;               // "expected"
  std::string IfFails;                // "if_fails"

  bool operator==(const ManualCheck&) const = default;
};

// The number of findings of each level, indexed by the level.
using LevelCounts = std::array<std::int64_t, kLevelCount>;

// The count of one level.
constexpr std::int64_t CountOf(const LevelCounts& counts, Level level) {
  return counts[static_cast<std::size_t>(level)];
}

struct Report {
  // Description of the before-inventory, filled by the audit flow after the analysis.
  std::string BaselineName;
  std::int64_t BaselineSchema = 0;
  std::string BaselineDate;
  std::string BaselineSHA256;
  std::string BaselineIdentity;

  std::string CoreVersion;                     // "core_version", omitted when empty
  std::string ScanCoverage;                    // "scan_coverage", omitted when empty
  std::vector<Repository> Repositories;        // "repositories", omitted when empty
  std::vector<ManualCheck> ManualChecks;       // "manual_checks"
  std::string ToolVersion;                     // "tool_version"
  std::string GeneratedUTC;                    // "generated_utc"
  bool Baseline = false;                       // "baseline_provided"
  std::string Verdict;                         // "verdict"
  LevelCounts Counts{};                        // "counts", one member per level word
  std::map<std::string, std::int64_t> Summary; // "summary"
  std::vector<Finding> Findings;               // "findings"
  std::string Disclaimer;                      // "disclaimer"
};

} // namespace corvanto
