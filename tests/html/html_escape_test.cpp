// The escape applied to every value inserted into the report page.
#include "html/html_escape.h"

#include <gtest/gtest.h>

namespace corvanto {

namespace {

TEST(HtmlEscape, ReplacesEachSpecialCharacterAndKeepsTheRest) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"&", "&amp;"},
      {"<", "&lt;"},
      {">", "&gt;"},
      {"\"", "&#34;"},
      {"'", "&#39;"},
      {"+", "&#43;"},
      {std::string(1, '\0'), "\xEF\xBF\xBD"},
      {"<a href='x'>R&D + \"c\"</a>",
       "&lt;a href=&#39;x&#39;&gt;R&amp;D &#43; &#34;c&#34;&lt;/a&gt;"},
      {"&amp;", "&amp;amp;"}, // already escaped text is escaped again, not trusted
      {"Guía · año → ñ\t\n=/`", "Guía · año → ñ\t\n=/`"},
      {std::string("a\0b", 3), "a\xEF\xBF\xBD"
                               "b"},
      {"\xFF\xFE", "\xFF\xFE"}, // invalid UTF-8 passes through byte for byte
  };
  for (const Case& c : cases) {
    std::string out = "prefix:";
    AppendEscapedHTML(out, c.in);
    EXPECT_EQ(out, "prefix:" + c.out) << "input: " << c.in;
  }
}

} // namespace

} // namespace corvanto
