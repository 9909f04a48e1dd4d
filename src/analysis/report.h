// The audit result (Report, Finding, ManualCheck), the level words, counts and the verdict rule.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "inventory/snapshot.h"

namespace corvanto {

inline constexpr const char* kLevelError = "error";
inline constexpr const char* kLevelWarning = "warning";
inline constexpr const char* kLevelInfo = "info";
inline constexpr const char* kLevelOk = "ok";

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

using CountsMap = std::map<std::string, std::int64_t>;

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
