// Resource file inspection: element names, hashing bounds and which files are opened.
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/sha256.h"
#include "base/work_pool.h"
#include "scan/config_source.h"
#include "scan/extended_internal.h"
#include "scan/scripts_both_threads.h"
#include "support/config_dir.h"

namespace corvanto {

using testing_support::ConfigDir;

namespace {

using Names = std::vector<std::string>;

// The expected FileHash of any file whose content is the three bytes abc; several tests below
// compare against it.
constexpr const char* kAbcDigest =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Builds the URL from via and path, and marks the file as existing unless told otherwise.
Resource resource(const std::string& via, const std::string& path, bool exists = true) {
  Resource r;
  r.Via = via;
  r.Path = path;
  r.URL = "/" + via + "/" + path;
  r.Exists = exists;
  return r;
}

// The result is sorted and distinct. A window. prefix, upper-case call names, spaces and mixed
// quotes are accepted, and names differing only in case stay separate. Non-literal names,
// backticks, a leading digit, a name without a hyphen and get calls are all rejected.
TEST(DefinedElementNames, NamesOfDefineCallsSortedAndDistinct) {
  EXPECT_EQ(definedElementNames("customElements.define(\"vacuum-card\", VacuumCard);"
                                "window.customElements.define( 'vacuum-card-editor' ,Editor);"
                                "customElements.define(\"vacuum-card\", VacuumCard);"),
            (Names{"vacuum-card", "vacuum-card-editor"}));
  EXPECT_EQ(definedElementNames("CUSTOMELEMENTS.DEFINE (\n\t\"Mixed-Case', X)"
                                "customElements.define('mixed-case\", Y)"),
            (Names{"Mixed-Case", "mixed-case"}));
  EXPECT_TRUE(definedElementNames("customElements.define(name, X);"
                                  "customElements.define(`x-card`, X);"
                                  "customElements.define('9-card', X);"
                                  "customElements.define('x', X);"
                                  "customElements.get('x-card');")
                  .empty());
}

// An 81-character name passes and 82 characters do not.
TEST(DefinedElementNames, NameLengthBoundIsEightyOneCharacters) {
  const std::string longest = "a" + std::string(80, 'b');
  EXPECT_EQ(definedElementNames("customElements.define('" + longest + "', X)"), (Names{longest}));
  EXPECT_TRUE(definedElementNames("customElements.define('" + longest + "b', X)").empty());
}

// The 100 earliest matches in file order are kept, from card-1000 to card-1099; later ones are
// ignored.
TEST(DefinedElementNames, OnlyTheFirstHundredMatchesCount) {
  std::string js;
  for (int i = 0; i < 150; ++i)
    js += "customElements.define(\"card-" + std::to_string(1000 + i) + "\", C);\n";
  const Names names = definedElementNames(js);
  ASSERT_EQ(names.size(), 100u);
  EXPECT_EQ(names.front(), "card-1000");
  EXPECT_EQ(names.back(), "card-1099");
}

// 8 MiB of call openings with no quoted name must find nothing, and the test must finish.
TEST(DefinedElementNames, HostileRepetitionsFindNothing) {
  std::string js;
  while (js.size() < 8 * 1024 * 1024)
    js += "customElements.define(";
  EXPECT_TRUE(definedElementNames(js).empty());
}

// Empty files, files over 8 MiB and missing files all get an empty hash rather than an error.
TEST(ReadJSInspection, HashesFilesOfOneByteToEightMiB) {
  constexpr std::size_t kLimit = 8 * 1024 * 1024;
  const std::string exact(kLimit, 'x');
  ConfigDir d;
  d.put("abc.js", "abc").put("empty.js", "").put("exact.js", exact).putSized("over.js", kLimit + 1);

  EXPECT_EQ(readJSInspection(d.path("abc.js"), FolderSource()).FileHash, kAbcDigest);
  EXPECT_EQ(readJSInspection(d.path("exact.js"), FolderSource()).FileHash, Sha256Hex(exact));
  EXPECT_EQ(readJSInspection(d.path("empty.js"), FolderSource()).FileHash, "");
  EXPECT_EQ(readJSInspection(d.path("over.js"), FolderSource()).FileHash, "");
  EXPECT_EQ(readJSInspection(d.path("missing.js"), FolderSource()).FileHash, "");
}

// Cards that bundle a shared element define it only when it is still free; such a definition
// cannot clash with another script's, so it is told apart from a plain one.
TEST(DefinedElements, GuardedDefinitionsAreToldApart) {
  const struct {
    const char* Js;
    Names Guarded;
  } cases[] = {
      {R"(customElements.get("ha-icon-button") || customElements.define("ha-icon-button", B);)",
       {"ha-icon-button"}},
      {R"(window.customElements.get('x-chip')||window.customElements.define("x-chip",C))",
       {"x-chip"}},
      {R"(customElements.get("x-chip") || (customElements.define("x-chip", C));)", {"x-chip"}},
      {R"(!customElements.get("x-chip") && customElements.define("x-chip", C);)", {"x-chip"}},
      {"if (!customElements.get('x-chip')) {\n  customElements.define('x-chip', C);\n}\n",
       {"x-chip"}},
      {R"(if(!window.customElements.get("x-chip"))customElements.define("x-chip",C))", {"x-chip"}},
      // Not guards: another name, the test the wrong way round, a plain call.
      {R"(customElements.get("other") || customElements.define("x-chip", C);)", {}},
      {R"(!customElements.get("x-chip") || customElements.define("x-chip", C);)", {}},
      {R"(customElements.get("x-chip") && customElements.define("x-chip", C);)", {}},
      {R"(if (customElements.get("x-chip")) customElements.define("x-chip", C);)", {}},
      {R"(foo(customElements.get("x-chip")); customElements.define("x-chip", C);)", {}},
      {R"(customElements.define("x-chip", C);)", {}},
      // A name defined plainly once in the file is not guarded, whatever else the file does.
      {R"(customElements.get("x-chip") || customElements.define("x-chip", C);)"
       R"(customElements.define("x-chip", D);)",
       {}},
  };
  // The guarded name also stays among the file's names, and every case defines exactly one name.
  for (const auto& c : cases) {
    const DefinedElements found = definedElements(c.Js);
    EXPECT_EQ(found.Guarded, c.Guarded) << c.Js;
    // Every definition is still a name of the file.
    EXPECT_EQ(found.Names, definedElementNames(c.Js)) << c.Js;
    EXPECT_EQ(found.Names.size(), 1u) << c.Js;
  }
  // A guard is looked for only right before its call.
  const std::string far = std::string(R"(customElements.get("x-chip") ||)") +
                          std::string(300, ' ') + R"(customElements.define("x-chip", C))";
  EXPECT_TRUE(definedElements(far).Guarded.empty());
}

// Across the five resources: index 0 maps via hacsfiles to www/community, 1 is a stylesheet, 2
// maps via local/community, 3 via local to www, and 4 is missing.
TEST(InspectResources, InspectedByTwoThreadsTheyComeOutTheSame) {
  ConfigDir d;
  d.put("www/community/a/a.js", "customElements.define(\"a-card\", A);")
      .put("www/community/b/b.js", "abc")
      .put("www/c.js", "customElements.get('c-card') || customElements.define('c-card', C);");
  Snapshot inPlace;
  inPlace.Resources = {resource("hacsfiles", "a/a.js"), resource("local", "nada.css"),
                       resource("local/community", "b/b.js"), resource("local", "c.js"),
                       resource("hacsfiles", "gone/gone.js")};
  inspectResources(d.root(), inPlace, FolderSource());
  // Confirms that the in-place run found something, so the later comparisons are not between two
  // empty results.
  ASSERT_EQ(inPlace.Resources[2].FileHash, kAbcDigest);
  ASSERT_EQ(inPlace.Resources[3].GuardedElementNames, (Names{"c-card"}));
  // Compares the resources index by index against the single-threaded result.
  const auto expectSame = [&](const std::vector<Resource>& shared) {
    for (std::size_t i = 0; i < shared.size(); ++i) {
      EXPECT_EQ(shared[i].FileHash, inPlace.Resources[i].FileHash) << i;
      EXPECT_EQ(shared[i].ElementNames, inPlace.Resources[i].ElementNames) << i;
      EXPECT_EQ(shared[i].GuardedElementNames, inPlace.Resources[i].GuardedElementNames) << i;
    }
  };

  {
    WorkPool side(1);
    std::vector<Resource> shared = inPlace.Resources;
    ScriptsOnBothThreads inspection;
    // finish before start reports false and leaves the resources untouched.
    EXPECT_FALSE(inspection.finish(shared)); // nothing started
    inspection.start(d.root(), shared, FolderSource(), side);
    ASSERT_TRUE(inspection.finish(shared));
    expectSame(shared);
  }
  {
    // The other thread busy with an earlier job: the scan's thread inspects every script itself
    // and does not wait for the other thread to get to them.
    WorkPool side(1);
    std::promise<void> release;
    // Keeps the pool's only thread blocked on the shared future until release is set.
    side.post([held = release.get_future().share()] { held.wait(); });
    std::vector<Resource> shared = inPlace.Resources;
    ScriptsOnBothThreads inspection;
    inspection.start(d.root(), shared, FolderSource(), side);
    // release is set only after finish returns, so a finish that waited for the side thread would
    // hang this test.
    const bool finished = inspection.finish(shared);
    release.set_value();
    ASSERT_TRUE(finished);
    expectSame(shared);
  }

  // With no script to inspect nothing starts, and the stage does the (empty) work in place.
  WorkPool side(1);
  // A stylesheet is not a script, so start has nothing to hand out, and finish reports false.
  std::vector<Resource> none = {resource("local", "nada.css")};
  ScriptsOnBothThreads idle;
  idle.start(d.root(), none, FolderSource(), side);
  EXPECT_FALSE(idle.finish(none));
}

TEST(InspectResources, InspectsExistingScriptsWhereTheirViaPoints) {
  ConfigDir d;
  d.put("www/community/vacuum-card/vacuum-card.js",
        "customElements.define(\"vacuum-card\", VacuumCard);")
      .put("www/my/CARD.JS", "abc")
      .put("www/community/x/style.css", "abc")
      .put("www/community/x/mod.mjs", "abc");
  Snapshot s;
  s.Resources = {resource("hacsfiles", "vacuum-card/vacuum-card.js"),
                 resource("local/community", "vacuum-card/vacuum-card.js"),
                 resource("local", "my/CARD.JS"),
                 resource("local/community", "x/style.css"),
                 resource("local/community", "x/mod.mjs"),
                 resource("hacsfiles", "vacuum-card/vacuum-card.js", /*exists=*/false),
                 resource("hacsfiles", "gone/gone.js")};
  inspectResources(d.root(), s, FolderSource());

  EXPECT_EQ(s.Resources[0].ElementNames, (Names{"vacuum-card"}));
  EXPECT_EQ(s.Resources[0].FileHash.size(), 64u);
  // Two vias that name the same file give the same hash.
  EXPECT_EQ(s.Resources[1].FileHash, s.Resources[0].FileHash);
  EXPECT_EQ(s.Resources[2].FileHash, kAbcDigest);
  EXPECT_TRUE(s.Resources[2].ElementNames.empty());
  // Indexes 3 to 6 cover the stylesheet, the .mjs file, the not-existing flag and the missing
  // file.
  for (std::size_t i = 3; i < s.Resources.size(); ++i) {
    EXPECT_EQ(s.Resources[i].FileHash, "") << i;
    EXPECT_TRUE(s.Resources[i].ElementNames.empty()) << i;
  }
}

// Links are followed both for the file itself and for a folder on the way. The FIFO gets no hash,
// so it is never read.
TEST(InspectResources, OpensThroughLinksOnTheWayButNeverAFifo) {
  ConfigDir d;
  d.put("outside/card.js", "abc").put("outside/dir/card.js", "abc").mkdirs("config/www/community");
  if (!d.putLink("config/www/community/linked.js", d.path("outside/card.js")) ||
      !d.putLink("config/www/community/card", d.path("outside/dir")))
    GTEST_SKIP() << "no links here";
  const bool fifo = d.putFifo("config/www/community/pipe.js");
  Snapshot s;
  s.Resources = {resource("hacsfiles", "linked.js"), resource("hacsfiles", "card/card.js"),
                 resource("hacsfiles", "pipe.js")};
  inspectResources(d.path("config"), s, FolderSource());
  EXPECT_EQ(s.Resources[0].FileHash, kAbcDigest);
  EXPECT_EQ(s.Resources[1].FileHash, kAbcDigest);
  EXPECT_EQ(s.Resources[2].FileHash, "") << (fifo ? "" : "(no FIFO made)");
}

// The guarded name appears both among the sorted names and on its own in GuardedElementNames.
TEST(InspectResources, GuardedNamesAreRecordedBesideTheNames) {
  ConfigDir d;
  d.put("www/community/bar/bar.js",
        R"(customElements.get("ha-icon-button")||customElements.define("ha-icon-button",B);)"
        R"(customElements.define("bar-card",C);)");
  Snapshot s;
  s.Resources = {resource("local/community", "bar/bar.js")};
  inspectResources(d.root(), s, FolderSource());
  EXPECT_EQ(s.Resources[0].ElementNames, (Names{"bar-card", "ha-icon-button"}));
  EXPECT_EQ(s.Resources[0].GuardedElementNames, (Names{"ha-icon-button"}));
}

// The www folder itself is a link to another location, and both of its subfolders are inspected
// through it.
TEST(InspectResources, WwwLinkedToAnotherDiskIsInspected) {
  ConfigDir d;
  d.put("disk/www/my/card.js", "customElements.define('my-card', C)");
  d.put("disk/www/community/vacuum-card/vacuum-card.js", "abc").minimalConfig();
  if (!d.putLink("www", d.path("disk/www"))) GTEST_SKIP() << "no symbolic links here";
  Snapshot s;
  s.Resources = {resource("local", "my/card.js"),
                 resource("hacsfiles", "vacuum-card/vacuum-card.js")};
  inspectResources(d.root(), s, FolderSource());
  EXPECT_EQ(s.Resources[0].ElementNames, Names{"my-card"});
  EXPECT_EQ(s.Resources[1].FileHash, kAbcDigest);
}

} // namespace

} // namespace corvanto
