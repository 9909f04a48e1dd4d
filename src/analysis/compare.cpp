// The comparison stage: starts the report from the current inventory and, when there is one,
// the before-inventory, with the comparison findings in their fixed order.
#include <algorithm>
#include <iterator>
#include <set>

#include "analysis/finding_catalogue.h"
#include "analysis/internal.h"
#include "base/time_stamp.h"
#include "base/version.h"

namespace corvanto {

namespace {

// Cap on individual missing-resource findings; the rest are summed up in one finding.
constexpr std::size_t kMaxMissingResourceFindings = 30;
// Cap on the update entity IDs named as missing; the rest are counted.
constexpr std::size_t kMaxMissingUpdateIds = 35;

bool isStorePlatform(const std::string& platform) {
  return platform == "hacs" || platform == "marketplace";
}

// Enabled update entities of the store, the rule shared by the summary and the comparison; in
// ascending order.
std::vector<std::string> enabledStoreUpdates(const Snapshot& s) {
  std::vector<std::string> ids;
  for (const auto& [id, e] : s.Entities) {
    if (isStorePlatform(e.Platform) && id.starts_with("update.") && !e.Disabled) ids.push_back(id);
  }
  return ids;
}

// The first IDs of `ids` joined, and how many more there are.
std::string firstOf(const std::vector<std::string>& ids) {
  const auto shown = static_cast<std::ptrdiff_t>(std::min(ids.size(), kMaxMissingUpdateIds));
  std::string text = joined(std::vector<std::string>(ids.begin(), ids.begin() + shown), ", ");
  if (ids.size() > kMaxMissingUpdateIds)
    text += " y " + decimal(static_cast<long long>(ids.size() - kMaxMissingUpdateIds)) + " más";
  return text;
}

// The files of `before`'s resources that were missing already: a resource missing now whose file
// is among them was not lost by the update, whatever URL reaches it now.
std::set<std::string> filesMissingIn(const Snapshot* before) {
  std::set<std::string> files;
  if (before == nullptr) return files;
  for (const Resource& r : before->Resources) {
    if (!r.Exists) files.insert(resourceFileOf(r));
  }
  return files;
}

// The store category whose repositories install into a legacy script folder.
std::string_view storeCategoryOf(const std::string& legacyFolder) {
  return legacyFolder == "python_scripts" ? "python_script" : "appdaemon";
}

// The finding of one legacy script folder: empty, installed from the store, or of unknown origin.
Finding legacyScripts(const Snapshot& after, const std::string& folder, std::int64_t count) {
  if (count == 0) return makeFinding<kLegacyScriptsEmpty>(folder);
  std::vector<std::string> installed;
  for (const Repository& r : after.Repositories) {
    if (r.Installed && r.Category == storeCategoryOf(folder))
      installed.push_back(r.FullName.empty() ? "ID " + r.ID : r.FullName);
  }
  if (installed.empty()) return makeFinding<kLegacyScripts>(folder, decimal(count));
  return makeFinding<kLegacyScriptsFromStore>(folder, decimal(count), joined(installed, ", "));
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

void currentStateFindings(const Snapshot& after, const Snapshot* before,
                          std::vector<Finding>& out) {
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

  const std::set<std::string> missingBefore = filesMissingIn(before);
  std::size_t missing = 0;
  for (const Resource& res : after.Resources) {
    if (res.Exists) continue;
    if (++missing > kMaxMissingResourceFindings) continue;
    out.push_back(missingBefore.count(resourceFileOf(res)) != 0
                      ? makeFinding<kMissingResourceBefore>(res.URL)
                      : makeFinding<kMissingResource>(res.URL));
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
    out.push_back(legacyScripts(after, key, count));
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

  const std::vector<std::string> updatesBefore = enabledStoreUpdates(before);
  const std::vector<std::string> updatesAfter = enabledStoreUpdates(after);
  if (!updatesBefore.empty() && !updatesAfter.empty()) {
    const auto countBefore = decimal(static_cast<long long>(updatesBefore.size()));
    const auto countAfter = decimal(static_cast<long long>(updatesAfter.size()));
    std::vector<std::string> gone;
    std::set_difference(updatesBefore.begin(), updatesBefore.end(), updatesAfter.begin(),
                        updatesAfter.end(), std::back_inserter(gone));
    if (gone.empty()) {
      out.push_back(makeFinding<kUpdatesCompared>(countBefore, countAfter));
    } else {
      out.push_back(makeFinding<kUpdatesComparedMissing>(countBefore, countAfter, firstOf(gone)));
    }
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

  currentStateFindings(after, before, r.Findings);
  if (before != nullptr) {
    comparisonFindings(after, *before, r.Findings);
  } else {
    r.Findings.push_back(makeFinding<kNoBaseline>());
  }

  r.ManualChecks = BuildManualChecks(after, before);
  return r;
}

} // namespace corvanto
