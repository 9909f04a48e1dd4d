// ASCII text helpers: white space, letter case and case-blind comparison. Letter case is ASCII
// only everywhere in the product, so names compare the same on every host and locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvanto {

// Space, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// `c` lower-cased when it is an ASCII capital letter; every other byte unchanged.
constexpr char LowerAsciiChar(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `s` without ASCII white space at either end.
constexpr std::string_view TrimAscii(std::string_view s) {
  while (!s.empty() && IsAsciiSpace(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsAsciiSpace(s.back()))
    s.remove_suffix(1);
  return s;
}

// `s` with the ASCII capital letters lower-cased.
inline std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = LowerAsciiChar(c);
  return out;
}

// `a` and `b` are the same text ignoring ASCII letter case.
constexpr bool EqualFoldAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (LowerAsciiChar(a[k]) != LowerAsciiChar(b[k])) return false;
  return true;
}

// `s` ends with `affix`, ignoring ASCII letter case. (With letter case: the standard ends_with.)
constexpr bool EndsWithFoldAscii(std::string_view s, std::string_view affix) {
  return s.size() >= affix.size() && EqualFoldAscii(s.substr(s.size() - affix.size()), affix);
}

} // namespace corvanto
