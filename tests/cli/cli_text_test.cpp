// CLI11-free text helpers of the command line: the closest valid name to a typo, and text
// wrapped to the terminal width.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/suggest.h"
#include "cli/wrap.h"

namespace corvanto {

namespace {

TEST(ClosestName, SuggestsLikelyTyposOnly) {
  const std::vector<std::string> commands = {"scan", "capture", "audit", "analyze", "help"};
  const std::vector<std::string> options = {"--config", "--export", "--help", "-h"};
  struct Case {
    const char* typed;
    const std::vector<std::string>* valid;
    const char* expected;
  };
  const Case cases[] = {
      {"captur", &commands, "capture"}, // a letter missing
      {"audti", &commands, "audit"},    // two letters swapped
      {"ANALYZE", &commands, "analyze"},
      {"--conf", &options, "--config"}, // a prefix of one option
      {"--exprot", &options, "--export"},
      {"frobnicate", &commands, ""}, // nothing close
      {"x", &commands, ""},
      {"", &commands, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClosestName(c.typed, *c.valid), c.expected) << c.typed;
  }
}

TEST(WrapToWidth, BreaksLongLinesAtSpacesKeepingIndentAndLineEnds) {
  struct Case {
    std::string text;
    std::size_t width;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"uno dos tres cuatro", 9, "uno dos\ntres\ncuatro"},
      {"  uno dos tres", 9, "  uno dos\n  tres"},
      {"corto\r\nlínea más larga", 10, "corto\r\nlínea más\nlarga"}, // characters, not bytes
      {"palabralarguísima x", 5, "palabralarguísima\nx"},
      {"sin cambios", 0, "sin cambios"},
      {"a\n\nb", 3, "a\n\nb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapToWidth(c.text, c.width), c.expected) << c.text;
  }
}

} // namespace

} // namespace corvanto
