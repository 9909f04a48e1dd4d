// Helpers the flows share: trimming, folder test, the size bound of a saved inventory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvanto {

namespace flows_internal {

// A saved inventory is at most this large (the bound of every inventory reader); a copy source
// above it is refused rather than read into memory.
inline constexpr std::uint64_t kMaxInventoryBytes = 32u << 20;

// Text without leading and trailing Unicode white space (line breaks, no-break and wide spaces
// included).
std::string trimUnicodeSpace(std::string_view s);

// Whether `path` names an existing folder (links followed; a file or an unreachable path is not).
bool isFolder(std::string_view path);

} // namespace flows_internal

} // namespace corvanto
