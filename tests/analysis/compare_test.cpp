// The comparison stage: fixed fields, summary counters and the comparison findings with their
// conditions, details and order.
#include "analysis/finding_catalogue.h"
#include "analysis/internal.h"

#include <functional>
#include <regex>

#include <gtest/gtest.h>

#include "report_testing.h"

namespace corvanto {

namespace {

// A current inventory that yields only the findings that are always produced: the Marketplace
// entry, present resource files and, without a before-inventory, the missing baseline.
Snapshot quietInventory() {
  // Each field keeps one finding away or brings one in. Visible storage avoids NO_STORAGE. The
  // marketplace entry gives MARKETPLACE_ENTRY and hides MARKETPLACE_ENTRY_UNKNOWN. The single
  // present resource gives RESOURCE_FILES and hides RESOURCES_UNKNOWN. The repair hides
  // REPAIRS_MANUAL.
  Snapshot s;
  s.StorageVisible = true;
  // The last field is the disabled flag. The MarketplaceEntry row sets it to true and still
  // expects MARKETPLACE_ENTRY, so an entry counts whether it is enabled or not.
  s.ConfigEntries["e-market"] = ConfigEntry{"marketplace", "Marketplace", false};
  // This is the same shape missingResource builds, except that the seventh field is true. That
  // field is what marks the file as present.
  s.Resources.push_back(
      Resource{true, "", {}, "/hacsfiles/card/card.js", "card/card.js", "hacsfiles", true, {}, ""});
  // Any repair at all suppresses REPAIRS_MANUAL; the AnyRepairHidesRepairsManual row shows this
  // with a default-built Repair{}.
  s.Repairs.push_back(Repair{"hacs", "some_issue", "warning"});
  return s;
}

// Builds a /hacsfiles/ resource whose file is absent; i keeps URLs and paths distinct. For
// example, i = 2 gives URL /hacsfiles/c2/c.js with path c2/c.js. The before rows use the same i to
// refer to the same file.
Resource missingResource(int i) {
  const std::string path = "c" + std::to_string(i) + "/c.js";
  return Resource{true, "", {}, "/hacsfiles/" + path, path, "hacsfiles", false, {}, ""};
}

// One row of the table. setup edits the two inventories, analyzeV2 runs with or without the
// before-inventory, and the findings carrying `code` are compared against expected.
struct Case {
  const char* name;
  // When false, the before snapshot is still prepared, but analyzeV2 receives nullptr, so the
  // before half of setup has no effect.
  bool withBefore;
  // Receives the after-inventory first, then the before-inventory. Both start as quietInventory().
  std::function<void(Snapshot& after, Snapshot& before)> setup;
  std::string code;
  std::vector<Finding> expected; // every finding of `code`, in order; empty when none is wanted
};

// clang-format off
const std::vector<Case>& cases() {
  // A function-local static: the table of std::function rows is built on the first call and reused
  // by every later call.
  static const std::vector<Case> table{
      {"NoStorage", false, [](Snapshot& a, Snapshot&) { a.StorageVisible = false; }, "NO_STORAGE", {makeFinding<kNoStorage>()}},
      {"ReadErrorsJoined", false, [](Snapshot& a, Snapshot&) { a.ReadErrors = {"uno: x", "dos"}; }, "READ_ERRORS", {makeFinding<kReadErrors>("uno: x; dos")}},
      {"NoReadErrors", false, [](Snapshot&, Snapshot&) {}, "READ_ERRORS", {}},
      {"DisabledHacsEntry", false, [](Snapshot& a, Snapshot&) { a.ConfigEntries["h"] = {"hacs", "", true}; }, "OLD_HACS_ENTRY", {makeFinding<kOldHacsEntry>()}},
      {"MarketplaceEntry", false, [](Snapshot& a, Snapshot&) { a.ConfigEntries["e-market"].Disabled = true; }, "MARKETPLACE_ENTRY", {makeFinding<kMarketplaceEntry>()}},
      {"NoMarketplaceEntry", false, [](Snapshot& a, Snapshot&) { a.ConfigEntries.clear(); }, "MARKETPLACE_ENTRY_UNKNOWN", {makeFinding<kMarketplaceEntryUnknown>()}},
      {"MarketplaceEntryHidesUnknown", false, [](Snapshot&, Snapshot&) {}, "MARKETPLACE_ENTRY_UNKNOWN", {}},
      {"HacsFolder", false, [](Snapshot& a, Snapshot&) { a.Components["hacs"] = {}; }, "OLD_HACS_FOLDER", {makeFinding<kOldHacsFolder>()}},
      {"MissingResourcesInListOrder", false, [](Snapshot& a, Snapshot&) { a.Resources = {missingResource(2), quietInventory().Resources[0], missingResource(1)}; }, "MISSING_RESOURCE",
       {makeFinding<kMissingResource>("/hacsfiles/c2/c.js"), makeFinding<kMissingResource>("/hacsfiles/c1/c.js")}},
      // A file that was already missing before the update is no incident of it, whatever URL
      // reaches it now (the move rewrites /hacsfiles/ to /local/community/).
      {"MissingResourceAlreadyMissingBefore", true, [](Snapshot& a, Snapshot& b) {
         // This is c1 of the before list, now reached through the /local/community/ URL. The
         // expected result shows that history is matched on the file, not on the URL, so c1
         // becomes the already-before variant. c2 was present before and c3 was not listed before,
         // so both stay plain incidents. The output keeps the after-list order: c2, c1, c3.
         Resource moved = missingResource(1);
         moved.URL = "/local/community/c1/c.js";
         moved.Via = "local/community";
         a.Resources = {missingResource(2), moved, missingResource(3)};
         b.Resources = {missingResource(1), missingResource(2), quietInventory().Resources[0]};
         // Marks c2 as present in the before-inventory, so its absence now is new.
         b.Resources[1].Exists = true; }, "MISSING_RESOURCE",
       {makeFinding<kMissingResource>("/hacsfiles/c2/c.js"), makeFinding<kMissingResourceBefore>("/local/community/c1/c.js"),
        makeFinding<kMissingResource>("/hacsfiles/c3/c.js")}},
      {"MissingUnderLocalIsAnotherFile", true, [](Snapshot& a, Snapshot& b) {
         // The same path c1/c.js reached under /local/ is a different file from
         // /hacsfiles/c1/c.js. The missing-before record therefore doesn't apply, and the plain
         // MISSING_RESOURCE is reported.
         Resource local = missingResource(1);
         local.URL = "/local/c1/c.js";
         local.Via = "local";
         a.Resources = {local};
         b.Resources = {missingResource(1)}; }, "MISSING_RESOURCE", {makeFinding<kMissingResource>("/local/c1/c.js")}},
      {"ThirtyOneMissingResources", false, [](Snapshot& a, Snapshot&) { for (int i = 0; i < 31; ++i) a.Resources.push_back(missingResource(i)); }, "MANY_MISSING_RESOURCES", {makeFinding<kManyMissingResources>("1")}},
      {"ThirtyMissingResources", false, [](Snapshot& a, Snapshot&) { for (int i = 0; i < 30; ++i) a.Resources.push_back(missingResource(i)); }, "MANY_MISSING_RESOURCES", {}},
      {"AllResourceFilesPresent", false, [](Snapshot& a, Snapshot&) { a.Resources.push_back(a.Resources[0]); }, "RESOURCE_FILES", {makeFinding<kResourceFiles>("2")}},
      {"OneMissingHidesResourceFiles", false, [](Snapshot& a, Snapshot&) { a.Resources.push_back(missingResource(0)); }, "RESOURCE_FILES", {}},
      {"OneMissingHidesResourcesUnknown", false, [](Snapshot& a, Snapshot&) { a.Resources = {missingResource(0)}; }, "RESOURCES_UNKNOWN", {}},
      {"NoResources", false, [](Snapshot& a, Snapshot&) { a.Resources.clear(); }, "RESOURCES_UNKNOWN", {makeFinding<kResourcesUnknown>()}},
      {"NoRepairs", false, [](Snapshot& a, Snapshot&) { a.Repairs.clear(); }, "REPAIRS_MANUAL", {makeFinding<kRepairsManual>()}},
      {"AnyRepairHidesRepairsManual", false, [](Snapshot& a, Snapshot&) { a.Repairs = {Repair{}}; }, "REPAIRS_MANUAL", {}},
      {"LegacyKeysAscendingEvenWhenEmpty", false, [](Snapshot& a, Snapshot&) { a.Legacy = {{"python_scripts", 0}, {"apps", 3}}; }, "LEGACY_SCRIPTS",
       {makeFinding<kLegacyScripts>("apps", "3"), makeFinding<kLegacyScriptsEmpty>("python_scripts")}},
      // What the store lists as installed in the folder's category says where the code came from.
      {"LegacyScriptsInstalledFromTheStore", false, [](Snapshot& a, Snapshot&) {
         // Each legacy folder is paired with installed repositories of its category. Both
         // appdaemon/apps and apps take "o/app", from the appdaemon category, and python_scripts
         // takes the python_script ones. The expected details keep folder names ascending.
         a.Legacy = {{"appdaemon/apps", 2}, {"apps", 1}, {"python_scripts", 4}};
         Repository script{"11", "o/luces", "python_script", "hacs.repositories", false, true, false};
         // This repository has no name, so it is listed by its ID; joined with the first, the
         // result reads "o/luces, ID 12".
         Repository second{"12", "", "python_script", "hacs.repositories", false, true, false};
         // notInstalled differs from script only in its name and sixth field, and it is absent
         // from the expected list. That field is therefore what excludes it.
         Repository notInstalled{"13", "o/otro", "python_script", "hacs.repositories", false, false, false};
         // Its fourth field differs from the other repositories, yet it is still used, so that
         // field doesn't filter which repositories count.
         Repository app{"14", "o/app", "appdaemon", "marketplace.repositories", false, true, false};
         a.Repositories = {script, second, notInstalled, app}; }, "LEGACY_SCRIPTS",
       {makeFinding<kLegacyScriptsFromStore>("appdaemon/apps", "2", "o/app"), makeFinding<kLegacyScriptsFromStore>("apps", "1", "o/app"),
        makeFinding<kLegacyScriptsFromStore>("python_scripts", "4", "o/luces, ID 12")}},
      {"LostCardFolders", true, [](Snapshot& a, Snapshot& b) { b.Plugins = {{"zeta", {}}, {"Beta", {"b.js"}}, {"kept", {}}}; a.Plugins = {{"kept", {}}}; }, "MISSING_BEFORE_tarjetas",
       {makeFinding<kMissingBefore>("tarjetas", "Beta"), makeFinding<kMissingBefore>("tarjetas", "zeta")}},
      {"LostThemesSorted", true, [](Snapshot& a, Snapshot& b) { b.Themes = {"z.yaml", "dark/a.yaml", "keep.yaml"}; a.Themes = {"keep.yaml", "new.yaml"}; }, "MISSING_BEFORE_temas",
       {makeFinding<kMissingBefore>("temas", "dark/a.yaml"), makeFinding<kMissingBefore>("temas", "z.yaml")}},
      {"LostTemplate", true, [](Snapshot&, Snapshot& b) { b.Templates = {"macros.jinja"}; }, "MISSING_BEFORE_plantillas", {makeFinding<kMissingBefore>("plantillas", "macros.jinja")}},
      {"JsFilesGoneInBeforeListOrder", true, [](Snapshot& a, Snapshot& b) { b.Plugins = {{"card", {"z.js", "a.js", "same.js"}}, {"gone", {"g.js"}}}; a.Plugins = {{"card", {"same.js", "extra.js"}}}; }, "JS_FILE_CHANGED",
       {makeFinding<kJsFileChanged>("card/z.js"), makeFinding<kJsFileChanged>("card/a.js")}},
      {"EntryMissingExceptHacs", true, [](Snapshot&, Snapshot& b) { b.ConfigEntries = {{"e1", {"hue", "", false}}, {"e0", {"hacs", "", false}}, {"e-market", {"marketplace", "", false}}}; }, "ENTRY_MISSING",
       {makeFinding<kEntryMissing>("e1", "hue")}},
      {"UpdatesCompared", true, [](Snapshot& a, Snapshot& b) {
         // Only enabled update entities of platform hacs or marketplace count. Before, that is
         // update.a and update.b: update.c is disabled and update.d has another platform. This
         // gives "2"; after has "1". Matching is by entity ID across platforms, so update.a, now
         // marketplace, is kept, and update.b is the only one named as missing.
         b.Entities = {{"update.a", {"", "hacs", false}}, {"update.b", {"", "marketplace", false}}, {"update.c", {"", "hacs", true}}, {"update.d", {"", "other", false}}};
         a.Entities = {{"update.a", {"", "marketplace", false}}}; }, "UPDATES_COMPARED",
       {makeFinding<kUpdatesComparedMissing>("2", "1", "update.b")}},
      {"UpdatesComparedWithNoneMissing", true, [](Snapshot& a, Snapshot& b) {
         // Nothing is missing: before 1, after 2. The extra update.new is not reported, and the
         // variant without an ID list is used.
         b.Entities = {{"update.a", {"", "hacs", false}}};
         a.Entities = {{"update.a", {"", "marketplace", false}}, {"update.new", {"", "marketplace", false}}}; }, "UPDATES_COMPARED",
       {makeFinding<kUpdatesCompared>("1", "2")}},
      {"NoUpdatesAfter", true, [](Snapshot&, Snapshot& b) { b.Entities = {{"update.a", {"", "hacs", false}}}; }, "UPDATES_COMPARED", {}},
      {"BaselinePartial", true, [](Snapshot&, Snapshot& b) { b.StorageVisible = false; }, "BASELINE_PARTIAL", {makeFinding<kBaselinePartial>()}},
      {"StorageLostAfterIsNotBaselinePartial", true, [](Snapshot& a, Snapshot&) { a.StorageVisible = false; }, "BASELINE_PARTIAL", {}},
      {"NoBaseline", false, [](Snapshot&, Snapshot&) {}, "NO_BASELINE", {makeFinding<kNoBaseline>()}},
      {"BaselineGivenHidesNoBaseline", true, [](Snapshot&, Snapshot&) {}, "NO_BASELINE", {}},
  };
  return table;
}
// clang-format on

TEST(Compare, FindingTable) {
  // Each row starts from fresh copies, so one row's setup cannot leak into the next.
  for (const Case& c : cases()) {
    Snapshot after = quietInventory();
    Snapshot before = quietInventory();
    c.setup(after, before);
    const Report r = analyzeV2(after, c.withBefore ? &before : nullptr);
    // Comparing whole vectors checks the order of the findings as well as their content; the row
    // name identifies the failure.
    EXPECT_EQ(withCode(r.Findings, c.code), c.expected) << c.name;
  }
}

// With the same snapshot passed as its own before-inventory, nothing is lost or changed. The only
// difference from the run without one is that NO_BASELINE disappears.
TEST(Compare, QuietInventoryGivesOnlyTheAlwaysProducedFindings) {
  const Snapshot s = quietInventory();
  EXPECT_EQ(codesOf(analyzeV2(s, nullptr).Findings),
            (std::vector<std::string>{"MARKETPLACE_ENTRY", "RESOURCE_FILES", "NO_BASELINE"}));
  EXPECT_EQ(codesOf(analyzeV2(s, &s).Findings),
            (std::vector<std::string>{"MARKETPLACE_ENTRY", "RESOURCE_FILES"}));
}

// With 40 missing resources, the first 30 in list order get their own finding and the rest are
// counted together: 40 − 30 = 10 in the detail. This agrees with the table rows, where 31 gives
// "1" and 30 gives no MANY_MISSING_RESOURCES at all.
TEST(Compare, ThirtyOfManyMissingResourcesAreListedFirst) {
  Snapshot after = quietInventory();
  after.Resources.clear();
  for (int i = 0; i < 40; ++i)
    after.Resources.push_back(missingResource(i));
  const Report r = analyzeV2(after, nullptr);
  const std::vector<Finding> listed = withCode(r.Findings, "MISSING_RESOURCE");
  ASSERT_EQ(listed.size(), 30u);
  EXPECT_EQ(listed.front().Detail, "/hacsfiles/c0/c.js");
  EXPECT_EQ(listed.back().Detail, "/hacsfiles/c29/c.js");
  EXPECT_EQ(withCode(r.Findings, "MANY_MISSING_RESOURCES").at(0).Detail,
            "Hay otros 10 recursos sin archivo.");
}

// Before holds 41 counted update entities: update.kept plus x10 to x49. After holds 1. The 40
// missing IDs are named up to 35, and " y 5 más" covers the other 5. All suffixes have two digits,
// so creation order and ascending string order agree on which 35 come first.
TEST(Compare, MissingUpdateIdsAreNamedUpToThirtyFive) {
  Snapshot before = quietInventory();
  Snapshot after = quietInventory();
  after.Entities["update.kept"] = {"", "marketplace", false};
  before.Entities["update.kept"] = {"", "hacs", false};
  std::vector<std::string> named;
  for (int i = 10; i < 50; ++i) {
    const std::string id = "update.x" + std::to_string(i);
    before.Entities[id] = {"", "hacs", false};
    // Keeps the first 35 IDs in creation order, x10 to x44.
    if (named.size() < 35) named.push_back(id);
  }
  // update.kept is present after under marketplace, so it is counted on both sides and never named
  // as missing.
  EXPECT_EQ(withCode(analyzeV2(after, &before).Findings, "UPDATES_COMPARED"),
            std::vector<Finding>{
                makeFinding<kUpdatesComparedMissing>("41", "1", joined(named, ", ") + " y 5 más")});
}

// The fields are set in an order unrelated to the expected codes, and the expectation follows the
// catalogue order instead, so the test shows that findings are sorted by rule rather than by
// input. No update entity is enabled after the update, so UPDATES_COMPARED doesn't appear.
TEST(Compare, FindingsFollowTheTableOrder) {
  // A default Snapshot has storage hidden, which is what produces NO_STORAGE here.
  Snapshot after;
  after.ReadErrors = {"x"};
  // This hacs entry is enabled; OLD_HACS_ENTRY appears either way, since DisabledHacsEntry covers
  // the disabled case.
  after.ConfigEntries["h"] = {"hacs", "", false};
  after.Components["hacs"] = {};
  // One missing resource gives MISSING_RESOURCE and also keeps RESOURCES_UNKNOWN and
  // RESOURCE_FILES away.
  after.Resources = {missingResource(0)};
  after.Legacy = {{"apps", 1}};
  Snapshot before;
  before.StorageVisible = false;
  before.Plugins = {{"card", {"a.js"}}};
  before.Themes = {"t.yaml"};
  before.Templates = {"t.jinja"};
  before.ConfigEntries["e"] = {"hue", "", false};
  // The card folder survives but loses a.js, which gives JS_FILE_CHANGED and not a lost folder.
  // "lost" is added to before afterwards and gives MISSING_BEFORE_tarjetas.
  after.Plugins = {{"card", {}}};
  before.Plugins["lost"] = {};
  const std::vector<std::string> expected{"NO_STORAGE",
                                          "READ_ERRORS",
                                          "OLD_HACS_ENTRY",
                                          "MARKETPLACE_ENTRY_UNKNOWN",
                                          "OLD_HACS_FOLDER",
                                          "MISSING_RESOURCE",
                                          "REPAIRS_MANUAL",
                                          "LEGACY_SCRIPTS",
                                          "MISSING_BEFORE_tarjetas",
                                          "MISSING_BEFORE_temas",
                                          "MISSING_BEFORE_plantillas",
                                          "JS_FILE_CHANGED",
                                          "ENTRY_MISSING"};
  EXPECT_EQ(codesOf(analyzeV2(after, &before).Findings), expected);
}

// The expected counts work out as follows. dashboard_folders counts plugin folders, empty ones
// included (2). resources counts every listed resource, missing or not (3). update_entities counts
// enabled update.* entities of hacs or marketplace: one and two. update.off is disabled,
// update.other has another platform, and sensor.update.x is not in the update domain.
// prerelease_disabled counts disabled switches of those platforms: switch.pre only.
TEST(Compare, SummaryCounters) {
  Snapshot after;
  after.Plugins = {{"a", {}}, {"b", {"x.js"}}};
  after.Resources = {missingResource(0), missingResource(1), missingResource(2)};
  after.Entities = {
      {"update.one", {"", "hacs", false}},       {"update.two", {"", "marketplace", false}},
      {"update.off", {"", "hacs", true}},        {"update.other", {"", "hue", false}},
      {"switch.pre", {"", "marketplace", true}}, {"switch.on", {"", "hacs", false}},
      {"sensor.update.x", {"", "hacs", false}},
  };
  const Report r = analyzeV2(after, nullptr);
  EXPECT_EQ(r.Summary, (std::map<std::string, std::int64_t>{{"dashboard_folders", 2},
                                                            {"update_entities", 2},
                                                            {"prerelease_disabled", 1},
                                                            {"resources", 3}}));
}

// prerelease_disabled is left out of the map when it would be zero, while the other three counters
// are written even as 0.
TEST(Compare, SummaryOmitsPrereleaseWithoutDisabledSwitches) {
  const Report r = analyzeV2(Snapshot{}, nullptr);
  EXPECT_EQ(r.Summary, (std::map<std::string, std::int64_t>{
                           {"dashboard_folders", 0}, {"update_entities", 0}, {"resources", 0}}));
}

TEST(Compare, FixedFields) {
  const Snapshot s = quietInventory();
  const Report without = analyzeV2(s, nullptr);
  const Report with = analyzeV2(s, &s);
  EXPECT_EQ(without.ToolVersion, "3.4.2-dev-private");
  // Baseline is true only when a before-inventory was passed.
  EXPECT_FALSE(without.Baseline);
  EXPECT_TRUE(with.Baseline);
  // GeneratedUTC is whole seconds in UTC with a trailing Z and no fractional part.
  EXPECT_TRUE(
      std::regex_match(without.GeneratedUTC, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z)")))
      << without.GeneratedUTC;
  EXPECT_FALSE(without.ManualChecks.empty());
  // Verdict is likewise left empty by this stage.
  EXPECT_TRUE(without.Verdict.empty());
  EXPECT_EQ(without.Counts, LevelCounts{}) << "counted only once the analysis is complete";
}

} // namespace

} // namespace corvanto
