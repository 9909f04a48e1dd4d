// The extended rule groups: component classification, prior components, entity migration,
// repositories, repairs, YAML references and log signals.
#include "analysis/finding_catalogue.h"
#include "analysis/internal.h"

#include <functional>

#include <gtest/gtest.h>

#include "report_testing.h"

namespace corvanto {

namespace {

// Only the classification word is set, and the classification rule reports from it. An empty word,
// as for "blank" below, gives no finding.
Component classified(const std::string& word) {
  Component c;
  c.Classification = word;
  return c;
}

// Manifest and init are present. The before-side rules treat a missing entry whose domain equals
// its key as an active component. One like "odd", with domain "other", counts as residue.
Component active(const std::string& domain) {
  Component c;
  c.Manifest = true;
  c.Init = true;
  c.Domain = domain;
  return c;
}

// Every repository made here is installed, and origin defaults to hacs.repositories. An empty name
// makes the findings label it by ID.
Repository repo(const std::string& id, const std::string& name, bool removed,
                const std::string& origin = "hacs.repositories") {
  Repository r;
  r.ID = id;
  r.FullName = name;
  r.Origin = origin;
  r.Removed = removed;
  r.Installed = true;
  return r;
}

// The URL joins prefix and path: via "hacsfiles" and path "card-mod/card-mod.js" give
// "/hacsfiles/card-mod/card-mod.js". An empty DeclaredIn marks a stored resource rather than a
// YAML declaration.
Resource declared(const std::string& via, const std::string& path, const std::string& file) {
  Resource r;
  r.Registered = true;
  r.Exists = true;
  r.Via = via;
  r.Path = path;
  r.URL = "/" + via + "/" + path;
  r.DeclaredIn = file;
  return r;
}

// The groups in the order the analysis runs them.
std::vector<Finding> runGroups(const Snapshot& after, const Snapshot* before) {
  // rulePriorComponents and ruleEntityMigration take the before snapshot by reference, so they run
  // only when one is given. GroupsRunInOrder checks the codes against this sequence.
  std::vector<Finding> out;
  ruleComponentClassification(after, before, out);
  if (before != nullptr) {
    rulePriorComponents(after, *before, out);
    ruleEntityMigration(after, *before, out);
  }
  ruleRepositories(after, before, out);
  ruleRepairs(after, out);
  ruleYamlReferences(after, out);
  ruleYamlResourceUrls(after, out);
  ruleLogSignals(after, before, out);
  return out;
}

// One row of the finding table. setup fills fresh after and before snapshots, and withBefore
// decides whether before reaches the rules at all.
struct Case {
  const char* name;
  bool withBefore;
  std::function<void(Snapshot& after, Snapshot& before)> setup;
  std::string code;
  std::vector<Finding> expected; // every finding of `code`, in order
};

// clang-format off
const std::vector<Case>& cases() {
  // Built once on first call and returned by reference.
  static const std::vector<Case> table{
      {"UnclearStructureAscendingSkippingHacs", false, [](Snapshot& a, Snapshot&) {
         // Names come in byte order, so "Alpha" precedes "zeta". hacs is skipped, and the valid
         // and empty classifications give nothing.
         a.Components = {{"zeta", classified("requiere_revision")}, {"Alpha", classified("requiere_revision")}, {"hacs", classified("requiere_revision")}, {"ok", classified("integracion_estructura_valida")}, {"blank", {}}}; },
       "COMPONENT_STRUCTURE_UNCLEAR", {makeFinding<kComponentStructureUnclear>("Alpha"), makeFinding<kComponentStructureUnclear>("zeta")}},
      {"ConfiguredIncomplete", false, [](Snapshot& a, Snapshot&) { a.Components = {{"x", classified("incompleto_con_entrada_configurada")}}; },
       "COMPONENT_CONFIGURED_INCOMPLETE", {makeFinding<kComponentConfiguredIncomplete>("x")}},
      // A doubtful folder that was already so before the update says so; one that changed does not.
      {"UnclearStructureAlreadyBefore", true, [](Snapshot& a, Snapshot& b) {
         // same keeps its word from before and takes the Before variant. changed was valid before
         // and new is absent before, so both stay plain.
         a.Components = {{"same", classified("requiere_revision")}, {"changed", classified("requiere_revision")}, {"new", classified("requiere_revision")}};
         b.Components = {{"same", classified("requiere_revision")}, {"changed", classified("integracion_estructura_valida")}}; },
       "COMPONENT_STRUCTURE_UNCLEAR",
       {makeFinding<kComponentStructureUnclear>("changed"), makeFinding<kComponentStructureUnclear>("new"), makeFinding<kComponentStructureUnclearBefore>("same")}},
      {"ConfiguredIncompleteAlreadyBefore", true, [](Snapshot& a, Snapshot& b) {
         // An entry already incomplete before gives only the Before variant.
         a.Components = {{"x", classified("incompleto_con_entrada_configurada")}};
         b.Components = {{"x", classified("incompleto_con_entrada_configurada")}}; },
       "COMPONENT_CONFIGURED_INCOMPLETE", {makeFinding<kComponentConfiguredIncompleteBefore>("x")}},
      {"NonIntegrationFolders", false, [](Snapshot& a, Snapshot&) { a.Components = {{"r", classified("residuo_o_deshabilitado")}, {"c", classified("carpeta_no_identificada_como_integracion")}}; },
       "NON_INTEGRATION_FOLDER",
       {makeFinding<kNonIntegrationFolder>("c", "carpeta_no_identificada_como_integracion"), makeFinding<kNonIntegrationFolder>("r", "residuo_o_deshabilitado")}},
      {"PriorActiveComponentMissing", true, [](Snapshot& a, Snapshot& b) {
         // gone was active and is absent after, so it is reported. still remains under another
         // classification, and hacs is not reported.
         b.Components = {{"gone", active("gone")}, {"hacs", active("hacs")}, {"still", active("still")}};
         a.Components = {{"still", classified("requiere_revision")}}; },
       "PRIOR_ACTIVE_COMPONENT_MISSING", {makeFinding<kPriorActiveComponentMissing>("gone")}},
      {"PriorResidueDisappeared", true, [](Snapshot&, Snapshot& b) { b.Components = {{"odd", active("other")}, {"hacs", {}}}; },
       "PRIOR_RESIDUE_DISAPPEARED", {makeFinding<kPriorResidueDisappeared>("odd")}},
      {"ExpectedEntityRemovalKeepsStoredCase", true, [](Snapshot&, Snapshot& b) {
         // Both ids match the known expected removals ignoring case, and the finding keeps the
         // stored spelling. The second entry's fingerprint and true flag do not stop it.
         b.Entities = {{"Update.HACS_Update", {"", "hacs", false}}, {"switch.hacs_pre_release", {"f", "marketplace", true}}}; },
       "EXPECTED_HACS_ENTITY_REMOVED",
       {makeFinding<kExpectedHacsEntityRemoved>("Update.HACS_Update"), makeFinding<kExpectedHacsEntityRemoved>("switch.hacs_pre_release")}},
      {"RenamedEntityMatchedByFingerprint", true, [](Snapshot& a, Snapshot& b) {
         // Matched by fingerprint f1 although both the id and the platform changed.
         b.Entities = {{"update.old", {"f1", "marketplace", false}}};
         a.Entities = {{"update.new", {"f1", "hue", false}}}; },
       "ENTITY_RENAMED_MATCH", {makeFinding<kEntityRenamedMatch>("update.old", "update.new")}},
      {"SharedFingerprintPrefersTheSameDomain", true, [](Snapshot& a, Snapshot& b) {
         // update.renamed shares the update domain with update.old, so it wins over
         // switch.a_first, which sorts first.
         b.Entities = {{"update.old", {"f1", "hacs", false}}};
         a.Entities = {{"switch.a_first", {"f1", "hue", false}}, {"update.renamed", {"f1", "hue", false}}}; },
       "ENTITY_RENAMED_MATCH", {makeFinding<kEntityRenamedMatch>("update.old", "update.renamed")}},
      {"SharedFingerprintOfOtherDomainsTakesTheFirst", true, [](Snapshot& a, Snapshot& b) {
         // With no candidate in the update domain, light.a, the lowest id, is taken over switch.b
         // listed before it.
         b.Entities = {{"update.old", {"f1", "hacs", false}}};
         a.Entities = {{"switch.b", {"f1", "hue", false}}, {"light.a", {"f1", "hue", false}}}; },
       "ENTITY_RENAMED_MATCH", {makeFinding<kEntityRenamedMatch>("update.old", "light.a")}},
      {"UncertainMigrationInAscendingOrder", true, [](Snapshot& a, Snapshot& b) {
         // Entries gone after with platform hacs are reported, with no fingerprint or one without
         // a match. update.kept still exists and update.hue has another platform. update.other
         // with "HACS" is not reported, so platform case matters. Findings come sorted.
         b.Entities = {{"update.z", {"f9", "hacs", false}}, {"update.a", {"", "hacs", false}}, {"update.kept", {"", "hacs", false}},
                       {"update.other", {"", "HACS", false}}, {"update.hue", {"", "hue", false}}};
         a.Entities = {{"update.kept", {"", "hue", false}}}; },
       "ENTITY_MIGRATION_UNCERTAIN", {makeFinding<kEntityMigrationUncertain>("update.a"), makeFinding<kEntityMigrationUncertain>("update.z")}},
      {"RemovedRepositoriesLabelled", false, [](Snapshot& a, Snapshot&) {
         // Input order is kept, and the repository not removed is skipped. The nameless one is
         // labelled "ID 9", and each finding carries its origin.
         a.Repositories = {repo("7", "owner/b", true, "marketplace.repositories"), repo("8", "owner/kept", false), repo("9", "", true)}; },
       "REPOSITORY_MARKED_REMOVED",
       {makeFinding<kRepositoryMarkedRemoved>("owner/b", "marketplace.repositories"), makeFinding<kRepositoryMarkedRemoved>("ID 9", "hacs.repositories")}},
      {"RemovedAlreadyBefore", true, [](Snapshot& a, Snapshot& b) {
         // Owner/Old matches owner/old ignoring case despite another ID, and nameless 9 matches by
         // ID, so both are Before. owner/new was not removed before. Nameless 10 had a name
         // before, so no label matches and it stays plain.
         a.Repositories = {repo("7", "Owner/Old", true), repo("8", "owner/new", true), repo("9", "", true), repo("10", "", true)};
         b.Repositories = {repo("70", "owner/old", true), repo("8", "owner/new", false), repo("9", "", true), repo("10", "other/named", true)}; },
       "REPOSITORY_MARKED_REMOVED",
       {makeFinding<kRepositoryMarkedRemovedBefore>("Owner/Old", "hacs.repositories"), makeFinding<kRepositoryMarkedRemoved>("owner/new", "hacs.repositories"),
        makeFinding<kRepositoryMarkedRemovedBefore>("ID 9", "hacs.repositories"), makeFinding<kRepositoryMarkedRemoved>("ID 10", "hacs.repositories")}},
      {"NoRepositories", false, [](Snapshot&, Snapshot&) {}, "REPOSITORY_NAMES_UNAVAILABLE", {makeFinding<kRepositoryNamesUnavailable>()}},
      {"RepositoriesHideUnavailable", false, [](Snapshot& a, Snapshot&) { a.Repositories = {repo("1", "o/n", false)}; }, "REPOSITORY_NAMES_UNAVAILABLE", {}},
      {"StoredRepairsCounted", false, [](Snapshot& a, Snapshot&) { a.Repairs = {{"hacs", "x", "error"}, {"hacs", "y", "warning"}}; },
       "REPAIRS_STORED_NOT_LIVE", {makeFinding<kRepairsStoredNotLive>("2")}},
      {"HacsRepairsAreNeverUnmatched", false, [](Snapshot& a, Snapshot&) { a.Repairs = {{"hacs", "x", "error"}}; }, "MARKETPLACE_REPAIRS_REVIEW", {}},
      {"UnmatchedMarketplaceRepairs", false, [](Snapshot& a, Snapshot&) {
         // Five marketplace issues and one hacs issue give the finding an unmatched count of "2",
         // carried as text. The hacs issue never counts.
         a.Repositories = {repo("123456", "", true), repo("55", "Owner/Named", true), repo("77", "o/notremoved", false)};
         a.Repairs = {{"marketplace", "repository_removed_123456", "w"},   // matched by id
                      {"marketplace", "removed_owner/named_gone", "w"},   // matched by name, any case
                      {"marketplace", "repository_removed_12345", "w"},   // id only as part of a number
                      {"marketplace", "o/notremoved", "w"},               // repository not removed
                      {"marketplace", "update_123456", "w"},              // names no repository
                      {"hacs", "anything", "w"}}; },
       "MARKETPLACE_REPAIRS_REVIEW", {makeFinding<kMarketplaceRepairsReview>("2")}},
      // Notices of the move name no repository: context, never unidentified references.
      {"KnownMarketplaceNoticesAreContext", false, [](Snapshot& a, Snapshot&) {
         // Known notices are listed once each, sorted and joined with ", ", so the repeated
         // restart_required_555 appears once. The hacs issue is left out.
         a.Repairs = {{"marketplace", "restart_required_555", "w"}, {"marketplace", "appdaemon_not_supported", "w"},
                      {"marketplace", "python_scripts_not_supported", "w"}, {"marketplace", "legacy_dashboard_resources", "w"},
                      {"marketplace", "restart_required_555", "w"}, {"hacs", "restart_required_1", "w"}}; },
       "MARKETPLACE_REPAIR_NOTICES",
       {makeFinding<kMarketplaceRepairNotices>("appdaemon_not_supported, legacy_dashboard_resources, python_scripts_not_supported, restart_required_555")}},
      {"NoticesAloneNeedNoReview", false, [](Snapshot& a, Snapshot&) { a.Repairs = {{"marketplace", "appdaemon_not_supported", "w"}}; },
       "MARKETPLACE_REPAIRS_REVIEW", {}},
      {"LegacyTelegramPlatform", false, [](Snapshot& a, Snapshot&) { a.References = {{"plataforma notify telegram heredada", "c.yaml", 1}, {"plataforma notify telegram heredada", "d.yaml", 2}}; },
       "TELEGRAM_LEGACY_PLATFORM", {makeFinding<kTelegramLegacyPlatform>("2")}},
      // After the move /hacsfiles/ is no longer served: a resource YAML still loads from there.
      {"HacsfilesLoadedFromYamlAfterTheMove", false, [](Snapshot& a, Snapshot&) {
         // With core 2026.11.1 only the YAML-declared /hacsfiles/ resource is reported, with its
         // file and the /local/community/ URL to use. The /local/community one and the stored one
         // give nothing.
         a.CoreVersion = "2026.11.1";
         a.Resources = {declared("hacsfiles", "card-mod/card-mod.js", "packages/estilo.yaml"),
                        declared("local/community", "button-card/button-card.js", "configuration.yaml"),
                        declared("hacsfiles", "stored/stored.js", "")}; },
       "HACSFILES_URL_IN_YAML",
       {makeFinding<kHacsfilesInYaml>("/hacsfiles/card-mod/card-mod.js", "packages/estilo.yaml", "/local/community/card-mod/card-mod.js")}},
      {"HacsfilesInYamlBeforeTheMoveIsFine", false, [](Snapshot& a, Snapshot&) {
         // At 2026.10.4 the same declaration is not reported.
         a.CoreVersion = "2026.10.4";
         a.Resources = {declared("hacsfiles", "card-mod/card-mod.js", "configuration.yaml")}; },
       "HACSFILES_URL_IN_YAML", {}},
      {"HacsfilesInYamlWithAnUnknownVersionIsNotJudged", false, [](Snapshot& a, Snapshot&) {
         // Without a core version, nothing is judged.
         a.Resources = {declared("hacsfiles", "card-mod/card-mod.js", "configuration.yaml")}; },
       "HACSFILES_URL_IN_YAML", {}},
      {"HacsTemplateReferences", false, [](Snapshot& a, Snapshot&) { a.References = {{"plantilla integration_entities('hacs')", "t.yaml", 4}, {"otra", "t.yaml", 5}}; },
       "HACS_TEMPLATE_REFERENCES", {makeFinding<kHacsTemplateReferences>("1")}},
  };
  return table;
}
// clang-format on

TEST(RulesExtended, FindingTable) {
  // Each row gets fresh snapshots. Only findings with the row's code are compared, so other
  // groups' output is ignored.
  for (const Case& c : cases()) {
    Snapshot after, before;
    c.setup(after, before);
    const std::vector<Finding> got = runGroups(after, c.withBefore ? &before : nullptr);
    EXPECT_EQ(withCode(got, c.code), c.expected) << c.name;
  }
}

// The repository keeps REPOSITORY_NAMES_UNAVAILABLE out, leaving only signal findings. The unknown
// code gives nothing, and a count of 0 is still reported.
TEST(RulesExtended, LogSignalsFollowTheListAndIgnoreUnknownCodes) {
  Snapshot after;
  after.Repositories = {repo("1", "o/n", false)};
  after.RuntimeSignals = {{"VACUUM_DUPLICATE_ELEMENT", 2, "o"},
                          {"UNKNOWN", 9, "o"},
                          {"AIRZONE_CLOUD_STATUS_FAILURE", 0, "o"},
                          {"TELEGRAM_ACTION_NOT_FOUND", 5, "o"}};
  const std::vector<Finding> expected{makeFinding<kRuntimeVacuumDuplicate>("2"),
                                      makeFinding<kRuntimeAirzoneFailure>("0"),
                                      makeFinding<kRuntimeTelegramFailure>("5")};
  EXPECT_EQ(runGroups(after, nullptr), expected);
}

// The vacuum signal had count 0 before and stays plain. airzone (1) and telegram (3) take the
// Before variants with their after counts, "4" and "5".
TEST(RulesExtended, LogSignalsAlreadyInTheBeforeLogSaySo) {
  Snapshot before;
  before.RuntimeSignals = {{"TELEGRAM_ACTION_NOT_FOUND", 3, "o"},
                           {"VACUUM_DUPLICATE_ELEMENT", 0, "o"},
                           {"AIRZONE_CLOUD_STATUS_FAILURE", 1, "o"}};
  Snapshot after;
  after.Repositories = {repo("1", "o/n", false)};
  after.RuntimeSignals = {{"VACUUM_DUPLICATE_ELEMENT", 2, "o"},
                          {"AIRZONE_CLOUD_STATUS_FAILURE", 4, "o"},
                          {"TELEGRAM_ACTION_NOT_FOUND", 5, "o"}};
  const std::vector<Finding> got = runGroups(after, &before);
  const std::vector<Finding> expected{makeFinding<kRuntimeVacuumDuplicate>("2"),
                                      makeFinding<kRuntimeAirzoneFailureBefore>("4"),
                                      makeFinding<kRuntimeTelegramFailureBefore>("5")};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(got[2].Level, Level::Warning) << "a failure the update did not cause is no incident";
  EXPECT_TRUE(got[2].AlreadyBefore);
  EXPECT_FALSE(got[0].AlreadyBefore);
}

// Forty lowercase references give the count "40", with "file:line" examples for only the first 35.
// The capitalised Notify.Telegram in case.yaml is neither counted nor listed.
TEST(RulesExtended, NotifyExamplesStopAtThirtyFive) {
  Snapshot after;
  for (int i = 1; i <= 40; ++i) {
    after.References.push_back({"notify.telegram", "f" + std::to_string(i) + ".yaml", i * 10});
  }
  after.References.push_back({"Notify.Telegram", "case.yaml", 1});
  std::vector<std::string> places;
  for (int i = 1; i <= 35; ++i)
    places.push_back("f" + std::to_string(i) + ".yaml:" + std::to_string(i * 10));
  const Finding expected = makeFinding<kTelegramObsoleteNotify>("40", joined(places, ", "));
  EXPECT_EQ(withCode(runGroups(after, nullptr), "TELEGRAM_OBSOLETE_NOTIFY"),
            std::vector<Finding>{expected});
}

// One input feeds each group. No repositories yields REPOSITORY_NAMES_UNAVAILABLE, removed_9 finds
// no repository and needs review, and restart_required_9 is a notice. update.x from hacs is gone
// after with no fingerprint.
TEST(RulesExtended, GroupsRunInOrder) {
  Snapshot before;
  before.Components = {{"gone", active("gone")}};
  before.Entities = {{"update.x", {"", "hacs", false}}};
  Snapshot after;
  after.Components = {{"odd", classified("requiere_revision")}};
  after.Repairs = {{"marketplace", "removed_9", "w"}, {"marketplace", "restart_required_9", "w"}};
  after.References = {{"notify.telegram", "a.yaml", 1}};
  after.RuntimeSignals = {{"TELEGRAM_ACTION_NOT_FOUND", 1, "o"}};
  EXPECT_EQ(
      codesOf(runGroups(after, &before)),
      (std::vector<std::string>{"COMPONENT_STRUCTURE_UNCLEAR", "PRIOR_ACTIVE_COMPONENT_MISSING",
                                "ENTITY_MIGRATION_UNCERTAIN", "REPOSITORY_NAMES_UNAVAILABLE",
                                "REPAIRS_STORED_NOT_LIVE", "MARKETPLACE_REPAIRS_REVIEW",
                                "MARKETPLACE_REPAIR_NOTICES", "TELEGRAM_OBSOLETE_NOTIFY",
                                "RUNTIME_TELEGRAM_FAILURE"}));
}

// Only letter case may differ; an extra character or a trailing space fails.
TEST(RulesExtended, ExpectedEntityRemovalIgnoresLetterCaseOnly) {
  EXPECT_TRUE(knownExpectedEntityRemoval("update.hacs_update"));
  EXPECT_TRUE(knownExpectedEntityRemoval("SWITCH.HACS_PRE_RELEASE"));
  EXPECT_FALSE(knownExpectedEntityRemoval("update.hacs_update2"));
  EXPECT_FALSE(knownExpectedEntityRemoval("switch.hacs_pre_release "));
}

} // namespace

} // namespace corvanto
