// UTF-8 repair and the UTF-16 and path conversions built on it.
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace corvanto {

namespace {

const std::string kFFFD = "\xEF\xBF\xBD";

struct SanitizeCase {
  const char* name;
  std::string in;
  std::string out;
};

TEST(Utf8, SanitizeReplacesEachInvalidByte) {
  const SanitizeCase cases[] = {
      {"ascii", "abc", "abc"},
      {"valid multibyte", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"lone continuation", "a\x80z", "a" + kFFFD + "z"},
      {"cut 3-byte char", "\xE2\x82", kFFFD + kFFFD},
      {"cut 3-byte char then ascii",
       "\xE2\x82"
       "A",
       kFFFD + kFFFD + "A"},
      {"overlong slash", "\xC0\xAF", kFFFD + kFFFD},
      {"overlong 3-byte", "\xE0\x80\xAF", kFFFD + kFFFD + kFFFD},
      {"surrogate", "\xED\xA0\x80", kFFFD + kFFFD + kFFFD},
      {"above U+10FFFF", "\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},
      {"ff byte", "\xFF", kFFFD},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SanitizeUtf8(c.in), c.out) << c.name;
    EXPECT_EQ(IsValidUtf8(c.in), c.in == c.out) << c.name;
  }
}

TEST(Utf8, Utf16RoundTripIncludingSupplementaryPlane) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  const std::u16string wide = Utf8ToUtf16(text);
  EXPECT_EQ(wide, u"a\u00e9\u20ac\U0001F600");
  EXPECT_EQ(Utf16ToUtf8(wide), text);
  EXPECT_EQ(Utf8FromWide(WideFromUtf8(text)), text);
}

TEST(Utf8, InvalidInputBecomesReplacementCharacter) {
  EXPECT_EQ(Utf8ToUtf16("a\xFF"), u"a\uFFFD");
  const char16_t lone[] = {u'x', char16_t(0xD800), u'y', char16_t(0xDC00)};
  EXPECT_EQ(Utf16ToUtf8(std::u16string_view(lone, 4)), "x" + kFFFD + "y" + kFFFD);
}

TEST(Utf8, PathRoundTripKeepsNonAsciiNames) {
  const std::string name = "configuraci\xC3\xB3n/\xE2\x82\xAC.json";
  EXPECT_EQ(PathToUtf8(PathFromUtf8(name)), name);
}

} // namespace

} // namespace corvanto
