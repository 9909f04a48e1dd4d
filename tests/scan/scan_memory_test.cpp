// The scan's memory of its listings: each kept folder is listed once, questions about names in it
// are answered from the listing exactly as the folder would answer them, and whatever a listing
// cannot settle (links, other letter cases, names elsewhere) is still asked of the folder.
#include "scan/scan_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/fs_stats.h"
#include "base/path_join.h"
#include "inventory/inventory.h"
#include "scan/scan.h"
#include "support/config_dir.h"

namespace corvanto {

using testing_support::ConfigDir;

namespace {

// The folder source, with every listing and every question it is asked written down.
struct RecordingSource {
  std::vector<std::string> listed;
  std::vector<std::string> examined;
  std::vector<std::string> opened;
  ConfigSource source;

  RecordingSource() {
    const ConfigSource& folder = FolderSource();
    source = folder;
    source.List = [this, &folder](const std::string& d) {
      listed.push_back("list " + d);
      return folder.List(d);
    };
    source.Walk = [this, &folder](const std::string& start, const WalkVisitor& visit,
                                  const WalkTrouble& trouble, const WalkOptions& options) {
      listed.push_back("walk " + start);
      folder.Walk(start, visit, trouble, options);
    };
    source.Examine = [this, &folder](const std::string& p) {
      examined.push_back(p);
      return folder.Examine(p);
    };
    source.Open = [this, &folder](const std::string& p) {
      opened.push_back(p);
      return folder.Open(p);
    };
  }
};

class ScanMemory : public testing::Test {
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

TEST_F(ScanMemory, AnswersNamesInAFolderListedAnywayFromOneListing) {
  const std::string storage = at("root/.storage");
  const ConfigSource cached =
      WithScanMemory(inner.source, {.ListedAnyway = {at("root"), storage}, .ReadTwice = {}});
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
  EXPECT_EQ(inner.listed, std::vector<std::string>{"walk " + storage});
  EXPECT_TRUE(inner.examined.empty()) << testing::PrintToString(inner.examined);
}

TEST_F(ScanMemory, ListsAFolderOnceHoweverOftenItIsListed) {
  const ConfigSource cached = WithScanMemory(inner.source, {});
  const std::string other = at("root/other");
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(cached.List(other)->size(), 1u);
  EXPECT_FALSE(cached.List(at("root/missing")).has_value());
  EXPECT_FALSE(cached.List(at("root/missing")).has_value());
  EXPECT_EQ(inner.listed,
            (std::vector<std::string>{"walk " + other, "walk " + at("root/missing")}));
  // Once listed, its names are answered from the listing too, and a walk takes its listing.
  EXPECT_EQ(cached.Examine(JoinPath(other, "file")), PathKind::File);
  EXPECT_EQ(cached.Examine(JoinPath(other, "gone")), PathKind::Missing);
  EXPECT_TRUE(inner.examined.empty());
  const corvanto::FsCallCounts before = corvanto::FsCalls();
  std::vector<std::string> walked;
  cached.Walk(other,
              [&](const WalkEntry& e) {
                walked.push_back(e.Rel);
                return WalkStep::Continue;
              },
              {}, {});
  EXPECT_EQ(walked, std::vector<std::string>{"file"});
  EXPECT_EQ(corvanto::FsCallsSince(before).FolderOpens, 0u);
}

// A folder named through a link is listed as the link's target, as a listing always was; walks
// never take that listing.
TEST_F(ScanMemory, ListsAFolderNamedThroughALinkAsItsTarget) {
  if (!dir.putLink("root/alias", at("root/other"))) GTEST_SKIP() << "no symbolic links here";
  const ConfigSource cached = WithScanMemory(inner.source, {});
  const auto listing = cached.List(at("root/alias"));
  ASSERT_TRUE(listing.has_value());
  ASSERT_EQ(listing->size(), 1u);
  EXPECT_EQ(listing->front().Name, "file");
  std::size_t visited = 0;
  cached.Walk(at("root/alias"),
              [&](const WalkEntry&) {
                ++visited;
                return WalkStep::Continue;
              },
              {}, {});
  EXPECT_EQ(visited, 0u);
}

TEST_F(ScanMemory, AsksTheFolderWhatAListingCannotSettle) {
  const bool link = dir.putLink("root/.storage/alias", at("root/.storage/core.uuid"));
  dir.put("root/.storage/Mixed.Case", "x");
  const std::string storage = at("root/.storage");
  const ConfigSource cached =
      WithScanMemory(inner.source, {.ListedAnyway = {storage}, .ReadTwice = {}});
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

// Reads `path` through `source` from its start to its end.
std::string readWhole(const ConfigSource& source, const std::string& path) {
  Result<std::string> r = ReadSourceBounded(source, path, 8 * 1024 * 1024);
  return Failed(r.Err) ? "(" + r.Err.Message + ")" : r.Value;
}

TEST_F(ScanMemory, ReadsAFileOfTheFoldersReadTwiceOnce) {
  // Above the largest file kept (5 MB: a busy automations.yaml is kept).
  dir.putSized("root/big.yaml", 5'000'001);
  const ConfigSource cached =
      WithScanMemory(inner.source, {.ListedAnyway = {at("root")}, .ReadTwice = {at("root")}});
  const std::string config = at("root/configuration.yaml");
  EXPECT_EQ(readWhole(cached, config), "x");
  EXPECT_EQ(readWhole(cached, config), "x");
  EXPECT_EQ(inner.opened, std::vector<std::string>{config});

  // Read in part (a jump): not kept, so the next reader opens the file itself.
  const std::string uuid = at("root/.storage/core.uuid");
  const ConfigSource storageToo =
      WithScanMemory(inner.source, {.ListedAnyway = {}, .ReadTwice = {at("root/.storage")}});
  inner.opened.clear();
  Result<SourceFile> partly = storageToo.Open(uuid);
  ASSERT_FALSE(Failed(partly.Err));
  ASSERT_FALSE(Failed(partly.Value.Seek(1)));
  char c = 0;
  ASSERT_EQ(partly.Value.Read(&c, 1).Value, 1u);
  EXPECT_EQ(readWhole(storageToo, uuid), "{}");
  EXPECT_EQ(readWhole(storageToo, uuid), "{}");
  EXPECT_EQ(inner.opened, (std::vector<std::string>{uuid, uuid}));

  // Too large to keep, or outside the folders read twice: opened each time.
  inner.opened.clear();
  const std::string big = at("root/big.yaml");
  const std::string other = at("root/other/file");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(readWhole(cached, big).size(), 5'000'001u);
    EXPECT_EQ(readWhole(cached, other), "x");
    EXPECT_EQ(readWhole(cached, uuid), "{}");
  }
  EXPECT_EQ(inner.opened, (std::vector<std::string>{big, other, uuid, big, other, uuid}));
}

// The same inventory with fewer questions: the storage files and the root's files are answered by
// the listings the scan makes anyway.
TEST_F(ScanMemory, ScanGivesTheSameInventoryWithFewerQuestions) {
  const std::string example = CORVANTO_SOURCE_DIR "/examples/before";
  const corvanto::FsCallCounts before = corvanto::FsCalls();
  Result<Snapshot> direct = Scan(FolderSource(), example, {});
  // Each of the example's files fits one read, and no read only confirms the end of a file (a
  // manifest read ahead that turns out missing is an open without a read).
  const corvanto::FsCallCounts spent = corvanto::FsCallsSince(before);
  EXPECT_LE(spent.FileReads, spent.FileOpens);
  EXPECT_GE(spent.FileReads + 1, spent.FileOpens);
  Result<Snapshot> recorded = Scan(inner.source, example, {});
  ASSERT_FALSE(Failed(direct.Err) || Failed(recorded.Err));
  direct.Value.CapturedUTC = recorded.Value.CapturedUTC = "";
  EXPECT_EQ(InventoryText(direct.Value), InventoryText(recorded.Value));
  for (const std::string& path : inner.examined)
    EXPECT_EQ(path.find(".storage"), std::string::npos) << path;
  // Every file opened once.
  for (const std::string& path : inner.opened)
    EXPECT_EQ(std::count(inner.opened.begin(), inner.opened.end(), path), 1) << path;
}

} // namespace

} // namespace corvanto
