// The page's first block: which findings it lists, in which order, and the guide of each.
#include "html/next_steps.h"

#include <gtest/gtest.h>

#include "analysis/finding_catalogue.h"

namespace corvanto {

namespace {

// Only the ID, kind and name are set; every other field of the guide keeps its default, so these
// guides are enough to test how a finding is matched to its guide.
ManualCheck guideOf(const char* id, GuideKind kind, const std::string& name) {
  ManualCheck g;
  g.ID = id;
  g.Kind = kind;
  g.Name = name;
  return g;
}

// The guides an audit of a typical updated installation gives, in the analysis' order.
Report reportWithGuides() {
  // No findings, only guides; each case below pairs a finding of its own with these guides.
  Report r;
  r.ManualChecks = {
      guideOf("m1", GuideKind::PossibleLoss, "garden_valves"),
      guideOf("m2", GuideKind::PossibleLoss, "mini-graph-card"),
      guideOf("m3", GuideKind::MissingResource, "/local/community/vacuum-card/vacuum-card.js"),
      guideOf("m4", GuideKind::System, "Marketplace y reparaciones"),
      guideOf("m5", GuideKind::System, "Integraciones y automatizaciones"),
      guideOf("m6", GuideKind::CardOrResource, "button-card"),
      guideOf("v3_1", GuideKind::BrowserCard, "Vacuum Card"),
      guideOf("v3_2", GuideKind::Notifications, "Referencias a Telegram"),
  };
  return r;
}

// Placeholders {1}, {2} in a catalogue pattern are read back from the filled text in number order.
// Text that does not match the pattern's fixed parts gives nullopt, and a pattern with no
// placeholder gives an empty list when it matches. A placeholder may match nothing ("{1}" on ""
// gives one empty detail).
TEST(DetailsFromPattern, ReadsBackTheDetailsACataloguePatternWasFilledWith) {
  struct Case {
    std::string_view pattern;
    std::string text;
    std::optional<std::vector<std::string>> details;
  };
  const std::vector<Case> cases = {
      {"No se encuentra {1} anterior: {2}", "No se encuentra tarjetas anterior: mini-graph-card",
       std::vector<std::string>{"tarjetas", "mini-graph-card"}},
      // The last detail takes the rest, even text that looks like the pattern.
      {"No se encuentra {1} anterior: {2}", "No se encuentra temas anterior: a anterior: b",
       std::vector<std::string>{"temas", "a anterior: b"}},
      {"MISSING_BEFORE_{1}", "MISSING_BEFORE_tarjetas", std::vector<std::string>{"tarjetas"}},
      {"Hay otros {1} recursos sin archivo.", "Hay otros 3 recursos sin archivo.",
       std::vector<std::string>{"3"}},
      {"{1}", "", std::vector<std::string>{""}},
      {"Sin detalles", "Sin detalles", std::vector<std::string>{}},
      {"No se encuentra {1} anterior: {2}", "Otro título", std::nullopt},
      {"MISSING_BEFORE_{1}", "MISSING_RESOURCE", std::nullopt},
  };
  // The failure message names the input text, because several cases share a pattern.
  for (const Case& c : cases) {
    EXPECT_EQ(DetailsFromPattern(c.pattern, c.text), c.details) << c.text;
  }
}

// A guide is found from the finding's subject. A missing resource whose path equals m3's name gets
// m3, while another path gets none. The vacuum duplicates lead to v3_1 whatever their detail, the
// Telegram findings lead to v3_2, and the old HACS and marketplace findings lead to the system
// guide m4. Findings with no subject of their own get nullptr.
TEST(GuideForFinding, EachFindingLeadsToTheGuideOfItsSubject) {
  const Report r = reportWithGuides();
  struct Case {
    Finding finding;
    const char* guideId; // nullptr: no guide
  };
  const std::vector<Case> cases = {
      {makeFinding<kMissingResource>("/local/community/vacuum-card/vacuum-card.js"), "m3"},
      {makeFinding<kMissingResource>("/local/otra.js"), nullptr},
      {makeFinding<kMissingBefore>("tarjetas", "mini-graph-card"), "m2"},
      {makeFinding<kMissingBefore>("temas", "oscuro.yaml"), nullptr},
      {makeFinding<kPriorActiveComponentMissing>("garden_valves"), "m1"},
      {makeFinding<kJsFileChanged>("button-card/button-card.js"), "m6"},
      {makeFinding<kDuplicateVacuumCard>("/local/a.js y /local/b.js"), "v3_1"},
      {makeFinding<kRuntimeVacuumDuplicate>("4"), "v3_1"},
      // The same duplicate of another element has no guide of its own.
      {makeFinding<kDuplicateCustomElement>("/local/a.js y /local/b.js", "mi-tarjeta"), nullptr},
      {makeFinding<kTelegramObsoleteNotify>("2", "automations.yaml:3"), "v3_2"},
      {makeFinding<kRuntimeTelegramFailure>("5"), "v3_2"},
      {makeFinding<kOldHacsEntry>(), "m4"},
      {makeFinding<kOldHacsFolder>(), "m4"},
      {makeFinding<kMarketplaceRepairsReview>("2"), "m4"},
      {makeFinding<kIdentityUnverified>(), nullptr},
      {makeFinding<kReadErrors>("No disponible: .storage/lovelace_resources"), nullptr},
  };
  // Each case checks its own finding against the same set of guides.
  for (const Case& c : cases) {
    const ManualCheck* g = GuideForFinding(r, c.finding);
    if (c.guideId == nullptr) {
      EXPECT_EQ(g, nullptr) << c.finding.Code << " " << c.finding.Title;
    } else {
      // ASSERT before the dereference below, so a missing guide stops the test instead of reading
      // through a null pointer; later cases are then not checked.
      ASSERT_NE(g, nullptr) << c.finding.Code << " " << c.finding.Title;
      EXPECT_EQ(g->ID, c.guideId) << c.finding.Code << " " << c.finding.Title;
    }
  }
  // A report without guides links nothing.
  EXPECT_EQ(GuideForFinding(Report{}, makeFinding<kOldHacsEntry>()), nullptr);
}

// Only errors and warnings become steps: all errors first, then all warnings, each group in report
// order, and ok and info findings are dropped. FindingIndex points back into r.Findings, so here
// the errors at 2 and 5 come before the warnings at 0 and 3.
TEST(NextStepsOf, ErrorsThenWarningsEachInTheirOrderAndNothingElse) {
  Report r = reportWithGuides();
  r.Findings = {
      makeFinding<kOldHacsEntry>(),                               // warning
      makeFinding<kMarketplaceEntry>(),                           // ok
      makeFinding<kMissingBefore>("tarjetas", "mini-graph-card"), // error
      makeFinding<kIdentityUnverified>(),                         // warning
      makeFinding<kNoBaseline>(),                                 // info
      makeFinding<kRuntimeTelegramFailure>("5"),                  // error
  };
  const std::vector<NextStep> steps = NextStepsOf(r);
  std::vector<std::size_t> order;
  for (const NextStep& s : steps)
    order.push_back(s.FindingIndex);
  // The order is compared before the size so that a wrong selection shows which indexes came out;
  // the size ASSERT then guards the four subscripts below.
  EXPECT_EQ(order, (std::vector<std::size_t>{2, 5, 0, 3}));
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].Guide->ID, "m2");
  EXPECT_EQ(steps[1].Guide->ID, "v3_2");
  EXPECT_EQ(steps[2].Guide->ID, "m4");
  // The identity warning is listed but has no guide, so its step carries nullptr rather than being
  // left out.
  EXPECT_EQ(steps[3].Guide, nullptr);

  // With only an ok and an info finding there is nothing to do, and the list is empty rather than
  // holding a placeholder step.
  r.Findings = {makeFinding<kMarketplaceEntry>(), makeFinding<kNoBaseline>()};
  EXPECT_TRUE(NextStepsOf(r).empty());
}

} // namespace

} // namespace corvanto
