// Extended finding rules: component classification, prior components, entity migration,
// repositories, repairs, YAML references and log signals.
#include <algorithm>

#include "analysis/finding_catalogue.h"
#include "analysis/internal.h"
#include "base/ascii.h"
#include "inventory/core_version.h"
#include "inventory/inventory.h"
#include "inventory/vocabulary.h"

namespace corvanto {

namespace {

// Cap on the places listed in the detail of the notify reference finding.
constexpr std::size_t kMaxReferenceExamples = 35;

// The classification `name` had in `before`; empty when there is no before-inventory or no such
// folder.
std::string classificationBefore(const Snapshot* before, const std::string& name) {
  if (before == nullptr) return {};
  const auto it = before->Components.find(name);
  return it == before->Components.end() ? std::string() : it->second.Classification;
}

// Whether `before` already had the repository `r` marked removed (same name, letter case aside,
// or same ID when neither has a name).
bool removedBefore(const Snapshot* before, const Repository& r) {
  if (before == nullptr) return false;
  return std::any_of(before->Repositories.begin(), before->Repositories.end(),
                     [&](const Repository& old) {
                       if (!old.Removed) return false;
                       if (!r.FullName.empty() || !old.FullName.empty())
                         return LowerAscii(old.FullName) == LowerAscii(r.FullName);
                       return !r.ID.empty() && old.ID == r.ID;
                     });
}

// Whether a Marketplace issue ID stands for a repository (removed_<id>, repository_removed_<id>,
// or an owner/name in it) rather than a notice of the move such as appdaemon_not_supported,
// python_scripts_not_supported, legacy_dashboard_resources or restart_required_<id>.
bool looksLikeRepositoryReference(std::string_view issueId) {
  const std::string id = LowerAscii(issueId);
  return id.starts_with("removed_") || id.starts_with("repository_removed_") ||
         id.find('/') != std::string::npos;
}

// Whether the log of `before` already held the signal `code`.
bool signalBefore(const Snapshot* before, const std::string& code) {
  if (before == nullptr) return false;
  return std::any_of(before->RuntimeSignals.begin(), before->RuntimeSignals.end(),
                     [&](const RuntimeSignal& s) { return s.Code == code && s.Count > 0; });
}

} // namespace

bool isActiveCandidate(const Snapshot& s, const std::string& name) {
  auto it = s.Components.find(name);
  return it != s.Components.end() && it->second.Manifest && it->second.Init &&
         it->second.Domain == name;
}

bool knownExpectedEntityRemoval(std::string_view id) {
  const std::string lower = LowerAscii(id);
  return lower == "update.hacs_update" || lower == "switch.hacs_pre_release";
}

void ruleComponentClassification(const Snapshot& after, const Snapshot* before,
                                 std::vector<Finding>& out) {
  // std::map keeps its keys in ascending byte order.
  for (const auto& [name, c] : after.Components) {
    if (name == "hacs") continue;
    const std::string& cls = c.Classification;
    // The same doubtful state before the update was not caused by it.
    const bool same = classificationBefore(before, name) == cls;
    if (cls == kClassNeedsReview) {
      out.push_back(same ? makeFinding<kComponentStructureUnclearBefore>(name)
                         : makeFinding<kComponentStructureUnclear>(name));
    } else if (cls == kClassIncompleteConfigured) {
      out.push_back(same ? makeFinding<kComponentConfiguredIncompleteBefore>(name)
                         : makeFinding<kComponentConfiguredIncomplete>(name));
    } else if (cls == kClassLeftover || cls == kClassUnidentified) {
      out.push_back(makeFinding<kNonIntegrationFolder>(name, cls));
    }
  }
}

void rulePriorComponents(const Snapshot& after, const Snapshot& before, std::vector<Finding>& out) {
  for (const auto& [name, c] : before.Components) {
    if (name == "hacs" || after.Components.count(name) != 0) continue;
    if (isActiveCandidate(before, name)) {
      out.push_back(makeFinding<kPriorActiveComponentMissing>(name));
    } else {
      out.push_back(makeFinding<kPriorResidueDisappeared>(name));
    }
  }
}

// Among current ids sharing a fingerprint (ascending), the first in the same domain as the
// missing one ("update" of "update.x"), else the first: an update entity is never matched with
// a switch while an update entity shares its fingerprint.
static std::string sameDomainFirst(const std::vector<std::string>& ids,
                                   const std::string& missing) {
  const std::string domain = missing.substr(0, missing.find('.') + 1);
  for (const std::string& id : ids) {
    if (!domain.empty() && id.compare(0, domain.size(), domain) == 0) return id;
  }
  return ids.empty() ? std::string() : ids.front();
}

void ruleEntityMigration(const Snapshot& after, const Snapshot& before, std::vector<Finding>& out) {
  // Current ids per fingerprint, in ascending order.
  std::map<std::string, std::vector<std::string>> byFingerprint;
  for (const auto& [id, e] : after.Entities) {
    if (!e.UniqueFingerprint.empty()) byFingerprint[e.UniqueFingerprint].push_back(id);
  }
  // Before-entities are visited in ascending id order, so the report is reproducible.
  for (const auto& [id, e] : before.Entities) {
    if (e.Platform != "hacs" && e.Platform != "marketplace") continue;
    if (after.Entities.count(id) != 0) continue;
    const auto found =
        e.UniqueFingerprint.empty() ? byFingerprint.end() : byFingerprint.find(e.UniqueFingerprint);
    const std::string match =
        found == byFingerprint.end() ? std::string() : sameDomainFirst(found->second, id);
    if (knownExpectedEntityRemoval(id)) {
      out.push_back(makeFinding<kExpectedHacsEntityRemoved>(id));
    } else if (!match.empty()) {
      out.push_back(makeFinding<kEntityRenamedMatch>(id, match));
    } else {
      out.push_back(makeFinding<kEntityMigrationUncertain>(id));
    }
  }
}

void ruleRepositories(const Snapshot& after, const Snapshot* before, std::vector<Finding>& out) {
  if (after.Repositories.empty()) {
    out.push_back(makeFinding<kRepositoryNamesUnavailable>());
    return;
  }
  for (const Repository& r : after.Repositories) {
    if (!r.Removed) continue;
    const std::string label = r.FullName.empty() ? "ID " + r.ID : r.FullName;
    out.push_back(removedBefore(before, r)
                      ? makeFinding<kRepositoryMarkedRemovedBefore>(label, r.Origin)
                      : makeFinding<kRepositoryMarkedRemoved>(label, r.Origin));
  }
}

void ruleRepairs(const Snapshot& after, std::vector<Finding>& out) {
  if (after.Repairs.empty()) return;
  long long unmatched = 0;
  std::vector<std::string> notices;
  for (const Repair& repair : after.Repairs) {
    if (repair.Domain != "marketplace") continue;
    if (!looksLikeRepositoryReference(repair.ID)) {
      notices.push_back(repair.ID);
      continue;
    }
    const std::vector<Repair> one{repair};
    const bool matched =
        std::any_of(after.Repositories.begin(), after.Repositories.end(),
                    [&](const Repository& r) { return r.Removed && repositoryInRepairs(r, one); });
    if (!matched) ++unmatched;
  }
  const auto n = static_cast<long long>(after.Repairs.size());
  out.push_back(makeFinding<kRepairsStoredNotLive>(decimal(n)));
  if (unmatched > 0) out.push_back(makeFinding<kMarketplaceRepairsReview>(decimal(unmatched)));
  if (!notices.empty())
    out.push_back(makeFinding<kMarketplaceRepairNotices>(joined(uniqueStrings(notices), ", ")));
}

void ruleYamlReferences(const Snapshot& after, std::vector<Finding>& out) {
  std::vector<const CodeReference*> notify, legacy, templates;
  for (const CodeReference& ref : after.References) {
    if (ref.Kind == kKindNotifyTelegram)
      notify.push_back(&ref);
    else if (ref.Kind == kKindLegacyPlatform)
      legacy.push_back(&ref);
    else if (ref.Kind == kKindHacsTemplate)
      templates.push_back(&ref);
  }
  if (!notify.empty()) {
    std::vector<std::string> examples;
    for (std::size_t i = 0; i < notify.size() && i < kMaxReferenceExamples; ++i) {
      examples.push_back(notify[i]->File + ":" + decimal(notify[i]->Line));
    }
    const auto n = static_cast<long long>(notify.size());
    out.push_back(makeFinding<kTelegramObsoleteNotify>(decimal(n), joined(examples, ", ")));
  }
  if (!legacy.empty()) {
    out.push_back(
        makeFinding<kTelegramLegacyPlatform>(decimal(static_cast<long long>(legacy.size()))));
  }
  if (!templates.empty()) {
    out.push_back(
        makeFinding<kHacsTemplateReferences>(decimal(static_cast<long long>(templates.size()))));
  }
}

void ruleLogSignals(const Snapshot& after, const Snapshot* before, std::vector<Finding>& out) {
  for (const RuntimeSignal& signal : after.RuntimeSignals) {
    const std::string count = decimal(signal.Count);
    const bool old = signalBefore(before, signal.Code);
    if (signal.Code == kSignalAirzoneCloudStatusFailure) {
      out.push_back(old ? makeFinding<kRuntimeAirzoneFailureBefore>(count)
                        : makeFinding<kRuntimeAirzoneFailure>(count));
    } else if (signal.Code == kSignalTelegramActionNotFound) {
      out.push_back(old ? makeFinding<kRuntimeTelegramFailureBefore>(count)
                        : makeFinding<kRuntimeTelegramFailure>(count));
    } else if (signal.Code == kSignalVacuumDuplicateElement) {
      out.push_back(old ? makeFinding<kRuntimeVacuumDuplicateBefore>(count)
                        : makeFinding<kRuntimeVacuumDuplicate>(count));
    }
  }
}

void ruleYamlResourceUrls(const Snapshot& after, std::vector<Finding>& out) {
  // Until the move /hacsfiles/ is served; only after it does such a URL stop loading.
  const VersionCheck version = versionIsNewer(after.CoreVersion);
  if (!version.known || !version.newer) return;
  for (const Resource& r : after.Resources) {
    if (r.DeclaredIn.empty() || r.Via != "hacsfiles") continue;
    out.push_back(makeFinding<kHacsfilesInYaml>(r.URL, r.DeclaredIn, "/local/community/" + r.Path));
  }
}

} // namespace corvanto
