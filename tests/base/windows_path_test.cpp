// Windows path grammar on any host: volume names, cleaning, directory part, relative paths.
#include <gtest/gtest.h>

#include "base/windows_path.h"

namespace corvanto {

namespace {

// One row of a table test: the path handed to the function under test and the exact text expected
// back. Each test streams In with a failing expectation so the report names the row.
struct Pair {
  const char* In;
  const char* Out;
};

// The expected values show the volume rules: a drive letter gives "C:" whether or not a separator
// or a relative name follows. A UNC path gives the server and share with the input's own slashes
// kept, and "\\\\srv" alone still counts as a volume. Three leading backslashes, a digit before
// the colon, a rooted path without a drive and an empty string all give "".
TEST(WindowsPath, VolumeName) {
  const Pair cases[] = {
      {"C:\\x", "C:"},
      {"c:", "c:"},
      {"C:relative", "C:"},
      {"\\\\srv\\share\\x", "\\\\srv\\share"},
      {"//srv/share/x", "//srv/share"},
      {"\\\\srv\\share", "\\\\srv\\share"},
      {"\\\\srv", "\\\\srv"},
      {"\\x", ""},
      {"x\\y", ""},
      {"\\\\\\x", ""},
      {"1:\\x", ""},
      {"", ""},
  };
  for (const Pair& c : cases)
    EXPECT_EQ(winpath::VolumeName(c.In), c.Out) << c.In;
}

// Clean turns every separator into a backslash, collapses runs of them and drops "." elements. It
// drops a trailing separator except on a root, so "C:\\" and a share root written with a trailing
// backslash keep theirs. ".." stops at a root ("C:\\..\\..\\b" gives "C:\\b") but piles up in a
// relative path ("a\\..\\..\\b" gives "..\\b"). "C:" and "" become "C:." and ".".
TEST(WindowsPath, Clean) {
  const Pair cases[] = {
      {"C:\\a\\b", "C:\\a\\b"},
      {"C:\\a\\b\\", "C:\\a\\b"},
      {"C:\\", "C:\\"},
      {"C:\\\\a\\\\\\b", "C:\\a\\b"},
      {"C:/a/./b/", "C:\\a\\b"},
      {"C:\\a\\..\\b", "C:\\b"},
      {"C:\\..\\..\\b", "C:\\b"},
      {"C:\\a\\..", "C:\\"},
      {"C:", "C:."},
      {"C:a\\..\\..", "C:.."},
      {"a\\..\\..\\b", "..\\b"},
      {"", "."},
      {".", "."},
      {"\\\\srv\\share", "\\\\srv\\share"},
      {"\\\\srv\\share\\", "\\\\srv\\share\\"},
      {"\\\\srv\\share\\a\\..\\..\\b", "\\\\srv\\share\\b"},
      {"//srv/share/a/", "\\\\srv\\share\\a"},
      {"C:\\..old\\x", "C:\\..old\\x"},
      // A relative first element that reads as a drive stays relative.
      {".\\C:", ".\\C:"},
      {"a\\..\\C:\\windows", ".\\C:\\windows"},
      {"./c:x/y", ".\\c:x\\y"},
      {"\\C:", "\\C:"},
      {"1:\\x", "1:\\x"},
  };
  for (const Pair& c : cases)
    EXPECT_EQ(winpath::Clean(c.In), c.Out) << c.In;
}

// Each case is either an output of Clean or an input whose cleaning could shorten a relative path
// to a drive-looking first element. By the table above, "a\\..\\C:\\windows" gives
// ".\\C:\\windows", so the second pass must find that ".\\" already in place and change nothing.
TEST(WindowsPath, CleanIsIdempotent) {
  const char* const cases[] = {
      "C:",          "C:.",          ".\\C:",  "a\\..\\C:\\windows",
      "C:a\\..\\..", "a\\..\\..\\b", "",       "\\\\srv",
      "//srv/",      "\\\\\\x",      "..\\C:", "x\\..\\c:",
  };
  for (const char* c : cases) {
    const std::string once = winpath::Clean(c);
    EXPECT_EQ(winpath::Clean(once), once) << c;
  }
}

// Dir cleans the path before taking its parent. "C:\\a\\.\\b\\..\\c\\d.html" becomes
// "C:\\a\\c\\d.html", whose parent is "C:\\a\\c". A file directly on a root keeps the root with
// its separator ("C:\\" or the share root plus a backslash). A drive-relative or plain file name
// gives "C:." or ".".
TEST(WindowsPath, DirKeepsADriveRoot) {
  const Pair cases[] = {
      {"C:\\a\\b.html", "C:\\a"},
      {"C:\\b.html", "C:\\"},
      {"C:\\", "C:\\"},
      {"C:\\a\\b\\", "C:\\a\\b"},
      {"C:b.html", "C:."},
      {"b.html", "."},
      {"\\\\srv\\share\\b.html", "\\\\srv\\share\\"},
      {"\\\\srv\\share", "\\\\srv\\share"},
      {"C:\\a\\.\\b\\..\\c\\d.html", "C:\\a\\c"},
      {".\\C:\\x.html", ".\\C:"},
  };
  for (const Pair& c : cases)
    EXPECT_EQ(winpath::Dir(c.In), c.Out) << c.In;
}

// Rel climbs from the base to the deepest common ancestor and then descends, with letter case
// ignored on every element, the volume included. Base "C:\\HA\\config" and target
// "C:\\HA\\other\\x" share "C:\\HA", so the result is one ".." and then "other\\x". A trailing
// separator on either side changes nothing.
TEST(WindowsPath, RelIgnoresLetterCase) {
  const struct {
    const char* Base;
    const char* Target;
    const char* Rel;
  } cases[] = {
      {"C:\\HA\\config", "C:\\HA\\config", "."},
      {"C:\\HA\\config", "c:\\ha\\CONFIG\\www", "www"},
      {"C:\\HA\\config", "C:\\HA", ".."},
      {"C:\\HA\\config", "C:\\HA\\other\\x", "..\\other\\x"},
      {"C:\\HA\\config", "C:\\HA\\config\\..old", "..old"},
      {"C:\\HA\\config", "C:\\", "..\\.."},
      {"C:\\", "C:\\HA", "HA"},
      {"\\\\NAS\\Share\\a", "\\\\nas\\share\\a\\b", "b"},
      {"C:\\HA\\config\\", "C:\\HA\\config\\www\\", "www"},
      {".", ".\\C:", ".\\C:"},
      {"a", "a\\..\\C:", "..\\C:"},
  };
  for (const auto& c : cases) {
    // Rel reports through a Result: the error is checked first, and the value only counts when
    // that check passes.
    const Result<std::string> r = winpath::Rel(c.Base, c.Target);
    EXPECT_FALSE(Failed(r.Err)) << c.Base << " -> " << c.Target;
    EXPECT_EQ(r.Value, c.Rel) << c.Base << " -> " << c.Target;
  }
}

// Each pair must fail. The pairs cover different drive letters, a share against a drive, two
// shares on one server, a rooted base against a drive-relative target on the same letter, and a
// base that begins with ".." while the target does not.
TEST(WindowsPath, RelFailsAcrossVolumesAndRoots) {
  const Pair cases[] = {
      {"C:\\HA\\config", "D:\\HA\\config"},
      {"\\\\nas\\share\\x", "C:\\x"},
      {"\\\\nas\\one\\x", "\\\\nas\\two\\x"},
      {"C:\\x", "C:x"},
      {"..\\a", "b"},
  };
  for (const Pair& c : cases)
    EXPECT_TRUE(Failed(winpath::Rel(c.In, c.Out).Err)) << c.In;
}

// The "\\\\?\\" prefix is removed. A following "UNC\\" in either case becomes the "\\\\" that
// starts a share path. "UNCX" is not that element, so only the four-character prefix goes. A path
// without the prefix comes back unchanged.
TEST(WindowsPath, FromFinalPathForm) {
  const Pair cases[] = {
      {"\\\\?\\C:\\Users\\x", "C:\\Users\\x"},
      {"\\\\?\\UNC\\nas\\config\\www", "\\\\nas\\config\\www"},
      {"\\\\?\\unc\\nas\\config", "\\\\nas\\config"},
      {"\\\\?\\UNCX\\y", "UNCX\\y"},
      {"C:\\plain", "C:\\plain"},
      {"\\\\nas\\share", "\\\\nas\\share"},
  };
  for (const Pair& c : cases)
    EXPECT_EQ(winpath::FromFinalPathForm(c.In), c.Out) << c.In;
}

} // namespace

} // namespace corvanto
