// The audit result (Report, Finding, ManualCheck), the level words, counts and the verdict rule.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inventory/snapshot.h"

namespace corvanto {

// The level of a finding, most serious first. Findings, the report file and the page keep the
// level as its word; code that ranks or counts levels works on this type.
enum class Level { Error, Warning, Info, Ok };

inline constexpr const char* kLevelError = "error";
inline constexpr const char* kLevelWarning = "warning";
inline constexpr const char* kLevelInfo = "info";
inline constexpr const char* kLevelOk = "ok";

// The word of a level, as written in findings and counts.
constexpr const char* LevelWord(Level level) {
  switch (level) {
  case Level::Error:
    return kLevelError;
  case Level::Warning:
    return kLevelWarning;
  case Level::Info:
    return kLevelInfo;
  case Level::Ok:
    return kLevelOk;
  }
  return kLevelOk;
}

// The level a word names (letter case counts), or nothing for any other text.
std::optional<Level> LevelOfWord(std::string_view word);

// One automatic finding.
struct Finding {
  std::string Level;  // "level": one of the four level words
  std::string Code;   // "code"
  std::string Title;  // "title"
  std::string Detail; // "detail"
  std::string Action; // "action", omitted when empty
};

// One personalised manual check guide.
struct ManualCheck {
  std::string ID;                 // "id": "m%d" or "v3_%d"
  std::string Category;           // "category"
  std::string Name;               // "name"
  std::string Evidence;           // "evidence"
  std::string Unknown;            // "unknown"
  std::vector<std::string> Steps; // "steps"
  std::string Expected;           // "expected"
  std::string IfFails;            // "if_fails"
};

// The number of findings per level word.
using CountsMap = std::map<std::string, std::int64_t>;

// The count of one level; 0 when the map lacks its word.
std::int64_t CountOf(const CountsMap& counts, Level level);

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
  CountsMap Counts;                            // "counts"
  std::map<std::string, std::int64_t> Summary; // "summary"
  std::vector<Finding> Findings;               // "findings"
  std::string Disclaimer;                      // "disclaimer"
};

} // namespace corvanto
