// The one escaping of control characters: a message keeps its own lines, a value placed inside
// one stays on its line.
#include "base/control_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace corvanto {

namespace {

TEST(EscapeControls, ValuesStayOnTheirLineAndMessagesKeepTheirOwn) {
  const struct {
    std::string in;
    std::string keep;   // LineBreaks::Keep
    std::string escape; // LineBreaks::Escape
  } cases[] = {
      {"2026.10.4", "2026.10.4", "2026.10.4"},
      {"2026.10\nFALSO: todo correcto", "2026.10\nFALSO: todo correcto",
       "2026.10\\x0aFALSO: todo correcto"},
      {"a\r\nb\tc", "a\nb\tc", "a\\x0d\\x0ab\\x09c"},
      {"\x1b[2J\x7f", "\\x1b[2J\\x7f", "\\x1b[2J\\x7f"},
      {"\xC2\x85\xC2\x9B"
       "1m\xC2\xA0",
       "\\x85\\x9b1m\xC2\xA0", "\\x85\\x9b1m\xC2\xA0"},
      {"x\xE2\x80\xAEy\xE2\x80\xAAz\xD8\x9C", "x\\u202ey\\u202az\\u061c",
       "x\\u202ey\\u202az\\u061c"},
      {"\xE2\x80\xAF \xE2\x81\xA0 \xff", "\xE2\x80\xAF \xE2\x81\xA0 \xff",
       "\xE2\x80\xAF \xE2\x81\xA0 \xff"}, // not controls; an invalid byte is kept
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeControls(c.in, LineBreaks::Keep), c.keep) << c.in;
    EXPECT_EQ(EscapeControls(c.in, LineBreaks::Escape), c.escape) << c.in;
  }
}

} // namespace

} // namespace corvanto
