// The duplicate resource rules: element, file-name and content duplicates, and how an element
// duplicate covers the other two.
#include "analysis/finding_catalogue.h"
#include "analysis/internal.h"

#include <gtest/gtest.h>

#include "report_testing.h"

namespace corvanto {

namespace {

Resource js(const std::string& url, const std::string& path, const std::string& hash,
            std::vector<std::string> elements = {}) {
  Resource r;
  r.Registered = true;
  r.Exists = true;
  r.URL = url;
  r.Path = path;
  r.FileHash = hash;
  r.ElementNames = std::move(elements);
  return r;
}

std::vector<Finding> duplicates(std::vector<Resource> resources) {
  Snapshot s;
  s.Resources = std::move(resources);
  std::vector<Finding> out;
  ruleDuplicateResources(s, out);
  return out;
}

TEST(Duplicates, Table) {
  struct Case {
    const char* name;
    std::vector<Resource> resources;
    std::vector<Finding> expected;
  };
  const std::string vacuumA = "/local/community/vacuum-card/vacuum-card.js";
  const std::string vacuumB = "/local/vacuum-card.js";
  const std::vector<Case> cases{
      {"VacuumElementCoversNameAndContent",
       {js(vacuumA, "vacuum-card/vacuum-card.js", "h1", {"vacuum-card"}),
        js(vacuumB, "vacuum-card.js", "h1", {"vacuum-card"})},
       {makeFinding<kDuplicateVacuumCard>(vacuumA + " y " + vacuumB)}},
      {"ElementNamedWhenURLsLackVacuumCard",
       {js("/local/b/x.js", "b/x.js", "h1", {"my-card"}),
        js("/local/a/y.js", "a/y.js", "h2", {"my-card", "other"})},
       {makeFinding<kDuplicateCustomElement>("/local/a/y.js y /local/b/x.js", "my-card")}},
      {"SameURLTwiceIsNoDuplicate",
       {js("/local/a.js", "a.js", "h", {"e"}), js("/local/a.js", "a.js", "h", {"e"})},
       {}},
      {"SameFileNameOnly",
       {js("/local/one/Card.js", "one/Card.js", "h1"),
        js("/local/two/card.JS", "two\\card.JS", "h2")},
       {makeFinding<kPossibleDuplicateScript>("/local/one/Card.js y /local/two/card.JS",
                                              "card.js")}},
      {"IdenticalContentOnly",
       {js("/local/b.js", "b.js", "same"), js("/local/a.js", "a.js", "same")},
       {makeFinding<kIdenticalJsResources>("/local/a.js y /local/b.js")}},
      {"EmptyHashIsNoContent", {js("/local/b.js", "b.js", ""), js("/local/a.js", "a.js", "")}, {}},
      {"ElementCoveringTwoOfThreeNamesStillReportsTheName",
       {js("/local/1/c.js", "1/c.js", "h1", {"e"}), js("/local/2/c.js", "2/c.js", "h2", {"e"}),
        js("/local/3/c.js", "3/c.js", "h3")},
       {makeFinding<kDuplicateCustomElement>("/local/1/c.js y /local/2/c.js", "e"),
        makeFinding<kPossibleDuplicateScript>("/local/1/c.js y /local/2/c.js y /local/3/c.js",
                                              "c.js")}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(duplicates(c.resources), c.expected) << c.name;
}

TEST(Duplicates, OnlyRegisteredExistingScriptsTakePart) {
  Resource missing = js("/local/m/x.js", "m/x.js", "h", {"e"});
  missing.Exists = false;
  Resource unregistered = js("/local/u/x.js", "u/x.js", "h", {"e"});
  unregistered.Registered = false;
  const Resource style = js("/local/s/x.css", "s/x.css", "h", {"e"});
  const Resource kept = js("/local/k/x.js", "k/x.js", "h", {"e"});
  EXPECT_TRUE(duplicates({missing, unregistered, style, kept}).empty());
  // The same set with a second taking part yields all three kinds of index hits, covered by the
  // element duplicate.
  EXPECT_EQ(codesOf(duplicates({missing, kept, js("/local/j/x.js", "j/x.js", "h", {"e"})})),
            (std::vector<std::string>{"DUPLICATE_CUSTOM_ELEMENT"}));
}

TEST(Duplicates, KindsAreReportedElementNameContentEachInKeyOrder) {
  const std::vector<Resource> resources{
      js("/local/p/z.js", "p/z.js", "hb", {"zz"}), js("/local/q/z.js", "q/z.js", "ha", {"zz"}),
      js("/local/p/a.js", "p/a.js", "hc", {"aa"}), js("/local/q/a.js", "q/a.js", "hd", {"aa"}),
      js("/local/r/n.js", "r/n.js", "hx"),         js("/local/s/n.js", "s/n.js", "hy"),
      js("/local/r/m.js", "r/m.js", "hx"),         js("/local/s/l.js", "s/l.js", "hy"),
  };
  EXPECT_EQ(duplicates(resources),
            (std::vector<Finding>{
                makeFinding<kDuplicateCustomElement>("/local/p/a.js y /local/q/a.js", "aa"),
                makeFinding<kDuplicateCustomElement>("/local/p/z.js y /local/q/z.js", "zz"),
                makeFinding<kPossibleDuplicateScript>("/local/r/n.js y /local/s/n.js", "n.js"),
                makeFinding<kIdenticalJsResources>("/local/r/m.js y /local/r/n.js"),
                makeFinding<kIdenticalJsResources>("/local/s/l.js y /local/s/n.js"),
            }));
}

TEST(Duplicates, UniqueStringsAndCoverage) {
  EXPECT_EQ(uniqueStrings({"b", "a", "b", "B"}), (std::vector<std::string>{"B", "a", "b"}));
  EXPECT_TRUE(uniqueStrings({}).empty());
  const std::map<std::string, std::vector<std::string>> byElement{{"one", {"u1", "u1"}},
                                                                  {"two", {"u2", "u3", "u2"}}};
  EXPECT_TRUE(duplicateByElementURL({"u3", "u2", "u3"}, byElement));
  EXPECT_FALSE(duplicateByElementURL({"u1", "u2"}, byElement));
  EXPECT_FALSE(duplicateByElementURL({"u1"}, byElement)); // "one" has a single distinct URL
}

} // namespace

} // namespace corvanto
