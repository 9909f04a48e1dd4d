// The backup's tree answers like the folder it holds: links resolved inside it only, listings in
// name order, walks that never enter a link.
#include "backup/backup_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace corvanto;

// The links cover each way of resolving: to a folder, upward with .., out of the tree, absolute,
// to itself, through another link, and to nothing. Each file is marked Kept, with Size taken from
// its stored bytes.
BackupTree sampleTree() {
  BackupTree t;
  auto dir = [&t](const char* rel) { t.Entries[rel].Kind = EntryKind::Directory; };
  auto file = [&t](const char* rel, const char* bytes) {
    BackupEntry& e = t.Entries[rel];
    e.Kind = EntryKind::File;
    e.setBytes(bytes);
    e.Size = e.bytes().size();
    e.Kept = true;
  };
  auto link = [&t](const char* rel, const char* target) {
    BackupEntry& e = t.Entries[rel];
    e.Kind = EntryKind::Link;
    e.LinkTarget = target;
  };
  dir("www");
  dir("www/community");
  dir("www/community/card");
  file("www/community/card/card.js", "js");
  file("www/community/card-b.js", "b");
  file("configuration.yaml", "homeassistant:");
  link("enlace_www", "www");
  link("www/community/arriba", "../../configuration.yaml");
  link("fuera", "../etc/passwd");
  link("absoluto", "/config/configuration.yaml");
  link("bucle", "bucle");
  link("cadena", "enlace_www/community");
  link("roto", "no-existe");
  t.Entries["tuberia"].Kind = EntryKind::Other;
  return t;
}

// ResolveBackupPath follows links in any segment of the path and writes the final in-tree path to
// resolved. It gives null for a target that leaves the tree, is absolute, loops or names nothing,
// and for a path that continues below a file.
TEST(BackupTree, LinksResolveInsideTheTreeOnly) {
  const BackupTree t = sampleTree();
  const struct {
    const char* Rel;
    const char* Resolved; // nullptr: missing
  } cases[] = {
      {"", ""},
      {"configuration.yaml", "configuration.yaml"},
      {"enlace_www", "www"},
      {"enlace_www/community/card/card.js", "www/community/card/card.js"},
      {"www/community/arriba", "configuration.yaml"},
      {"cadena/card", "www/community/card"},
      {"fuera", nullptr},
      {"absoluto", nullptr},
      {"bucle", nullptr},
      {"roto", nullptr},
      {"configuration.yaml/x", nullptr},
      {"no/existe", nullptr},
  };
  for (const auto& c : cases) {
    // It starts as a marker, so a case that returns an entry but never writes the path fails its
    // comparison.
    std::string resolved = "unset";
    const BackupEntry* e = ResolveBackupPath(t, c.Rel, &resolved);
    if (c.Resolved == nullptr) {
      EXPECT_EQ(e, nullptr) << c.Rel;
    } else {
      ASSERT_NE(e, nullptr) << c.Rel;
      EXPECT_EQ(resolved, c.Resolved) << c.Rel;
    }
  }
}

// Marks each entry with / for a directory and @ for a link, and gives "none" when there is no
// listing, so an absent listing differs from an empty one.
std::string names(const std::optional<std::vector<DirEntry>>& list) {
  if (!list) return "none";
  std::string out;
  for (const auto& e : *list) {
    out += e.Name + (e.Kind == EntryKind::Directory ? "/ "
                     : e.Kind == EntryKind::Link    ? "@ "
                                                    : " ");
  }
  return out;
}

TEST(BackupTree, ListingsGiveOwnKindsInNameOrder) {
  const BackupTree t = sampleTree();
  // At root, each link is listed with its own kind, not its target's, and the pipe is listed as a
  // plain entry.
  EXPECT_EQ(names(ListBackupDir(t, "")),
            "absoluto@ bucle@ cadena@ configuration.yaml enlace_www@ fuera@ roto@ tuberia www/ ");
  // "card-b.js" sorts before "card" + "/": names, not keys, decide the order.
  EXPECT_EQ(names(ListBackupDir(t, "www/community")), "arriba@ card/ card-b.js ");
  EXPECT_EQ(names(ListBackupDir(t, "enlace_www")), "community/ "); // the named link is followed
  // Listing a file, or a link that resolves to nothing, gives no listing.
  EXPECT_EQ(names(ListBackupDir(t, "configuration.yaml")), "none");
  EXPECT_EQ(names(ListBackupDir(t, "roto")), "none");
}

TEST(BackupTree, WalksNeverEnterLinksAndHonourTheVisitor) {
  const BackupTree t = sampleTree();
  std::vector<std::string> seen;
  std::vector<std::string> troubles;
  const auto record = [&seen](const WalkEntry& e) {
    seen.push_back(e.Rel + "|" + e.Path + "|" + std::string(e.Name));
    // SkipDir on card means card itself is visited but card.js below it never is.
    return e.Name == "card" ? WalkStep::SkipDir : WalkStep::Continue;
  };
  const auto trouble = [&troubles](const std::string& p) { troubles.push_back(p); };
  // Rel is relative to the start www, while Path extends the given path with the given separator,
  // here a backslash.
  WalkBackupTree(t, "www", "R\\www", '\\', record, trouble, {});
  // The children of community come in name order; arriba is visited as a link but not entered.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "community|R\\www\\community|community",
                      "community/arriba|R\\www\\community\\arriba|arriba",
                      "community/card|R\\www\\community\\card|card",
                      "community/card-b.js|R\\www\\community\\card-b.js|card-b.js"}));

  seen.clear();
  WalkBackupTree(t, "enlace_www", "R/enlace_www", '/', record, trouble, {});
  EXPECT_TRUE(seen.empty()); // a start that is a link is not entered...
  WalkBackupTree(t, "enlace_www", "R/enlace_www", '/', record, trouble, WalkOptions{1024, true});
  // The four are community, arriba, card and card-b.js; card's contents are skipped again by the
  // visitor.
  EXPECT_EQ(seen.size(), 4u); // ...unless asked, as for the folder the user named
  EXPECT_EQ(seen.front(), "community|R/enlace_www/community|community");

  seen.clear();
  WalkBackupTree(t, "themes", "R/themes", '/', record, trouble, {});
  WalkBackupTree(t, "configuration.yaml", "R/configuration.yaml", '/', record, trouble, {});
  EXPECT_TRUE(seen.empty());
  // themes does not exist, so its path goes to trouble; configuration.yaml is a file and produces
  // neither a visit nor trouble.
  EXPECT_EQ(troubles, std::vector<std::string>{"R/themes"}); // missing is trouble, a file is not

  int visits = 0;
  // Stop on the third visit ends the whole walk at once, so there is no fourth visit.
  WalkBackupTree(
      t, "", "R", '/',
      [&visits](const WalkEntry&) { return ++visits == 3 ? WalkStep::Stop : WalkStep::Continue; },
      {}, {});
  EXPECT_EQ(visits, 3);
}

// With MaxDepth 2, a and a/b are visited. a/b, the folder at the bound, is reported to trouble by
// its full path instead of being entered, so c and d are never seen.
TEST(BackupTree, WalksStopDescendingAtTheDepthBound) {
  BackupTree t;
  for (const char* rel : {"a", "a/b", "a/b/c", "a/b/c/d"})
    t.Entries[rel].Kind = EntryKind::Directory;
  std::vector<std::string> seen;
  std::vector<std::string> troubles;
  WalkOptions options;
  options.MaxDepth = 2;
  WalkBackupTree(
      t, "", "R", '/',
      [&seen](const WalkEntry& e) {
        seen.push_back(e.Rel);
        return WalkStep::Continue;
      },
      [&troubles](const std::string& p) { troubles.push_back(p); }, options);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "a/b"}));
  EXPECT_EQ(troubles, std::vector<std::string>{"R/a/b"});
}

} // namespace
