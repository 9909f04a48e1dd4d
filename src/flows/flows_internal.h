// Helpers the flows share: paths, trimming, the size bound of a saved inventory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvanto {

namespace flows_internal {

// A saved inventory is at most this large (the bound of every inventory reader); a copy source
// above it is refused rather than read into memory.
inline constexpr std::uint64_t kMaxInventoryBytes = 32u << 20;

// `base` joined with `name` by the platform separator, cleaned lexically ("a//b/../c" -> "a/c").
std::string joinClean(std::string_view base, std::string_view name);

// Text without leading and trailing Unicode white space (line breaks, no-break and wide spaces
// included).
std::string trimUnicodeSpace(std::string_view s);
// Text without leading and trailing ASCII white space.
std::string trimAsciiSpace(std::string_view s);

// Whether `path` names an existing folder (links followed; a file or an unreachable path is not).
bool isFolder(std::string_view path);

} // namespace flows_internal

} // namespace corvanto
