// The stable order by level, the counts, the verdict rule and the level words.
#include "analysis/internal.h"

#include <gtest/gtest.h>

#include "report_testing.h"

namespace corvanto {

namespace {

// Builds a Finding with only its level and code set; the other three text fields stay empty.
Finding at(Level level, const char* code) {
  return Finding{level, code, "", "", ""};
}

// Sorting orders Error, Warning, Info, Ok. Findings of the same level keep their input order, so
// warning A stays before warning C.
TEST(Levels, SortRunsFromErrorToOkAndIsStableWithinALevel) {
  std::vector<Finding> f{at(Level::Warning, "A"), at(Level::Error, "B"), at(Level::Warning, "C"),
                         at(Level::Ok, "D"), at(Level::Info, "E")};
  sortFindingsByLevel(f);
  EXPECT_EQ(codesOf(f), (std::vector<std::string>{"B", "A", "C", "E", "D"}));
}

TEST(Levels, CountsHoldEveryLevel) {
  // An empty input yields all four counts at zero. The braces follow the field order errors,
  // warnings, infos, oks.
  EXPECT_EQ(countFindings({}), (LevelCounts{0, 0, 0, 0}));
  const LevelCounts counts =
      countFindings({at(Level::Ok, "x"), at(Level::Warning, "y"), at(Level::Ok, "z")});
  EXPECT_EQ(CountOf(counts, Level::Error), 0);
  EXPECT_EQ(CountOf(counts, Level::Warning), 1);
  EXPECT_EQ(CountOf(counts, Level::Info), 0);
  EXPECT_EQ(CountOf(counts, Level::Ok), 2);
}

// Any error gives INCIDENCIAS, and otherwise any warning gives REQUIERE REVISIÓN, whatever the
// baseline and storage flags. With neither, the verdict is the no-anomaly one only when both flags
// are true, else AUDITORÍA PARCIAL. Info and ok counts never change the verdict.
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
    const LevelCounts counts{c.errors, c.warnings, c.infos, c.oks};
    // The message shows the error and warning counts and both flags for a failing row.
    EXPECT_EQ(chooseVerdict(counts, c.baseline, c.storage), c.verdict)
        << c.errors << "/" << c.warnings << " baseline=" << c.baseline << " storage=" << c.storage;
  }
}

TEST(Levels, WordsOfTheLevels) {
  EXPECT_STREQ(LevelWord(Level::Error), "error");
  EXPECT_STREQ(LevelWord(Level::Warning), "warning");
  EXPECT_STREQ(LevelWord(Level::Info), "info");
  EXPECT_STREQ(LevelWord(Level::Ok), "ok");
}

} // namespace

} // namespace corvanto
