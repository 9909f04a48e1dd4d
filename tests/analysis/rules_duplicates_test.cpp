// The duplicate resource rules: element, file-name and content duplicates, and how an element
// duplicate covers the other two.
#include "analysis/finding_catalogue.h"
#include "analysis/internal.h"

#include <gtest/gtest.h>

#include "report_testing.h"

namespace corvanto {

namespace {

// Builds a registered resource whose file exists, the only kind the rule groups. Callers choose
// the URL, the path used for the file-name check, the content hash and the element names it
// defines.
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

// The same with the names it defines only when still free.
Resource guarded(Resource r, std::vector<std::string> names) {
  // A guarded name is no definition, so a resource that guards a shared name cannot form an
  // element duplicate with it.
  r.GuardedElementNames = std::move(names);
  return r;
}

// Runs ruleDuplicateResources alone. The before snapshot is passed only when withBefore is set, so
// an empty before list and no before inventory stay distinct.
std::vector<Finding> duplicates(std::vector<Resource> resources,
                                std::vector<Resource> resourcesBefore = {},
                                bool withBefore = false) {
  Snapshot s, before;
  s.Resources = std::move(resources);
  before.Resources = std::move(resourcesBefore);
  std::vector<Finding> out;
  ruleDuplicateResources(s, withBefore ? &before : nullptr, out);
  return out;
}

// Each case lists every finding the rule must emit, in order. URLs inside a finding are joined
// with " y " in ascending order, whatever the input order.
TEST(Duplicates, Table) {
  struct Case {
    const char* name;
    std::vector<Resource> resources;
    std::vector<Finding> expected;
  };
  // Both URLs contain vacuum-card and both files define vacuum-card with the same hash, so the
  // vacuum finding alone stands in for the element, file-name and content findings.
  const std::string vacuumA = "/local/community/vacuum-card/vacuum-card.js";
  const std::string vacuumB = "/local/vacuum-card.js";
  // A URL listed twice gives nothing, and file names match ignoring case and backslashes, reported
  // in lower case. An empty hash is no content. An element shared by two of three same-named files
  // does not cover the name finding listing all three.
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
  // c.name in the failure message tells which case broke.
  for (const Case& c : cases)
    EXPECT_EQ(duplicates(c.resources), c.expected) << c.name;
}

// A shared element that cards define only when it is still free cannot be loaded twice; a name
// defined plainly by two resources still is, once for each set of URLs however many names they
// share (a card and its editor).
TEST(Duplicates, GuardedNamesAreNoDefinitionsAndEachPairIsReportedOnce) {
  // Each card also defines ha-icon-button. A finding needs two plain definitions, so guarding the
  // name in either resource removes it.
  const Resource a = js("/local/community/a/a.js", "a/a.js", "ha", {"a-card", "ha-icon-button"});
  const Resource b = js("/local/community/b/b.js", "b/b.js", "hb", {"b-card", "ha-icon-button"});
  EXPECT_TRUE(duplicates({guarded(a, {"ha-icon-button"}), guarded(b, {"ha-icon-button"})}).empty());
  EXPECT_TRUE(duplicates({a, guarded(b, {"ha-icon-button"})}).empty());
  EXPECT_EQ(duplicates({a, b}),
            (std::vector<Finding>{makeFinding<kDuplicateCustomElement>(
                "/local/community/a/a.js y /local/community/b/b.js", "ha-icon-button")}));

  // Third defines only the editor, so button-card and button-card-editor have different URL sets
  // and each gets a finding, ordered by element name. The matching button-card.js file names are
  // covered by the element duplicate.
  const Resource button = js("/hacsfiles/button-card/button-card.js", "button-card/button-card.js",
                             "h1", {"button-card", "button-card-editor"});
  const Resource copy =
      js("/local/button-card.js", "button-card.js", "h2", {"button-card", "button-card-editor"});
  const Resource third = js("/local/x/x.js", "x/x.js", "h3", {"button-card-editor"});
  EXPECT_EQ(duplicates({button, copy, third}),
            (std::vector<Finding>{
                makeFinding<kDuplicateCustomElement>(
                    "/hacsfiles/button-card/button-card.js y /local/button-card.js", "button-card"),
                makeFinding<kDuplicateCustomElement>("/hacsfiles/button-card/button-card.js y "
                                                     "/local/button-card.js y /local/x/x.js",
                                                     "button-card-editor"),
            }));
}

// A double load that the before-inventory already had was not caused by the update.
TEST(Duplicates, DoubleLoadsAlreadyBeforeSaySo) {
  // The vacuum pair loaded from /hacsfiles/ before and the identical pair was p.js and q.js. One
  // URL of each pair changes after, yet both take the Before variants. The m-card pair, absent
  // before, stays plain.
  const std::vector<Resource> before{
      js("/hacsfiles/v/vacuum-card.js", "v/vacuum-card.js", "h1", {"vacuum-card"}),
      js("/local/vacuum-card.js", "vacuum-card.js", "h2", {"vacuum-card"}),
      js("/local/p.js", "p.js", "same"), js("/local/q.js", "q.js", "same")};
  const std::vector<Resource> after{
      js("/local/community/v/vacuum-card.js", "v/vacuum-card.js", "h1", {"vacuum-card"}),
      js("/local/vacuum-card.js", "vacuum-card.js", "h2", {"vacuum-card"}),
      js("/local/m/m.js", "m/m.js", "h3", {"m-card"}),
      js("/local/n/n.js", "n/n.js", "h4", {"m-card"}),
      js("/local/p.js", "p.js", "same"),
      js("/local/q2.js", "q2.js", "same")};
  const std::vector<Finding> got = duplicates(after, before, true);
  EXPECT_EQ(got,
            (std::vector<Finding>{
                makeFinding<kDuplicateCustomElement>("/local/m/m.js y /local/n/n.js", "m-card"),
                makeFinding<kDuplicateVacuumCardBefore>(
                    "/local/community/v/vacuum-card.js y /local/vacuum-card.js"),
                makeFinding<kIdenticalJsResourcesBefore>("/local/p.js y /local/q2.js"),
            }));
  // The Before vacuum finding carries Warning level and the AlreadyBefore flag.
  EXPECT_EQ(got[1].Level, Level::Warning);
  EXPECT_TRUE(got[1].AlreadyBefore);
}

// Missing, unregistered and .css resources are dropped before grouping, so kept has nothing to
// pair with.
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

// zz is listed first, but element findings come out by element name. No element groups r/n.js and
// s/n.js, so their name finding stays. Hashes hx and hy each give a content finding, in hash order
// with sorted URLs.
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

// uniqueStrings sorts and drops exact repeats, keeping "B" apart from "b" and before it in byte
// order.
TEST(Duplicates, UniqueStringsAndCoverage) {
  EXPECT_EQ(uniqueStrings({"b", "a", "b", "B"}), (std::vector<std::string>{"B", "a", "b"}));
  EXPECT_TRUE(uniqueStrings({}).empty());
  const std::map<std::string, std::vector<std::string>> byElement{{"one", {"u1", "u1"}},
                                                                  {"two", {"u2", "u3", "u2"}}};
  // Distinct URLs are compared: u3, u2, u3 reduces to u2 and u3, the set of element "two".
  EXPECT_TRUE(duplicateByElementURL({"u3", "u2", "u3"}, byElement));
  EXPECT_FALSE(duplicateByElementURL({"u1", "u2"}, byElement));
  EXPECT_FALSE(duplicateByElementURL({"u1"}, byElement)); // "one" has a single distinct URL
}

} // namespace

} // namespace corvanto
