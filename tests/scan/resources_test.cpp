// Dashboard resource references: path safety, storage values, YAML lines and the final list.
#include <set>
#include <string>
#include <vector>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "scan/config_source.h"
#include "scan/extended_internal.h"
#include "support/config_dir.h"

namespace corvanto {

namespace {

// Each case gives a raw reference, the path expected once the prefix is cut and the rest
// percent-decoded, and the prefix it was found under. Query and fragment are dropped, and a scheme
// and host before the prefix are allowed, including a bracketed address. "/local/community/..."
// reports "local/community", while "/local/communityx/a.js" stays under "local" because the longer
// prefix must end at a slash. "a+b.js" keeps its plus, so "+" is not decoded as a space.
TEST(SafeResource, AcceptsTheThreePrefixesAndJudgesTheDecodedPathAlone) {
  const struct {
    const char* Raw;
    const char* Path;
    const char* Via;
  } cases[] = {
      {"/hacsfiles/vacuum-card/vacuum-card.js?hacstag=12345", "vacuum-card/vacuum-card.js",
       "hacsfiles"},
      {"/local/community/vacuum-card/vacuum-card.js?v=2#x", "vacuum-card/vacuum-card.js",
       "local/community"},
      {"/local/my%20card.js", "my card.js", "local"},
      {"/local/a+b.js", "a+b.js", "local"},
      {"https://example.org:8123/hacsfiles/mushroom/mushroom.js", "mushroom/mushroom.js",
       "hacsfiles"},
      {"/local/communityx/a.js", "communityx/a.js", "local"},
      // Typed by a person and loaded by a browser, which percent-encodes them.
      {"/local/tarjeta-café.js", "tarjeta-café.js", "local"},
      {"/local/my card.js", "my card.js", "local"},
      {"/hacsfiles/año-card/año-card.js", "año-card/año-card.js", "hacsfiles"},
      {"/local/a{b}|c^\"d\"`<e>.js?q=[1]#f#g", "a{b}|c^\"d\"`<e>.js", "local"},
      {"http://[::1]:8123/local/x.js", "x.js", "local"},
  };
  // Streaming c.Raw into each expectation names the failing case; a table loop otherwise reports
  // only the shared assertion.
  for (const auto& c : cases) {
    const SafeResource r = safeResource(c.Raw);
    EXPECT_TRUE(r.Accepted) << c.Raw;
    EXPECT_EQ(r.Path, c.Path) << c.Raw;
    EXPECT_EQ(r.Via, c.Via) << c.Raw;
  }
}

// Each entry breaks a different rule. They cover dot segments, raw or percent-encoded in either
// case, and empty segments. A bare prefix or trailing slash, a drive letter, a backslash raw or as
// %5C, and an encoded NUL are refused. So are prefixes in another letter case, malformed or
// cut-off percent escapes, and control characters including tab and DEL. Malformed schemes,
// references without a leading single slash, an unknown prefix and the empty string are refused
// too.
TEST(SafeResource, RefusesAnythingThatCouldLeaveTheFolder) {
  for (const char* raw : {
           "/hacsfiles/../secrets.yaml",
           "/hacsfiles/card/%2e%2e/%2E%2E/x.js",
           "/local/./x.js",
           "/hacsfiles/card//card.js",
           "/hacsfiles/card/",
           "/hacsfiles/",
           "/local/",
           "/local/c:/windows/x.js",
           "/local/a\\b.js",
           "/local/a%5Cb.js",
           "/local/a%00.js",
           "/HACSFILES/card/card.js",
           "/Local/card.js",
           "/local/bad%zz.js",
           "/local/50%.js",
           "/local/50%4",
           "/local/ctl\x01.js",
           "/local/tab\t.js",
           "/local/del\x7F.js",
           "1http://host/local/a.js",
           "ht tp://host/local/a.js",
           ":/local/a.js",
           "tps:`",
           "tps:`/local/a.js",
           "hacsfiles/card/card.js",
           "//hacsfiles/card/card.js",
           "/www/card.js",
           "",
       }) {
    EXPECT_FALSE(safeResource(raw).Accepted) << "raw: [" << raw << "]";
  }
}

// nestedUrlAt wraps the url object in `levels` objects, each under "cards". The parser's depth
// limit is raised to 64 because the default of 32 in boost::json would reject the 36- and 37-deep
// texts before scanResourceValue ever saw them.
TEST(ScanResourceValue, FindsUrlAndResourceMembersUpToDepth35) {
  const auto nestedUrlAt = [](int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i)
      text += R"({"cards":)";
    text += R"({"url":"/hacsfiles/deep/deep.js"})";
    for (int i = 0; i < levels; ++i)
      text += "}";
    boost::json::parse_options deep;
    deep.max_depth = 64;
    return boost::json::parse(text, {}, deep);
  };
  std::set<std::string> found;
  // With 35 wrappers the member is found and with 36 it is not, so the scan's depth cut falls
  // exactly between these two texts.
  const boost::json::value at35 = nestedUrlAt(35);
  scanResourceValue(&at35, found, 0);
  EXPECT_EQ(found, (std::set<std::string>{"/hacsfiles/deep/deep.js"}));

  found.clear();
  const boost::json::value at36 = nestedUrlAt(36);
  scanResourceValue(&at36, found, 0);
  EXPECT_TRUE(found.empty());

  // Only the lower-case members "url" and "resource" holding a string count. "URL", "link", a url
  // given as an array and a bare string element are all passed over, and the "/hacsfiles/../x.js"
  // value is not kept. What is stored is the raw text with its query, not the decoded path.
  const boost::json::value v = boost::json::parse(R"({"items":[
      {"type":"module","url":"/hacsfiles/a/a.js?hacstag=1"},
      {"resource":"/local/community/b/b.js"},
      {"URL":"/hacsfiles/upper/x.js"},
      {"link":"/hacsfiles/other/x.js"},
      {"url":"/hacsfiles/../x.js"},
      {"url":["/hacsfiles/in-array/x.js"]},
      "/hacsfiles/bare/x.js"]})");
  found.clear();
  scanResourceValue(&v, found, 0);
  EXPECT_EQ(found,
            (std::set<std::string>{"/hacsfiles/a/a.js?hacstag=1", "/local/community/b/b.js"}));
  // Passing null adds nothing, and the size staying at two shows the set is appended to, never
  // cleared.
  scanResourceValue(nullptr, found, 0);
  EXPECT_EQ(found.size(), 2u);
}

// Whole comment lines and text after " #" are ignored. Quotes, parentheses, commas and closing
// brackets end a reference, and the CRLF line keeps its "\r" out of the match.
// "/local/only-local.js" is not reported: from YAML only the hacsfiles and local/community forms
// are taken, although safeResource accepts plain "/local/".
TEST(ScanYAMLText, FindsCardReferencesOutsideComments) {
  std::set<std::string> found;
  scanYAMLText("resources:\n"
               "  - url: /hacsfiles/button-card/button-card.js # pinned\n"
               "    # - url: /hacsfiles/commented/out.js\n"
               "  - url: '/local/community/mini-graph/mini-graph.js'\n"
               "js: [x(/hacsfiles/paren/p.js), y]\r\n"
               "plain: /local/only-local.js\n"
               "bad: /hacsfiles/../escape.js\n"
               "two: /hacsfiles/a/1.js, /hacsfiles/b/2.js}]",
               found);
  EXPECT_EQ(found,
            (std::set<std::string>{"/hacsfiles/a/1.js", "/hacsfiles/b/2.js",
                                   "/hacsfiles/button-card/button-card.js", "/hacsfiles/paren/p.js",
                                   "/local/community/mini-graph/mini-graph.js"}));
}

} // namespace

namespace {

using testing_support::ConfigDir;

// describe flattens a Resource into one comparable line. The " exists" and " registered" tags
// appear only when set, so a failing comparison shows exactly which field differs.
std::string describe(const Resource& r) {
  return r.URL + " path=" + r.Path + " via=" + r.Via + (r.Exists ? " exists" : "") +
         (r.Registered ? " registered" : "");
}

std::vector<std::string> describeAll(const std::vector<Resource>& list) {
  std::vector<std::string> out;
  for (const Resource& r : list)
    out.push_back(describe(r));
  return out;
}

// Read here are .storage/lovelace, the lovelace.* files and lovelace_dashboards. .storage/other,
// the YAML under packages/ and the folder named dir.yaml are not. The broken and the 100000-deep
// storage files add nothing and do not fail the call.
TEST(CollectResources, RegisteredDashboardAndYamlReferencesOnePerNormalisedURL) {
  ConfigDir d;
  d.minimalConfig()
      .put("www/community/vacuum-card/vacuum-card.js", "x")
      .put("www/my card.js", "x")
      .put(".storage/lovelace", R"({"data":{"config":{"views":[{"cards":[
             {"type":"custom:vacuum-card","url":"/local/community/vacuum-card/vacuum-card.js"},
             {"type":"picture","url":"/local/my%20card.js"}]}]}}})")
      .put(".storage/lovelace.dashboard_x",
           R"({"data":{"config":{"resource":"/hacsfiles/mushroom/m.js"}}})")
      .put(".storage/lovelace.broken", "{")
      .put(".storage/lovelace.deep", std::string(100000, '[') + std::string(100000, ']'))
      .put(".storage/lovelace_dashboards", R"({"data":{"items":[{"url":"/hacsfiles/dash/d.js"}]}})")
      .put(".storage/other", R"({"url":"/hacsfiles/not-read/x.js"})")
      .put("ui-lovelace.yaml", "resources:\n  - url: /hacsfiles/yaml-card/y.js\n"
                               "  - url: /local/only-local.js\n")
      .put("packages/deep.yaml", "- url: /hacsfiles/not-top-level/x.js\n")
      .put("dir.yaml/inner.js", "");
  // Entries 1 and 2 differ only in their query and merge into one unquoted URL marked registered;
  // entry 3 leaves the folder and is dropped.
  const boost::json::value registered = boost::json::parse(
      R"({"data":{"items":[{"id":"1","type":"module","url":"/hacsfiles/vacuum-card/vacuum-card.js?hacstag=1"},
                           {"id":"2","type":"module","url":"/hacsfiles/vacuum-card/vacuum-card.js?v=2"},
                           {"id":"3","type":"module","url":"/local/../escape.js"}]}})");

  // Expected entries are ordered by URL. Both vacuum-card URLs resolve to
  // www/community/vacuum-card/vacuum-card.js, so each is marked as existing. "/local/my%20card.js"
  // appears decoded as "/local/my card.js" and exists as www/my card.js.
  EXPECT_EQ(describeAll(collectResources(d.root(), &registered, FolderSource())),
            (std::vector<std::string>{
                "/hacsfiles/dash/d.js path=dash/d.js via=hacsfiles",
                "/hacsfiles/mushroom/m.js path=mushroom/m.js via=hacsfiles",
                "/hacsfiles/vacuum-card/vacuum-card.js path=vacuum-card/vacuum-card.js "
                "via=hacsfiles exists registered",
                "/hacsfiles/yaml-card/y.js path=yaml-card/y.js via=hacsfiles",
                "/local/community/vacuum-card/vacuum-card.js path=vacuum-card/vacuum-card.js "
                "via=local/community exists",
                "/local/my card.js path=my card.js via=local exists",
            }))
      << d.listing();
}

// The name is 450 + 3 = 453 bytes, so the URL "/hacsfiles/card/" + name is 16 + 453 = 469 bytes,
// clipped to 400. Path keeps the full name. With a null registered list nothing can be marked
// registered.
TEST(CollectResources, NothingRegisteredAndLongURLsClipped) {
  ConfigDir d;
  const std::string longName = std::string(450, 'c') + ".js";
  d.minimalConfig().put("configuration.yaml", "x: /hacsfiles/card/" + longName + "\n");
  const auto list = collectResources(d.root(), nullptr, FolderSource());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].URL.size(), 400u);
  EXPECT_EQ(list[0].Path, "card/" + longName);
  EXPECT_FALSE(list[0].Registered);
}

// The first line of a.yaml is 29 bytes and resize pads it with newlines to exactly 5,000,000
// bytes, so it is read. b.yml is 28 + 5,000,000 bytes, and even its first-line reference is not
// found, so an oversized file is skipped whole rather than read in part.
TEST(ScanYAML, FiveMillionBytesAreReadOneMoreAreNot) {
  std::string exact = "- url: /hacsfiles/exact/e.js\n";
  exact.resize(5'000'000, '\n');
  ConfigDir d;
  d.put("a.yaml", exact)
      .put("b.yml", "- url: /hacsfiles/over/o.js\n" + std::string(5'000'000, '\n'));
  std::set<std::string> found;
  scanYAML(d.root(), found, FolderSource());
  EXPECT_EQ(found, (std::set<std::string>{"/hacsfiles/exact/e.js"}));
}

} // namespace

} // namespace corvanto
