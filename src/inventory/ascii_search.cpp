// Horspool search for a fixed ASCII text, with optional ASCII case folding.
#include "inventory/ascii_search.h"

#include <cstring>

AsciiFinder::AsciiFinder(std::string_view needle, bool ignoreCase) : needle_(needle) {
  for (std::size_t c = 0; c < 256; ++c) {
    fold_[c] = static_cast<unsigned char>(c);
    if (ignoreCase && c >= 'A' && c <= 'Z') fold_[c] = static_cast<unsigned char>(c - 'A' + 'a');
  }
  for (char& c : needle_)
    c = static_cast<char>(fold(static_cast<unsigned char>(c)));
  const std::size_t m = needle_.size();
  shift_.fill(m);
  // Indexed by the raw byte, so both letter cases of a folded needle byte get its shift.
  for (std::size_t c = 0; c < 256; ++c) {
    for (std::size_t i = 0; i + 1 < m; ++i) {
      if (fold(static_cast<unsigned char>(c)) == static_cast<unsigned char>(needle_[i]))
        shift_[c] = m - 1 - i;
    }
  }
}

std::size_t AsciiFinder::find(std::string_view hay, std::size_t from) const {
  const std::size_t m = needle_.size();
  if (m == 0 || from > hay.size() || hay.size() - from < m) return std::string_view::npos;
  const auto* h = reinterpret_cast<const unsigned char*>(hay.data());
  const auto* n = reinterpret_cast<const unsigned char*>(needle_.data());
  const unsigned char last = n[m - 1];
  std::size_t pos = from;
  const std::size_t end = hay.size() - m; // last start position
  while (pos <= end) {
    const unsigned char tail = h[pos + m - 1];
    if (fold(tail) == last) {
      std::size_t i = 0;
      while (i + 1 < m && fold(h[pos + i]) == n[i])
        ++i;
      if (i + 1 >= m) return pos;
    }
    pos += shift_[tail];
  }
  return std::string_view::npos;
}

std::size_t AsciiFinder::count(std::string_view hay) const {
  std::size_t n = 0;
  for (std::size_t pos = find(hay, 0); pos != std::string_view::npos;
       pos = find(hay, pos + needle_.size()))
    ++n;
  return n;
}
