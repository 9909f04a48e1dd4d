// Store repository discovery: names, records, the walk and merging.
#include <string>
#include <vector>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "inventory/inventory.h"
#include "scan/config_source.h"
#include "scan/extended_internal.h"
#include "support/config_dir.h"

namespace corvanto {

namespace {

// boost::json::parse throws on malformed text, so every literal here must be valid JSON.
boost::json::value json(const char* text) {
  return boost::json::parse(text);
}

// Starts the recursive walk at depth 0 with a default origin and returns records in walk order.
std::vector<Repository> walk(const char* text, const std::string& origin = "hacs.repositories") {
  std::vector<Repository> out;
  const boost::json::value v = json(text);
  scanRepositoryObjects(v, origin, out, 0);
  return out;
}

// Builds a Repair with severity "warning"; the merge tests match it by domain and id.
Repair repair(const std::string& domain, const std::string& id) {
  return Repair{domain, id, "warning"};
}

TEST(SafeRepositoryName, AcceptsOwnerNameAndGitHubAddresses) {
  const struct {
    const char* In;
    const char* Want;
  } cases[] = {
      {"owner/repo", "owner/repo"},
      {"  piitaya/lovelace-mushroom \t", "piitaya/lovelace-mushroom"},
      {"owner/repo.git", "owner/repo"},
      {"owner/repo.git ", "owner/repo.git"}, // the suffix goes before trimming
      {"HTTPS://WWW.GitHub.COM/Owner/Repo.git", "Owner/Repo"},
      {"https://github.com/custom-cards/button-card/tree/main", "custom-cards/button-card"},
      {"http://github.com/a_b/c.d-e", "a_b/c.d-e"},
      {"https://github.com/owner/repo#readme", ""},
      {"https://github.com/owner/repo?tab=1", ""},
      {"https://gitlab.com/owner/repo", ""},
      {"https://notgithub.com/owner/repo", ""},
      {" https://github.com/owner/repo", "owner/repo"},
      {"owner/name/extra", ""},
      {"owner", ""},
      {"/name", ""},
      {"owner/", ""},
      {"owner/na me", ""},
      {"owner/repo\nother", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(safeRepositoryName(c.In), c.Want) << "input: [" << c.In << "]";

  // A name of 90 + 1 + 89 = 180 characters passes. The same name with one more character in the
  // name part is rejected.
  const std::string longest = std::string(90, 'o') + "/" + std::string(89, 'n');
  EXPECT_EQ(safeRepositoryName(longest), longest);
  EXPECT_EQ(safeRepositoryName(longest + "n"), "");
}

// The full_name value is not a valid name, so the name is taken from repository_url instead.
TEST(NormalizedRepoMap, NameComesFromTheFirstValidMemberThenOwnerAndName) {
  auto r = normalizedRepoMap(
      json(R"({"full_name":"not valid","repository_url":"https://github.com/a/b"})").as_object(),
      "o");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->FullName, "a/b");
  EXPECT_EQ(r->Origin, "o");

  // With no name-like member at all, the name is formed from owner.login and name.
  r = normalizedRepoMap(json(R"({"owner":{"login":"thomasloven"},"name":"card-mod"})").as_object(),
                        "o");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->FullName, "thomasloven/card-mod");

  // An owner given as a plain string, with no name, yields no record.
  EXPECT_FALSE(normalizedRepoMap(json(R"({"owner":"solo"})").as_object(), "o").has_value());
}

// Numeric ids have their fraction dropped, and text ids keep leading zeros. Zero, negatives, 9e15,
// non-digit text, empty text and booleans all fail. The largest accepted value, 8999999999999999,
// lies just below 9e15.
TEST(NormalizedRepoMap, IdsFromNumbersAndDigitTexts) {
  const struct {
    const char* Id;
    const char* Want;
  } cases[] = {
      {"5", "5"},
      {"12.7", "12"},
      {"\"00123\"", "00123"},
      {"0", ""},
      {"-4", ""},
      {"9e15", ""},
      {"8999999999999999", "8999999999999999"},
      {"\"12a\"", ""},
      {"\"\"", ""},
      {"true", ""},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(R"({"category":"plugin","id":)") + c.Id + "}";
    const auto r = normalizedRepoMap(json(text.c_str()).as_object(), "o");
    // An empty Want means no record at all. Here category is the only other member, and it does
    // not make a record without a usable id.
    if (*c.Want == '\0') {
      EXPECT_FALSE(r.has_value()) << c.Id;
    } else {
      ASSERT_TRUE(r.has_value()) << c.Id;
      EXPECT_EQ(r->ID, c.Want);
    }
  }
  // A 60-digit text id is too long, so the record is dropped.
  const std::string sixty = "\"" + std::string(60, '1') + "\"";
  EXPECT_FALSE(normalizedRepoMap(
      json(("{\"category\":\"x\",\"id\":" + sixty + "}").c_str()).as_object(), "o"));
}

// An id alone, or an id with a null category, is not enough. A string category plus an id gives a
// record with an empty name. repository_id alone is enough.
TEST(NormalizedRepoMap, BareIdIsNotARepositoryButIdWithCategoryIs) {
  EXPECT_FALSE(normalizedRepoMap(json(R"({"id":5})").as_object(), "o").has_value());
  EXPECT_FALSE(normalizedRepoMap(json(R"({"id":5,"category":null})").as_object(), "o").has_value());
  const auto r = normalizedRepoMap(json(R"({"id":5,"category":"plugin"})").as_object(), "o");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->ID, "5");
  EXPECT_EQ(r->FullName, "");
  EXPECT_TRUE(normalizedRepoMap(json(R"({"repository_id":7})").as_object(), "o").has_value());
}

// status "REMOVED" marks the record removed even though removed is false.
TEST(NormalizedRepoMap, CategoryAndFlags) {
  const auto r = normalizedRepoMap(
      json(R"({"full_name":"a/b","category":"integration","installed":true,"archived":true,
               "removed":false,"status":"REMOVED"})")
          .as_object(),
      "o");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->Category, "integration");
  EXPECT_TRUE(r->Installed);
  EXPECT_TRUE(r->Archived);
  EXPECT_TRUE(r->Removed);

  // A 45-character category is dropped to an empty string, but the record stays. The text "yes"
  // does not count as installed, and is_removed also marks removal.
  const std::string longCategory = std::string(45, 'c');
  const auto s = normalizedRepoMap(
      json(("{\"full_name\":\"a/b\",\"installed\":\"yes\",\"is_removed\":true,\"category\":\"" +
            longCategory + "\"}")
               .c_str())
          .as_object(),
      "o");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->Category, "");
  EXPECT_FALSE(s->Installed);
  EXPECT_TRUE(s->Removed);
}

// A member name made of digits supplies the id of a nested record that has none. The walk also
// reports that record again with an empty id. A record with its own id appears once, keeping that
// id.
TEST(ScanRepositoryObjects, NumericMemberNameServesAsId) {
  const auto out = walk(R"({"123":{"full_name":"a/b","installed":true},
                            "456":{"full_name":"c/d","id":"9"}})");
  // a/b twice (once with the member name as id, once by the walk), c/d once with its own id.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].ID, "123");
  EXPECT_EQ(out[0].FullName, "a/b");
  EXPECT_EQ(out[1].ID, "");
  EXPECT_EQ(out[2].ID, "9");
}

// Member names are matched without case. author and keys are skipped as well, so the test is wider
// than exact words, while repos is still walked.
TEST(ScanRepositoryObjects, CredentialMembersAreNeverEntered) {
  for (const char* key :
       {"auth", "github_token", "api_key", "author", "keys", "Secret", "PASSWORD"}) {
    const std::string text = std::string("{\"") + key + R"(":[{"full_name":"a/b"}]})";
    EXPECT_TRUE(walk(text.c_str()).empty()) << key;
  }
  EXPECT_EQ(walk(R"({"repos":[{"full_name":"a/b"}]})").size(), 1u);
}

// The helper starts at depth 0; 14 levels of arrays are walked, and 15 yield nothing.
TEST(ScanRepositoryObjects, DepthFourteenIsWalkedFifteenIsNot) {
  const auto nested = [](int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i)
      text += "[";
    text += R"({"full_name":"a/b"})";
    for (int i = 0; i < levels; ++i)
      text += "]";
    return text;
  };
  EXPECT_EQ(walk(nested(14).c_str()).size(), 1u);
  EXPECT_TRUE(walk(nested(15).c_str()).empty());
}

// The bound is checked only after a record is added, so 10001 of the 12000 records come out.
TEST(ScanRepositoryObjects, StopsShortlyAfterTenThousandRecords) {
  std::string text = "[";
  for (int i = 0; i < 12000; ++i)
    text += std::string(i ? "," : "") + R"({"full_name":"o/r)" + std::to_string(i) + "\"}";
  text += "]";
  const auto out = walk(text.c_str());
  EXPECT_EQ(out.size(), 10001u);
}

// Records that are neither installed nor repaired are dropped, removed or not. Records are merged
// by name without case: the later one gives the name and origin, while an id and the archived flag
// carry over from the earlier one. The expected order matches a byte sort on the name, with the
// nameless record first.
TEST(MergeRepositories, KeepsInstalledOrRepairedAndMergesByName) {
  std::vector<Repository> collected;
  auto add = [&](const char* name, const char* id, const char* origin, bool installed,
                 bool removed = false) {
    Repository r;
    r.FullName = name;
    r.ID = id;
    r.Origin = origin;
    r.Installed = installed;
    r.Removed = removed;
    collected.push_back(r);
  };
  add("zed/card", "1", "hacs.repositories", true);
  add("Zed/Card", "", "marketplace.repositories", true);
  add("known/only", "2", "hacs.repositories", false);
  add("store/removed", "3", "hacs.repositories", false, true);
  add("gone/card", "4", "hacs.repositories", false);
  add("", "77", "hacs.data", true);
  add("alpha/card", "5", "hacs.repositories", true);
  add("alpha/card", "", "marketplace.repositories", false); // dropped before merging
  // Index 6 is the installed alpha/card from hacs.repositories; its archived flag must survive the
  // merge.
  collected[6].Archived = true;

  // The repair id is removed_ followed by the repository name, which keeps gone/card and marks it
  // removed and not installed.
  const auto merged = mergeRepositories(collected, {repair("hacs", "removed_gone/card")});
  ASSERT_EQ(merged.size(), 4u);
  EXPECT_EQ(merged[0].ID, "77");
  EXPECT_EQ(merged[1].FullName, "Zed/Card");
  EXPECT_EQ(merged[1].ID, "1");
  EXPECT_EQ(merged[1].Origin, "marketplace.repositories");
  EXPECT_EQ(merged[2].FullName, "alpha/card");
  EXPECT_EQ(merged[2].Origin, "hacs.repositories");
  EXPECT_TRUE(merged[2].Archived);
  EXPECT_EQ(merged[3].FullName, "gone/card");
  EXPECT_TRUE(merged[3].Removed);
  EXPECT_FALSE(merged[3].Installed);
}

} // namespace

namespace {

using testing_support::ConfigDir;

// Only hacs.repositories and marketplace.repositories yield records. Broken JSON and the
// 100000-level nesting give nothing and do not stop the scan. other.repositories and the file
// inside the marketplace.critical folder are not read. marketplace.repositories, read after
// hacs.repositories, supplies the merged name and origin, while the category comes from the hacs
// record.
TEST(ScanRepositories, ReadsStoreFilesInNameOrderAndMerges) {
  ConfigDir d;
  d.minimalConfig()
      .put(".storage/hacs.repositories",
           R"({"version":"6","key":"hacs.repositories","data":{
                "172733314":{"full_name":"piitaya/lovelace-mushroom","category":"plugin",
                             "installed":true,"authors":["@piitaya"],"topics":["lovelace"]},
                "190927524":{"full_name":"known/only","category":"plugin","installed":false},
                "202254131":{"full_name":"custom-cards/button-card","category":"plugin",
                             "installed":true,"archived":true}}})")
      .put(".storage/marketplace.repositories",
           R"({"version":1,"key":"marketplace.repositories","data":{
                "172733314":{"full_name":"Piitaya/Lovelace-Mushroom","installed":true},
                "202254131":{"full_name":"custom-cards/button-card","installed":false},
                "300000001":{"full_name":"gone/card","installed":false}}})")
      .put(".storage/hacs.data", "{broken")
      .put(".storage/hacs.deep", std::string(100000, '{') + std::string(100000, '}'))
      .put(".storage/other.repositories", R"({"data":{"1":{"full_name":"x/y","installed":true}}})")
      .put(".storage/marketplace.critical/x", R"({"full_name":"in/folder","installed":true})");

  // Here the repair names the numeric id, removed_300000001, and still keeps gone/card. The
  // uninstalled marketplace button-card is dropped, so the archived hacs record stands.
  const auto repos = scanRepositories(
      d.root(), {Repair{"marketplace", "removed_300000001", "warning"}}, FolderSource());
  ASSERT_EQ(repos.size(), 3u) << d.listing();
  EXPECT_EQ(repos[0].FullName, "Piitaya/Lovelace-Mushroom");
  EXPECT_EQ(repos[0].ID, "172733314");
  EXPECT_EQ(repos[0].Category, "plugin");
  EXPECT_EQ(repos[0].Origin, "marketplace.repositories");
  EXPECT_EQ(repos[1].FullName, "custom-cards/button-card");
  EXPECT_EQ(repos[1].Origin, "hacs.repositories");
  EXPECT_TRUE(repos[1].Archived);
  EXPECT_EQ(repos[2].FullName, "gone/card");
  EXPECT_EQ(repos[2].ID, "300000001");
  EXPECT_TRUE(repos[2].Removed);
  EXPECT_FALSE(repos[2].Installed);
}

// Without .storage the result is empty. A storage file with another name is ignored even when it
// holds a repository-shaped, installed object.
TEST(ScanRepositories, NoStorageOrNoStoreFilesGiveNothing) {
  ConfigDir d;
  d.put("configuration.yaml", "");
  EXPECT_TRUE(scanRepositories(d.root(), {}, FolderSource()).empty());
  d.put(".storage/core.config_entries", R"({"data":{"full_name":"a/b","installed":true}})");
  EXPECT_TRUE(scanRepositories(d.root(), {}, FolderSource()).empty());
}

} // namespace

} // namespace corvanto
