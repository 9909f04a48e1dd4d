// Folder listing, link-safe walks and the lexical path clean.
#include "base/dir_walk.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/fs_stats.h"
#include "support/config_dir.h"

namespace corvanto {

using testing_support::ConfigDir;

namespace {

// Every entry the walk visits, as "rel kind" lines in visit order.
std::vector<std::string> walkLines(const std::string& start) {
  // The callback returns Continue for every entry and no trouble callback is passed, so the lines
  // show the walk's whole visit order, and a failure shows up only as missing lines.
  std::vector<std::string> lines;
  WalkTree(start, [&](const WalkEntry& e) {
    // Any kind other than the three named here is shown as "o".
    const char* kind = e.Kind == EntryKind::Directory ? "d"
                       : e.Kind == EntryKind::File    ? "f"
                       : e.Kind == EntryKind::Link    ? "l"
                                                      : "o";
    lines.push_back(e.Rel + " " + kind);
    return WalkStep::Continue;
  });
  return lines;
}

TEST(ListDir, SortsByNameBytesAndTakesKindsFromTheEntryItself) {
  ConfigDir d;
  // Names that differ in more than letter case, so that they also coexist on Windows; byte order
  // puts "B" before "a", letter-case-blind order would not.
  d.put("dir/a.txt", "a").put("dir/B.txt", "B").mkdirs("dir/sub");
  // putLink and putFifo report whether the platform could make the entry, and the expected list
  // grows only by entries that exist, so the test still runs where links or FIFOs are unavailable.
  const bool link = d.putLink("dir/link", d.path("dir/sub"));
  const bool fifo = d.putFifo("dir/pipe");

  const auto entries = ListDir(d.path("dir"));
  ASSERT_TRUE(entries.has_value()) << d.listing();
  std::vector<std::string> got;
  for (const DirEntry& e : *entries)
    got.push_back(e.Name + (e.Kind == EntryKind::Directory ? "/"
                            : e.Kind == EntryKind::Link    ? "@"
                            : e.Kind == EntryKind::Other   ? "|"
                                                           : ""));
  // "B.txt" comes before "a.txt" because 'B' is a lower byte than 'a'; the link is expected as "@"
  // and not "/", so its kind is the link itself and not the folder it points to.
  std::vector<std::string> want{"B.txt", "a.txt"};
  if (link) want.push_back("link@");
  if (fifo) want.push_back("pipe|");
  // "sub/" comes last because 's' sorts after 'l' and 'p'.
  want.push_back("sub/");
  EXPECT_EQ(got, want);
}

// More entries than one listing request returns: every piece is taken, none twice.
TEST(ListDir, ListsAFolderLargerThanOnePieceWhole) {
  ConfigDir d;
  std::vector<std::string> want;
  for (int i = 0; i < 1500; ++i) {
    // The index is appended as decimal text, so byte order interleaves the names ("...-10" before
    // "...-2"); std::sort on std::string gives the same byte order that ListDir is expected to
    // use.
    const std::string name = "entry-with-a-name-long-enough-to-fill-pieces-" + std::to_string(i);
    d.put("big/" + name, "");
    want.push_back(name);
  }
  std::sort(want.begin(), want.end());
  const auto entries = ListDir(d.path("big"));
  ASSERT_TRUE(entries.has_value());
  std::vector<std::string> got;
  for (const DirEntry& e : *entries)
    got.push_back(e.Name);
  // Comparing the whole vector catches a lost piece (too few names) as well as a repeated one (too
  // many or out of order).
  EXPECT_EQ(got, want);
}

TEST(ListDir, MissingFolderOrFileCannotBeListed) {
  ConfigDir d;
  d.put("file.txt", "x");
  // A missing path and a regular file both give no value, not an empty list.
  EXPECT_FALSE(ListDir(d.path("missing")).has_value());
  EXPECT_FALSE(ListDir(d.path("file.txt")).has_value());
  // The root holds only file.txt, so a listable folder with one entry yields exactly one.
  const auto empty = ListDir(d.root());
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->size(), 1u);
}

// A walk recognises a folder it has already entered by its identity, whichever way it was opened:
// by its path (a start folder) or from its parent's listing.
TEST(OpenFolder, SameFolderHasOneIdentityHoweverItIsReached) {
  ConfigDir d;
  d.mkdirs("a/b").mkdirs("a/c");
  // a is opened by path, b and c through a's openChild, and bByPath by path again; each Value is
  // used only after its Err has been checked.
  const Result<OpenFolder> a = OpenFolderAt(d.path("a"), false);
  ASSERT_FALSE(Failed(a.Err)) << a.Err.Message;
  const Result<OpenFolder> b = a.Value.openChild("b");
  const Result<OpenFolder> c = a.Value.openChild("c");
  const Result<OpenFolder> bByPath = OpenFolderAt(d.path("a/b"), false);
  ASSERT_FALSE(Failed(b.Err) || Failed(c.Err) || Failed(bByPath.Err));
  // The same folder must compare equal whether it was reached by path or as a child, while
  // siblings and parent and child differ, so id() follows the folder and not the way it was
  // opened.
  EXPECT_TRUE(b.Value.id() == bByPath.Value.id());
  EXPECT_FALSE(b.Value.id() == c.Value.id());
  EXPECT_FALSE(a.Value.id() == b.Value.id());
}

TEST(WalkTree, DepthFirstInByteOrderWithSlashRelativePaths) {
  ConfigDir d;
  // Files are created in scrambled order, so the expected order can only come from the walk's own
  // sorting.
  d.put("t/b/z.yaml", "").put("t/b/a/deep.yaml", "").put("t/a.yaml", "").put("t/C.yaml", "");
  d.put("t/.hidden/x", "");
  // Each folder comes right before its contents (depth first); ".hidden" is first because '.'
  // sorts before letters and is not skipped; "C.yaml" precedes "a.yaml" by bytes; Rel joins levels
  // with '/'.
  EXPECT_EQ(walkLines(d.path("t")),
            (std::vector<std::string>{".hidden d", ".hidden/x f", "C.yaml f", "a.yaml f", "b d",
                                      "b/a d", "b/a/deep.yaml f", "b/z.yaml f"}))
      << d.listing();
}

TEST(WalkTree, FullPathUsesPlatformSeparatorsAndEndsWithTheName) {
  ConfigDir d;
  d.put("t/sub/file.js", "");
  std::vector<std::string> paths;
  std::vector<std::string> names;
  WalkTree(d.path("t"), [&](const WalkEntry& e) {
    paths.push_back(e.Path);
    names.emplace_back(e.Name);
    return WalkStep::Continue;
  });
  // The start folder itself is never visited; Path is built like ConfigDir::path, with the
  // platform's separators, and names the entry's full location.
  EXPECT_EQ(paths, (std::vector<std::string>{d.path("t/sub"), d.path("t/sub/file.js")}));
  EXPECT_EQ(names, (std::vector<std::string>{"sub", "file.js"}));
}

TEST(WalkTree, LinksAreVisitedButNeverEntered) {
  ConfigDir d;
  d.put("outside/secret.yaml", "").put("t/a.yaml", "");
  // The link points to a folder outside t that holds secret.yaml; only the link itself appears,
  // with kind "l", and nothing from behind it.
  if (!d.putLink("t/link", d.path("outside"))) GTEST_SKIP() << "no symbolic links here";
  EXPECT_EQ(walkLines(d.path("t")), (std::vector<std::string>{"a.yaml f", "link l"}));
}

TEST(WalkTree, LinkLoopsEndBecauseLinksAreNeverEntered) {
  // On Windows a link is a reparse point in the listing; stat-based kinds saw a folder there and
  // walked "self" and "parent" without end.
  ConfigDir d;
  d.put("t/a.yaml", "").put("t/sub/b.yaml", "");
  // "self" points to its own folder and "parent" to the folder above sub, so entering either would
  // revisit t without end; the walk finishes only because both are reported as links.
  if (!d.putLink("t/self", ".") || !d.putLink("t/sub/parent", ".."))
    GTEST_SKIP() << "no symbolic links here";
  EXPECT_EQ(walkLines(d.path("t")), (std::vector<std::string>{"a.yaml f", "self l", "sub d",
                                                              "sub/b.yaml f", "sub/parent l"}));
}

TEST(WalkTree, KindsComeFromTheListingWithoutExaminingEachEntry) {
  ConfigDir d;
  for (int i = 0; i < 20; ++i)
    d.put("t/f" + std::to_string(i) + ".yaml", "").put("t/s/g" + std::to_string(i) + ".py", "");
  d.mkdirs("t/s/empty");
  const corvanto::FsCallCounts before = corvanto::FsCalls();
  const auto lines = walkLines(d.path("t"));
  const corvanto::FsCallCounts spent = corvanto::FsCallsSince(before);
  EXPECT_EQ(lines.size(), 42u);
  EXPECT_LE(spent.PathStats, 1u); // at most the start folder, asked whether it is a link
  EXPECT_EQ(spent.EntryStats, 0u) << "this file system leaves entry kinds out of its listings";
  // The three folders t, t/s and t/s/empty are opened once each; zero file opens shows that no
  // file is opened to learn its kind.
  EXPECT_EQ(spent.FolderOpens, 3u);
  EXPECT_EQ(spent.FileOpens, 0u);
}

// Walks sharing a memo: a folder walked before (as a start or below one) is not opened again, and
// the walk visits exactly what it would have visited without the memo.
TEST(WalkTree, WalksSharingAMemoOpenEachFolderOnce) {
  ConfigDir d;
  d.put("t/a.yaml", "").put("t/sub/b.yaml", "").put("t/sub/deeper/c.yaml", "").mkdirs("t/other");
  // linesWith runs one walk with the given memo, or none, and an empty trouble callback, and
  // returns the Rel of every entry it visits.
  const auto linesWith = [](const std::string& start, WalkMemo* memo) {
    std::vector<std::string> lines;
    WalkOptions options;
    options.Memo = memo;
    WalkTree(
        start,
        [&](const WalkEntry& e) {
          lines.push_back(e.Rel);
          return WalkStep::Continue;
        },
        {}, options);
    return lines;
  };
  WalkMemo memo;
  // This first walk fills the memo with t and every folder below it; the memo-less walk must give
  // the same lines, so the memo changes cost and not output.
  const std::vector<std::string> whole = linesWith(d.path("t"), &memo);
  EXPECT_EQ(whole, linesWith(d.path("t"), nullptr));
  for (const std::string start : {"t", "t/sub", "t/sub/deeper"}) {
    const corvanto::FsCallCounts before = corvanto::FsCalls();
    EXPECT_EQ(linesWith(d.path(start), &memo), linesWith(d.path(start), nullptr)) << start;
    // The walk without the memo must open folders, which shows that the counter really counts
    // opens here.
    EXPECT_GT(corvanto::FsCallsSince(before).FolderOpens, 0u) << "the walk without the memo";
    const corvanto::FsCallCounts again = corvanto::FsCalls();
    linesWith(d.path(start), &memo);
    // A repeat walk with the memo opens no folder from any of these starts, including the starts
    // below t, which the memo holds because they were walked below the first start.
    EXPECT_EQ(corvanto::FsCallsSince(again).FolderOpens, 0u) << start;
  }
}

// A folder walked only because the walk was told to follow a link at its start is not kept: a
// walk that refuses links must still refuse it.
TEST(WalkTree, AMemoNeverHandsAFollowedLinkToAWalkThatRefusesLinks) {
  ConfigDir d;
  d.put("data/config/a.yaml", "");
  if (!d.putLink("config", d.path("data/config"))) GTEST_SKIP() << "no symbolic links here";
  WalkMemo memo;
  // count runs one walk from the link "config" with the shared memo, optionally entering the start
  // link, and returns the number of entries visited.
  const auto count = [&](bool enterLink) {
    std::size_t visited = 0;
    WalkOptions options;
    options.Memo = &memo;
    options.EnterStartLink = enterLink;
    WalkTree(
        d.path("config"),
        [&](const WalkEntry&) {
          ++visited;
          return WalkStep::Continue;
        },
        {}, options);
    return visited;
  };
  EXPECT_EQ(count(true), 1u);
  // The walk just before followed the link and saw a.yaml through the same memo, yet this walk
  // gets nothing, so the folder behind the followed link was not stored.
  EXPECT_EQ(count(false), 0u);
}

TEST(WalkTree, FolderNamedThroughALinkIsWalkedWhenAsked) {
  ConfigDir d;
  d.put("data/config/a.yaml", "").put("data/config/sub/b.yaml", "");
  if (!d.putLink("config", d.path("data/config"))) GTEST_SKIP() << "no symbolic links here";
  std::vector<std::string> seen;
  WalkOptions options;
  options.EnterStartLink = true;
  WalkTree(
      d.path("config"),
      [&](const WalkEntry& e) {
        seen.push_back(e.Rel);
        return WalkStep::Continue;
      },
      {}, options);
  // The walk also goes into sub, a real folder below the link's target.
  EXPECT_EQ(seen, (std::vector<std::string>{"a.yaml", "sub", "sub/b.yaml"}));
  // walkLines uses the default options, so the same link start yields nothing.
  EXPECT_TRUE(walkLines(d.path("config")).empty()); // not without asking
}

TEST(WalkTree, StartFolderThatIsALinkOrMissingContributesNothing) {
  ConfigDir d;
  d.put("real/a.yaml", "").put("file.yaml", "");
  // A missing start, a file and a link as the start each yield no entries, while the real folder
  // behind the link yields its single entry.
  EXPECT_TRUE(walkLines(d.path("missing")).empty());
  EXPECT_TRUE(walkLines(d.path("file.yaml")).empty());
  if (!d.putLink("alias", d.path("real"))) GTEST_SKIP() << "no symbolic links here";
  EXPECT_TRUE(walkLines(d.path("alias")).empty());
  EXPECT_EQ(walkLines(d.path("real")).size(), 1u);
}

TEST(WalkTree, SkipDirAndStopAreHonoured) {
  ConfigDir d;
  d.put("t/a/inner.yaml", "").put("t/b/inner.yaml", "").put("t/c.yaml", "").put("t/d.yaml", "");
  std::vector<std::string> seen;
  WalkTree(d.path("t"), [&](const WalkEntry& e) {
    seen.push_back(e.Rel);
    if (e.Rel == "a") return WalkStep::SkipDir;
    if (e.Rel == "c.yaml") return WalkStep::Stop;
    return WalkStep::Continue;
  });
  // "a" is recorded and then skipped, so a/inner.yaml never appears; "c.yaml" is still recorded
  // because push_back runs before Stop is returned, and Stop ends the whole walk, so d.yaml is
  // never visited.
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "b/inner.yaml", "c.yaml"}));
}

TEST(WalkTree, UnreadableDirectoryIsSkippedAndTheWalkGoesOn) {
  ConfigDir d;
  d.put("t/a/hidden.yaml", "").put("t/b.yaml", "");
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string lockedText = d.path("t/a");
  const fs::path locked(std::u8string(lockedText.begin(), lockedText.end()));
  // If removing the permissions fails, or ListDir can still read the folder (a user whom
  // permissions do not bind), they are restored before skipping so the folder can be cleaned up.
  fs::permissions(locked, fs::perms::none, ec);
  if (ec || ListDir(d.path("t/a")).has_value()) {
    fs::permissions(locked, fs::perms::owner_all, ec);
    GTEST_SKIP() << "permissions are not enforced for this user";
  }
  // The first walk shows "a" is still visited though it cannot be listed; the second reports that
  // one folder, by its full path, to the trouble callback.
  const auto lines = walkLines(d.path("t"));
  std::vector<std::string> troubled;
  WalkTree(
      d.path("t"), [](const WalkEntry&) { return WalkStep::Continue; },
      [&](const std::string& path) { troubled.push_back(path); });
  // Permissions come back right after the walks, so that cleanup can remove the folder.
  fs::permissions(locked, fs::perms::owner_all, ec);
  EXPECT_EQ(lines, (std::vector<std::string>{"a d", "b.yaml f"}));
  EXPECT_EQ(troubled, (std::vector<std::string>{lockedText}));
}

TEST(WalkTree, MissingStartFolderIsToldAsTrouble) {
  ConfigDir d;
  int troubled = 0;
  WalkTree(
      d.path("missing"), [](const WalkEntry&) { return WalkStep::Continue; },
      [&](const std::string&) { ++troubled; });
  // A missing start contributes no entries but is still reported exactly once.
  EXPECT_EQ(troubled, 1);
}

// In is the input text, Windows selects Windows path rules, and Want is the expected cleaned text.
struct CleanCase {
  const char* In;
  bool Windows;
  const char* Want;
};

TEST(CleanPathText, TrimsAndCleansLexically) {
  // "a/.." and blank input become "."; ".." at the root is dropped ("/../srv" gives "/srv") but
  // kept at the front of a relative path; under Windows rules '/' becomes '\\', a lone "C:"
  // becomes "C:.", a share root keeps its trailing separator and ".." cannot climb above it, and a
  // "C:" left by cleaning a relative path gets ".\\" in front so it is not read as a drive.
  const CleanCase cases[] = {
      {"  /srv/config/ \t\n", false, "/srv/config"},
      {"/srv//config/./www/", false, "/srv/config/www"},
      {"/srv/config/www/../themes", false, "/srv/config/themes"},
      {"/../srv", false, "/srv"},
      {"../a/../../b", false, "../../b"},
      {"a/..", false, "."},
      {"", false, "."},
      {"   ", false, "."},
      {"/", false, "/"},
      {"C:/ha/config/", true, "C:\\ha\\config"},
      {"C:\\ha\\\\config\\.\\x\\..", true, "C:\\ha\\config"},
      {"C:\\..\\ha", true, "C:\\ha"},
      {"C:", true, "C:."},
      {"\\\\nas\\config\\", true, "\\\\nas\\config\\"},
      {"//nas/config/.storage/..", true, "\\\\nas\\config\\"},
      {"\\\\nas\\config\\..\\..\\x", true, "\\\\nas\\config\\x"},
      {"relative/dir/", true, "relative\\dir"},
      {" \\\\srv\t", true, "\\\\srv"},
      {"\\\\srv\\", true, "\\\\srv\\"},
      {".\\C:", true, ".\\C:"},
      {"a\\..\\C:\\windows", true, ".\\C:\\windows"},
  };
  for (const CleanCase& c : cases)
    EXPECT_EQ(CleanPathText(c.In, c.Windows), c.Want) << "input: [" << c.In << "]";
}

} // namespace

} // namespace corvanto
