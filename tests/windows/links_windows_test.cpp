// The Windows listing and walk over real links: Linux symbolic links seen through Wine's drive Z:
// come back from the listing as reparse points, as links and junctions do on Windows (and as a
// share served with links does). The folder is made by make_link_fixture.sh.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/dir_walk.h"
#include "scan/config_source.h"
#include "scan/scan.h"

namespace corvanto {

namespace {

std::string fixture(const std::string& rel) {
  const char* root = std::getenv("CORVANTO_LINK_FIXTURE");
  if (root == nullptr) return {};
  std::string p = std::string(root) + "\\" + rel;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

class LinkFixture : public testing::Test {
protected:
  void SetUp() override {
    if (fixture("").empty()) GTEST_SKIP() << "run through make_link_fixture.sh";
  }
};

TEST_F(LinkFixture, LinksAreReparsePointsThatAreNeverEnteredSoLoopsEnd) {
  std::vector<std::string> lines;
  WalkTree(fixture("loop"), [&](const WalkEntry& e) {
    lines.push_back(e.Rel + (e.Kind == EntryKind::Link ? " l" : ""));
    return WalkStep::Continue;
  });
  EXPECT_EQ(lines,
            (std::vector<std::string>{"a.yaml", "self l", "sub", "sub/b.yaml", "sub/parent l"}));
}

TEST_F(LinkFixture, ConfigurationNamedThroughALinkWithLinkedFilesAndWww) {
  Result<Snapshot> r = Scan(FolderSource(), fixture("config"));
  ASSERT_FALSE(Failed(r.Err)) << r.Err.Message;
  const Snapshot& s = r.Value;
  // configuration.yaml and the linked file are read; "self" is never entered.
  EXPECT_EQ(s.ExtendedScanStatus, "2 archivos YAML examinados");
  std::vector<std::string> refs;
  for (const CodeReference& ref : s.References)
    refs.push_back(ref.File + ":" + std::to_string(ref.Line) + " " + ref.Kind);
  EXPECT_EQ(refs,
            (std::vector<std::string>{"configuration.yaml:2 plataforma notify telegram heredada",
                                      "linked.yaml:1 notify.telegram"}));
  // The card script is inspected through the www link.
  ASSERT_EQ(s.Resources.size(), 1u);
  EXPECT_TRUE(s.Resources[0].Exists);
  EXPECT_EQ(s.Resources[0].FileHash.size(), 64u);
  EXPECT_EQ(s.Resources[0].ElementNames, std::vector<std::string>{"vacuum-card"});
}

} // namespace

} // namespace corvanto
