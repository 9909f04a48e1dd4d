// The closest valid name to one a user mistyped, for "¿quisiste decir ...?" hints.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvanto {

// The name of `valid` closest to `typed` by edits (insertions, deletions, substitutions and
// swaps of neighbours, ASCII letter case ignored), when it is close enough to be a likely typo
// (at most a third of the longer name, at least one edit allowed) or `typed` is a prefix of
// exactly one name; otherwise the empty text.
std::string ClosestName(std::string_view typed, const std::vector<std::string>& valid);

} // namespace corvanto
