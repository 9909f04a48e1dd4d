// A fast search for a fixed text in the scanners, used as a literal pre-filter in front of the
// scan patterns (every match of a pattern contains the text, so bytes without it need no
// regular-expression work at all).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ascii.h"

namespace corvanto {

class AsciiFinder {
public:
  // `needle` must not be empty. With `ignoreCase`, ASCII letters match either case.
  AsciiFinder(std::string_view needle, bool ignoreCase);

  // The position of the first occurrence at or after `from`, or std::string_view::npos.
  std::size_t find(std::string_view hay, std::size_t from = 0) const;

  // The number of non-overlapping occurrences, leftmost first.
  std::size_t count(std::string_view hay) const;

  std::size_t size() const { return needle_.size(); }

private:
  unsigned char fold(unsigned char c) const { return fold_[c]; }
  // Whether the needle stands at `p` (at least size() bytes readable there).
  bool matchesAt(const unsigned char* p) const;

  std::string needle_; // folded when ignoring case
  // The positions in the needle of its two rarest bytes, tested before anything else (the same
  // position twice for a one-byte needle).
  std::size_t rare1_ = 0;
  std::size_t rare2_ = 0;
  std::array<unsigned char, 256> fold_{};
};

// Calls `visitLine(start, end)` for each line of `text` that holds a match of `a` or of `b`, once
// per line, first to last: the line is text[start, end), its line feed excluded. Lines with
// neither text are never looked at, and each finder's next match is kept until passed, so no
// stretch of text is searched twice.
template <class LineVisitor>
void forEachLineWith(std::string_view text, const AsciiFinder& a, const AsciiFinder& b,
                     LineVisitor&& visitLine) {
  std::size_t pos = 0;
  std::size_t nextA = a.find(text, 0);
  std::size_t nextB = b.find(text, 0);
  while (pos < text.size()) {
    if (nextA < pos) nextA = a.find(text, pos);
    if (nextB < pos) nextB = b.find(text, pos);
    const std::size_t hit = nextA < nextB ? nextA : nextB;
    if (hit == std::string_view::npos) return;
    const std::size_t before = text.rfind('\n', hit);
    const std::size_t lineStart = before == std::string_view::npos ? 0 : before + 1;
    std::size_t lineEnd = text.find('\n', hit);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    visitLine(lineStart, lineEnd);
    pos = lineEnd + 1;
  }
}

} // namespace corvanto
