// The extended rule groups: component classification, prior components, entity migration,
// repositories, repairs, YAML references and log signals.
#include "analysis/finding_catalogue.h"
#include "analysis/internal.h"

#include <functional>

#include <gtest/gtest.h>

#include "report_testing.h"

namespace corvanto {

namespace {

Component classified(const std::string& word) {
  Component c;
  c.Classification = word;
  return c;
}

Component active(const std::string& domain) {
  Component c;
  c.Manifest = true;
  c.Init = true;
  c.Domain = domain;
  return c;
}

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

// The groups in the order the analysis runs them.
std::vector<Finding> runGroups(const Snapshot& after, const Snapshot* before) {
  std::vector<Finding> out;
  ruleComponentClassification(after, out);
  if (before != nullptr) {
    rulePriorComponents(after, *before, out);
    ruleEntityMigration(after, *before, out);
  }
  ruleRepositories(after, out);
  ruleRepairs(after, out);
  ruleYamlReferences(after, out);
  ruleLogSignals(after, out);
  return out;
}

struct Case {
  const char* name;
  bool withBefore;
  std::function<void(Snapshot& after, Snapshot& before)> setup;
  std::string code;
  std::vector<Finding> expected; // every finding of `code`, in order
};

// clang-format off
const std::vector<Case>& cases() {
  static const std::vector<Case> table{
      {"UnclearStructureAscendingSkippingHacs", false, [](Snapshot& a, Snapshot&) {
         a.Components = {{"zeta", classified("requiere_revision")}, {"Alpha", classified("requiere_revision")}, {"hacs", classified("requiere_revision")}, {"ok", classified("integracion_estructura_valida")}, {"blank", {}}}; },
       "COMPONENT_STRUCTURE_UNCLEAR", {makeFinding<kComponentStructureUnclear>("Alpha"), makeFinding<kComponentStructureUnclear>("zeta")}},
      {"ConfiguredIncomplete", false, [](Snapshot& a, Snapshot&) { a.Components = {{"x", classified("incompleto_con_entrada_configurada")}}; },
       "COMPONENT_CONFIGURED_INCOMPLETE", {makeFinding<kComponentConfiguredIncomplete>("x")}},
      {"NonIntegrationFolders", false, [](Snapshot& a, Snapshot&) { a.Components = {{"r", classified("residuo_o_deshabilitado")}, {"c", classified("carpeta_no_identificada_como_integracion")}}; },
       "NON_INTEGRATION_FOLDER",
       {makeFinding<kNonIntegrationFolder>("c", "carpeta_no_identificada_como_integracion"), makeFinding<kNonIntegrationFolder>("r", "residuo_o_deshabilitado")}},
      {"PriorActiveComponentMissing", true, [](Snapshot& a, Snapshot& b) {
         b.Components = {{"gone", active("gone")}, {"hacs", active("hacs")}, {"still", active("still")}};
         a.Components = {{"still", classified("requiere_revision")}}; },
       "PRIOR_ACTIVE_COMPONENT_MISSING", {makeFinding<kPriorActiveComponentMissing>("gone")}},
      {"PriorResidueDisappeared", true, [](Snapshot&, Snapshot& b) { b.Components = {{"odd", active("other")}, {"hacs", {}}}; },
       "PRIOR_RESIDUE_DISAPPEARED", {makeFinding<kPriorResidueDisappeared>("odd")}},
      {"ExpectedEntityRemovalKeepsStoredCase", true, [](Snapshot&, Snapshot& b) {
         b.Entities = {{"Update.HACS_Update", {"", "hacs", false}}, {"switch.hacs_pre_release", {"f", "marketplace", true}}}; },
       "EXPECTED_HACS_ENTITY_REMOVED",
       {makeFinding<kExpectedHacsEntityRemoved>("Update.HACS_Update"), makeFinding<kExpectedHacsEntityRemoved>("switch.hacs_pre_release")}},
      {"RenamedEntityMatchedByFingerprint", true, [](Snapshot& a, Snapshot& b) {
         b.Entities = {{"update.old", {"f1", "marketplace", false}}};
         a.Entities = {{"update.new", {"f1", "hue", false}}}; },
       "ENTITY_RENAMED_MATCH", {makeFinding<kEntityRenamedMatch>("update.old", "update.new")}},
      {"SharedFingerprintPrefersTheSameDomain", true, [](Snapshot& a, Snapshot& b) {
         b.Entities = {{"update.old", {"f1", "hacs", false}}};
         a.Entities = {{"switch.a_first", {"f1", "hue", false}}, {"update.renamed", {"f1", "hue", false}}}; },
       "ENTITY_RENAMED_MATCH", {makeFinding<kEntityRenamedMatch>("update.old", "update.renamed")}},
      {"SharedFingerprintOfOtherDomainsTakesTheFirst", true, [](Snapshot& a, Snapshot& b) {
         b.Entities = {{"update.old", {"f1", "hacs", false}}};
         a.Entities = {{"switch.b", {"f1", "hue", false}}, {"light.a", {"f1", "hue", false}}}; },
       "ENTITY_RENAMED_MATCH", {makeFinding<kEntityRenamedMatch>("update.old", "light.a")}},
      {"UncertainMigrationInAscendingOrder", true, [](Snapshot& a, Snapshot& b) {
         b.Entities = {{"update.z", {"f9", "hacs", false}}, {"update.a", {"", "hacs", false}}, {"update.kept", {"", "hacs", false}},
                       {"update.other", {"", "HACS", false}}, {"update.hue", {"", "hue", false}}};
         a.Entities = {{"update.kept", {"", "hue", false}}}; },
       "ENTITY_MIGRATION_UNCERTAIN", {makeFinding<kEntityMigrationUncertain>("update.a"), makeFinding<kEntityMigrationUncertain>("update.z")}},
      {"RemovedRepositoriesLabelled", false, [](Snapshot& a, Snapshot&) {
         a.Repositories = {repo("7", "owner/b", true, "marketplace.repositories"), repo("8", "owner/kept", false), repo("9", "", true)}; },
       "REPOSITORY_MARKED_REMOVED",
       {makeFinding<kRepositoryMarkedRemoved>("owner/b", "marketplace.repositories"), makeFinding<kRepositoryMarkedRemoved>("ID 9", "hacs.repositories")}},
      {"NoRepositories", false, [](Snapshot&, Snapshot&) {}, "REPOSITORY_NAMES_UNAVAILABLE", {makeFinding<kRepositoryNamesUnavailable>()}},
      {"RepositoriesHideUnavailable", false, [](Snapshot& a, Snapshot&) { a.Repositories = {repo("1", "o/n", false)}; }, "REPOSITORY_NAMES_UNAVAILABLE", {}},
      {"StoredRepairsCounted", false, [](Snapshot& a, Snapshot&) { a.Repairs = {{"hacs", "x", "error"}, {"hacs", "y", "warning"}}; },
       "REPAIRS_STORED_NOT_LIVE", {makeFinding<kRepairsStoredNotLive>("2")}},
      {"HacsRepairsAreNeverUnmatched", false, [](Snapshot& a, Snapshot&) { a.Repairs = {{"hacs", "x", "error"}}; }, "MARKETPLACE_REPAIRS_REVIEW", {}},
      {"UnmatchedMarketplaceRepairs", false, [](Snapshot& a, Snapshot&) {
         a.Repositories = {repo("123456", "", true), repo("55", "Owner/Named", true), repo("77", "o/notremoved", false)};
         a.Repairs = {{"marketplace", "repository_removed_123456", "w"},   // matched by id
                      {"marketplace", "removed_owner/named_gone", "w"},   // matched by name, any case
                      {"marketplace", "repository_removed_12345", "w"},   // id only as part of a number
                      {"marketplace", "o/notremoved", "w"},               // repository not removed
                      {"marketplace", "update_123456", "w"},              // id without the prefix
                      {"hacs", "anything", "w"}}; },
       "MARKETPLACE_REPAIRS_REVIEW", {makeFinding<kMarketplaceRepairsReview>("3")}},
      {"LegacyTelegramPlatform", false, [](Snapshot& a, Snapshot&) { a.References = {{"plataforma notify telegram heredada", "c.yaml", 1}, {"plataforma notify telegram heredada", "d.yaml", 2}}; },
       "TELEGRAM_LEGACY_PLATFORM", {makeFinding<kTelegramLegacyPlatform>("2")}},
      {"HacsTemplateReferences", false, [](Snapshot& a, Snapshot&) { a.References = {{"plantilla integration_entities('hacs')", "t.yaml", 4}, {"otra", "t.yaml", 5}}; },
       "HACS_TEMPLATE_REFERENCES", {makeFinding<kHacsTemplateReferences>("1")}},
  };
  return table;
}
// clang-format on

TEST(RulesExtended, FindingTable) {
  for (const Case& c : cases()) {
    Snapshot after, before;
    c.setup(after, before);
    const std::vector<Finding> got = runGroups(after, c.withBefore ? &before : nullptr);
    EXPECT_EQ(withCode(got, c.code), c.expected) << c.name;
  }
}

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

TEST(RulesExtended, GroupsRunInOrder) {
  Snapshot before;
  before.Components = {{"gone", active("gone")}};
  before.Entities = {{"update.x", {"", "hacs", false}}};
  Snapshot after;
  after.Components = {{"odd", classified("requiere_revision")}};
  after.Repairs = {{"marketplace", "x", "w"}};
  after.References = {{"notify.telegram", "a.yaml", 1}};
  after.RuntimeSignals = {{"TELEGRAM_ACTION_NOT_FOUND", 1, "o"}};
  EXPECT_EQ(
      codesOf(runGroups(after, &before)),
      (std::vector<std::string>{"COMPONENT_STRUCTURE_UNCLEAR", "PRIOR_ACTIVE_COMPONENT_MISSING",
                                "ENTITY_MIGRATION_UNCERTAIN", "REPOSITORY_NAMES_UNAVAILABLE",
                                "REPAIRS_STORED_NOT_LIVE", "MARKETPLACE_REPAIRS_REVIEW",
                                "TELEGRAM_OBSOLETE_NOTIFY", "RUNTIME_TELEGRAM_FAILURE"}));
}

TEST(RulesExtended, ExpectedEntityRemovalIgnoresLetterCaseOnly) {
  EXPECT_TRUE(knownExpectedEntityRemoval("update.hacs_update"));
  EXPECT_TRUE(knownExpectedEntityRemoval("SWITCH.HACS_PRE_RELEASE"));
  EXPECT_FALSE(knownExpectedEntityRemoval("update.hacs_update2"));
  EXPECT_FALSE(knownExpectedEntityRemoval("switch.hacs_pre_release "));
}

} // namespace

} // namespace corvanto
