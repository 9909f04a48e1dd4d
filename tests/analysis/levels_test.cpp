// Level priority, the stable order by level, the counts and the verdict rule.
#include "analysis/internal.h"

#include <gtest/gtest.h>

#include "report_testing.h"

namespace corvanto {

namespace {

Finding at(const char* level, const char* code) {
  return Finding{level, code, "", "", ""};
}

TEST(Levels, PriorityRunsFromErrorToOk) {
  EXPECT_EQ(levelPriority("error"), 0);
  EXPECT_EQ(levelPriority("warning"), 1);
  EXPECT_EQ(levelPriority("info"), 2);
  EXPECT_EQ(levelPriority("ok"), 3);
  EXPECT_GT(levelPriority("Error"), levelPriority("ok"));
}

TEST(Levels, SortIsStableWithinALevel) {
  std::vector<Finding> f{at("warning", "A"), at("error", "B"), at("warning", "C"), at("ok", "D"),
                         at("info", "E")};
  sortFindingsByLevel(f);
  EXPECT_EQ(codesOf(f), (std::vector<std::string>{"B", "A", "C", "E", "D"}));
}

TEST(Levels, CountsAlwaysHoldTheFourLevels) {
  EXPECT_EQ(countFindings({}), (CountsMap{{"error", 0}, {"warning", 0}, {"info", 0}, {"ok", 0}}));
  EXPECT_EQ(countFindings({at("ok", "x"), at("warning", "y"), at("ok", "z")}),
            (CountsMap{{"error", 0}, {"warning", 1}, {"info", 0}, {"ok", 2}}));
}

TEST(Levels, VerdictTable) {
  struct Case {
    std::int64_t errors, warnings, infos, oks;
    bool baseline, storage;
    std::string verdict;
  };
  const std::vector<Case> cases{
      {1, 5, 0, 0, true, true, "INCIDENCIAS DETECTADAS"},
      {1, 0, 0, 0, false, false, "INCIDENCIAS DETECTADAS"},
      {0, 1, 3, 3, true, true, "REQUIERE REVISIÓN"},
      {0, 2, 0, 0, false, false, "REQUIERE REVISIÓN"},
      {0, 0, 4, 2, true, true, "SIN ANOMALÍAS ESTRUCTURALES DETECTADAS (NO GARANTÍA)"},
      {0, 0, 0, 0, true, true, "SIN ANOMALÍAS ESTRUCTURALES DETECTADAS (NO GARANTÍA)"},
      {0, 0, 4, 2, true, false, "AUDITORÍA PARCIAL"},
      {0, 0, 4, 2, false, true, "AUDITORÍA PARCIAL"},
      {0, 0, 0, 0, false, false, "AUDITORÍA PARCIAL"},
  };
  for (const Case& c : cases) {
    const CountsMap counts{
        {"error", c.errors}, {"warning", c.warnings}, {"info", c.infos}, {"ok", c.oks}};
    EXPECT_EQ(chooseVerdict(counts, c.baseline, c.storage), c.verdict)
        << c.errors << "/" << c.warnings << " baseline=" << c.baseline << " storage=" << c.storage;
  }
}

} // namespace

} // namespace corvanto
