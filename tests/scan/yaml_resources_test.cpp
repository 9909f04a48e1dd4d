// YAML as Home Assistant reads it: the tree of one document, include paths, and the resources
// and front-end modules that configuration.yaml, its includes and its packages declare.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/analysis.h"
#include "scan/config_source.h"
#include "scan/extended_internal.h"
#include "scan/scan.h"
#include "scan/yaml_internal.h"
#include "support/config_dir.h"

namespace corvanto {

namespace {

using testing_support::ConfigDir;

// The declared resources as "raw @ file", in order.
std::vector<std::string> loaded(const YamlResources& r) {
  std::vector<std::string> out;
  // Loaded keeps declaration order, so comparing these strings checks the order in which files and
  // entries were read as well as their content.
  for (const YamlResources::Declared& d : r.Loaded)
    out.push_back(d.Raw + " @ " + d.File);
  return out;
}

// The resource of `url` in `list`, or nullptr.
const Resource* resourceAt(const std::vector<Resource>& list, const std::string& url) {
  // The match is an exact string comparison and the first match wins, so a URL carrying a query
  // such as ?v=3 is not found by its bare form.
  for (const Resource& r : list)
    if (r.URL == url) return &r;
  return nullptr;
}

TEST(ParseYaml, KeepsTagsAnchorsAndStructure) {
  const std::optional<YamlDocument> doc = ParseYaml("a: !include x.yaml\n"
                                                    "b: &anchor [1, 'two']\n"
                                                    "c: *anchor\n"
                                                    "d: |\n  url: /hacsfiles/not/a-key.js\n");
  ASSERT_TRUE(doc);
  const YamlNode& root = doc->Nodes.at(0);
  ASSERT_EQ(root.Type, YamlNode::Kind::Mapping);
  // A mapping lists its children as key, value, key, value, so the four keys a to d give eight
  // indices, and the value of the k-th key sits at 2k+1: a at 1, b at 3, c at 5, d at 7.
  ASSERT_EQ(root.Children.size(), 8u);
  const YamlNode& a = doc->Nodes[root.Children[1]];
  EXPECT_EQ(a.Tag, "!include");
  EXPECT_EQ(a.Text, "x.yaml");
  // The alias does not get a copy: both entries hold the same node index.
  EXPECT_EQ(root.Children[3], root.Children[5]) << "an alias names its anchor's node";
  // The anchored flow sequence holds two items, the plain 1 and the quoted 'two'.
  EXPECT_EQ(doc->Nodes[root.Children[3]].Children.size(), 2u);
  // The block text contains "url:" at its start but stays one scalar, so nothing inside a block
  // scalar can be read as a key.
  EXPECT_EQ(doc->Nodes[root.Children[7]].Type, YamlNode::Kind::Scalar) << "a block scalar is text";
}

TEST(ParseYaml, RefusesWhatHomeAssistantRefusesAndWhatPassesTheBounds) {
  // The flow sequence is never closed.
  EXPECT_FALSE(ParseYaml("a: [1, 2\n"));
  // The alias names an anchor that was never defined.
  EXPECT_FALSE(ParseYaml("a: *nowhere\n"));
  // "c" is indented one space, which matches neither the top level at column 0 nor the sequence at
  // column 2.
  EXPECT_FALSE(ParseYaml("a:\n  - b\n c: d\n"));
  // Exactly kMaxYamlDepth nested sequences are accepted; the next line adds one more level and is
  // refused.
  const std::string deepest(kMaxYamlDepth, '[');
  EXPECT_TRUE(ParseYaml(deepest + std::string(kMaxYamlDepth, ']')));
  EXPECT_FALSE(ParseYaml(deepest + "[" + std::string(kMaxYamlDepth + 1, ']')));
  std::string many = "[";
  for (std::size_t i = 0; i < kMaxYamlNodes; ++i)
    many += "1,";
  // The loop writes kMaxYamlNodes items and the closing "1]" adds one more, so the scalars alone
  // pass the bound before the sequence node is counted.
  EXPECT_FALSE(ParseYaml(many + "1]")) << "one node more than the bound";
  // Aliases cost one use each, so a "billion laughs" stays bounded without being expanded.
  std::string laughs = "a: &a [x, x]\n";
  // Each of the 20 entries refers twice to the one before, so full expansion would double at every
  // level: b0 stands for 4 x and b19 for 2^21 x. Read as written, it holds only 40 alias uses.
  for (int i = 0; i < 20; ++i)
    laughs += "b" + std::to_string(i) + ": &b" + std::to_string(i) + " [*" +
              (i == 0 ? std::string("a") : "b" + std::to_string(i - 1)) + ", *" +
              (i == 0 ? std::string("a") : "b" + std::to_string(i - 1)) + "]\n";
  EXPECT_TRUE(ParseYaml(laughs));
  // A file with only a comment parses, and its result has no nodes, which keeps an empty file
  // apart from a damaged one.
  const std::optional<YamlDocument> empty = ParseYaml("# nothing\n");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->Nodes.empty());
  // The second document is damaged, yet parsing succeeds. The three nodes are the root mapping,
  // the key "a" and its value 1.
  const std::optional<YamlDocument> two = ParseYaml("a: 1\n---\nb: [\n");
  ASSERT_TRUE(two) << "only the first document is read";
  EXPECT_EQ(two->Nodes.size(), 3u);
}

TEST(IncludeTarget, StaysInsideTheConfigurationFolder) {
  // From is the folder of the including file relative to the configuration root, and Want is the
  // normalised path relative to that root, joined with '/'. Going up through ".." is allowed only
  // while it stays at or below the root. Absolute paths, drive letters, backslashes and an empty
  // argument are refused.
  const struct {
    const char* From;
    const char* Arg;
    const char* Want; // nullptr: refused
  } cases[] = {
      {"", "resources.yaml", "resources.yaml"},
      {"lovelace", "res/../cards.yaml", "lovelace/cards.yaml"},
      {"lovelace", "../packages", "packages"},
      {"lovelace", "./x//y.yaml", "lovelace/x/y.yaml"},
      {"", ".", ""},
      {"", "../outside.yaml", nullptr},
      {"a", "../../outside.yaml", nullptr},
      {"", "/etc/passwd", nullptr},
      {"", "C:/x.yaml", nullptr},
      {"", "a\\b.yaml", nullptr},
      {"", "", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> got = includeTarget(c.From, c.Arg);
    if (c.Want == nullptr) {
      EXPECT_FALSE(got) << c.From << " + " << c.Arg;
    } else {
      // value_or turns a refusal into readable text in the failure message instead of throwing on
      // an empty optional.
      EXPECT_EQ(got.value_or("<refused>"), c.Want) << c.From << " + " << c.Arg;
    }
  }
}

// The shapes of real folders: resources kept in YAML through an include, a package that loads a
// front-end module, dashboards in their own files.
TEST(YamlResources, ReadsDeclarationsThroughIncludesAndPackages) {
  ConfigDir d;
  // Resources in this configuration count because lovelace mode is yaml. The themes folder is also
  // read, so the test can show that a theme's url values are never taken.
  d.put("configuration.yaml", "homeassistant:\n"
                              "  packages: !include_dir_named packages\n"
                              "lovelace:\n"
                              "  mode: yaml\n"
                              "  resources: !include lovelace/resources.yaml\n"
                              "  dashboards:\n"
                              "    panel-casa:\n"
                              "      mode: yaml\n"
                              "      filename: dashboards/casa.yaml\n"
                              "frontend:\n"
                              "  themes: !include_dir_merge_named themes\n"
                              "  extra_module_url:\n"
                              "    - /hacsfiles/card-mod/card-mod.js\n");
  // The query ?v=3 is kept in Raw. The https URL on another host is not among the expected
  // declarations.
  d.put("lovelace/resources.yaml", "- url: /local/clock-weather-card.js?v=3\n"
                                   "  type: module\n"
                                   "- url: https://cdn.example.org/other.js\n"
                                   "  type: module\n"
                                   "- !include extra.yaml\n");
  // This file is reached through the "- !include extra.yaml" item, resolved against lovelace/, and
  // its entry appears in the item's place in the list.
  d.put("lovelace/extra.yaml", "url: /hacsfiles/button-card/button-card.js\ntype: module\n");
  d.put("packages/estilo.yaml", "frontend:\n  extra_module_url:\n    - /local/kiosk.js\n");
  // The relative folder "../cards" is resolved against dashboards/, the folder of this dashboard
  // file, so it names cards/ at the root.
  d.put("dashboards/casa.yaml", "views:\n  - cards: !include_dir_list ../cards\n");
  d.put("cards/a.yaml", "type: iframe\nurl: /local/community/weather/radar.html\n");
  d.put("cards/.hidden.yaml", "url: /local/hidden.js\n");
  d.put("themes/oscuro.yaml",
        "oscuro:\n  card-background: url(/hacsfiles/themes/fondo.png)\n  url: /local/tema.js\n");
  // With mode yaml, ui-lovelace.yaml is read as the main dashboard, and its card's url is among
  // the references found.
  d.put("ui-lovelace.yaml",
        "views:\n  - cards:\n      - type: custom:x\n        url: /local/main.js\n");

  const YamlResources r = scanYamlResources(d.root(), FolderSource());
  // The resource list comes first, then configuration.yaml's extra_module_url, then the package's.
  EXPECT_EQ(loaded(r), (std::vector<std::string>{
                           "/local/clock-weather-card.js?v=3 @ lovelace/resources.yaml",
                           "/hacsfiles/button-card/button-card.js @ lovelace/extra.yaml",
                           "/hacsfiles/card-mod/card-mod.js @ configuration.yaml",
                           "/local/kiosk.js @ packages/estilo.yaml",
                       }))
      << d.listing();
  // Dashboards' references, never a theme's values; the legacy main dashboard in YAML mode.
  EXPECT_EQ(r.Found,
            (std::set<std::string>{"/local/community/weather/radar.html", "/local/main.js"}));
}

TEST(YamlResources, ResourcesInYamlCountOnlyWhenResourcesAreKeptThere) {
  const struct {
    const char* Lovelace;
    bool Loaded;
  } cases[] = {
      {"lovelace:\n  resources:\n    - url: /local/a.js\n", false}, // storage: ignored
      {"lovelace:\n  mode: storage\n  resources:\n    - url: /local/a.js\n", false},
      {"lovelace:\n  mode: yaml\n  resources:\n    - url: /local/a.js\n", true},
      {"lovelace:\n  resource_mode: yaml\n  resources:\n    - url: /local/a.js\n", true},
      {"lovelace:\n  mode: yaml\n  resource_mode: storage\n  resources:\n    - url: /local/a.js\n",
       false},
  };
  for (const auto& c : cases) {
    ConfigDir d;
    d.put("configuration.yaml", c.Lovelace);
    // Without a mode the resources in YAML are ignored, and resource_mode overrides mode whichever
    // way it points.
    EXPECT_EQ(scanYamlResources(d.root(), FolderSource()).Loaded.size(), c.Loaded ? 1u : 0u)
        << c.Lovelace;
  }
  // In YAML mode without a list in the configuration, the main dashboard's own list is loaded.
  ConfigDir d;
  // mode yaml with no resources key makes the scan fall back to the resources key of
  // ui-lovelace.yaml.
  d.put("configuration.yaml", "lovelace:\n  mode: yaml\n");
  d.put("ui-lovelace.yaml", "resources:\n  - url: /local/legacy.js\n    type: js\nviews: []\n");
  EXPECT_EQ(loaded(scanYamlResources(d.root(), FolderSource())),
            (std::vector<std::string>{"/local/legacy.js @ ui-lovelace.yaml"}));
}

TEST(YamlResources, IncludesNeverLeaveTheFolderNorLoop) {
  ConfigDir d;
  d.put("outside/res.yaml", "- url: /local/outside.js\n");
  // The configuration lives in config/, so outside/ is a sibling above the root. Every include or
  // dashboard that climbs there is refused, and loop.yaml and self.yaml include themselves.
  d.put("config/configuration.yaml", "lovelace:\n"
                                     "  mode: yaml\n"
                                     "  resources: !include ../outside/res.yaml\n"
                                     "  dashboards:\n"
                                     "    a:\n      filename: ../outside/dash.yaml\n"
                                     "    b:\n      filename: loop.yaml\n"
                                     "frontend:\n"
                                     "  extra_module_url: !include self.yaml\n");
  d.put("outside/dash.yaml", "url: /local/outside-dash.js\n");
  d.put("config/loop.yaml", "url: /local/looped.js\nnext: !include loop.yaml\n"
                            "more: !include_dir_list .\n");
  d.put("config/self.yaml", "!include self.yaml\n");
  const YamlResources r = scanYamlResources(d.path("config"), FolderSource());
  // Finishing at all shows that self-inclusion is cut off. loop.yaml is reached both as dashboard
  // b and through its own include_dir_list ".", yet only its one url is found.
  EXPECT_TRUE(r.Loaded.empty());
  EXPECT_EQ(r.Found, (std::set<std::string>{"/local/looped.js"}));
}

TEST(YamlResources, IncludedFilesAreNeverReachedThroughALink) {
  ConfigDir d;
  d.put("outside/res.yaml", "- url: /local/through-link.js\n");
  d.put("config/configuration.yaml", "lovelace:\n"
                                     "  mode: yaml\n"
                                     "  resources: !include linked.yaml\n"
                                     "frontend:\n"
                                     "  extra_module_url: !include_dir_merge_list dir\n");
  // Both a linked file and a linked folder point outside the root. Neither may be followed, even
  // though the paths as written stay inside config/.
  if (!d.putLink("config/linked.yaml", d.path("outside/res.yaml")) ||
      !d.putLink("config/dir", d.path("outside")))
    GTEST_SKIP() << "no symbolic links here";
  EXPECT_TRUE(scanYamlResources(d.path("config"), FolderSource()).Loaded.empty());
}

TEST(YamlResources, DamagedOrMissingFilesContributeNothing) {
  ConfigDir d;
  // A folder without configuration.yaml yields nothing rather than failing.
  EXPECT_TRUE(scanYamlResources(d.root(), FolderSource()).Loaded.empty()) << "no configuration";
  d.put("configuration.yaml", "frontend:\n  extra_module_url: !include big.yaml\n"
                              "lovelace: {resource_mode: yaml, resources: !include bad.yaml}\n");
  // The damaged item comes after a complete-looking url, yet the file contributes nothing at all:
  // a parse failure discards the whole file.
  d.put("bad.yaml", "- url: /local/a.js\n  type: [\n");
  // The file is one byte over kMaxYamlFileBytes, so it is refused by size before any parsing.
  d.putSized("big.yaml", kMaxYamlFileBytes + 1);
  EXPECT_TRUE(scanYamlResources(d.root(), FolderSource()).Loaded.empty());
  // When configuration.yaml itself is damaged, nothing is read through it.
  d.put("configuration.yaml", "lovelace: [unclosed\n");
  EXPECT_TRUE(scanYamlResources(d.root(), FolderSource()).Loaded.empty());
}

// Through the whole resource list: what YAML loads is registered and knows its file, and a
// missing file is seen like any other.
TEST(CollectResources, YamlDeclarationsAreRegisteredWithTheirFile) {
  ConfigDir d;
  d.minimalConfig();
  d.put("configuration.yaml", "lovelace:\n"
                              "  mode: yaml\n"
                              "  resources: !include resources.yaml\n");
  d.put("resources.yaml", "- url: /local/clock-weather-card.js\n  type: module\n"
                          "- url: /hacsfiles/button-card/button-card.js\n  type: module\n");
  d.put("www/community/button-card/button-card.js", "x");
  // clock-weather-card.js has no file under www, so Exists is false. The /hacsfiles/ URL of
  // button-card is checked against www/community/button-card/button-card.js, which exists.
  const std::vector<Resource> list = collectResources(d.root(), nullptr, FolderSource());
  const Resource* clock = resourceAt(list, "/local/clock-weather-card.js");
  ASSERT_NE(clock, nullptr) << d.listing();
  EXPECT_TRUE(clock->Registered);
  EXPECT_FALSE(clock->Exists);
  EXPECT_EQ(clock->DeclaredIn, "resources.yaml");
  const Resource* button = resourceAt(list, "/hacsfiles/button-card/button-card.js");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->Registered);
  EXPECT_TRUE(button->Exists);
  EXPECT_EQ(button->DeclaredIn, "resources.yaml");
}

// The whole road, from a folder shaped like real ones to the report: a card loaded twice (once by
// the stored list, once by a package), a resource of a YAML list whose file is missing, and a
// /hacsfiles/ URL left in YAML after the move; two cards that bundle the same shared element with
// a guard are no double load.
TEST(YamlResources, ScanAndReportSeeWhatYamlLoads) {
  ConfigDir d;
  d.minimalConfig();
  d.put(".HA_VERSION", "2026.11.2");
  d.putStorage("lovelace_resources",
               R"({"items": [{"id": "1", "type": "module",
                   "url": "/local/community/button-card/button-card.js?v=4"},
                  {"id": "2", "type": "module", "url": "/local/community/a/a.js"},
                  {"id": "3", "type": "module", "url": "/local/community/b/b.js"}]})");
  d.put("configuration.yaml", "homeassistant:\n  packages: !include_dir_named packages\n");
  // The package sets resource_mode yaml, so its resources list counts. Its extra_module_url loads
  // button-card through /hacsfiles/, while the stored list already loads the same file through
  // /local/community/.
  d.put("packages/tarjetas.yaml", "frontend:\n"
                                  "  extra_module_url:\n"
                                  "    - /hacsfiles/button-card/button-card.js\n"
                                  "lovelace:\n"
                                  "  resource_mode: yaml\n"
                                  "  resources:\n"
                                  "    - url: /local/clock-weather-card.js\n"
                                  "      type: module\n");
  d.put("www/community/button-card/button-card.js",
        "customElements.define('button-card', B);customElements.define('button-card-editor', E);");
  // The get-or-define guard defines ha-chip only once, so a.js and b.js sharing it yields no
  // DUPLICATE_CUSTOM_ELEMENT.
  const std::string shared = "customElements.get('ha-chip')||customElements.define('ha-chip',C);";
  d.put("www/community/a/a.js", shared + "customElements.define('a-card', A);");
  d.put("www/community/b/b.js", shared + "customElements.define('b-card', B);");

  const Result<Snapshot> scanned = Scan(FolderSource(), d.root());
  ASSERT_FALSE(Failed(scanned.Err)) << scanned.Err.Message;
  const Report r = Analyze(nullptr, scanned.Value);
  std::vector<std::string> seen;
  for (const Finding& f : r.Findings)
    if (f.Code == "DUPLICATE_CUSTOM_ELEMENT" || f.Code == "MISSING_RESOURCE" ||
        f.Code == "HACSFILES_URL_IN_YAML")
      seen.push_back(f.Code + " " + f.Title + " | " + f.Detail.substr(0, f.Detail.find(". ")));
  // The duplicate's detail names the stored URL without its ?v=4 query.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "MISSING_RESOURCE Recurso de dashboard sin archivo | "
                      "/local/clock-weather-card.js",
                      "HACSFILES_URL_IN_YAML Recurso cargado desde YAML con la ruta antigua: "
                      "/hacsfiles/button-card/button-card.js | packages/tarjetas.yaml declara "
                      "/hacsfiles/button-card/button-card.js",
                      "DUPLICATE_CUSTOM_ELEMENT Posible doble carga de JavaScript (elemento "
                      "«button-card») | /hacsfiles/button-card/button-card.js y "
                      "/local/community/button-card/button-card.js",
                  }))
      << d.listing();
}

} // namespace

} // namespace corvanto
