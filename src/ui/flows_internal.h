// Helpers the flows share and their tests reach: UTF-8 paths, trimming, the bounded read of a
// saved inventory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

namespace flows_internal {

// A saved inventory is at most this large (the bound of every inventory reader); a copy source
// above it is refused rather than read into memory.
inline constexpr std::uintmax_t kMaxInventoryBytes = 32u << 20;

std::filesystem::path fsPath(std::string_view utf8);
std::string utf8Text(const std::filesystem::path& p);

// `base` joined with `name` by the platform separator, cleaned lexically ("a//b/../c" -> "a/c").
std::string joinClean(std::string_view base, std::string_view name);

// The last element of a path (the file name with its extension).
std::string lastElement(std::string_view path);

// Text without leading and trailing Unicode white space (line breaks, no-break and wide spaces
// included).
std::string trimUnicodeSpace(std::string_view s);
// Text without leading and trailing ASCII white space.
std::string trimAsciiSpace(std::string_view s);

// Whether `path` names an existing folder (links followed; a file or an unreachable path is not).
bool isFolder(std::string_view path);

// The bytes of the regular file at `path`, at most kMaxInventoryBytes of them.
Result<std::string> readSavedInventory(const std::string& path);

} // namespace flows_internal
