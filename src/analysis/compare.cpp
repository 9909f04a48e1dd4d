// The comparison stage: starts the report from the current inventory and, when there is one,
// the before-inventory, with the comparison findings in their fixed order.
#include <algorithm>
#include <set>

#include "analysis/finding_catalogue.h"
#include "analysis/internal.h"
#include "base/time_stamp.h"
#include "base/version.h"

namespace corvanto {

namespace {

// Cap on individual missing-resource findings; the rest are summed up in one finding.
constexpr std::size_t kMaxMissingResourceFindings = 30;

bool isStorePlatform(const std::string& platform) {
  return platform == "hacs" || platform == "marketplace";
}

// Enabled update entities of the store, the rule shared by the summary and the comparison.
std::int64_t enabledStoreUpdates(const Snapshot& s) {
  std::int64_t n = 0;
  for (const auto& [id, e] : s.Entities) {
    if (isStorePlatform(e.Platform) && id.starts_with("update.") && !e.Disabled) ++n;
  }
  return n;
}

bool hasEntryOfDomain(const Snapshot& s, const std::string& domain) {
  return std::any_of(s.ConfigEntries.begin(), s.ConfigEntries.end(),
                     [&](const auto& kv) { return kv.second.Domain == domain; });
}

void summaryCounters(const Snapshot& after, Report& r) {
  r.Summary["dashboard_folders"] = static_cast<std::int64_t>(after.Plugins.size());
  for (const auto& [id, e] : after.Entities) {
    if (!isStorePlatform(e.Platform)) continue;
    if (id.starts_with("update.") && !e.Disabled) ++r.Summary["update_entities"];
    if (id.starts_with("switch.") && e.Disabled) ++r.Summary["prerelease_disabled"];
  }
}

void currentStateFindings(const Snapshot& after, std::vector<Finding>& out) {
  if (!after.StorageVisible) out.push_back(makeFinding<kNoStorage>());
  if (!after.ReadErrors.empty())
    out.push_back(makeFinding<kReadErrors>(joined(after.ReadErrors, "; ")));
  if (hasEntryOfDomain(after, "hacs")) out.push_back(makeFinding<kOldHacsEntry>());
  if (hasEntryOfDomain(after, "marketplace")) {
    out.push_back(makeFinding<kMarketplaceEntry>());
  } else {
    out.push_back(makeFinding<kMarketplaceEntryUnknown>());
  }
  if (after.Components.count("hacs") != 0) out.push_back(makeFinding<kOldHacsFolder>());

  std::size_t missing = 0;
  for (const Resource& res : after.Resources) {
    if (res.Exists) continue;
    if (++missing <= kMaxMissingResourceFindings)
      out.push_back(makeFinding<kMissingResource>(res.URL));
  }
  if (missing > kMaxMissingResourceFindings) {
    const auto rest = static_cast<long long>(missing - kMaxMissingResourceFindings);
    out.push_back(makeFinding<kManyMissingResources>(decimal(rest)));
  }
  if (!after.Resources.empty() && missing == 0) {
    const auto total = static_cast<long long>(after.Resources.size());
    out.push_back(makeFinding<kResourceFiles>(decimal(total)));
  }
  if (after.Resources.empty()) out.push_back(makeFinding<kResourcesUnknown>());
  if (after.Repairs.empty()) out.push_back(makeFinding<kRepairsManual>());
  for (const auto& [key, count] : after.Legacy)
    out.push_back(makeFinding<kLegacyScripts>(key, decimal(count)));
}

// The names of `before` that `after` lacks, in ascending order.
std::vector<std::string> missingNames(const std::vector<std::string>& before,
                                      const std::vector<std::string>& after) {
  const std::set<std::string> now(after.begin(), after.end());
  std::vector<std::string> missing;
  for (const std::string& name : before) {
    if (now.count(name) == 0) missing.push_back(name);
  }
  std::sort(missing.begin(), missing.end());
  return missing;
}

// One finding per name of `names` that is gone; `kind` names what they are ("temas").
void missingBefore(const std::string& kind, const std::vector<std::string>& names,
                   std::vector<Finding>& out) {
  for (const std::string& name : names)
    out.push_back(makeFinding<kMissingBefore>(kind, name));
}

void comparisonFindings(const Snapshot& after, const Snapshot& before, std::vector<Finding>& out) {
  std::vector<std::string> lostFolders;
  for (const auto& [name, files] : before.Plugins) {
    if (after.Plugins.count(name) == 0) lostFolders.push_back(name);
  }
  missingBefore("tarjetas", lostFolders, out);
  missingBefore("temas", missingNames(before.Themes, after.Themes), out);
  missingBefore("plantillas", missingNames(before.Templates, after.Templates), out);

  // Card folders are visited in ascending name order so the report is reproducible.
  for (const auto& [folder, beforeFiles] : before.Plugins) {
    auto now = after.Plugins.find(folder);
    if (now == after.Plugins.end()) continue;
    const std::set<std::string> afterFiles(now->second.begin(), now->second.end());
    for (const std::string& file : beforeFiles) {
      if (afterFiles.count(file) != 0) continue;
      out.push_back(makeFinding<kJsFileChanged>(folder + "/" + file));
    }
  }

  // Entries are visited in ascending id order, for the same reason.
  for (const auto& [id, entry] : before.ConfigEntries) {
    if (entry.Domain == "hacs" || after.ConfigEntries.count(id) != 0) continue;
    out.push_back(makeFinding<kEntryMissing>(id, entry.Domain));
  }

  const std::int64_t updatesBefore = enabledStoreUpdates(before);
  const std::int64_t updatesAfter = enabledStoreUpdates(after);
  if (updatesBefore >= 1 && updatesAfter >= 1) {
    out.push_back(makeFinding<kUpdatesCompared>(decimal(updatesBefore), decimal(updatesAfter)));
  }
  if (after.StorageVisible && !before.StorageVisible) {
    out.push_back(makeFinding<kBaselinePartial>());
  }
}

} // namespace

Report analyzeV2(const Snapshot& after, const Snapshot* before) {
  Report r;
  r.ToolVersion = kToolVersion;
  r.GeneratedUTC = NowUtcRfc3339();
  r.Baseline = before != nullptr;
  r.Summary["dashboard_folders"] = 0;
  r.Summary["update_entities"] = 0;
  r.Summary["resources"] = static_cast<std::int64_t>(after.Resources.size());

  summaryCounters(after, r);

  currentStateFindings(after, r.Findings);
  if (before != nullptr) {
    comparisonFindings(after, *before, r.Findings);
  } else {
    r.Findings.push_back(makeFinding<kNoBaseline>());
  }

  r.ManualChecks = BuildManualChecks(after, before);
  return r;
}

} // namespace corvanto
