// Extended finding rules: component classification, prior components, entity migration,
// repositories, repairs, YAML references and log signals.
#include <algorithm>

#include "analysis/finding_catalogue.h"
#include "analysis/internal.h"
#include "base/ascii.h"
#include "inventory/inventory.h"
#include "inventory/vocabulary.h"

namespace corvanto {

namespace {

// Cap on the places listed in the detail of the notify reference finding.
constexpr std::size_t kMaxReferenceExamples = 35;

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

void ruleComponentClassification(const Snapshot& after, std::vector<Finding>& out) {
  // std::map keeps its keys in ascending byte order.
  for (const auto& [name, c] : after.Components) {
    if (name == "hacs") continue;
    const std::string& cls = c.Classification;
    if (cls == kClassNeedsReview) {
      out.push_back(makeFinding<kComponentStructureUnclear>(name));
    } else if (cls == kClassIncompleteConfigured) {
      out.push_back(makeFinding<kComponentConfiguredIncomplete>(name));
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

void ruleRepositories(const Snapshot& after, std::vector<Finding>& out) {
  if (after.Repositories.empty()) {
    out.push_back(makeFinding<kRepositoryNamesUnavailable>());
    return;
  }
  for (const Repository& r : after.Repositories) {
    if (!r.Removed) continue;
    const std::string label = r.FullName.empty() ? "ID " + r.ID : r.FullName;
    out.push_back(makeFinding<kRepositoryMarkedRemoved>(label, r.Origin));
  }
}

void ruleRepairs(const Snapshot& after, std::vector<Finding>& out) {
  if (after.Repairs.empty()) return;
  long long unmatched = 0;
  for (const Repair& repair : after.Repairs) {
    if (repair.Domain != "marketplace") continue;
    const std::vector<Repair> one{repair};
    const bool matched =
        std::any_of(after.Repositories.begin(), after.Repositories.end(),
                    [&](const Repository& r) { return r.Removed && repositoryInRepairs(r, one); });
    if (!matched) ++unmatched;
  }
  const auto n = static_cast<long long>(after.Repairs.size());
  out.push_back(makeFinding<kRepairsStoredNotLive>(decimal(n)));
  if (unmatched > 0) out.push_back(makeFinding<kMarketplaceRepairsReview>(decimal(unmatched)));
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

void ruleLogSignals(const Snapshot& after, std::vector<Finding>& out) {
  for (const RuntimeSignal& signal : after.RuntimeSignals) {
    const std::string count = decimal(signal.Count);
    if (signal.Code == kSignalAirzoneCloudStatusFailure) {
      out.push_back(makeFinding<kRuntimeAirzoneFailure>(count));
    } else if (signal.Code == kSignalTelegramActionNotFound) {
      out.push_back(makeFinding<kRuntimeTelegramFailure>(count));
    } else if (signal.Code == kSignalVacuumDuplicateElement) {
      out.push_back(makeFinding<kRuntimeVacuumDuplicate>(count));
    }
  }
}

} // namespace corvanto
