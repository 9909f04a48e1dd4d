// Walks over folders that show an ancestor again, as a share serves a link loop of its host:
// plain folders with the same listing and stamps at every level, and fresh ids.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/dir_walk.h"
#include "base/folder_repeat.h"
#include "support/config_dir.h"

namespace corvanto {

using testing_support::ConfigDir;

namespace {

namespace fs = std::filesystem;

struct Walked {
  std::vector<std::string> Rels;
  std::vector<std::string> Troubled;
};

Walked walk(const std::string& start, const WalkOptions& options = {}) {
  Walked out;
  WalkTree(
      start,
      [&](const WalkEntry& e) {
        out.Rels.push_back(e.Rel);
        return WalkStep::Continue;
      },
      [&](const std::string& path) { out.Troubled.push_back(path); }, options);
  return out;
}

// Gives every path the same last write time, as a share shows the same folder at every level.
// False where the platform's library cannot set a folder's time (mingw's, under Wine).
bool sameTimes(ConfigDir& d, const std::vector<std::string>& rels) {
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24);
  std::error_code ec;
  for (const std::string& rel : rels) {
    fs::last_write_time(fs::u8path(d.path(rel)), when, ec);
    if (ec) return false;
  }
  return true;
}

const std::vector<std::string> kAll{"t/configuration.yaml", "t/up/configuration.yaml", "t/up/up",
                                    "t/up", "t"};

// t/ and t/up/ list the same names and kinds; t/up/up is empty.
void shownTwice(ConfigDir& d) {
  d.put("t/configuration.yaml", "a: 1\n").mkdirs("t/up/up");
  d.put("t/up/configuration.yaml", "a: 1\n");
}

} // namespace

TEST(FolderRepeat, ListingPrintDependsOnNamesAndKinds) {
  const std::vector<DirEntry> a{{"x.yaml", EntryKind::File}, {"up", EntryKind::Directory}};
  const std::vector<DirEntry> sameNamesOtherKind{{"x.yaml", EntryKind::File},
                                                 {"up", EntryKind::File}};
  const std::vector<DirEntry> joinedNames{{"x.yamlup", EntryKind::File}};
  EXPECT_EQ(ListingPrint(a), ListingPrint(std::vector<DirEntry>(a)));
  EXPECT_NE(ListingPrint(a), ListingPrint(sameNamesOtherKind));
  EXPECT_NE(ListingPrint(a), ListingPrint(joinedNames));
  EXPECT_NE(ListingPrint(a), ListingPrint({}));
}

TEST(FolderRepeat, FolderShowingItsAncestorAgainIsNotEnteredAndToldAsTrouble) {
  ConfigDir d;
  shownTwice(d);
  if (!sameTimes(d, kAll)) GTEST_SKIP() << "folder times cannot be set here";
  const Walked w = walk(d.path("t"));
  EXPECT_EQ(w.Rels, (std::vector<std::string>{"configuration.yaml", "up"})) << d.listing();
  ASSERT_EQ(w.Troubled.size(), 1u);
  EXPECT_EQ(fs::u8path(w.Troubled[0]), fs::u8path(d.path("t/up")));
}

TEST(FolderRepeat, SameNamesWithAnyOtherStampAreWalkedInFull) {
  struct Case {
    const char* Rel; // the one path that differs from its counterpart at the level above
    bool Resize;     // in size (same time) rather than in time
  };
  for (const Case c :
       {Case{"t/up/configuration.yaml", false}, Case{"t/up/configuration.yaml", true},
        Case{"t/up/up", false}, Case{"t/up", false}}) {
    ConfigDir d;
    shownTwice(d);
    if (c.Resize) fs::resize_file(fs::u8path(d.path(c.Rel)), 99);
    if (!sameTimes(d, kAll)) GTEST_SKIP() << "folder times cannot be set here";
    if (!c.Resize)
      fs::last_write_time(fs::u8path(d.path(c.Rel)),
                          fs::file_time_type::clock::now() - std::chrono::hours(1));
    const Walked w = walk(d.path("t"));
    EXPECT_EQ(w.Rels, (std::vector<std::string>{"configuration.yaml", "up", "up/configuration.yaml",
                                                "up/up"}))
        << c.Rel << (c.Resize ? " resized\n" : "\n") << d.listing();
    EXPECT_TRUE(w.Troubled.empty()) << c.Rel;
  }
}

TEST(FolderRepeat, WalkEndsAtTheDepthBoundAndTellsIt) {
  EXPECT_EQ(WalkOptions{}.MaxDepth, 1024u);
  // Each level lists other names, so only the depth bound can end the chain.
  ConfigDir d;
  std::string rel = "t";
  for (int level = 0; level < 12; ++level) {
    d.put(rel + "/f" + std::to_string(level), "");
    rel += "/d";
  }
  const Walked w = walk(d.path("t"), WalkOptions{8});
  ASSERT_EQ(w.Troubled.size(), 1u);
  // The folder not entered sits 8 levels below the start; each level above showed two entries.
  EXPECT_EQ(fs::u8path(w.Troubled[0]), fs::u8path(d.path("t/d/d/d/d/d/d/d/d")));
  EXPECT_EQ(w.Rels.size(), 8u * 2);
  EXPECT_EQ(walk(d.path("t"), WalkOptions{12}).Troubled.size(), 0u);
}

} // namespace corvanto
