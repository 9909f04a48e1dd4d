// The scan's memory of its listings: each kept folder is listed once, questions about names in it
// are answered from the listing exactly as the folder would answer them, and whatever a listing
// cannot settle (links, other letter cases, names elsewhere) is still asked of the folder.
#include "inventory/listing_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/path_join.h"
#include "inventory/inventory.h"
#include "support/config_dir.h"

namespace corvanto {

using testing_support::ConfigDir;

namespace {

// The folder source, with every listing and every question it is asked written down.
struct RecordingSource {
  std::vector<std::string> listed;
  std::vector<std::string> examined;
  ConfigSource source;

  RecordingSource() {
    const ConfigSource& folder = FolderSource();
    source = folder;
    source.List = [this, &folder](const std::string& d) {
      listed.push_back(d);
      return folder.List(d);
    };
    source.Examine = [this, &folder](const std::string& p) {
      examined.push_back(p);
      return folder.Examine(p);
    };
  }
};

class ListingCache : public testing::Test {
protected:
  void SetUp() override {
    dir.put("root/.storage/core.uuid", "{}").put("root/.storage/lovelace", "{}");
    dir.mkdirs("root/.storage/sub").put("root/configuration.yaml", "x").mkdirs("root/other");
    dir.put("root/other/file", "x");
  }
  std::string at(const std::string& rel) const { return dir.path(rel); }

  ConfigDir dir;
  RecordingSource inner;
};

TEST_F(ListingCache, AnswersNamesInAFolderListedAnywayFromOneListing) {
  const std::string storage = at("root/.storage");
  const ConfigSource cached = WithListingCache(inner.source, {at("root"), storage});
  const std::map<std::string, PathKind> cases{
      {"core.uuid", PathKind::File},     {"lovelace", PathKind::File},
      {"sub", PathKind::Directory},      {"core.entity_registry", PathKind::Missing},
      {"lovelace.x", PathKind::Missing},
  };
  for (const auto& [name, kind] : cases) {
    const std::string path = JoinPath(storage, name);
    EXPECT_EQ(cached.Examine(path), kind) << name;
    EXPECT_EQ(FolderSource().Examine(path), kind) << name << " (the folder itself)";
  }
  EXPECT_EQ(cached.List(storage)->size(), 3u);
  EXPECT_EQ(inner.listed, std::vector<std::string>{storage});
  EXPECT_TRUE(inner.examined.empty()) << testing::PrintToString(inner.examined);
}

TEST_F(ListingCache, ListsAFolderOnceHoweverOftenItIsListed) {
  const ConfigSource cached = WithListingCache(inner.source, {});
  const std::string other = at("root/other");
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(cached.List(other)->size(), 1u);
  EXPECT_FALSE(cached.List(at("root/missing")).has_value());
  EXPECT_FALSE(cached.List(at("root/missing")).has_value());
  EXPECT_EQ(inner.listed, (std::vector<std::string>{other, at("root/missing")}));
  // Once listed, its names are answered from the listing too.
  EXPECT_EQ(cached.Examine(JoinPath(other, "file")), PathKind::File);
  EXPECT_EQ(cached.Examine(JoinPath(other, "gone")), PathKind::Missing);
  EXPECT_TRUE(inner.examined.empty());
}

TEST_F(ListingCache, AsksTheFolderWhatAListingCannotSettle) {
  const bool link = dir.putLink("root/.storage/alias", at("root/.storage/core.uuid"));
  dir.put("root/.storage/Mixed.Case", "x");
  const std::string storage = at("root/.storage");
  const ConfigSource cached = WithListingCache(inner.source, {storage});
  // Another letter case: a case-blind file system opens it, so only the folder can say.
  const std::string otherCase = JoinPath(storage, "mixed.case");
  EXPECT_EQ(cached.Examine(otherCase), FolderSource().Examine(otherCase));
  // A name outside the kept folders.
  EXPECT_EQ(cached.Examine(at("root/configuration.yaml")), PathKind::File);
  std::vector<std::string> want{otherCase, at("root/configuration.yaml")};
  if (link) {
    // A link is followed by the question: its target answers.
    EXPECT_EQ(cached.Examine(JoinPath(storage, "alias")), PathKind::File);
    want.push_back(JoinPath(storage, "alias"));
  }
  EXPECT_EQ(inner.examined, want);
}

// The same inventory with fewer questions: the storage files and the root's files are answered by
// the listings the scan makes anyway.
TEST_F(ListingCache, ScanGivesTheSameInventoryWithFewerQuestions) {
  const std::string example = CORVANTO_SOURCE_DIR "/examples/before";
  Result<Snapshot> direct = Scan(FolderSource(), example, {});
  Result<Snapshot> recorded = Scan(inner.source, example, {});
  ASSERT_FALSE(Failed(direct.Err) || Failed(recorded.Err));
  direct.Value.CapturedUTC = recorded.Value.CapturedUTC = "";
  EXPECT_EQ(InventoryText(direct.Value), InventoryText(recorded.Value));
  for (const std::string& path : inner.examined)
    EXPECT_EQ(path.find(".storage"), std::string::npos) << path;
}

} // namespace

} // namespace corvanto
