// The closest valid name to a mistyped one.
#include "cli/suggest.h"

#include <algorithm>
#include <cstddef>

#include "base/ascii.h"

namespace corvanto {

namespace {

// Optimal string alignment distance: a swap of two neighbours counts as one edit, since it is
// the commonest typo.
std::size_t editDistance(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
  for (std::size_t i = 0; i <= n; ++i)
    d[i][0] = i;
  for (std::size_t j = 0; j <= m; ++j)
    d[0][j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = LowerAsciiChar(a[i - 1]) == LowerAsciiChar(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && LowerAsciiChar(a[i - 1]) == LowerAsciiChar(b[j - 2]) &&
          LowerAsciiChar(a[i - 2]) == LowerAsciiChar(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[n][m];
}

} // namespace

std::string ClosestName(std::string_view typed, const std::vector<std::string>& valid) {
  // Names the user typed are short; a long argument is no typo of one and is not compared.
  constexpr std::size_t kLongest = 64;
  if (typed.empty() || typed.size() > kLongest) return {};

  std::string prefixed;
  std::size_t prefixCount = 0;
  for (const std::string& name : valid) {
    if (name.size() > typed.size() && name.compare(0, typed.size(), typed) == 0) {
      prefixed = name;
      ++prefixCount;
    }
  }

  std::string best;
  std::size_t bestDistance = 0;
  for (const std::string& name : valid) {
    const std::size_t distance = editDistance(typed, name);
    if (best.empty() || distance < bestDistance) {
      best = name;
      bestDistance = distance;
    }
  }
  const std::size_t allowed = std::max<std::size_t>(1, std::max(typed.size(), best.size()) / 3);
  if (!best.empty() && bestDistance <= allowed) return best;
  return prefixCount == 1 ? prefixed : std::string();
}

} // namespace corvanto
