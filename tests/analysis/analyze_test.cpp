// The whole analysis: scan facts, the partial-scan and identity findings, the guide filters, the
// order by level, the counts and the verdict.
#include "analysis/analysis.h"
#include "analysis/finding_catalogue.h"
#include "analysis/internal.h"

#include <gtest/gtest.h>

#include "report_testing.h"

namespace corvanto {

namespace {

// One fixed instance hash. Giving the before- and after-inventory this same value is the
// SameInstallation case below, which yields no identity finding.
const char* const kHash = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// A current inventory whose analysis gives only "info" and "ok" findings.
Snapshot cleanInventory() {
  // Each test starts from this inventory and changes only the fields it is about. The core version
  // and the "owner/repo" repository are checked to come through unchanged in
  // ScanFactsSummaryAndDisclaimer.
  Snapshot s;
  s.StorageVisible = true;
  s.InstanceHash = kHash;
  s.CoreVersion = "2026.11.1";
  s.ConfigEntries["e"] = ConfigEntry{"marketplace", "", false};
  s.Repositories = {
      Repository{"1", "owner/repo", "integration", "marketplace.repositories", false, true, false}};
  return s;
}

// Sets only these four fields of a Component; every other field keeps its default.
Component component(bool manifest, bool init, const std::string& domain,
                    const std::string& classification) {
  Component c;
  c.Manifest = manifest;
  c.Init = init;
  c.Domain = domain;
  c.Classification = classification;
  return c;
}

// Each row gives the expected verdict and whether IDENTITY_UNVERIFIED appears. Without a
// before-inventory the verdict is partial whatever the hash, and there is no identity finding.
// With one, a hash missing on either side gives exactly one such finding and "needs review".
TEST(Analyze, VerdictAndIdentity) {
  struct Case {
    const char* name;
    bool withBefore;
    std::string beforeHash, afterHash;
    bool identityFinding;
    std::string verdict;
  };
  const std::vector<Case> cases{
      {"NoBefore", false, "", kHash, false, "AUDITORÍA PARCIAL"},
      {"NoBeforeNoHash", false, "", "", false, "AUDITORÍA PARCIAL"},
      {"SameInstallation", true, kHash, kHash, false,
       "SIN ANOMALÍAS ESTRUCTURALES DETECTADAS (NO GARANTÍA)"},
      {"OlderBeforeWithoutHash", true, "", kHash, true, "REQUIERE REVISIÓN"},
      {"CurrentWithoutHash", true, kHash, "", true, "REQUIERE REVISIÓN"},
  };
  for (const Case& c : cases) {
    Snapshot after = cleanInventory();
    after.InstanceHash = c.afterHash;
    Snapshot before = cleanInventory();
    before.InstanceHash = c.beforeHash;
    // A null pointer stands for "no before-inventory"; a row with withBefore set passes the
    // address of its own before snapshot.
    const Report r = Analyze(c.withBefore ? &before : nullptr, after);
    EXPECT_EQ(r.Verdict, c.verdict) << c.name;
    const std::vector<Finding> identity = withCode(r.Findings, "IDENTITY_UNVERIFIED");
    if (c.identityFinding) {
      ASSERT_EQ(identity.size(), 1u) << c.name;
      // The expected finding is built from the catalogue entry, so its title, level and every
      // other field are compared at once, not just its code.
      EXPECT_EQ(identity[0], makeFinding<kIdentityUnverified>()) << c.name;
    } else {
      EXPECT_TRUE(identity.empty()) << c.name;
    }
  }
}

// A single runtime signal read from the log is enough for "incidents", both with and without a
// before-inventory.
TEST(Analyze, ErrorFromTheLogGivesIncidents) {
  Snapshot after = cleanInventory();
  after.RuntimeSignals = {{"TELEGRAM_ACTION_NOT_FOUND", 1, "home-assistant.log (solo lectura)"}};
  const Snapshot before = cleanInventory();
  EXPECT_EQ(Analyze(&before, after).Verdict, "INCIDENCIAS DETECTADAS");
  EXPECT_EQ(Analyze(nullptr, after).Verdict, "INCIDENCIAS DETECTADAS");
}

// Problems the before-inventory already had are not incidents of the update: alone they leave the
// verdict at "needs review", and the report file marks them.
TEST(Analyze, ProblemsAlreadyThereBeforeDoNotMakeIncidents) {
  Snapshot after = cleanInventory();
  // A dashboard resource whose file is absent in the after-inventory. Only URL, Via and Exists are
  // changed on it below.
  after.Resources.push_back(Resource{true,
                                     "",
                                     {},
                                     "/local/community/gone/gone.js",
                                     "gone/gone.js",
                                     "local/community",
                                     false,
                                     {},
                                     ""});
  after.RuntimeSignals = {{"TELEGRAM_ACTION_NOT_FOUND", 1, "home-assistant.log (solo lectura)"}};
  // The before copy keeps the missing file and the same log signal, so both problems were already
  // there. It differs only in URL and Via, and the finding is still marked AlreadyBefore.
  Snapshot before = after;
  before.Resources.back().URL = "/hacsfiles/gone/gone.js";
  before.Resources.back().Via = "hacsfiles";
  const Report r = Analyze(&before, after);
  EXPECT_EQ(r.Verdict, "REQUIERE REVISIÓN");
  EXPECT_EQ(CountOf(r.Counts, Level::Error), 0);
  const std::vector<Finding> missing = withCode(r.Findings, "MISSING_RESOURCE");
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].Title, "Recurso de dashboard sin archivo (ya faltaba antes de actualizar)");
  EXPECT_TRUE(missing[0].AlreadyBefore);
  EXPECT_NE(ReportJSON(r).find("\"already_before\": true"), std::string::npos);
  // The same folder compared with a before-inventory that had the file: an incident again.
  before.Resources.back().Exists = true;
  before.RuntimeSignals.clear();
  EXPECT_EQ(Analyze(&before, after).Verdict, "INCIDENCIAS DETECTADAS");
}

TEST(Analyze, PartialReferenceScan) {
  // ScanCoverage copies ExtendedScanStatus in both runs. Only a partial scan adds SCAN_INCOMPLETE,
  // carrying that same text, and lowers the verdict to "needs review".
  for (const bool partial : {true, false}) {
    Snapshot after = cleanInventory();
    after.ExtendedScanStatus = "120 archivos YAML examinados; lo que diga el escáner";
    after.ReferencesPartial = partial;
    const Report r = Analyze(nullptr, after);
    EXPECT_EQ(r.ScanCoverage, after.ExtendedScanStatus);
    const std::vector<Finding> got = withCode(r.Findings, "SCAN_INCOMPLETE");
    if (partial) {
      EXPECT_EQ(got, std::vector<Finding>{makeFinding<kScanIncomplete>(after.ExtendedScanStatus)});
      EXPECT_EQ(r.Verdict, "REQUIERE REVISIÓN");
    } else {
      EXPECT_TRUE(got.empty());
    }
  }
}

// Of the four components, one has a valid-structure classification, one has no classification, one
// has a domain that differs from its key, and one has no init. The summary counts just one
// integration among them.
TEST(Analyze, ScanFactsSummaryAndDisclaimer) {
  Snapshot after = cleanInventory();
  after.Components = {{"hacs", component(true, true, "hacs", "integracion_estructura_valida")},
                      {"good", component(true, true, "good", "")},
                      {"wrongdomain", component(true, true, "other", "")},
                      {"noinit", component(true, false, "noinit", "")}};
  const Report r = Analyze(nullptr, after);
  EXPECT_EQ(r.CoreVersion, "2026.11.1");
  EXPECT_EQ(r.Summary.at("integrations"), 1);
  ASSERT_EQ(r.Repositories.size(), 1u);
  EXPECT_EQ(r.Repositories[0].FullName, "owner/repo");
  EXPECT_EQ(r.Disclaimer,
            "Informe local de solo lectura: no ejecuta servicios ni prueba todas las entidades. "
            "Pueden existir errores de navegador o automaciones que no estén en los archivos "
            "accesibles. Las alertas indican evidencias; una ausencia de alertas nunca certifica "
            "funcionamiento completo. No compartas inventarios ni informes sin revisarlos.");
}

// The before-inventory lacks a hash but has a theme and an update entity. The after-inventory
// loses storage, is partially scanned, has an unclear component, no repositories and a log signal.
// Findings come out grouped error, warning, info, ok, and within each level in the order the rules
// produce them.
TEST(Analyze, FindingsAreOrderedByLevelKeepingProductionOrder) {
  Snapshot before = cleanInventory();
  before.InstanceHash.clear();
  before.Themes = {"t.yaml"};
  before.Entities = {{"update.hacs_update", {"", "hacs", false}}};
  Snapshot after = cleanInventory();
  after.StorageVisible = false;
  after.ReferencesPartial = true;
  after.Components = {{"odd", component(false, false, "", "requiere_revision")}};
  after.Repositories.clear();
  after.RuntimeSignals = {{"VACUUM_DUPLICATE_ELEMENT", 1, "o"}};
  const Report r = Analyze(&before, after);
  EXPECT_EQ(codesOf(r.Findings),
            (std::vector<std::string>{
                "MISSING_BEFORE_temas", "RUNTIME_VACUUM_DUPLICATE",                    // errors
                "NO_STORAGE", "SCAN_INCOMPLETE", "IDENTITY_UNVERIFIED",                // warnings
                "COMPONENT_STRUCTURE_UNCLEAR",                                         //
                "RESOURCES_UNKNOWN", "REPAIRS_MANUAL", "EXPECTED_HACS_ENTITY_REMOVED", // infos
                "REPOSITORY_NAMES_UNAVAILABLE",                                        //
                "MARKETPLACE_ENTRY"}));                                                // ok
  // The counts match the list above: 2 + 4 + 4 + 1 = 11 findings.
  EXPECT_EQ(r.Counts, (LevelCounts{/*error*/ 2, /*warning*/ 4, /*info*/ 4, /*ok*/ 1}));
  EXPECT_EQ(r.Verdict, "INCIDENCIAS DETECTADAS");
}

// Guides keep their numbers after filtering, so gaps remain. With a before-inventory, m2 and m4
// are dropped, yet activegone stays m1 and lostcard m3. Of the three after components only "valid"
// keeps its guide (m10); unclear and blank get none.
TEST(Analyze, GuideFiltersKeepNumbersAndOrder) {
  Snapshot before = cleanInventory();
  before.Components = {{"activegone", component(true, true, "activegone", "")},
                       {"residuegone", component(false, true, "residuegone", "")},
                       {"valid", {}},
                       {"unclear", {}},
                       {"blank", {}}};
  // A lost card folder named like a folder that was no active integration is dropped too: the
  // filter takes every possible-loss guide by its name.
  before.Plugins = {{"lostcard", {}}, {"residuegone", {}}};
  Snapshot after = cleanInventory();
  after.Components = {{"valid", component(true, true, "valid", "integracion_estructura_valida")},
                      {"unclear", component(true, true, "unclear", "requiere_revision")},
                      {"blank", component(true, true, "blank", "")}};
  after.References = {{"notify.telegram", "a.yaml", 1}};
  const Report r = Analyze(&before, after);
  EXPECT_EQ(guideLabels(r.ManualChecks),
            (std::vector<std::string>{
                "m1 activegone", "m3 lostcard", "m5 Marketplace y reparaciones",
                "m6 Integraciones y automatizaciones", "m7 Repositorios personalizados",
                "m10 valid", "v3_1 Referencias a Telegram"}));

  // Without a before-inventory the loss filter does not apply, the integration filter does.
  const Report alone = Analyze(nullptr, after);
  // Without a before-inventory no loss guides exist at all, so the same guides carry lower
  // numbers: Marketplace is m1 here and valid is m6.
  EXPECT_EQ(guideLabels(alone.ManualChecks),
            (std::vector<std::string>{
                "m1 Marketplace y reparaciones", "m2 Integraciones y automatizaciones",
                "m3 Repositorios personalizados", "m6 valid", "v3_1 Referencias a Telegram"}));
}

// One input per rule group. A component active before and gone after, a repository marked removed,
// a stored repair, a legacy Telegram reference, and two resources sharing FileHash "h". Each must
// give exactly one finding of its code.
TEST(Analyze, EveryRuleGroupReachesTheReport) {
  Snapshot before = cleanInventory();
  before.Components = {{"gone", component(true, true, "gone", "")}};
  Snapshot after = cleanInventory();
  after.Repositories[0].Removed = true;
  after.Repairs = {{"hacs", "x", "w"}};
  after.References = {{"plataforma notify telegram heredada", "c.yaml", 1}};
  Resource a;
  a.Registered = a.Exists = true;
  a.URL = "/local/a.js";
  a.Path = "a.js";
  a.FileHash = "h";
  Resource b = a;
  b.URL = "/local/b.js";
  b.Path = "b.js";
  after.Resources = {a, b};
  const Report r = Analyze(&before, after);
  for (const char* code :
       {"PRIOR_ACTIVE_COMPONENT_MISSING", "REPOSITORY_MARKED_REMOVED", "REPAIRS_STORED_NOT_LIVE",
        "TELEGRAM_LEGACY_PLATFORM", "IDENTICAL_JS_RESOURCES"}) {
    EXPECT_EQ(withCode(r.Findings, code).size(), 1u) << code;
  }
}

} // namespace

} // namespace corvanto
