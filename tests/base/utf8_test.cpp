// UTF-8 repair and the UTF-16 and path conversions built on it.
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace corvanto {

namespace {

// The UTF-8 bytes of U+FFFD, which replaces each invalid byte.
const std::string kFFFD = "\xEF\xBF\xBD";

// Shared by the sanitising and trimming tables: a case name, an input and its expected output.
struct SanitizeCase {
  const char* name;
  std::string in;
  std::string out;
};

// Replacement works per byte, not per bad sequence. An overlong, surrogate or out-of-range
// sequence yields one U+FFFD for every byte it spans, so F4 90 80 80 gives four.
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
    // A text counts as valid exactly when sanitising leaves it unchanged, so validity is checked
    // against the same table.
    EXPECT_EQ(IsValidUtf8(c.in), c.in == c.out) << c.name;
  }
}

// The expected result of decoding at offset 0: validity, the code point (0xFFFD when invalid) and
// the bytes consumed.
struct DecodeCase {
  const char* name;
  std::string text;
  bool valid;
  char32_t codePoint;
  std::size_t length;
};

// Each width at both ends of its range, and each way a sequence can be invalid.
const DecodeCase kDecodeCases[] = {
    {"ascii", "A", true, U'A', 1},
    {"nul", std::string(1, '\0'), true, 0, 1},
    {"two bytes, lowest", "\xC2\x80", true, 0x80, 2},
    {"two bytes, highest", "\xDF\xBF", true, 0x7FF, 2},
    {"three bytes, lowest", "\xE0\xA0\x80", true, 0x800, 3},
    {"three bytes, last before surrogates", "\xED\x9F\xBF", true, 0xD7FF, 3},
    {"three bytes, highest", "\xEF\xBF\xBF", true, 0xFFFF, 3},
    {"four bytes, lowest", "\xF0\x90\x80\x80", true, 0x10000, 4},
    {"four bytes, highest", "\xF4\x8F\xBF\xBF", true, 0x10FFFF, 4},
    {"lone continuation", "\x80", false, 0xFFFD, 1},
    {"overlong two bytes", "\xC1\xBF", false, 0xFFFD, 1},
    {"overlong three bytes", "\xE0\x9F\xBF", false, 0xFFFD, 1},
    {"overlong four bytes", "\xF0\x8F\xBF\xBF", false, 0xFFFD, 1},
    {"surrogate", "\xED\xA0\x80", false, 0xFFFD, 1},
    {"above U+10FFFF", "\xF4\x90\x80\x80", false, 0xFFFD, 1},
    {"cut short", "\xE2\x82", false, 0xFFFD, 1},
    {"continuation missing", "\xE2\x28\xA1", false, 0xFFFD, 1},
    {"ff byte", "\xFF", false, 0xFFFD, 1},
};

// An invalid start consumes only one byte, so a reader picks up again at the next one. Decoding at
// the end offset reports invalid instead of reading past the text.
TEST(Utf8, DecodeReadsOneCharacterOrOneInvalidByte) {
  for (const auto& c : kDecodeCases) {
    const Utf8Char got = DecodeUtf8(c.text, 0);
    EXPECT_EQ(got.Valid, c.valid) << c.name;
    EXPECT_EQ(got.CodePoint, c.codePoint) << c.name;
    EXPECT_EQ(got.Length, c.length) << c.name;
  }
  EXPECT_FALSE(DecodeUtf8("ab", 2).Valid) << "past the end";
}

// Reading backward from the end of the text, a valid character is taken whole at any width, from
// one byte to four.
TEST(Utf8, DecodeBeforeReadsTheCharacterThatEndsThere) {
  for (const auto& c : kDecodeCases) {
    // After a letter, so that stepping back has room to go wrong.
    const std::string text = "x" + c.text;
    const Utf8Char got = DecodeUtf8Before(text, text.size());
    if (c.valid) {
      EXPECT_TRUE(got.Valid) << c.name;
      EXPECT_EQ(got.CodePoint, c.codePoint) << c.name;
      EXPECT_EQ(got.Length, c.length) << c.name;
    } else {
      // Only the last byte is given up, invalid; the reader steps back over it alone.
      EXPECT_FALSE(got.Valid) << c.name;
      EXPECT_EQ(got.Length, 1u) << c.name;
    }
  }
  // A sequence is never looked for before the start of the text, nor taken when it runs on.
  EXPECT_FALSE(DecodeUtf8Before("\xA9", 1).Valid);
  // E2 82 AC is three bytes, so ending at offset 2 cuts it off before its last continuation.
  EXPECT_FALSE(DecodeUtf8Before("\xE2\x82\xAC", 2).Valid);
  // Four continuations in a row exceed the three that the longest sequence allows after its lead
  // byte.
  EXPECT_FALSE(DecodeUtf8Before("\x80\x80\x80\x80", 4).Valid) << "more than three continuations";
}

// Trimming strips valid Unicode spaces from both ends. Invalid, overlong or cut bytes count as
// text, so a trailing E3 80 (a cut ideographic space) is kept.
TEST(Utf8, TrimUnicodeSpaceStopsAtTheFirstTextOrInvalidByte) {
  const SanitizeCase cases[] = {
      {"ascii and line breaks", " \t\r\nabc \r\n", "abc"},
      {"no-break, ideographic and em spaces",
       "\xC2\xA0"
       "a b\xE3\x80\x80\xE2\x80\x83",
       "a b"},
      {"next line and line separator", "\xC2\x85x\xE2\x80\xA8", "x"},
      {"only space", " \xE2\x80\x83\n", ""},
      {"empty", "", ""},
      {"invalid byte is text", "\xA0 x \xFF", "\xA0 x \xFF"},
      {"overlong space is not space", "\xC0\xA0x\xC0\xA0", "\xC0\xA0x\xC0\xA0"},
      {"cut space at the end", "x \xE3\x80", "x \xE3\x80"},
      {"text of one multibyte letter", " \xC3\xA9 ", "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimUnicodeSpace(c.in), c.out) << c.name;
  }
}

// U+1F600 needs a surrogate pair in UTF-16, so the round trip covers the four-byte path. The
// wide-string conversions must give back the same text.
TEST(Utf8, Utf16RoundTripIncludingSupplementaryPlane) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  const std::u16string wide = Utf8ToUtf16(text);
  EXPECT_EQ(wide, u"a\u00e9\u20ac\U0001F600");
  EXPECT_EQ(Utf16ToUtf8(wide), text);
  EXPECT_EQ(Utf8FromWide(WideFromUtf8(text)), text);
}

// A lone high or low surrogate turns into one U+FFFD each, just as an invalid UTF-8 byte does.
TEST(Utf8, InvalidInputBecomesReplacementCharacter) {
  EXPECT_EQ(Utf8ToUtf16("a\xFF"), u"a\uFFFD");
  const char16_t lone[] = {u'x', char16_t(0xD800), u'y', char16_t(0xDC00)};
  EXPECT_EQ(Utf16ToUtf8(std::u16string_view(lone, 4)), "x" + kFFFD + "y" + kFFFD);
}

// A name with a non-ASCII letter, a separator and the euro sign must come back byte for byte from
// a filesystem path.
TEST(Utf8, PathRoundTripKeepsNonAsciiNames) {
  const std::string name = "configuraci\xC3\xB3n/\xE2\x82\xAC.json";
  EXPECT_EQ(PathToUtf8(PathFromUtf8(name)), name);
}

} // namespace

} // namespace corvanto
