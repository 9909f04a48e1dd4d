// The source a user can stop: the same answers as the folder until the stop, none after it, and a
// scan that touches nothing more once stopped.
#include "scan/stoppable_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "scan/scan.h"
#include "support/config_dir.h"

namespace corvanto {

using testing_support::ConfigDir;

namespace {

// Counts every access made through the folder source, reads of open files included.
struct CountingSource {
  std::atomic<int> accesses{0};
  ConfigSource source;

  CountingSource() {
    const ConfigSource& folder = FolderSource();
    // Each wrapped member counts one access per call; the lambdas keep a reference to the folder
    // source rather than a copy, and capture `this`, which stays valid because the atomic member
    // makes the struct neither copyable nor movable.
    source.Examine = [this, &folder](const std::string& p) {
      ++accesses;
      return folder.Examine(p);
    };
    source.List = [this, &folder](const std::string& d) {
      ++accesses;
      return folder.List(d);
    };
    // A walk counts once for the call and once more for each entry passed to the visitor, so a
    // walk over N entries adds N + 1.
    source.Walk = [this, &folder](const std::string& start, const WalkVisitor& visit,
                                  const WalkTrouble& trouble, const WalkOptions& options) {
      ++accesses;
      folder.Walk(
          start,
          [this, &visit](const WalkEntry& e) {
            ++accesses;
            return visit(e);
          },
          trouble, options);
    };
    // Only a successful open gets a counting Read; a failed open counts once and its result is
    // returned as it is.
    source.Open = [this, &folder](const std::string& p) -> Result<SourceFile> {
      ++accesses;
      Result<SourceFile> f = folder.Open(p);
      if (!Failed(f.Err))
        f.Value.Read = [this, read = f.Value.Read](char* buf, std::size_t n) {
          ++accesses;
          return read(buf, n);
        };
      return f;
    };
  }
};

// Collects each entry's relative path in visit order, with default-constructed trouble handler and
// options.
std::vector<std::string> walked(const ConfigSource& source, const std::string& start) {
  std::vector<std::string> rels;
  source.Walk(start,
              [&rels](const WalkEntry& e) {
                rels.push_back(e.Rel);
                return WalkStep::Continue;
              },
              {}, {});
  return rels;
}

class StoppableSourceTest : public testing::Test {
protected:
  void SetUp() override {
    dir.put("a/uno.yaml", "x: 1\n").put("a/dos.yaml", "x: 2\n").put("b/tres.yaml", "x: 3\n");
  }
  ConfigDir dir;
  std::atomic<bool> stop{false};
  // Members are initialised in declaration order, so `stop` exists before this lambda is stored;
  // the lambda reads the flag on every check, so setting it mid-test takes effect on the next
  // call.
  ConfigSource source = StoppableSource(FolderSource(), [this] { return stop.load(); });
};

TEST_F(StoppableSourceTest, AnswersAsTheFolderUntilStoppedAndAsAnEmptyPlaceAfter) {
  const ConfigSource& folder = FolderSource();
  const std::string file = dir.path("a/uno.yaml");
  const std::string folderA = dir.path("a");

  EXPECT_EQ(source.Examine(file), PathKind::File);
  EXPECT_EQ(source.Examine(folderA), PathKind::Directory);
  ASSERT_TRUE(source.List(folderA).has_value());
  // Only the entry counts are compared here; the walk below compares paths and their order.
  EXPECT_EQ(source.List(folderA)->size(), folder.List(folderA)->size());
  EXPECT_EQ(walked(source, dir.root()), walked(folder, dir.root()));
  EXPECT_EQ(ReadSourceBounded(source, file, 100).Value, "x: 1\n");
  // Opened while still running, so that reading it after the stop can be checked.
  Result<SourceFile> openBefore = source.Open(file);
  ASSERT_FALSE(Failed(openBefore.Err));

  stop = true;
  EXPECT_EQ(source.Examine(file), PathKind::Missing);
  EXPECT_EQ(source.Examine(folderA), PathKind::Missing);
  EXPECT_FALSE(source.List(folderA).has_value());
  EXPECT_TRUE(walked(source, dir.root()).empty());
  EXPECT_TRUE(Failed(source.Open(file).Err));
  // A file opened before the stop is not read any further.
  char buf[8];
  EXPECT_TRUE(Failed(openBefore.Value.Read(buf, sizeof buf).Err));
  // The folder itself is untouched.
  EXPECT_EQ(folder.Examine(file), PathKind::File);
}

TEST_F(StoppableSourceTest, AWalkEndsAtTheEntryAfterTheStop) {
  std::vector<std::string> rels;
  source.Walk(dir.root(),
              [&](const WalkEntry& e) {
                rels.push_back(e.Rel);
                // The visitor sets the stop on the second entry yet still asks to continue, so
                // receiving exactly two entries shows the stoppable walk checks the flag before
                // each further entry; the expected order also assumes a directory comes before its
                // files and dos.yaml before uno.yaml.
                if (rels.size() == 2) stop = true;
                return WalkStep::Continue;
              },
              {}, {});
  EXPECT_EQ(rels, (std::vector<std::string>{"a", "a/dos.yaml"}));
}

TEST(StoppableScan, NothingIsReadOrToldOnceTheScanIsStopped) {
  ConfigDir config;
  config.minimalConfig();
  // Twenty extra files make the unstopped scan do more than twenty accesses, which the check below
  // relies on.
  for (int i = 0; i < 20; ++i)
    config.put("paquetes/p" + std::to_string(i) + ".yaml", "sensor:\n  - platform: x\n");

  // The whole scan, for comparison: it reads the folder many times over.
  CountingSource whole;
  // An empty step callback and a predicate that never stops give the baseline count.
  const Result<Snapshot> full = Scan(whole.source, config.root(), {}, [] { return false; });
  ASSERT_FALSE(Failed(full.Err)) << full.Err.Message;
  EXPECT_GT(whole.accesses.load(), 20);

  // Stopped when the second step starts: not one access more, and no step told after it.
  CountingSource counted;
  std::atomic<bool> stop{false};
  int steps = 0;
  // Starting at -1 makes the check below fail if the second step is never reported.
  int accessesAtStop = -1;
  (void)Scan(
      counted.source, config.root(),
      [&](std::string_view) {
        // The flag is set and the count taken inside the second step's callback, so any access
        // made after that point shows up as a difference in the equality check below.
        if (++steps == 2) {
          stop = true;
          accessesAtStop = counted.accesses.load();
        }
      },
      [&stop] { return stop.load(); });
  EXPECT_EQ(steps, 2);
  EXPECT_GT(accessesAtStop, 0);
  EXPECT_EQ(counted.accesses.load(), accessesAtStop);
  // A stopped scan must also have done less than the whole one.
  EXPECT_LT(accessesAtStop, whole.accesses.load());
}

} // namespace

} // namespace corvanto
