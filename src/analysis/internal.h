// Operations inside the analysis area: levels and verdict, the comparison stage, the guides and
// the rule groups. Declared here so the area's tests can reach each stage on its own.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/report.h"
#include "inventory/snapshot.h"

namespace corvanto {

// Stable sort by level, most serious first; equal levels keep their order.
void sortFindingsByLevel(std::vector<Finding>& findings);

// The number of findings of each level.
LevelCounts countFindings(const std::vector<Finding>& findings);

// The verdict text for the final counts.
std::string chooseVerdict(const LevelCounts& counts, bool baseline, bool storageVisible);

// The comparison stage: fixed fields, first summary counters, comparison findings and the main
// guides. `before` may be null.
Report analyzeV2(const Snapshot& after, const Snapshot* before);

// The main manual check guides, numbered "m1", "m2", ... `before` may be null.
std::vector<ManualCheck> BuildManualChecks(const Snapshot& s, const Snapshot* before);

// The conditional guides about vacuum card resources and Telegram references ("v3_1", ...).
std::vector<ManualCheck> extendedManualChecks(const Snapshot& s);

// `name` is a folder of `s.Components` with manifest and __init__.py whose domain is `name`.
bool isActiveCandidate(const Snapshot& s, const std::string& name);

// The two general store entities whose disappearance is expected with the move.
bool knownExpectedEntityRemoval(std::string_view id);

// Rule groups of the extended analysis; each appends to `out` in its own order. Where `before` is
// given (it may be null), a finding whose condition already held in it says so.
void ruleComponentClassification(const Snapshot& after, const Snapshot* before,
                                 std::vector<Finding>& out);
void rulePriorComponents(const Snapshot& after, const Snapshot& before, std::vector<Finding>& out);
void ruleEntityMigration(const Snapshot& after, const Snapshot& before, std::vector<Finding>& out);
void ruleRepositories(const Snapshot& after, const Snapshot* before, std::vector<Finding>& out);
void ruleRepairs(const Snapshot& after, std::vector<Finding>& out);
void ruleYamlReferences(const Snapshot& after, std::vector<Finding>& out);
// Resources declared in YAML that still load through /hacsfiles/ once the folder reports the
// release of the move (2026.11) or a later one.
void ruleYamlResourceUrls(const Snapshot& after, std::vector<Finding>& out);
void ruleLogSignals(const Snapshot& after, const Snapshot* before, std::vector<Finding>& out);
void ruleDuplicateResources(const Snapshot& after, const Snapshot* before,
                            std::vector<Finding>& out);

// The distinct texts of `list`, in ascending byte order.
std::vector<std::string> uniqueStrings(std::vector<std::string> list);

// Some element name is defined at two or more distinct URLs, and every URL of `urls` is one of
// them.
bool duplicateByElementURL(const std::vector<std::string>& urls,
                           const std::map<std::string, std::vector<std::string>>& byElement);

// A number written in decimal, for texts built by joining.
std::string decimal(long long n);

// The texts of `list` joined with `sep`.
std::string joined(const std::vector<std::string>& list, std::string_view sep);

// Where the file of a resource lives, relative to the configuration folder: /local/ serves www
// itself, the card folder's own prefixes serve www/community. Two URLs of one file (before and
// after the move, say) give the same text.
std::string resourceFileOf(const Resource& r);

} // namespace corvanto
