// The literal pre-filter search agrees with a plain search at every position and alignment.
#include <cstddef>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "scan/ascii_search.h"

namespace corvanto {

namespace {

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The first position at or after `from` where `needle` stands, by direct comparison.
std::size_t plainFind(std::string_view hay, std::string_view needle, std::size_t from,
                      bool ignoreCase) {
  for (std::size_t p = from; p + needle.size() <= hay.size(); ++p) {
    bool same = true;
    for (std::size_t i = 0; i < needle.size() && same; ++i) {
      const char a = hay[p + i], b = needle[i];
      same = ignoreCase ? lowerAscii(a) == lowerAscii(b) : a == b;
    }
    if (same) return p;
  }
  return std::string_view::npos;
}

TEST(AsciiFinder, AgreesWithPlainSearchOnManyTexts) {
  // A small alphabet makes hits frequent; '@', '`', '[' and '{' differ from letters only in the
  // bit that folding sets, so they must never be taken for 'A'-'Z' or 'a'-'z'.
  const std::string alphabet = "aAbB@`[{.\"x";
  std::mt19937 rng(20261105);
  // The needles put their rarest bytes first, last and in between.
  for (const char* needleText :
       {"ab", "aB.", "b@a", "a", "`a{", "ba\"b", "a@b", "aa{bb`a", "x.@"}) {
    for (bool ignoreCase : {false, true}) {
      const AsciiFinder finder(needleText, ignoreCase);
      for (int round = 0; round < 200; ++round) {
        std::string hay(rng() % 70, ' ');
        for (char& c : hay)
          c = alphabet[rng() % alphabet.size()];
        for (std::size_t from = 0; from <= hay.size() + 1; from += 1 + rng() % 5) {
          EXPECT_EQ(finder.find(hay, from), plainFind(hay, needleText, from, ignoreCase))
              << "needle [" << needleText << "] in [" << hay << "] from " << from;
        }
      }
    }
  }
}

TEST(AsciiFinder, RealNeedlesAgreeWithPlainSearchOnTextsOfTheirOwnLetters) {
  // Hay made of a needle's own bytes in both cases, with whole copies mixed in, passes the
  // quick test of the two rare bytes often; only the whole comparison may decide.
  std::mt19937 rng(20261216);
  for (const std::string needle : {"customElements.define", "telegram", "integration_entities",
                                   "action notify.telegram not found"}) {
    const AsciiFinder finder(needle, /*ignoreCase=*/true);
    for (int round = 0; round < 100; ++round) {
      std::string hay;
      while (hay.size() < 300) {
        if (rng() % 8 == 0) {
          hay += needle.substr(rng() % 3);
        } else {
          const char c = needle[rng() % needle.size()];
          hay += rng() % 2 ? c : static_cast<char>(c ^ 0x20);
        }
      }
      for (std::size_t from = 0; from <= hay.size(); from += 1 + rng() % 7) {
        ASSERT_EQ(finder.find(hay, from), plainFind(hay, needle, from, true))
            << "needle [" << needle << "] in [" << hay << "] from " << from;
      }
    }
  }
}

TEST(AsciiFinder, CountsNonOverlappingOccurrences) {
  const AsciiFinder aa("aa", false);
  EXPECT_EQ(aa.count("aaaaa"), 2u);
  const AsciiFinder define("customElements.define", true);
  std::string js(100000, 'x');
  js.replace(15, 21, "CUSTOMELEMENTS.DEFINE");
  js.replace(99979, 21, "customelements.define");
  EXPECT_EQ(define.count(js), 2u);
  EXPECT_EQ(define.find(js, 16), 99979u);
}

} // namespace

} // namespace corvanto
